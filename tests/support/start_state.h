#pragma once
// The globals of the engine and of the panel model back as the program starts, before
// start-up sets any of them: the settings record, the register table, the calibration
// record, the project and tool folders, the panel hooks, and the panel model with its
// handles and registered callbacks. The ui layer's own globals: tool_fixture.h.
#include "engine/QM_Wavelore_globalvars.h"
#include "engine/applied_limits.h"
#include "engine/panel_hooks.h"
#include "engine/qm7310_plain.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "platform/ui/callbacks.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/panels.h"
#include "ui/resource/panel_handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace testsupport {

// Taken before any test runs: both records are constant-initialized.
inline const StateRecord start_state = state;
inline const vcocalib start_calibration = vcocalib_stored;

// Drops every panel and sets the handles back to 0.
inline void unload_all_panels() {
    ui::reset_user_interface();
    clear_panel_handles();
}

inline void reset_to_start() {
    state = start_state;
    std::fill(std::begin(qm7310_regs), std::end(qm7310_regs), qm7310_reg{});
    vcocalib_stored = start_calibration;
    projectdir.clear();
    vovezurarova_path.clear();
    qmprog_path.clear();
    panel_hooks = PanelHooks{};
    static_cast<void>(take_applied_limits());
    unload_all_panels();
    ui::clear_callbacks();
    ui::set_after_callback(nullptr);
}

// Points a hook entry to a function that does nothing.
template <class R, class... A> void set_to_stub(R (*&entry)(A...)) {
    entry = [](A...) -> R { return R(); };
}

inline int ignoring_CB(int, int, int, void*, int, int) {
    return 0;
}

// Moves every global of reset_to_start away from its start, as a test might.
inline void change_every_global() {
    state_set_txmode(TXMODE_ONDEMAND);
    state_set_rxmode(RXMODE_WOR);
    state_set_packetper(0.25);
    state_set_compiler(1);
    state_set_framingmode(FRAMINGMODE_HDLC);
    state_set_crcmode(CRCMODE_CRC32);
    const uint8_t payload[] = {1, 2, 3};
    state_set_payload_and_len(payload, 3);
    Write_QM12_Reg(0x010, 0x33);
    qm7310_regs[0x011].usexpertvalue = 1;
    vcocalib_stored.minfreq = 5e8;
    vcocalib_stored.maxfreq = 9e8;
    projectdir = "project";
    vovezurarova_path = "vv/bin";
    qmprog_path = "qp/bin";
    for_each_panel_hook(panel_hooks, [](const char*, auto& entry) { set_to_stub(entry); });
    RegisterCallback("modulation_CB", ignoring_CB);
}

// Fails the test where a global of reset_to_start is not at its start.
inline void expect_globals_at_start() {
    EXPECT_EQ(state_get_txmode(), start_state.mode_part.txmode);
    EXPECT_EQ(state_get_rxmode(), start_state.mode_part.rxmode);
    EXPECT_EQ(state_get_packetper(), start_state.mode_part.packetper);
    EXPECT_EQ(state_get_compiler(), start_state.compiler);
    EXPECT_EQ(state_get_framingmode(), start_state.framing_part.framingmode);
    EXPECT_EQ(state_get_crcmode(), start_state.framing_part.crcmode);
    EXPECT_EQ(state_get_payloadlen(), start_state.framing_part.payloadlen);
    EXPECT_TRUE(
        std::all_of(std::begin(qm7310_regs), std::end(qm7310_regs), [](const qm7310_reg& r) {
            return r.name[0] == 0 && r.resetvalue == 0 && r.value == 0 && r.xpertvalue == 0 &&
                   r.mask == 0 && r.usexpertvalue == 0;
        }));
    EXPECT_EQ(vcocalib_stored.minfreq, start_calibration.minfreq);
    EXPECT_EQ(vcocalib_stored.maxfreq, start_calibration.maxfreq);
    EXPECT_TRUE(projectdir.empty());
    EXPECT_TRUE(vovezurarova_path.empty());
    EXPECT_TRUE(qmprog_path.empty());
    for_each_panel_hook(panel_hooks, [](const char* name, const auto& entry) {
        EXPECT_TRUE(entry == nullptr) << name;
    });
    for (int handle : {MainPnlNum, PhyPnlNum, FramingPnlNum, PincfgPnlNum, MenuBarNum})
        EXPECT_EQ(handle, 0);
    EXPECT_EQ(ui::find_ctrl_callback("modulation_CB"), nullptr);
}

} // namespace testsupport
