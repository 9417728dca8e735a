#pragma once
// What the model needs of a front-end (the Qt windows, or the headless one of the tests):
// modal popups, a busy indication while the tool waits for an external program, and the
// event loop. The model calls the installed front-end; the front-end feeds user input back
// through the event functions of dispatch.h.
#include <array>
#include <string>

namespace ui {

struct GenericPopupRequest {
    std::string title;
    std::string message;
    std::array<std::string, 3> buttons; // "" for a button not shown
    int focus_button = 0;               // 1 to 3, 0 for none
    int enter_button = 0;
    int escape_button = 0;
};

struct DirSelectRequest {
    std::string start_folder;
    std::string title;
    bool allow_cancel = true;
    bool allow_make_dir = true;
};

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;

    virtual void message_popup(const std::string& title, const std::string& message) = 0;
    // The number 1 to 3 of the button pressed.
    virtual int generic_message_popup(const GenericPopupRequest& request) = 0;
    // 1 with *path set when a folder was chosen, 0 when cancelled.
    virtual int dir_select_popup(const DirSelectRequest& request, std::string* path) = 0;

    // Around a blocking wait for a child process; text says what runs.
    virtual void begin_wait(const std::string& text) = 0;
    virtual void end_wait() = 0;
    // Now and then while such a wait runs, e.g. to keep a busy dialog drawn.
    virtual void wait_tick() {}

    // Runs until quit_event_loop; returns its code.
    virtual int run_event_loop() = 0;
    virtual void quit_event_loop(int code) = 0;
};

// The model does not own the front-end; null uninstalls it.
void install_front_end(FrontEnd* front_end);
FrontEnd* front_end();

} // namespace ui
