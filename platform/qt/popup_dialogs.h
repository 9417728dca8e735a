#pragma once
// The modal popups and the busy dialog of the Qt front-end: application-modal windows of
// their own, so that no panel window they belong to can go while they are up.
#include "platform/ui/frontend.h"

#include <QDialog>

#include <string>

class QLabel;

namespace qtfe {

// The popup with up to three buttons; returns the number 1 to 3 of the button pressed. Enter
// presses the Enter button and Escape (or the close box) the Escape button; without one the
// key does nothing. The focus starts on the focus button.
int run_button_popup(const ui::GenericPopupRequest& request);

// The non-native folder dialog; 1 with *path set to the chosen folder, 0 when cancelled. It
// offers no "new folder" when the caller forbids making folders, and no way out but a choice
// when it forbids cancelling.
int run_folder_popup(const ui::DirSelectRequest& request, std::string* path);

// Shown while the tool waits for an external program: what runs, and a bar that says that
// it runs. It cannot be closed by the user.
class BusyDialog : public QDialog {
  public:
    BusyDialog();
    void set_text(const std::string& text);
    void reject() override {}

  private:
    QLabel* text_;
};

} // namespace qtfe
