// libFuzzer target: the state-file reader on arbitrary bytes, with the panels of the real
// resource loaded headless. Every input starts from the same settings and panels, so a
// finding reproduces from its input alone. A text is either applied or refused with the
// "Error" popup, never both and never neither.
#include "output/fileio.h"

#include "engine/panel_hooks.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "platform/ui/frontend.h"
#include "platform/ui/model.h"
#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/QM_Wavelore_uir.h"
#include "ui/resource/panel_handles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Answers every popup with its first button and keeps the titles of the messages.
class Popups : public ui::FrontEnd {
  public:
    void message_popup(const std::string& title, const std::string& message) override {
        messages.push_back(title + ": " + message);
    }
    int generic_message_popup(const ui::GenericPopupRequest&) override { return 1; }
    int dir_select_popup(const ui::DirSelectRequest&, std::string*) override { return 0; }
    void begin_wait(const std::string&) override {}
    void end_wait() override {}
    int run_event_loop() override { return 0; }
    void quit_event_loop(int) override {}

    std::vector<std::string> messages;
};

Popups popups;
ui::ModelState start_panels;
StateRecord start_state;
vcocalib start_calibration;
int extended_mode;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InstallUserInterfaceResource(qm_wavelore_resource());
    if (!load_panels()) std::abort();
    start_panels = ui::save_model();
    ui::install_front_end(&popups);
    start_state = state;
    start_calibration = vcocalib_stored;
    panel_hooks.is_internalversion = [] { return extended_mode; };
    panel_hooks.set_internalversion = [] { extended_mode = 1; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ui::restore_user_interface(start_panels);
    state = start_state;
    vcocalib_stored = start_calibration;
    extended_mode = 0;
    popups.messages.clear();
    const int result = read_xml_text({reinterpret_cast<const char*>(data), size});
    const bool refused = !popups.messages.empty() &&
                         popups.messages.back() == "Error: Could not read configuration file";
    if (result != (refused ? 1 : 0)) {
        std::fprintf(stderr, "state file: returned %d, %s\n", result,
                     refused ? "with the Error popup" : "without the Error popup");
        std::abort();
    }
    return 0;
}
