/*
 * Tests the C framing routines that snippets_framing writes: their exact text for a few settings,
 * and their behaviour once compiled. The CRC catalogue model from crc_models.h is first held to
 * known check values, because it is the reference for all later expectations. For each RoutineCase
 * the generated routines are compiled with the host compiler, the firmware's CRC library and a C
 * harness, under the address and undefined-behaviour sanitizers. The harness's output lines are
 * then compared with frames that expected_frame builds from model_of, crc_bytes and catalogue_crc.
 * All the bit-order, skip and inversion rules sit in mirrored, compatibility and skips_first,
 * which model_of and expected_frame share.
 */
#include "output/code_snippets_framing.h"

#include "platform/sys/find_executable.h"
#include "platform/sys/process.h"
#include "platform/sys/program_dir.h"

#include "../support/temp_dir.h"
#include "crc_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace crcmodel;

// Each model is given as width, polynomial, initial value, reflected flag and final XOR, and its
// CRC over the nine ASCII digits must equal the listed value; a wrong model here would make every
// later expectation wrong.
TEST(CatalogueCrc, CheckValues) {
    const Bytes check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const struct {
        const char* name;
        CrcModel m;
        uint32_t value;
    } cases[] = {
        {"X-25", {16, 0x1021, 0xFFFF, true, 0xFFFF}, 0x906E},
        {"GENIBUS", {16, 0x1021, 0xFFFF, false, 0xFFFF}, 0xD64E},
        {"IBM-3740", {16, 0x1021, 0xFFFF, false, 0}, 0x29B1},
        {"USB", {16, 0x8005, 0xFFFF, true, 0xFFFF}, 0xB4C8},
        {"DNP", {16, 0x3D65, 0, true, 0xFFFF}, 0xEA82},
        {"EN-13757", {16, 0x3D65, 0, false, 0xFFFF}, 0xC2B7},
        {"CRC-32", {32, 0x04C11DB7, 0xFFFFFFFF, true, 0xFFFFFFFF}, 0xCBF43926},
        {"BZIP2", {32, 0x04C11DB7, 0xFFFFFFFF, false, 0xFFFFFFFF}, 0xFC891918},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalogue_crc(c.m, check.data(), check.size()), c.value) << c.name;
}

// Only the framing fields are set; the rest of SnippetSettings stays value-initialized. The modes
// are narrowed to uint8_t, so a value above 255 would wrap.
SnippetSettings framing_settings(int crcmode, int framingmode, int msb_first, int skip_first,
                                 uint32_t crcinit) {
    SnippetSettings s{};
    s.fr.crcmode = static_cast<uint8_t>(crcmode);
    s.fr.framingmode = static_cast<uint8_t>(framingmode);
    s.fr.msb_first = msb_first;
    s.fr.crc_skip_first = skip_first;
    s.fr.crcinit = crcinit;
    return s;
}

// The routines' text is whatever snippets_framing appends to an empty string.
std::string framing_text(const SnippetSettings& s) {
    std::string file;
    snippets_framing(file, s);
    return file;
}

TEST(FramingText, RoutinesAsWritten) {
    // The identity conversion and an empty buffer loop, which are written when the frame is not
    // mirrored.
    const std::string byteconv_plain =
        "__reentrantb uint8_t qmradio_byteconv(uint8_t b) __reentrant\n{\n\treturn b;\n}\n\n\n"
        "__reentrantb void qmradio_byteconv_buffer(uint8_t __xdata *buf, uint16_t buflen) "
        "__reentrant\n{\n}\n\n";
    // The mirrored conversion reverses the bits of each byte with rev8, one byte at a time over
    // the buffer.
    const std::string byteconv_mirrored =
        "__reentrantb uint8_t qmradio_byteconv(uint8_t b) __reentrant\n{\n\treturn rev8(b);\n}"
        "\n\n\n__reentrantb void qmradio_byteconv_buffer(uint8_t __xdata *buf, uint16_t buflen) "
        "__reentrant\n{\n\twhile (buflen) {\n\t\t*buf = rev8(*buf);\n\t\t++buf;\n\t\t--buflen;\n"
        "\t}\n}\n\n";
    // The check routine returns the byte count it passes, or 0 when the CRC fails.
    const std::string check_head = "__reentrantb uint16_t qmradio_framing_check_crc(uint8_t "
                                   "__xdata *pkt, uint16_t cnt) __reentrant\n{\n";
    const std::string append_head = "__reentrantb uint16_t qmradio_framing_append_crc(uint8_t "
                                    "__xdata *pkt, uint16_t cnt) __reentrant\n{\n";
    // The check runs the CRC over the whole frame, CRC bytes included, and compares it with the
    // fixed residue of that model: 0xB001 least significant bit first, 0x800D most significant bit
    // first, and 0 for the uncomplemented CRC-32. The last case shows that framing mode 2 ignores
    // both msb_first and skip_first.
    const struct {
        const char* label;
        SnippetSettings s;
        std::string text;
    } cases[] = {
        {"CRC off", framing_settings(0, 3, 0, 0, 0xFFFF),
         byteconv_plain + check_head + "\treturn cnt;\n}\n\n" + append_head +
             "\treturn cnt;\n}\n\n"},
        {"CRC-16, least significant bit first", framing_settings(2, 3, 0, 0, 0xFFFF),
         byteconv_plain + check_head +
             "\tif (crc_crc16(pkt, cnt, 0xFFFF) != 0xB001)\n\t\treturn 0;\n\treturn cnt;\n}\n\n" +
             append_head +
             "\tuint16_t s = 0xFFFF;\n\ts = crc_crc16(pkt, cnt, s);\n\tpkt += cnt;\n"
             "\t*pkt++ = ~(uint8_t)(s);\n\t*pkt++ = ~(uint8_t)(s >> 8);\n\treturn cnt + 2;\n}\n\n"},
        {"CRC-16, most significant bit first", framing_settings(2, 3, 1, 0, 0xFFFF),
         byteconv_mirrored + check_head +
             "\tif (crc_crc16_msb(pkt, cnt, 0xFFFF) != 0x800D)\n\t\treturn 0;\n\treturn cnt;\n}"
             "\n\n" +
             append_head +
             "\tuint16_t s = 0xFFFF;\n\ts = crc_crc16_msb(pkt, cnt, s);\n\tpkt += cnt;\n"
             "\t*pkt++ = ~(uint8_t)(s >> 8);\n\t*pkt++ = ~(uint8_t)(s);\n\treturn cnt + 2;\n}\n\n"},
        {"CRC-32, sync compatibility, first byte skipped",
         framing_settings(6, 19, 0, 1, 0xFFFFFFFF),
         byteconv_mirrored + check_head +
             "\tif (!cnt || crc_crc32_msb(pkt+1, cnt-1, 0xFFFFFFFF) != 0x00000000)\n"
             "\t\treturn 0;\n\treturn cnt;\n}\n\n" +
             append_head +
             "\tuint32_t s = 0xFFFFFFFF;\n\tif (cnt)\n\t\ts = crc_crc32_msb(pkt+1, cnt-1, s);\n"
             "\tpkt += cnt;\n\t*pkt++ = (uint8_t)(s >> 24);\n\t*pkt++ = (uint8_t)(s >> 16);\n"
             "\t*pkt++ = (uint8_t)(s >> 8);\n\t*pkt++ = (uint8_t)(s);\n\treturn cnt + 4;\n}\n\n"},
        {"HDLC never mirrors nor skips", framing_settings(3, 2, 1, 1, 0x0000),
         byteconv_plain + check_head +
             "\tif (crc_crc16dnp(pkt, cnt, 0x0000) != 0x66C5)\n\t\treturn 0;\n\treturn cnt;\n}"
             "\n\n" +
             append_head +
             "\tuint16_t s = 0x0000;\n\ts = crc_crc16dnp(pkt, cnt, s);\n\tpkt += cnt;\n"
             "\t*pkt++ = ~(uint8_t)(s);\n\t*pkt++ = ~(uint8_t)(s >> 8);\n\treturn cnt + 2;\n}\n\n"},
    };
    // The text must match exactly, whitespace included.
    for (const auto& c : cases)
        EXPECT_EQ(framing_text(c.s), c.text) << c.label;
}

// The initial value 0xABCD1234 has different high and low halves, so finding 0x1234 shows that
// only the low half reaches the Wireless M-Bus CRC.
TEST(FramingText, MoveRoutinesOnlyForWirelessMBus) {
    // Copies each byte from offs places further on toward the front. It returns at once for cnt 0,
    // and otherwise the do-while runs exactly cnt times.
    const std::string movedown = "__reentrantb void qmradio_framing_movedown(uint8_t __xdata "
                                 "*pkt, uint8_t offs, uint8_t cnt)\n{\n\tif (!cnt)\n\t\treturn;"
                                 "\n\tdo {\n\t\t*pkt = pkt[offs];\n\t\t++pkt;\n\t} while "
                                 "(--cnt);\n}\n\n";
    // Starts from the end and walks backward, so shifting bytes up by offs never overwrites a byte
    // before it is read.
    const std::string moveup = "__reentrantb void qmradio_framing_moveup(uint8_t __xdata *pkt, "
                               "uint8_t offs, uint8_t cnt)\n{\n\tif (!cnt)\n\t\treturn;\n\tpkt "
                               "+= cnt;\n\tdo {\n\t\t--pkt;\n\t\tpkt[offs] = *pkt;\n\t} while "
                               "(--cnt);\n}\n\n";
    for (int crcmode : {0, 1, 2, 3, 6, 8, 9}) {
        const std::string text = framing_text(framing_settings(crcmode, 3, 0, 0, 0xABCD1234));
        // Modes 8 and 9 are the Wireless M-Bus modes in this list.
        const bool wmbus = crcmode >= 8;
        EXPECT_EQ(text.find(movedown) != std::string::npos, wmbus) << crcmode;
        EXPECT_EQ(text.find(moveup) != std::string::npos, wmbus) << crcmode;
        // The Wireless M-Bus CRC starts from the low 16 bits of the initial value, unreversed.
        EXPECT_EQ(text.find("crc_crc16dnp_msb(pkt, len, 0x1234)") != std::string::npos, wmbus)
            << crcmode;
    }
}

// One framing configuration: its routines are compiled with the firmware's CRC library.
struct RoutineCase {
    const char* label;
    int crcmode, framingmode, msb_first, skip_first;
    uint32_t crcinit;
};

// Lets gtest print the case's label rather than its raw bytes.
void PrintTo(const RoutineCase& c, std::ostream* os) {
    *os << c.label;
}

// Frames are bit-mirrored in both compatibility modes, and in framing mode 3 only when msb_first
// is set. For example, hdlc_msb_ignored (mode 2 with msb_first) is not mirrored.
bool mirrored(const RoutineCase& c) {
    const bool compatibility = c.framingmode == 11 || c.framingmode == 19;
    return compatibility || (c.msb_first && c.framingmode == 3);
}

bool compatibility(const RoutineCase& c) {
    return c.framingmode == 11 || c.framingmode == 19;
}

// skip_first counts only in framing mode 3 and the compatibility modes; HDLC (mode 2) always
// covers the first byte.
bool skips_first(const RoutineCase& c) {
    return c.skip_first && (c.framingmode == 3 || compatibility(c));
}

// The catalogue model the frame's CRC follows: the configured initial value, in the bit
// order of the frame, complemented except in the compatibility modes.
CrcModel model_of(const RoutineCase& c) {
    // A least-significant-bit-first frame needs the reflected catalogue form; a mirrored frame
    // needs the unreflected one.
    const bool refl = !mirrored(c);
    const bool inv = !compatibility(c);
    switch (c.crcmode) {
    case 1:
        // The 16-bit models keep only the low half of crcinit; for example, 0x12345678 starts from
        // 0x5678.
        return {16, 0x1021, c.crcinit & 0xFFFF, refl, inv ? 0xFFFFu : 0};
    case 2:
        return {16, 0x8005, c.crcinit & 0xFFFF, refl, inv ? 0xFFFFu : 0};
    case 3:
        return {16, 0x3D65, c.crcinit & 0xFFFF, refl, inv ? 0xFFFFu : 0};
    case 6:
        // CRC-32 takes crcinit whole.
        return {32, 0x04C11DB7, c.crcinit, refl, inv ? 0xFFFFFFFFu : 0};
    default:
        // Any other crcmode, such as 8 or 9, takes the Wireless M-Bus model built from crcinit.
        return wmbus_model(c.crcinit);
    }
}

// What the harness should print for one frame: the A line shows sent, and the C line shows valid
// and the first valid bytes of received.
struct Expected {
    Bytes sent;        // the frame with its CRC bytes as the append routine leaves it
    std::size_t valid; // what the check routine returns for it
    Bytes received;    // the first `valid` bytes after the check
};

Expected expected_frame(const RoutineCase& c, const Bytes& data) {
    const CrcModel m = model_of(c);
    // Wireless M-Bus splits the data into blocks and follows each block with the CRC of that block
    // alone. For blocks of b1 and b2 bytes, sent holds b1 + 2 + b2 + 2 bytes.
    if (c.crcmode == 8 || c.crcmode == 9) {
        Expected e;
        std::size_t at = 0;
        Bytes crc;
        for (std::size_t size : wmbus_blocks(c.crcmode, data.size())) {
            e.sent.insert(e.sent.end(), data.begin() + at, data.begin() + at + size);
            crc = crc_bytes(m, catalogue_crc(m, data.data() + at, size));
            e.sent.insert(e.sent.end(), crc.begin(), crc.end());
            at += size;
        }
        // After the check, the data is expected without the inner CRCs and followed only by the
        // last block's CRC, so valid is the data size plus 2.
        e.received = data;
        e.received.insert(e.received.end(), crc.begin(), crc.end());
        e.valid = e.received.size();
        return e;
    }
    Expected e{data, data.size(), data};
    // With the CRC off, nothing is appended and the check passes the frame unchanged.
    if (c.crcmode == 0) return e;
    // A skipped first byte is still sent, but it is left out of the CRC; for a 9-byte frame, the
    // CRC covers bytes 1 to 8.
    const std::size_t from = skips_first(c) ? 1 : 0;
    const Bytes crc = crc_bytes(m, catalogue_crc(m, data.data() + from, data.size() - from));
    // The CRC bytes are appended in the order crc_bytes gives for the model. The check is expected
    // to pass the whole frame with its CRC still attached.
    e.sent.insert(e.sent.end(), crc.begin(), crc.end());
    e.received = e.sent;
    e.valid = e.sent.size();
    return e;
}

// Prints, per frame given as room and hex bytes: the appended frame, the checked frame, the
// number of single-bit errors after the first byte that the check misses, and the check of
// the frame without its last byte. Buffers have exactly the room asked, so that the address
// sanitizer sees every access outside the frame.
const char* const harness = R"(
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void put(const char *tag, unsigned n, const uint8_t *b)
{
	unsigned i;
	printf("%s %u ", tag, n);
	for (i = 0; i < n; ++i)
		printf("%02X", b[i]);
	printf("\n");
}

int main(int argc, char **argv)
{
	int a;
	uint8_t conv[3] = { 0x01, 0x02, 0xF0 };
	qmradio_byteconv_buffer(conv, 3);
	printf("B %02X %02X%02X%02X\n", qmradio_byteconv(0x01), conv[0], conv[1], conv[2]);
	for (a = 1; a + 1 < argc; a += 2) {
		unsigned room = (unsigned)atoi(argv[a]);
		unsigned len = (unsigned)strlen(argv[a + 1]) / 2, i, n, r, missed = 0;
		uint8_t *frame = malloc(room), *rx = malloc(room);
		for (i = 0; i < len; ++i)
			sscanf(argv[a + 1] + 2 * i, "%2hhx", &frame[i]);
		n = qmradio_framing_append_crc(frame, (uint16_t)len);
		put("A", n, frame);
		memcpy(rx, frame, n);
		r = qmradio_framing_check_crc(rx, (uint16_t)n);
		put("C", r, rx);
		for (i = 8; i < 8 * n; ++i) {
			memcpy(rx, frame, n);
			rx[i / 8] ^= (uint8_t)(1u << (i % 8));
			if (qmradio_framing_check_crc(rx, (uint16_t)n))
				++missed;
		}
		printf("F %u\n", missed);
		free(rx);
		rx = malloc(n - 1);
		memcpy(rx, frame, n - 1);
		printf("S %u\n", (unsigned)qmradio_framing_check_crc(rx, (uint16_t)(n - 1)));
		free(rx);
		free(frame);
	}
	return 0;
}
)";

// Uppercase two-digit hex per byte, matching the harness's %02X so that lines compare as strings.
// It also forms the frame arguments that the harness parses back with %2hhx.
std::string hex(const Bytes& b) {
    std::string s;
    char two[3];
    for (uint8_t v : b) {
        std::snprintf(two, sizeof two, "%02X", v);
        s += two;
    }
    return s;
}

// Frames of a few lengths; a Wireless M-Bus frame starts with its length byte L = data - 1.
std::vector<Bytes> frames_for(const RoutineCase& c) {
    // The Wireless M-Bus lengths go up to 256, so the length byte reaches 255, its highest value.
    std::vector<std::size_t> lengths;
    if (c.crcmode == 8)
        lengths = {1, 10, 11, 26, 27, 60, 256};
    else if (c.crcmode == 9)
        lengths = {1, 126, 127, 200, 253, 256};
    else
        lengths = {1, 2, 9, 40};
    std::vector<Bytes> frames;
    for (std::size_t n : lengths) {
        Bytes f(n);
        for (std::size_t i = 0; i < n; ++i)
            f[i] = static_cast<uint8_t>(i * 37 + n + 0x5A);
        // The length byte L counts the bytes after it: a 1-byte frame has L = 0.
        if (c.crcmode >= 8) f[0] = static_cast<uint8_t>(n - 1);
        frames.push_back(f);
    }
    return frames;
}

class FramingRoutines : public ::testing::TestWithParam<RoutineCase> {
  protected:
    // The template's COMMON folder beside the test binary, which supplies libqmtypes.h, libqmcrc.h
    // and libqmcrc.c.
    static fs::path common() { return sys::program_dir() / "template_firmware_7310" / "COMMON"; }

    // Compiles the routines with the harness and runs it on the frames; its output lines.
    std::vector<std::string> run(const std::string& routines, const std::vector<Bytes>& frames,
                                 const std::vector<std::size_t>& rooms) {
        const fs::path cc = sys::find_executable("cc");
        // A missing compiler only records a failure; it does not stop the test here.
        if (cc.empty()) ADD_FAILURE() << "no host C compiler";
        // The harness comes after the routines because, with -std=c99 and -Werror, a call to an
        // undeclared function fails the build.
        tmp_.put("framing.c", "#include <libqmtypes.h>\n#include <libqmcrc.h>\n\n"
                              "const uint8_t __code qmradio_framing_swcrclen = 2;\n\n" +
                                  routines + harness);
        // -Werror fails the build on any warning in the generated text. With
        // -fno-sanitize-recover=all, the first out-of-bounds access or undefined operation aborts
        // the run, so ran.ok() turns false.
        const sys::RunResult built =
            sys::run_and_wait({cc,
                               {"-std=c99", "-Wall", "-Wextra", "-Wno-unused-parameter", "-Werror",
                                "-fsanitize=address,undefined", "-fno-sanitize-recover=all", "-I",
                                common().string(), "-o", (tmp_ / "framing").string(),
                                (tmp_ / "framing.c").string(), (common() / "libqmcrc.c").string()},
                               tmp_ / "build.log"});
        EXPECT_TRUE(built.ok()) << tmp_.text_of("build.log").value_or("") << routines;
        // Returning no lines makes the caller's line-count assertion fail rather than index past
        // the end.
        if (!built.ok()) return {};
        std::vector<std::string> args;
        // The harness reads its arguments in pairs: the room to allocate, then the frame in hex.
        for (std::size_t i = 0; i < frames.size(); ++i) {
            args.push_back(std::to_string(rooms[i]));
            args.push_back(hex(frames[i]));
        }
        const sys::RunResult ran = sys::run_and_wait({tmp_ / "framing", args, tmp_ / "run.log"});
        EXPECT_TRUE(ran.ok()) << tmp_.text_of("run.log").value_or("");
        std::vector<std::string> lines;
        std::istringstream in(tmp_.text_of("run.log").value_or(""));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Each test gets its own temporary folder, so parallel or repeated cases do not share build
    // files.
    testsupport::TempDir tmp_{"qmw_framing_"};
};

TEST_P(FramingRoutines, AppendedCrcIsTheCatalogueCrcAndPassesTheCheck) {
    const RoutineCase& c = GetParam();
    const std::vector<Bytes> frames = frames_for(c);
    std::vector<Expected> expected;
    std::vector<std::size_t> rooms;
    for (const Bytes& f : frames) {
        expected.push_back(expected_frame(c, f));
        // The room is exactly the size of the expected appended frame, so any write past its CRC
        // bytes reaches the sanitizer.
        rooms.push_back(expected.back().sent.size());
    }
    const std::vector<std::string> out =
        run(framing_text(
                framing_settings(c.crcmode, c.framingmode, c.msb_first, c.skip_first, c.crcinit)),
            frames, rooms);
    // One B line, then four lines per frame: A, C, F and S.
    ASSERT_EQ(out.size(), 1 + 4 * frames.size());
    // The B line shows byteconv(0x01) and the buffer conversion of 01 02 F0; mirroring reverses
    // the bits, giving 80 and then 80 40 0F.
    EXPECT_EQ(out[0], mirrored(c) ? "B 80 80400F" : "B 01 0102F0");
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame of " << frames[i].size() << " bytes");
        const Expected& e = expected[i];
        const Bytes checked(e.received.begin(), e.received.begin() + e.valid);
        EXPECT_EQ(out[1 + 4 * i], "A " + std::to_string(e.sent.size()) + " " + hex(e.sent));
        EXPECT_EQ(out[2 + 4 * i], "C " + std::to_string(e.valid) + " " + hex(checked));
        // Without a CRC, every bit flip passes the check, so the F and S lines say nothing here.
        if (c.crcmode == 0) continue;
        // The harness starts flipping at bit 8, because a skipped first byte lies outside the CRC.
        // Every single-bit error after that must be caught.
        EXPECT_EQ(out[3 + 4 * i], "F 0");
        // For Wireless M-Bus, a frame lacking its last byte must be rejected with 0.
        if (c.crcmode >= 8) {
            EXPECT_EQ(out[4 + 4 * i], "S 0");
        }
    }
}

// The cases cover each CRC mode, both bit orders, skipping, non-default initial values, HDLC and
// both compatibility modes. Each case's label becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    CrcModes, FramingRoutines,
    ::testing::Values(
        RoutineCase{"off", 0, 3, 0, 0, 0xFFFF}, RoutineCase{"ccitt", 1, 3, 0, 0, 0xFFFF},
        RoutineCase{"crc16", 2, 3, 0, 0, 0xFFFF},
        RoutineCase{"crc16_skip_first", 2, 3, 0, 1, 0xFFFF}, RoutineCase{"dnp", 3, 3, 0, 0, 0x0000},
        RoutineCase{"crc32", 6, 3, 0, 0, 0xFFFFFFFF},
        RoutineCase{"crc32_init_12345678", 6, 3, 0, 0, 0x12345678},
        RoutineCase{"msb_ccitt", 1, 3, 1, 0, 0xFFFF},
        RoutineCase{"msb_ccitt_init_1d0f", 1, 3, 1, 0, 0x1D0F},
        RoutineCase{"msb_crc16", 2, 3, 1, 0, 0xFFFF},
        RoutineCase{"msb_dnp_skip_first", 3, 3, 1, 1, 0x0000},
        RoutineCase{"msb_crc32_init_12345678", 6, 3, 1, 0, 0x12345678},
        RoutineCase{"hdlc_msb_ignored", 2, 2, 1, 1, 0xFFFF},
        RoutineCase{"pn9_compat_ccitt", 1, 11, 0, 0, 0xFFFF},
        RoutineCase{"pn9_compat_crc16_skip_first", 2, 11, 0, 1, 0xFFFF},
        RoutineCase{"sync_compat_dnp", 3, 19, 0, 0, 0x0000},
        RoutineCase{"sync_compat_crc32", 6, 19, 1, 0, 0xFFFFFFFF},
        RoutineCase{"wmbus_a", 8, 3, 0, 0, 0x0000},
        RoutineCase{"wmbus_a_init_high_bits_ignored", 8, 3, 0, 0, 0xABCD1234},
        RoutineCase{"wmbus_b", 9, 3, 0, 0, 0x0000}, RoutineCase{"wmbus_b_msb", 9, 3, 1, 0, 0x0000},
        RoutineCase{"wmbus_a_hdlc", 8, 2, 0, 0, 0x0000},
        RoutineCase{"wmbus_b_hdlc", 9, 2, 0, 0, 0x0000}),
    [](const testing::TestParamInfo<RoutineCase>& info) { return std::string(info.param.label); });

} // namespace
