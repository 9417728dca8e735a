#pragma once
// Modal popups and waits for external programs, shown by the installed front-end
// (frontend.h). While one is up, events wait in the dispatcher's queue (dispatch.h).
// Without a front-end they return UIE_NO_FRONT_END. Once the tool ends from outside
// (ui::end_tool), a popup throws ui::Terminated instead of answering, and so does end_wait.
#include <string>

// One OK button. Returns 0.
int MessagePopup(const std::string& title, const std::string& message);

// Up to three buttons (an empty label shows no button); returns the number 1 to 3 of the
// button pressed. response_buffer and flags stand for the response field, which this popup
// does not have: pass nullptr and VAL_GENERIC_POPUP_NO_CTRL. focus_button, enter_button and
// escape_button are 1 to 3, or 0 for none.
int GenericMessagePopup(const std::string& title, const std::string& message,
                        const std::string& button1, const std::string& button2,
                        const std::string& button3, std::string* response_buffer, int flags,
                        int focus_button, int enter_button, int escape_button);

// Returns 1 with *path set to the chosen folder, 0 when cancelled.
int DirSelectPopup(const std::string& start_folder, const std::string& title, int allow_cancel,
                   int allow_make_dir, std::string* path);

namespace ui {

// Around a blocking wait for a child process; text says what runs. Waits nest.
void begin_wait(const std::string& text);
void end_wait();
// Now and then while a wait runs; false once the tool ends, when the wait is to stop.
bool wait_tick();

// Forgets the waits that have begun and not ended.
void clear_waits();

} // namespace ui
