#include "output/code_snippets_framing.h"

#include "engine/misc.h"

#include <cstdint>

namespace {

// A CRC of the firmware library. The residue is the register value that a correct frame
// with its appended, complemented CRC leaves, in the unreflected (most significant bit
// first) form.
struct CrcKind {
    const char* routine;
    int width; // bits
    uint32_t residue;
};

const CrcKind* crc_kind(int crcmode) {
    static const CrcKind ccitt{"crc_ccitt", 16, 0x1D0F};
    static const CrcKind crc16{"crc_crc16", 16, 0x800D};
    static const CrcKind dnp{"crc_crc16dnp", 16, 0xA366};
    static const CrcKind crc32{"crc_crc32", 32, 0xC704DD7B};
    switch (crcmode) {
    case CRCMODE_CCITT:
        return &ccitt;
    case CRCMODE_CRC16:
        return &crc16;
    case CRCMODE_DNP:
        return &dnp;
    case CRCMODE_CRC32:
        return &crc32;
    default:
        return nullptr;
    }
}

// Block structure of a Wireless M-Bus frame: the length byte L counts the data bytes after
// it, and every block of data is followed by its own 16-bit CRC. The expressions are C
// over the generated code's variables lenr (L + 1) and nblk.
struct WmbusLayout {
    int first_block; // data bytes of block 0 at most
    int block;       // data bytes of every further block at most
    const char* blocks;
    const char* last_len;
    const char* len_before; // length of the block before the current one
};

const WmbusLayout* wmbus_layout(int crcmode) {
    static const WmbusLayout format_a{10, 16, "((lenr + 21) >> 4)",
                                      "lenr > 10 ? lenr - 10 - ((lenr - 11) & 0xF0) : lenr",
                                      "nblk == 1 ? 10 : 16"};
    static const WmbusLayout format_b{126, 126, "((lenr + 125) / 126)", "lenr - 126 * (nblk - 1)",
                                      "126"};
    switch (crcmode) {
    case CRCMODE_WMBUS_A:
        return &format_a;
    case CRCMODE_WMBUS_B:
        return &format_b;
    default:
        return nullptr;
    }
}

struct FramingChoices {
    bool mirrored;
    bool compatibility;
    bool skip_first;
    const CrcKind* kind;
    const WmbusLayout* wmbus;
    uint32_t crcinit;
};

FramingChoices framing_choices(const framing& fr) {
    FramingChoices c{};
    const int mode = fr.framingmode;
    c.compatibility = is_compat_framingmode(mode);
    c.mirrored = (fr.msb_first != 0 && mode == FRAMINGMODE_RAW) || c.compatibility;
    c.skip_first = fr.crc_skip_first != 0 && (mode == FRAMINGMODE_RAW || c.compatibility);
    c.kind = crc_kind(fr.crcmode);
    c.wmbus = wmbus_layout(fr.crcmode);
    c.crcinit = fr.crcinit;
    return c;
}

// The plain library routines keep their register bit-reflected, the "_msb" ones
// unreflected; initial value and residue are given to each in its own form, so that both
// bit orders give the catalogue CRC for the configured initial value.
uint32_t crc_register_form(const FramingChoices& c, uint32_t v) {
    if (c.kind->width == 16) {
        v &= 0xFFFF;
        return c.mirrored ? v : rev16(static_cast<uint16_t>(v));
    }
    return c.mirrored ? v : rev32(v);
}

uint32_t crc_residue(const FramingChoices& c) {
    return c.compatibility ? 0 : crc_register_form(c, c.kind->residue);
}

const char* msb_suffix(const FramingChoices& c) {
    return c.mirrored ? "_msb" : "";
}

int hex_digits(const CrcKind& k) {
    return k.width / 4;
}

void byteconv(std::string& file, const FramingChoices& c) {
    append_printf(file,
                  "__reentrantb uint8_t qmradio_byteconv(uint8_t b) __reentrant\n{\n"
                  "\treturn %s;\n}\n\n\n"
                  "__reentrantb void qmradio_byteconv_buffer(uint8_t __xdata *buf, uint16_t "
                  "buflen) __reentrant\n{\n",
                  c.mirrored ? "rev8(b)" : "b");
    if (c.mirrored)
        file += "\twhile (buflen) {\n\t\t*buf = rev8(*buf);\n\t\t++buf;\n\t\t--buflen;\n\t}\n";
    file += "}\n\n";
}

void wmbus_check_body(std::string& file, const WmbusLayout& w, uint32_t crcinit) {
    file += "\tuint16_t lenr, rem;\n"
            "\tuint8_t blk = 0;\n"
            "\tuint8_t len;\n"
            "\tif (!cnt)\n"
            "\t\treturn 0;\n"
            "\tlenr = pkt[0] + 1;\n";
    // The data with the CRC bytes of every block must have been received.
    append_printf(file, "\tif (lenr + 2 * %s > cnt)\n\t\treturn 0;\n", w.blocks);
    append_printf(file, "\trem = lenr;\n\tlen = rem > %d ? %d : rem;\n", w.first_block,
                  w.first_block);
    append_printf(file,
                  "\tfor (;;) {\n"
                  "\t\tif (crc_crc16dnp_msb(pkt, len + 2, 0x%04X) != 0xA366)\n"
                  "\t\t\treturn 0;\n"
                  "\t\tpkt += len;\n"
                  "\t\trem -= len;\n"
                  "\t\tif (!rem)\n"
                  "\t\t\tbreak;\n"
                  "\t\t++blk;\n"
                  "\t\tlen = rem > %d ? %d : rem;\n"
                  "\t\tqmradio_framing_movedown(pkt, 2 * blk, len + 2);\n"
                  "\t}\n"
                  "\treturn lenr + qmradio_framing_swcrclen;\n",
                  static_cast<unsigned>(crcinit & 0xFFFF), w.block, w.block);
}

void wmbus_append_body(std::string& file, const WmbusLayout& w, uint32_t crcinit) {
    append_printf(file,
                  "\tuint16_t lenr = pkt[0] + 1;\n"
                  "\tuint8_t nblk = %s;\n"
                  "\tuint8_t len = %s;\n"
                  "\tuint16_t x;\n"
                  "\tpkt += lenr;\n"
                  "\tfor (;;) {\n"
                  "\t\tpkt -= len;\n"
                  "\t\tx = ~crc_crc16dnp_msb(pkt, len, 0x%04X);\n"
                  "\t\tpkt[len] = x >> 8;\n"
                  "\t\tpkt[len + 1] = x;\n"
                  "\t\tif (!--nblk)\n"
                  "\t\t\tbreak;\n"
                  "\t\tqmradio_framing_moveup(pkt, 2 * nblk, len + 2);\n"
                  "\t\tlen = %s;\n"
                  "\t}\n"
                  "\treturn lenr + 2 * %s;\n",
                  w.blocks, w.last_len, static_cast<unsigned>(crcinit & 0xFFFF), w.len_before,
                  w.blocks);
}

void check_body(std::string& file, const FramingChoices& c) {
    if (c.wmbus) {
        wmbus_check_body(file, *c.wmbus, c.crcinit);
        return;
    }
    if (c.kind) {
        const int digits = hex_digits(*c.kind);
        const unsigned init = crc_register_form(c, c.crcinit);
        if (c.skip_first)
            append_printf(file,
                          "\tif (!cnt || %s%s(pkt+1, cnt-1, 0x%0*X) != 0x%0*X)\n\t\treturn 0;\n",
                          c.kind->routine, msb_suffix(c), digits, init, digits, crc_residue(c));
        else
            append_printf(file, "\tif (%s%s(pkt, cnt, 0x%0*X) != 0x%0*X)\n\t\treturn 0;\n",
                          c.kind->routine, msb_suffix(c), digits, init, digits, crc_residue(c));
    }
    file += "\treturn cnt;\n";
}

void append_body(std::string& file, const FramingChoices& c) {
    if (c.wmbus) {
        wmbus_append_body(file, *c.wmbus, c.crcinit);
        return;
    }
    if (!c.kind) {
        file += "\treturn cnt;\n";
        return;
    }
    append_printf(file, "\t%s s = 0x%0*X;\n", c.kind->width == 16 ? "uint16_t" : "uint32_t",
                  hex_digits(*c.kind), crc_register_form(c, c.crcinit));
    if (c.skip_first)
        append_printf(file, "\tif (cnt)\n\t\ts = %s%s(pkt+1, cnt-1, s);\n", c.kind->routine,
                      msb_suffix(c));
    else
        append_printf(file, "\ts = %s%s(pkt, cnt, s);\n", c.kind->routine, msb_suffix(c));

    // The CRC goes out in the bit order of the frame: least significant byte first with
    // the reflected register, most significant first with the unreflected one.
    const unsigned n = static_cast<unsigned>(c.kind->width / 8);
    static const char* const shifts[] = {"", " >> 8", " >> 16", " >> 24"};
    file += "\tpkt += cnt;\n";
    for (unsigned i = 0; i < n; ++i)
        append_printf(file, "\t*pkt++ = %s(uint8_t)(s%s);\n", c.compatibility ? "" : "~",
                      shifts[c.mirrored ? n - 1 - i : i]);
    append_printf(file, "\treturn cnt + %u;\n", n);
}

} // namespace

void snippets_framing(std::string& file, const SnippetSettings& s) {
    const FramingChoices c = framing_choices(s.fr);
    byteconv(file, c);
    if (c.wmbus)
        file += "__reentrantb void qmradio_framing_movedown(uint8_t __xdata *pkt, uint8_t offs, "
                "uint8_t cnt)\n{\n\tif (!cnt)\n\t\treturn;\n\tdo {\n\t\t*pkt = pkt[offs];\n"
                "\t\t++pkt;\n\t} while (--cnt);\n}\n\n";
    file += "__reentrantb uint16_t qmradio_framing_check_crc(uint8_t __xdata *pkt, uint16_t cnt) "
            "__reentrant\n{\n";
    check_body(file, c);
    file += "}\n\n";
    if (c.wmbus)
        file += "__reentrantb void qmradio_framing_moveup(uint8_t __xdata *pkt, uint8_t offs, "
                "uint8_t cnt)\n{\n\tif (!cnt)\n\t\treturn;\n\tpkt += cnt;\n\tdo {\n\t\t--pkt;\n"
                "\t\tpkt[offs] = *pkt;\n\t} while (--cnt);\n}\n\n";
    file += "__reentrantb uint16_t qmradio_framing_append_crc(uint8_t __xdata *pkt, uint16_t cnt) "
            "__reentrant\n{\n";
    append_body(file, c);
    file += "}\n\n";
}
