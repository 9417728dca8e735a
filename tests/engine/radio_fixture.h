#pragma once
// Panels loaded headless, the register table reloaded from the real description file, the
// modulation ring offering every code, and a 16 MHz crystal with the automatic ADC divider.
// Every global is back at its start after each test (PanelFixture).
#include "engine/qm7310_plain.h"
#include "engine/set_registers.h"
#include "engine/settings_phy.h"
#include "engine/state.h"
#include "support/panel_fixture.h"

#include <cstdint>
#include <string>

namespace testsupport {

class RadioFixture : public PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        InitRegisters(0);
        ASSERT_EQ(qm7310_regs[0x010].mask, 0);
        for (int code : {1, 3, 4, 5, 6, 7, 12, 13, 14})
            InsertListItem(PhyPnlNum, PHY_MODULATION, -1, "code " + std::to_string(code), code);
        set_xtal_frequency(16e6);
        set_adcclkdiv(3);
    }
    static uint8_t reg(uint16_t index) {
        uint8_t v = 0;
        Read_QM12_Reg(index, &v);
        return v;
    }
    static uint8_t written(uint16_t index) { return qm7310_regs[index].mask; }
    // Big-endian word of n bytes from index up.
    static uint32_t word(uint16_t index, int n) {
        uint32_t w = 0;
        for (int i = 0; i < n; ++i)
            w = w << 8 | reg(static_cast<uint16_t>(index + i));
        return w;
    }
    static void modulation(int code) {
        set_modulation(code);
        ASSERT_EQ(get_modulation(), code);
    }
};

} // namespace testsupport
