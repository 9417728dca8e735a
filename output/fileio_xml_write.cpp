#include "output/fileio.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "engine/panel_hooks.h"
#include "engine/qm7310_plain.h"
#include "engine/settings_framing.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "platform/sys/files.h"

#include <pugixml.hpp>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// printf into a string sized to the result.
__attribute__((format(printf, 1, 2))) std::string text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

std::string hex2(unsigned v) {
    return text("0x%02X", v);
}

std::string hexn(unsigned v) {
    return text("0x%X", v);
}

std::string dec(int v) {
    return text("%d", v);
}

std::string fixed(double v) {
    return text("%f", v);
}

void add_key(pugi::xml_node section, const char* tag, const std::string& value) {
    section.append_child(tag).text().set(value.c_str(), value.size());
}

void write_registers(pugi::xml_node root) {
    pugi::xml_node regs = root.append_child("REGISTERS");
    for (int i = 0; i < QM7310_NUM_REGS; ++i) {
        const qm7310_reg& r = qm7310_regs[i];
        if (r.mask == 0 && r.usexpertvalue == 0) continue;
        pugi::xml_node e = regs.append_child("REGISTER");
        e.append_attribute("name").set_value(r.name, strnlen(r.name, sizeof r.name));
        e.append_attribute("addr").set_value(text("0x%03X", static_cast<unsigned>(i)).c_str());
        e.append_attribute("value").set_value(hex2(r.value).c_str());
        e.append_attribute("xpertvalue").set_value(hex2(r.xpertvalue).c_str());
        e.append_attribute("mask").set_value(hex2(r.mask).c_str());
        e.append_attribute("usexpertvalue").set_value(hex2(r.usexpertvalue).c_str());
    }
}

void write_mode(pugi::xml_node s) {
    add_key(s, "txmode", dec(state_get_txmode()));
    add_key(s, "rxmode", dec(state_get_rxmode()));
    add_key(s, "packetgap", fixed(state_get_packetper() * 1000.0));
    add_key(s, "worper", dec(state_get_worper()));
    add_key(s, "ack", dec(state_get_ack()));
    add_key(s, "ack_nr_retx", dec(state_get_ack_nr_retx()));
}

void write_rxstartup(pugi::xml_node s) {
    // Signed thresholds go out as their two's-complement byte.
    add_key(s, "RSSIABSTHR", hex2(static_cast<uint8_t>(state_get_wor_rssiabsthr())));
    add_key(s, "BGNDRSSITHR", hex2(static_cast<uint8_t>(state_get_wor_rssirelthr())));
    add_key(s, "compute_bgndrssi", dec(state_get_wor_trigger_on_energy(0)));
}

void write_kitconfig(pugi::xml_node s) {
    add_key(s, "kittype_0", dec(get_hwcfg_kittype()));
    add_key(s, "use_lcd_0", dec(get_hwcfg_use_lcd()));
    add_key(s, "use_dbglink_0", dec(get_hwcfg_use_dbglink()));
    add_key(s, "use_com0_0", dec(get_hwcfg_use_com0()));
    add_key(s, "dbgmsg_0", dec(get_hwcfg_dbgmsg()));
    add_key(s, "mcusleep_0", dec(get_hwcfg_mcusleep()));
}

void write_pinconfig(pugi::xml_node s) {
    const pinconfig c = get_pinconfig();
    add_key(s, "refosc", hex2(c.refosc));
    add_key(s, "vcocal", hex2(c.vcocal));
    add_key(s, "pa", hex2(c.pa));
    add_key(s, "lf", hex2(c.lf));
    add_key(s, "vcomode", hex2(c.vcomode));
    add_key(s, "pinfuncantsel", hex2(c.pinfuncantsel));
    add_key(s, "pinfuncpwramp", hex2(c.pinfuncpwramp));
    add_key(s, "pinfuncirq", hex2(c.pinfuncirq));
    add_key(s, "pinfuncsysclk", hex2(c.pinfuncsysclk));
    add_key(s, "pinfuncdclk", hex2(c.pinfuncdclk));
    add_key(s, "pinfuncdata", hex2(c.pinfuncdata));
    add_key(s, "dacconfig", hexn(c.dacconfig));
    add_key(s, "dacvalue", hexn(c.dacvalue));
}

void write_phy(pugi::xml_node s) {
    const phyl p = get_phyl();
    add_key(s, "fcarrier", fixed(p.fcarrier));
    add_key(s, "rfdiv", dec(p.rfdiv));
    add_key(s, "manual_vcoi", hex2(p.manual_vcoi));
    add_key(s, "vcoi", hex2(p.vcoi));
    add_key(s, "cpi_tx", hex2(p.cpi_tx));
    add_key(s, "cpi_rx", hex2(p.cpi_rx));
    add_key(s, "filt_tx", hex2(p.filt_tx));
    add_key(s, "filt_rx", hex2(p.filt_rx));
    add_key(s, "afsk_mark", fixed(p.afsk_mark));
    add_key(s, "afsk_space", fixed(p.afsk_space));
    add_key(s, "fxtal", fixed(p.fxtal));
    add_key(s, "maxafc_outer", fixed(state_get_maxafc_outer()));
    add_key(s, "br", fixed(p.br));
    add_key(s, "chbw", fixed(p.chbw));
    add_key(s, "modulation", hex2(p.modulation));
    add_key(s, "modh", fixed(p.modh));
    add_key(s, "halfdev", fixed(p.halfdev));
    add_key(s, "txpwr", fixed(p.txpwr));
    add_key(s, "bw", fixed(p.bw));
    add_key(s, "encoding", hex2(p.encoding));
    add_key(s, "xtalcap", hex2(p.xtalcap));
    add_key(s, "adcclkdiv", hex2(get_adcclkdiv()));
    add_key(s, "nrchannels", dec(get_phy_nrchannels()));
    add_key(s, "acq_channelstate", dec(get_phy_acq_channelstate()));
    add_key(s, "channelstate_per", dec(get_phy_channelstate_per()));
    add_key(s, "fec", dec(get_phy_fec()));
    add_key(s, "chanbusythr", dec(get_phy_chanbusythr()));
    add_key(s, "lbt_retries", dec(get_phy_lbt_retries()));
    add_key(s, "lbt_forcetx", dec(get_phy_lbt_forcetx()));
    add_key(s, "manualfif", dec(state_get_manualfif()));
    add_key(s, "fif", fixed(state_get_fif()));
}

void write_framing(pugi::xml_node s) {
    const framing f = get_framing();
    add_key(s, "preamble_len", dec(f.preamble_len));
    add_key(s, "preamble_char", hex2(f.preamble_char));
    add_key(s, "preamble_unenc", dec(f.preamble_unenc));
    add_key(s, "preamble_appendbits", dec(f.preamble_appendbits));
    add_key(s, "preamble_appendpattern", hex2(f.preamble_appendpattern));
    add_key(s, "wakeup_preamble_len", dec(f.wakeup_preamble_len_ms));
    add_key(s, "sync_unenc", dec(f.sync_unenc));
    add_key(s, "framing_mode", hex2(f.framingmode));
    add_key(s, "syncword_len", dec(f.syncword_len));
    add_key(s, "syncword",
            text("0x%02X%02X%02X%02X", f.syncword[3], f.syncword[2], f.syncword[1], f.syncword[0]));
    add_key(s, "len_byte_enabled", dec(f.len_byte_enabled));
    add_key(s, "lenpos", hex2(f.lenpos));
    add_key(s, "lenbits", hex2(f.lenbits));
    add_key(s, "lenoffs", hex2(f.lenoffs));
    add_key(s, "pktmaxlen", hex2(f.pktmaxlen));
    add_key(s, "addrlen", hex2(f.addrlen));
    add_key(s, "addrpos", hex2(f.addrpos));
    add_key(s, "master_addr", hexn(f.master_addr));
    add_key(s, "slave_addr", hexn(f.slave_addr));
    add_key(s, "addr_mask", hexn(f.addr_mask));
    add_key(s, "sfdcallback", dec(f.sfdcallback));
    add_key(s, "msb_first", dec(f.msb_first));
    add_key(s, "crc_skip_first", dec(f.crc_skip_first));
    add_key(s, "crcmode", hexn(f.crcmode));
    add_key(s, "crcinit", text("0x%08X", f.crcinit));
    add_key(s, "pktacceptflags", hexn(f.pktacceptflags));
    add_key(s, "insert_counter", dec(f.insert_counter));
    add_key(s, "counter_pos", dec(f.counter_pos));
    add_key(s, "maclen", dec(f.maclen));
    add_key(s, "use_ackcounter", dec(f.use_ackcounter));
    add_key(s, "ackcounterpos", dec(f.ackcounterpos));
    add_key(s, "senderaddrpos", dec(f.senderaddrpos));
    add_key(s, "tx_senderaddr", dec(f.tx_senderaddr));
    std::string payload;
    state_print_payload(payload, "_");
    add_key(s, "pktdata", payload);
}

void write_synctiming(pugi::xml_node s) {
    add_key(s, "LPOSCFREQUENCY", fixed(get_lpxoscfrequency()));
    add_key(s, "LPOSCPPM", fixed(get_lposc_ppm()));
    add_key(s, "POWERUPDELAY", fixed(get_powerupdelay()));
    add_key(s, "RESYNCTIMEOUTPU", fixed(get_resync_timeout_after_powerup()));
    add_key(s, "RESYNCNLOST", dec(get_resync_after_N_lost_packets()));
    add_key(s, "RESYNCTIMEOUT", dec(get_resync_timeout()));
    add_key(s, "RESYNCPAUSE", fixed(get_resync_pause()));
    add_key(s, "RADIOXTALPRESTART", fixed(get_radio_xtal_prestart()));
    add_key(s, "RXMARGIN", fixed(get_rx_margin()));
    add_key(s, "RXMARGINRESYNC", fixed(get_rx_margin_after_resync()));
}

void write_vcocal(pugi::xml_node s) {
    const vcocalib c = get_vcocalib();
    add_key(s, "MINFREQ", text("%g", c.minfreq));
    add_key(s, "MAXFREQ", text("%g", c.maxfreq));
    add_key(s, "RANGEBORDERPOLY",
            text("%g %g %g", c.rangeborderpoly[0], c.rangeborderpoly[1], c.rangeborderpoly[2]));
    for (int i = 0; i < 16; ++i)
        add_key(s, text("VCOIPOLY%d", i).c_str(),
                text("%g %g", c.vcoipoly[i][0], c.vcoipoly[i][1]));
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

} // namespace

sys::Status write_xml() {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("QMWaveLoreState");

    pugi::xml_node ver = root.append_child("WAVELOREVERSION");
    ver.append_attribute("wlversion").set_value(version);
    ver.append_attribute("wlversionmin").set_value(versionmin);
    const int iv = panel_hooks.is_internalversion ? panel_hooks.is_internalversion() : 0;
    add_key(root, "iv", dec(iv));
    add_key(root, "compiler", text("%u", static_cast<unsigned>(state_get_compiler())));

    write_registers(root);
    write_mode(root.append_child("MODE"));
    write_rxstartup(root.append_child("RXSTARTUP"));
    write_kitconfig(root.append_child("KITCONFIG"));
    write_pinconfig(root.append_child("PINCONFIG"));
    write_phy(root.append_child("PHY"));
    write_framing(root.append_child("FRAMING"));
    write_synctiming(root.append_child("SYNCTIMING"));
    write_vcocal(root.append_child("VCOCAL"));

    StringWriter w;
    doc.save(w, "\t", pugi::format_indent, pugi::encoding_utf8);
    return sys::write_text_file(projectdir / STATE_FILE_NAME, w.out);
}
