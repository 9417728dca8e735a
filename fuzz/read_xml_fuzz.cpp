// libFuzzer target: the state-file reader on arbitrary bytes, with the panels of the real
// resource loaded headless. Every input starts from the same settings, so a finding
// reproduces from its input alone.
#include "output/fileio.h"

#include "engine/panel_hooks.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_file.h"
#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/QM_Wavelore_uir.h"
#include "ui/resource/panel_handles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

std::filesystem::path input_file;
StateRecord start_state;
vcocalib start_calibration;
int extended_mode;

void load_fresh_panels() {
    ui::reset_user_interface();
    clear_panel_handles();
    InstallUserInterfaceResource(qm_wavelore_resource());
    if (!load_panels()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const auto file = sys::create_temp_file("qmw_read_xml_fuzz_");
    if (!file) std::abort();
    input_file = *file;
    std::atexit([] {
        if (const sys::Status deleted = sys::delete_file(input_file); !deleted)
            std::fprintf(stderr, "%s\n", deleted.error.c_str());
    });
    start_state = state;
    start_calibration = vcocalib_stored;
    panel_hooks.is_internalversion = [] { return extended_mode; };
    panel_hooks.set_internalversion = [] { extended_mode = 1; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    load_fresh_panels();
    state = start_state;
    vcocalib_stored = start_calibration;
    extended_mode = 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!sys::write_text_file(input_file, text)) std::abort();
    read_xml(input_file);
    return 0;
}
