// The firmware's CRC library, compiled with the host compiler into a small program, against
// the catalogue CRCs and an independent bit-serial reference.
#include "firmware_tools.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs "routine init data" triples given as arguments and prints one hexadecimal result a
// line; data is hexadecimal, possibly empty. "rev8" takes its byte as init.
constexpr const char* driver_source = R"(#include "libqmcrc.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint8_t buf[1024];

int main(int argc, char** argv)
{
    int i;
    for (i = 1; i + 2 < argc; i += 3) {
        const char* r = argv[i];
        unsigned long init = strtoul(argv[i + 1], NULL, 16);
        size_t n = strlen(argv[i + 2]) / 2, k;
        unsigned long v;
        if (n > sizeof buf)
            return 2;
        for (k = 0; k < n; ++k)
            sscanf(argv[i + 2] + 2 * k, "%2hhx", &buf[k]);
        if (!strcmp(r, "crc_ccitt")) v = crc_ccitt(buf, n, init);
        else if (!strcmp(r, "crc_crc16")) v = crc_crc16(buf, n, init);
        else if (!strcmp(r, "crc_crc16dnp")) v = crc_crc16dnp(buf, n, init);
        else if (!strcmp(r, "crc_crc32")) v = crc_crc32(buf, n, init);
        else if (!strcmp(r, "crc_ccitt_msb")) v = crc_ccitt_msb(buf, n, init);
        else if (!strcmp(r, "crc_crc16_msb")) v = crc_crc16_msb(buf, n, init);
        else if (!strcmp(r, "crc_crc16dnp_msb")) v = crc_crc16dnp_msb(buf, n, init);
        else if (!strcmp(r, "crc_crc32_msb")) v = crc_crc32_msb(buf, n, init);
        else if (!strcmp(r, "rev8")) v = rev8((uint8_t)init);
        else return 3;
        printf("%lx\n", v);
    }
    return 0;
}
)";

using Bytes = std::vector<uint8_t>;

// One entry per library routine the driver can dispatch. poly is the polynomial the bit-serial
// reference divides by. reflected selects both the bit order the reference uses and the byte order
// appended uses. residue is what FrameWithItsCrcLeavesTheResidue expects from a frame carrying its
// complemented CRC.
struct Routine {
    const char* name;
    int width;
    uint32_t poly;    // unreflected
    bool reflected;   // plain: least significant bit first, register held reflected
    uint32_t residue; // after a frame with its complemented register appended
};

// Each name must match a strcmp branch in driver_source. An unmatched name makes the driver exit
// with 3, and the query gets no result.
constexpr Routine routines[] = {
    {"crc_ccitt", 16, 0x1021, true, 0xF0B8},
    {"crc_crc16", 16, 0x8005, true, 0xB001},
    {"crc_crc16dnp", 16, 0x3D65, true, 0x66C5},
    {"crc_crc32", 32, 0x04C11DB7, true, 0xDEBB20E3},
    {"crc_ccitt_msb", 16, 0x1021, false, 0x1D0F},
    {"crc_crc16_msb", 16, 0x8005, false, 0x800D},
    {"crc_crc16dnp_msb", 16, 0x3D65, false, 0xA366},
    {"crc_crc32_msb", 32, 0x04C11DB7, false, 0xC704DD7B},
};

// Linear search by name. An unknown name throws invalid_argument, which fails the test that asked
// for it.
const Routine& routine(const std::string& name) {
    for (const Routine& r : routines)
        if (name == r.name) return r;
    throw std::invalid_argument(name);
}

// Mask of the low width bits, for example 0xFFFF for width 16. Width 32 is handled separately
// because 1u << 32 is undefined for a 32-bit unsigned.
uint32_t ones(int width) {
    return width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}

// Bit i moves to bit width-1-i, and bits at or above width are dropped. For example, reflect(0x01,
// 8) is 0x80.
uint32_t reflect(uint32_t v, int width) {
    uint32_t r = 0;
    for (int i = 0; i < width; ++i)
        r |= ((v >> i) & 1u) << (width - 1 - i);
    return r;
}

// Polynomial division of the bit stream, one bit at a time, in the unreflected register:
// the textbook form, independent of the library's byte-wise shifting. init and the result
// are in the routine's own representation.
uint32_t reference(const Routine& r, uint32_t init, const Bytes& data) {
    // top is the bit shifted out of the register on each step.
    const uint32_t top = 1u << (r.width - 1);
    // A reflected routine keeps its register mirrored, so init is mirrored into the unreflected
    // register here and the result is mirrored back on return.
    uint32_t reg = r.reflected ? reflect(init, r.width) : init;
    for (uint8_t byte : data)
        for (int i = 0; i < 8; ++i) {
            // Reflected routines consume each byte from bit 0 upward; plain routines consume it
            // from bit 7 down.
            const bool bit = (byte >> (r.reflected ? i : 7 - i)) & 1;
            const bool msb = reg & top;
            // The mask drops the bit shifted past the width, so the register stays within width
            // bits.
            reg = (reg << 1) & ones(r.width);
            // When the input bit differs from the bit shifted out, the polynomial is subtracted
            // (XOR). This is the same as XORing the input bit into the top before shifting.
            if (bit != msb) reg ^= r.poly;
        }
    return r.reflected ? reflect(reg, r.width) : reg;
}

// value appended in the routine's byte order: least significant byte first when reflected.
Bytes appended(const Routine& r, const Bytes& frame, uint32_t value) {
    // Only width/8 bytes of value are used. For width 16 and value 0x1234, a reflected routine
    // appends 0x34 then 0x12, and a plain one appends 0x12 then 0x34.
    Bytes out = frame;
    const int n = r.width / 8;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<uint8_t>(value >> 8 * (r.reflected ? i : n - 1 - i)));
    return out;
}

// The bytes of the C string without its terminator, so text("123456789") gives nine bytes.
Bytes text(const char* s) {
    return Bytes(s, s + std::char_traits<char>::length(s));
}

// A linear congruential sequence, so a given seed always yields the same bytes. Each byte is taken
// from bits 16 to 23 of the state, and unsigned wraparound keeps the arithmetic defined.
Bytes pseudo_random(std::size_t n, uint32_t seed) {
    Bytes out(n);
    for (auto& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return out;
}

// One driver triple. Callers mask init to the routine's width; for rev8 it carries the byte to
// mirror.
struct Query {
    std::string routine;
    uint32_t init;
    Bytes data;
};

class CrcLibrary : public ::testing::Test {
  protected:
    // Runs once for the whole suite. The driver and the library source are compiled together with
    // warnings as errors and address and undefined-behaviour sanitizers that abort on the first
    // report, so a warning in the library fails the build and undefined behaviour fails the run.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<testsupport::TempDir>("crclib");
        const std::filesystem::path common = firmwaretest::template_dir() / "COMMON";
        dir_->put("driver.c", driver_source);
        build_ = firmwaretest::run_tool(
            "cc",
            {"-std=c99", "-Wall", "-Wextra", "-Werror", "-pedantic", "-fsanitize=address,undefined",
             "-fno-sanitize-recover=all", "-I", common.string(), "-o", (*dir_ / "driver").string(),
             (*dir_ / "driver.c").string(), (common / "libqmcrc.c").string()},
            *dir_ / "cc.log");
    }
    // Removes the directory holding the driver once every test has run.
    static void TearDownTestSuite() { dir_.reset(); }

    // If the build fails, every test stops here with the compiler messages instead of running a
    // missing driver.
    void SetUp() override { ASSERT_TRUE(build_.ok) << build_.messages; }

    // One result per query, in order.
    static std::vector<uint32_t> run(const std::vector<Query>& queries) {
        // Each query becomes three arguments: the routine name, init in hexadecimal without a
        // prefix, and data as two hex digits per byte. For example, init 0xFFFF with data {0x80,
        // 0x01} gives "ffff" and "8001". Empty data gives an empty argument, which the driver
        // reads as length 0.
        std::vector<std::string> args;
        for (const Query& q : queries) {
            std::ostringstream init, data;
            init << std::hex << q.init;
            data << std::hex << std::setfill('0');
            for (uint8_t b : q.data)
                data << std::setw(2) << unsigned{b};
            args.insert(args.end(), {q.routine, init.str(), data.str()});
        }
        // All queries run in a single driver process, and the printed results are read back from
        // r.messages.
        const auto r = firmwaretest::run_program(*dir_ / "driver", args, *dir_ / "driver.log");
        EXPECT_TRUE(r.ok) << r.messages;
        std::vector<uint32_t> results;
        std::istringstream lines(r.messages);
        // Reads hexadecimal numbers until the stream fails, so output that stops early yields
        // fewer results.
        for (unsigned long v; lines >> std::hex >> v;)
            results.push_back(static_cast<uint32_t>(v));
        EXPECT_EQ(results.size(), queries.size()) << r.messages;
        // The EXPECT_EQ above has already reported a short count. Resizing still lets callers
        // index every query, and missing entries read as 0.
        results.resize(queries.size());
        return results;
    }

  private:
    // Shared by all tests of the suite; both are set in SetUpTestSuite.
    static std::unique_ptr<testsupport::TempDir> dir_;
    static firmwaretest::ToolRun build_;
};

std::unique_ptr<testsupport::TempDir> CrcLibrary::dir_;
firmwaretest::ToolRun CrcLibrary::build_;

} // namespace

// "123456789" against the catalogue: the raw register where the catalogue has no final
// complement, the complemented register (the bytes a frame carries) where it has one.
TEST_F(CrcLibrary, CatalogueCheckValues) {
    // complemented marks catalogue entries whose final XOR is all ones. For these, the register
    // the library returns is inverted within its width before it is compared with check.
    static const struct {
        const char* routine;
        uint32_t init;
        bool complemented;
        uint32_t check;
        const char* catalogue;
    } cases[] = {
        {"crc_ccitt", 0xFFFF, true, 0x906E, "CRC-16/X-25"},
        {"crc_ccitt", 0x0000, false, 0x2189, "CRC-16/KERMIT"},
        {"crc_crc16", 0xFFFF, true, 0xB4C8, "CRC-16/USB"},
        {"crc_crc16", 0x0000, false, 0xBB3D, "CRC-16/ARC"},
        {"crc_crc16dnp", 0x0000, true, 0xEA82, "CRC-16/DNP"},
        {"crc_crc32", 0xFFFFFFFF, true, 0xCBF43926, "CRC-32/ISO-HDLC"},
        {"crc_crc32", 0xFFFFFFFF, false, 0x340BC6D9, "CRC-32/JAMCRC"},
        {"crc_ccitt_msb", 0xFFFF, true, 0xD64E, "CRC-16/GENIBUS"},
        {"crc_ccitt_msb", 0x0000, false, 0x31C3, "CRC-16/XMODEM"},
        {"crc_crc16_msb", 0xFFFF, false, 0xAEE7, "CRC-16/CMS"},
        {"crc_crc16_msb", 0x0000, false, 0xFEE8, "CRC-16/UMTS"},
        {"crc_crc16dnp_msb", 0x0000, true, 0xC2B7, "CRC-16/EN-13757"},
        {"crc_crc32_msb", 0xFFFFFFFF, true, 0xFC891918, "CRC-32/BZIP2"},
        {"crc_crc32_msb", 0xFFFFFFFF, false, 0x0376E6E7, "CRC-32/MPEG-2"},
    };
    std::vector<Query> queries;
    for (const auto& c : cases)
        queries.push_back({c.routine, c.init, text("123456789")});
    // A single driver run returns the 14 results in case order.
    const auto got = run(queries);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // For width 16, a register of 0x1234 becomes ~0x1234 & 0xFFFF, which is 0xEDCB.
        const uint32_t value = c.complemented ? ~got[i] & ones(routine(c.routine).width) : got[i];
        EXPECT_EQ(value, c.check) << c.catalogue << " through " << c.routine << std::hex
                                  << ", register 0x" << got[i];
    }
}

TEST_F(CrcLibrary, AgreesWithTheReferenceForAnyDataAndInitialValue) {
    // The empty frame must give back init unchanged, and the 300 bytes drive the register through
    // many steps.
    const Bytes data[] = {
        {}, {0x00}, {0xFF}, {0x80, 0x01}, text("123456789"), pseudo_random(300, 7)};
    // Each init is masked to the routine's width, so the third becomes 0x5A3C for 16-bit routines.
    const uint32_t inits[] = {0x00000000, 0xFFFFFFFF, 0x1D0F5A3C};
    std::vector<Query> queries;
    for (const Routine& r : routines)
        for (const Bytes& d : data)
            for (uint32_t init : inits)
                queries.push_back({r.name, init & ones(r.width), d});
    // 8 routines times 6 inputs times 3 initial values gives 144 queries, all answered by one
    // driver run.
    const auto got = run(queries);
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const Query& q = queries[i];
        EXPECT_EQ(got[i], reference(routine(q.routine), q.init, q.data))
            << q.routine << " init 0x" << std::hex << q.init << " over " << std::dec
            << q.data.size() << " bytes";
    }
}

// The frame check of the generated code: the frame with its CRC appended in the routine's
// byte order leaves the residue when complemented, 0 when not.
TEST_F(CrcLibrary, FrameWithItsCrcLeavesTheResidue) {
    // 8 routines times 3 frames times 2 initial values times complemented or not gives 96 cases.
    const Bytes frames[] = {{}, text("123456789"), pseudo_random(61, 3)};
    const uint32_t inits[] = {0x00000000, 0xFFFFFFFF};
    struct Case {
        const Routine* r;
        uint32_t init;
        bool complemented;
    };
    std::vector<Case> cases;
    std::vector<Query> queries;
    for (const Routine& r : routines)
        for (const Bytes& frame : frames)
            for (uint32_t init : inits)
                for (bool complemented : {true, false}) {
                    const uint32_t init_w = init & ones(r.width);
                    // The CRC sent with the frame comes from the reference, so here the library
                    // acts only as the receiver's check.
                    const uint32_t crc = reference(r, init_w, frame);
                    const uint32_t sent = complemented ? ~crc & ones(r.width) : crc;
                    cases.push_back({&r, init_w, complemented});
                    queries.push_back({r.name, init_w, appended(r, frame, sent)});
                }
    const auto got = run(queries);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Appending the plain CRC must leave 0. Appending the complemented CRC must leave the
        // routine's fixed residue, whatever the frame and init.
        EXPECT_EQ(got[i], c.complemented ? c.r->residue : 0u)
            << c.r->name << " init 0x" << std::hex << c.init << " over " << queries[i].data.size()
            << " bytes" << (c.complemented ? "" : ", uncomplemented");
    }
}

// Empty data with the byte passed as init; the driver casts init to uint8_t before calling rev8.
TEST_F(CrcLibrary, Rev8MirrorsEveryByte) {
    std::vector<Query> queries;
    for (uint32_t b = 0; b < 256; ++b)
        queries.push_back({"rev8", b, {}});
    const auto got = run(queries);
    for (uint32_t b = 0; b < 256; ++b)
        EXPECT_EQ(got[b], reflect(b, 8)) << "rev8(0x" << std::hex << b << ")";
}
