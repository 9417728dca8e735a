#pragma once
// The Qt front-end: a window for each loaded panel, mirroring the panel model through its
// observer interface; popups as Qt dialogs; a busy dialog while the tool waits for an external
// program; the event loop. Made after the QApplication, and before the panels are loaded:
// each panel gets its window when it loads.
#include "platform/ui/frontend.h"
#include "platform/ui/observer.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class QEventLoop;
class QMainWindow;

namespace qtfe {

class BusyDialog;
class PanelWindow;
class TerminationSignals;

class QtFrontEnd : public ui::FrontEnd, public ui::ModelObserver {
  public:
    // Installs itself as the model's front-end and observer; undone when destroyed.
    QtFrontEnd();
    ~QtFrontEnd() override;
    QtFrontEnd(const QtFrontEnd&) = delete;
    QtFrontEnd& operator=(const QtFrontEnd&) = delete;

    // A panel's close box acts as a commit on its close control: the control named here for
    // the panel (resource constants, e.g. the main panel's exit button), else the first
    // control whose callback has the name given to set_close_callback. A panel with neither
    // ignores its close box. Both apply to panels loaded afterwards.
    void set_close_control(const std::string& panel_constant, const std::string& control_constant);
    void set_close_callback(const std::string& callback);

    // SIGTERM, SIGINT and SIGHUP end the tool with end, as ui::end_tool does, whatever is up:
    // menus, popups and dialogs go unanswered and a wait for a child stops.
    void end_on_signals(std::function<void()> end);

    // The window of a loaded panel; null for an unknown handle.
    QMainWindow* window(int panel) const;

    void message_popup(const std::string& title, const std::string& message) override;
    int generic_message_popup(const ui::GenericPopupRequest& request) override;
    int dir_select_popup(const ui::DirSelectRequest& request, std::string* path) override;
    void begin_wait(const std::string& text) override;
    void end_wait() override;
    void wait_tick() override;
    int run_event_loop() override;
    void quit_event_loop(int code) override;

    void model_changed(const ui::ModelChange& change) override;

  private:
    int close_control_of(int panel) const;
    PanelWindow* find_window(int panel) const;
    void take_down_popups();

    std::map<int, std::unique_ptr<PanelWindow>> windows_;
    std::map<std::string, std::string> close_controls_;
    std::string close_callback_;
    std::unique_ptr<BusyDialog> busy_;
    int waits_ = 0;
    std::unique_ptr<TerminationSignals> termination_;
    QEventLoop* loop_ = nullptr;
    bool quit_early_ = false; // quit before the loop ran
    int quit_code_ = 0;
};

} // namespace qtfe
