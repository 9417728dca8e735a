/*
 * Each test button's commit callback turns its test code into the text of basictests.h, writes it
 * into the project's output folder and passes that file to build_and_flash as the reference the
 * TESTS output must be no older than. The header text comes from the panel's TX pattern and BER
 * digits and from the kit options, each option line written either live or commented out. A failed
 * write stops the sequence with an error popup, so nothing is built against a header that was not
 * written. The Edit TESTS button opens the TESTS project in the IDE instead of building it.
 */
#include "ui/gui_basictests.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/settings_mainpnl.h"
#include "output/code_snippets.h"
#include "platform/sys/files.h"
#include "platform/ui/userint.h"
#include "ui/gui_buildflash.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <filesystem>

namespace {

// Takes the place of the panel's TX pattern when the test code has BASICTESTS_FIXED_PATTERN set.
constexpr uint32_t ALTERNATING_PATTERN = 0x55555555;

// A kit option's line, commented out when the option is off.
void append_option(std::string& file, int on, const char* line) {
    // An option that is off still appears in the header, prefixed with //, so its line is present
    // but inert; e.g. with the LCD off the text reads //#define USE_LCD.
    if (!on) file += "//";
    file += line;
}

// Shared body of the test buttons: only EVENT_COMMIT writes, builds and flashes; every other event
// is ignored, and 0 is returned in both cases.
int run_test(int event, int code) {
    if (event == EVENT_COMMIT) set_basictests(code);
    return 0;
}

} // namespace

// The panel is read each time a header is made, so the header holds the values shown when the
// button is pressed.
BasicTestsFields get_basictests() {
    BasicTestsFields b{};
    GetCtrlVal(BasicTestsPnlNum, BASICTESTS_TXPATTERN, &b.txpattern);
    GetCtrlVal(BasicTestsPnlNum, BASICTESTS_BERDIGITS, &b.berdigits);
    return b;
}

std::string basictests_header(int code) {
    const BasicTestsFields b = get_basictests();
    // Bit 8 of the code picks the fixed pattern over the panel's; e.g. set_tx1010_CB passes 0x101,
    // so the header gets ALTERNATING_PATTERN and BASICTESTS 1.
    const uint32_t pattern = (code & BASICTESTS_FIXED_PATTERN) ? ALTERNATING_PATTERN : b.txpattern;
    std::string file;
    // The mini kit gets its define only when it is chosen; other kit types emit no kit line at
    // all, not even a commented one.
    if (get_hwcfg_kittype() == KITTYPE_MINI) file += "#define MINI_KIT\n";
    append_option(file, get_hwcfg_use_lcd(), "#define USE_LCD\n");
    append_option(file, get_hwcfg_use_dbglink(), "#define USE_DBGLINK\n");
    append_option(file, get_hwcfg_use_com0(), "#define USE_COM0\n");
    append_option(file, get_hwcfg_dbgmsg(), "#define DEBUGMSG \n");
    append_option(file, get_hwcfg_mcusleep(), "#define MCU_SLEEP\n");
    // Only bits 7-0 reach BASICTESTS, so the pattern flag never changes the test number.
    append_printf(file, "#define BASICTESTS %d\n", code & 0xFF);
    append_printf(file, "#define BASICTESTS_TXPATTERN 0x%X\n", unsigned{pattern});
    append_printf(file, "#define BERDIGITS %d\n", b.berdigits);
    return file;
}

void set_basictests(int code) {
    // Built from projectdir on each call, so the header goes to whichever project is open.
    const std::filesystem::path header = projectdir / "QM_Wave_Lore_output" / "basictests.h";
    if (const sys::Status written = sys::write_text_file(header, basictests_header(code));
        !written) {
        MessagePopup("Error", "The following files could not be written:\n" + written.error);
        return;
    }
    // The TESTS build depends on the header just written, not on the generated config.c.
    build_and_flash("TESTS", header);
}

int set_cw_CB(int, int, int event, void*, int, int) {
    return run_test(event, 0);
}

int set_pattern_CB(int, int, int event, void*, int, int) {
    return run_test(event, 1);
}

int set_rnd_CB(int, int, int event, void*, int, int) {
    return run_test(event, 2);
}

int set_rx1010_CB(int, int, int event, void*, int, int) {
    return run_test(event, 3);
}

int set_txpn17_CB(int, int, int event, void*, int, int) {
    return run_test(event, 4);
}

int set_rxpn17_CB(int, int, int event, void*, int, int) {
    return run_test(event, 5);
}

int set_txpn15_CB(int, int, int event, void*, int, int) {
    return run_test(event, 6);
}

int set_rxpn15_CB(int, int, int event, void*, int, int) {
    return run_test(event, 7);
}

int set_txpn9_CB(int, int, int event, void*, int, int) {
    return run_test(event, 8);
}

int set_rxpn9_CB(int, int, int event, void*, int, int) {
    return run_test(event, 9);
}

int set_rxpin_CB(int, int, int event, void*, int, int) {
    return run_test(event, 10);
}

// Test 1 with the alternating pattern.
int set_tx1010_CB(int, int, int event, void*, int, int) {
    return run_test(event, BASICTESTS_FIXED_PATTERN | 1);
}

int edittests_CB(int, int, int event, void*, int, int) {
    // Opens TESTS in the IDE; no header is written and nothing is built.
    if (event == EVENT_COMMIT) open_project_with_zavarizidu("TESTS");
    return 0;
}

void register_gui_basictests_callbacks() {
    RegisterCallback("set_cw_CB", set_cw_CB);
    RegisterCallback("set_pattern_CB", set_pattern_CB);
    RegisterCallback("set_rnd_CB", set_rnd_CB);
    RegisterCallback("set_rx1010_CB", set_rx1010_CB);
    RegisterCallback("set_txpn17_CB", set_txpn17_CB);
    RegisterCallback("set_rxpn17_CB", set_rxpn17_CB);
    RegisterCallback("set_txpn15_CB", set_txpn15_CB);
    RegisterCallback("set_rxpn15_CB", set_rxpn15_CB);
    RegisterCallback("set_txpn9_CB", set_txpn9_CB);
    RegisterCallback("set_rxpn9_CB", set_rxpn9_CB);
    RegisterCallback("set_rxpin_CB", set_rxpin_CB);
    RegisterCallback("set_tx1010_CB", set_tx1010_CB);
    RegisterCallback("edittests_CB", edittests_CB);
}
