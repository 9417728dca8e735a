#pragma once
// The front-end of the tests: drives the tool as a user would and answers popups from a
// script. Whatever a real user could not do (act on a hidden panel, or on a dimmed, hidden
// or indicator control, pick a dimmed menu item, type while a popup or a wait is up) throws
// HeadlessError, and so does a popup that the script does not expect: the test fails with
// the reason.
#include "platform/ui/frontend.h"
#include "platform/ui/geometry.h"

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ui {

class HeadlessError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class PopupKind { Message, Generic, DirSelect };

struct PopupRecord {
    PopupKind kind = PopupKind::Message;
    std::string title;
    std::string text;                 // "" for a folder popup
    std::vector<std::string> buttons; // labels shown; "OK" for a message popup
    int focus_button = 0;
    int enter_button = 0;
    int escape_button = 0;
    std::string start_folder; // folder popup
    bool allow_cancel = false;
    bool allow_make_dir = false;
    int answer = 0;
};

struct WaitRecord {
    std::string text;
    bool ended = false;
};

class HeadlessFrontEnd : public FrontEnd {
  public:
    // Answers of expect_generic besides 1 to 3: the popup's Enter or Escape button.
    static constexpr int kEnter = -1;
    static constexpr int kEscape = -2;

    // Installs itself as the front-end, and uninstalls itself when destroyed.
    HeadlessFrontEnd();
    ~HeadlessFrontEnd() override;
    HeadlessFrontEnd(const HeadlessFrontEnd&) = delete;
    HeadlessFrontEnd& operator=(const HeadlessFrontEnd&) = delete;

    // The script: popups expected in this order, matched by kind, title and text.
    // while_shown runs while the popup is up (e.g. a timer tick arriving meanwhile).
    void expect_message(const std::string& title, const std::string& text,
                        std::function<void()> while_shown = {});
    void expect_generic(const std::string& title, const std::string& text, int answer,
                        std::function<void()> while_shown = {});
    void expect_dir_select(const std::string& title, const std::string& path,
                           std::function<void()> while_shown = {});
    void expect_dir_select_cancel(const std::string& title);
    // Throws when an expected popup was not shown.
    void check_script_done() const;

    const std::vector<PopupRecord>& popups() const { return popups_; }
    const std::vector<WaitRecord>& waits() const { return waits_; }

    // The user types a value into a numeric, string or text box, or picks a ring item by its
    // value (an unlisted value throws); the control's rules apply, then EVENT_COMMIT.
    void commit_value(int panel, int control, int value);
    void commit_value(int panel, int control, unsigned int value);
    void commit_value(int panel, int control, double value);
    void commit_value(int panel, int control, const std::string& value);
    void commit_value(int panel, int control, const char* value);
    // Picks the ring item at index, then EVENT_COMMIT.
    void select_ring_index(int panel, int control, int index);
    // Types into a string control: the text replaces the old one keystroke by keystroke,
    // EVENT_VAL_CHANGED after each, then EVENT_COMMIT.
    void type_text(int panel, int control, const std::string& text);
    // A command button, check box or LED: EVENT_LEFT_CLICK, a box or LED toggles, then
    // EVENT_COMMIT.
    void click(int panel, int control);

    // Mouse events at the control's centre or at a point (virtual geometry); indicators and
    // text messages take them too.
    void left_click(int panel, int control);
    void left_click_at(int panel, int control, Point point);
    // EVENT_LEFT_CLICK, then EVENT_LEFT_DOUBLE_CLICK.
    void double_click(int panel, int control);
    void double_click_at(int panel, int control, Point point);

    // Tables, rows and columns from 1; commit carries eventData1 = row, eventData2 = column.
    void click_table_cell(int panel, int control, int row, int column);
    void double_click_table_cell(int panel, int control, int row, int column);
    void commit_table_cell(int panel, int control, int row, int column, int value);
    void commit_table_cell(int panel, int control, int row, int column, double value);
    void commit_table_cell(int panel, int control, int row, int column, const std::string& value);

    // A left click on a line of a text box (from 0); the box is scrolled first when the line
    // is not visible. A line below the last one is clicked in the blank part of the box.
    void click_text_box_line(int panel, int control, int line);

    void pick_menu_item(int menu_bar, int item);
    // An enabled timer's tick.
    void tick_timer(int panel, int control);

    // RunUserInterface runs the queued actions in order until QuitUserInterface, and drops
    // those left then; running out of them first throws, as the loop would wait for ever.
    void queue_user_action(std::function<void()> action);

    void message_popup(const std::string& title, const std::string& message) override;
    int generic_message_popup(const GenericPopupRequest& request) override;
    int dir_select_popup(const DirSelectRequest& request, std::string* path) override;
    void begin_wait(const std::string& text) override;
    void end_wait() override;
    int run_event_loop() override;
    void quit_event_loop(int code) override;

  private:
    struct Expected {
        PopupKind kind;
        std::string title;
        std::string text;
        int answer;
        std::string path;
        std::function<void()> while_shown;
    };

    Expected take_expected(const PopupRecord& shown);
    void show(const Expected& e);
    bool waiting() const;
    void check_user_can_act(int panel, int control, bool editing) const;
    template <class T> void commit(int panel, int control, T value);
    template <class T> void commit_cell(int panel, int control, int row, int column, T value);

    std::deque<Expected> script_;
    std::vector<PopupRecord> popups_;
    std::vector<WaitRecord> waits_;
    int popup_depth_ = 0;
    std::deque<std::function<void()>> actions_;
    bool quit_ = false;
    int quit_code_ = 0;
};

} // namespace ui
