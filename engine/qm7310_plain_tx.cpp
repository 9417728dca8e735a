#include "engine/qm7310_plain_tx.h"

#include "engine/compute_vco.h"
#include "engine/misc.h"
#include "engine/qm7310_plain.h"
#include "engine/settings_phy.h"
#include "platform/ui/value_conv.h"

#include <cmath>

const uint8_t modulation_regcode[MODULATION_CODE_COUNT] = {0, 1, 0, 1, 4,  4, 6, 7,
                                                           8, 8, 8, 9, 10, 2, 11};

namespace {

constexpr int mod_max = MODULATION_CODE_COUNT - 1;
constexpr double afsk_dev_factor = 0.858785;

// 0x160 bits 1:0 for modulations 6 to 12: 0 none, 2 Gaussian BT 0.3, 3 Gaussian BT 0.5.
uint8_t shaping_code(int modulation) {
    if (modulation == MOD_GFSK_BT03) return 2;
    if (modulation == MOD_GFSK_BT05) return 3;
    return 0;
}

// floor(scaled / x + 0.5) into 32 bits. Without a positive crystal frequency there is no
// word to compute, so it is 0 rather than a division by zero.
uint32_t per_xtal_word(double scaled, double x) {
    if (!(x > 0)) return 0;
    return ui::convert_number<uint32_t>(scaled / x + 0.5);
}

} // namespace

void write_reg_word(uint16_t index, uint32_t w, int bytes) {
    for (int i = 0; i < bytes; ++i)
        Write_QM12_Reg(static_cast<uint16_t>(index + i),
                       static_cast<uint8_t>(w >> (8 * (bytes - 1 - i))));
}

void set_tx(double dev, double br, int modulation, double afsk_space, double afsk_mark) {
    const double x = get_xtal_frequency();
    dev = limit_double(dev, 0, 200000);
    br = limit_double(br, 100, 200000);
    modulation = limit_int(modulation, 0, mod_max);

    Write_QM12_Mask(0x010, modulation_regcode[modulation], 0x1F);
    Write_QM12_Mask(0x164, modulation <= MOD_ASK_INNERLOOP ? 0x00 : 0x04, 0x04);
    if (modulation >= MOD_FSK_INNERLOOP && modulation <= MOD_AFSK)
        Write_QM12_Mask(0x160, shaping_code(modulation), 0x03);

    if (modulation == MOD_RAW) {
        write_reg_word(0x161, per_xtal_word(16777216.0 * dev, x), 3);
        write_reg_word(0x1110, 0, 2);
        write_reg_word(0x1112, 0, 2);
        return;
    }
    const double f_dev = modulation == MOD_AFSK ? afsk_dev_factor * dev : dev;
    write_reg_word(0x161, per_xtal_word(8388608.0 * f_dev, x), 3);
    write_reg_word(0x165, per_xtal_word(16777216.0 * br, x), 3);

    if (modulation == MOD_AFSK) {
        // Scaling by a power of two is exact, so k may join the numerator.
        const double k = std::ldexp(1.0, get_refdiv_tx());
        write_reg_word(0x1110, per_xtal_word(262144.0 * k * afsk_space, x), 2);
        write_reg_word(0x1112, per_xtal_word(262144.0 * k * afsk_mark, x), 2);
    }
}
