/*
 * Tests the scaling routines that snippets_scale appends to generated configuration code, first as
 * text and then by compiling and running them. ScaleSection::section puts the inner-loop flag and
 * low-power oscillator into the engine state, overrides crystal and bit rate in the snippet
 * settings and returns the appended text. The text tests compare whole routines built by
 * routine_text. ScaleRun writes a C program that calls the four routines on fixed inputs, builds
 * it with the host compiler or with SDCC for the 8051 simulator, parses the printed results and
 * checks them against a model of the macro multiply or of the shift-and-add form.
 */
#include "engine/settings_timing.h"
#include "engine/state.h"
#include "output/code_snippets.h"
#include "output/code_snippets_scale.h"
#include "output/csd.h"
#include "platform/sys/find_executable.h"
#include "platform/sys/process.h"
#include "platform/sys/program_dir.h"

#include "../engine/radio_fixture.h"
#include "../support/temp_dir.h"
#include "firmware_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Setting {
    double fxtal; // Hz
    double br;    // symbols/s
    int innerloop;
    double lposc; // Hz
};

// Same order as the four calls per line in test_program and the four expectations in check_all;
// the names label failures.
const char* const routine_names[] = {"qmradio_conv_freq_fromhz", "qmradio_conv_freq_tohz",
                                     "qmradio_conv_freq_fromreg",
                                     "qmradio_conv_timeinterval_totimer0"};

class ScaleSection : public testsupport::RadioFixture {
  protected:
    static std::string section(const Setting& st) {
        // Set before take_snippet_settings is called; crystal and bit rate are then overridden on
        // its result.
        state_set_useinnerafcloop(st.innerloop);
        set_lpxoscfrequency(st.lposc);
        EXPECT_EQ(get_lpxoscfrequency(), st.lposc);
        SnippetSettings s = take_snippet_settings();
        s.phy.fxtal = st.fxtal;
        s.phy.br = st.br;
        std::string file = "// config.c so far\n";
        snippets_scale(file, s);
        return file;
    }
};

// One routine's text, from its head to the blank line after its body; empty when missing.
std::string routine(const std::string& text, const std::string& name) {
    const std::string head =
        "#if defined SDCC\n// do not mark as reentrant, otherwise the register "
        "allocator will generate suboptimal code\n#pragma nooverlay\nint32_t " +
        name + "(";
    // The head is the SDCC-branch opening of the routine; the match ends at the first "}\n\n"
    // after it, and those three characters are kept.
    const std::size_t begin = text.find(head);
    if (begin == std::string::npos) return {};
    const std::size_t end = text.find("}\n\n", begin);
    return text.substr(begin, end + 3 - begin);
}

std::string routine_text(const std::string& name, const std::string& param,
                         const std::string& body) {
    return "#if defined SDCC\n// do not mark as reentrant, otherwise the register allocator will "
           "generate suboptimal code\n#pragma nooverlay\nint32_t " +
           name + "(int32_t " + param + ")\n#else\n__reentrantb int32_t " + name + "(int32_t " +
           param + ") __reentrant\n#endif\n{\n" + body + "}\n\n";
}

TEST_F(ScaleSection, CrystalOf16MHz) {
    // fromhz 2^24/16e6 = 1.048576, times 2^24 truncated to 0x10c6f7a; tohz 16e6/2^24, times 2^24 =
    // 16000000 = 0xf42400; fromreg 100000·256/16e6 = 1.6, times 2^24 = 26843545.6 truncated to
    // 0x1999999; timer0 16·32768/16e6 = 0.032768.
    const std::string text = section({16e6, 100000, 1, 32768});
    // rfind at position 0 tests a prefix: the section follows the existing text directly and opens
    // with the SDCC CONST definition.
    EXPECT_EQ(text.rfind("// config.c so far\n#if defined SDCC\n#define CONST #\n", 0), 0u);
    const std::size_t first = text.find("#if defined SDCC\n// do not mark");
    ASSERT_NE(first, std::string::npos);
    // Everything from the first routine to the end must match, so the inner-loop constant sits
    // between tohz and fromreg and nothing follows timer0.
    EXPECT_EQ(text.substr(first),
              routine_text("qmradio_conv_freq_fromhz", "f",
                           "\t/* scale by 1.048576 (true 1.048576) */\n"
                           "\tCONSTMULFIX24(0x10c6f7a);\n") +
                  routine_text("qmradio_conv_freq_tohz", "f",
                               "\t/* scale by 0.953674 (true 0.953674) */\n"
                               "\tCONSTMULFIX24(0xf42400);\n") +
                  "const uint8_t __code qmradio_phy_innerfreqloop = 1;\n\n" +
                  routine_text("qmradio_conv_freq_fromreg", "f",
                               "\t/* scale by 1.600000 (true 1.600000) */\n"
                               "\tCONSTMULFIX16(0x1999999);\n") +
                  // 2147 / 65536 rounded to 2148 = 2^11 + 2^7 - 2^5 + 2^2.
                  routine_text("qmradio_conv_timeinterval_totimer0", "dt",
                               "\t/* scale by 0.032776 (true 0.032768) */\n"
                               "\tint32_t r;\n\tdt >>= 5;\n\tr = dt;\n\tdt >>= 4;\n\tr += dt;\n"
                               "\tdt >>= 2;\n\tr -= dt;\n\tdt >>= 3;\n\tr += dt;\n\treturn r;\n"));
}

struct VariantCase {
    const char* label;
    Setting setting;
    const char* name;
    std::string expected;
};

void PrintTo(const VariantCase& c, std::ostream* os) {
    *os << c.label;
}

class ScaleVariant : public ScaleSection, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(ScaleVariant, RoutineText) {
    const VariantCase& c = GetParam();
    EXPECT_EQ(routine(section(c.setting), c.name), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleVariant,
    ::testing::Values(
        VariantCase{"no_inner_loop_is_unity",
                    {16e6, 100000, 0, 32768},
                    "qmradio_conv_freq_fromreg",
                    routine_text("qmradio_conv_freq_fromreg", "f",
                                 "\t/* scale by 1.000000 (true 1.000000) */\n"
                                 "\tCONSTMULFIX16(0x1000000);\n")},
        VariantCase{"factor_255_takes_macro",
                    {16e6, 15937500, 1, 32768},
                    "qmradio_conv_freq_fromreg",
                    routine_text("qmradio_conv_freq_fromreg", "f",
                                 "\t/* scale by 255.000000 (true 255.000000) */\n"
                                 "\tCONSTMULFIX16(0xff000000);\n")},
        VariantCase{"factor_0_0001_takes_macro",
                    {16e6, 6.25, 1, 32768},
                    "qmradio_conv_freq_fromreg",
                    routine_text("qmradio_conv_freq_fromreg", "f",
                                 "\t/* scale by 0.000100 (true 0.000100) */\n"
                                 "\tCONSTMULFIX16(0x68d);\n")},
        VariantCase{"factor_above_255_takes_statements",
                    {16e6, 16e6, 1, 32768},
                    "qmradio_conv_freq_fromreg",
                    routine_text("qmradio_conv_freq_fromreg", "f1",
                                 "\t/* scale by 256.000000 (true 256.000000) */\n"
                                 "\tint32_t f = f1;\n\tint32_t r;\n\tf <<= 8;\n\tr = f;\n"
                                 "\treturn r;\n")},
        VariantCase{"fromhz_above_255_takes_statements",
                    {65536, 100, 1, 32768},
                    "qmradio_conv_freq_fromhz",
                    routine_text("qmradio_conv_freq_fromhz", "f",
                                 "\t/* scale by 256.000000 (true 256.000000) */\n"
                                 "\tint32_t r;\n\tf <<= 8;\n\tr = f;\n\treturn r;\n")},
        VariantCase{"factor_below_one_term_returns_0",
                    {16e6, 0.5, 1, 32768},
                    "qmradio_conv_freq_fromreg",
                    routine_text("qmradio_conv_freq_fromreg", "f1",
                                 "\t/* scale by 0.000000 (true 0.000008) */\n"
                                 "\tint32_t f = f1;\n\tint32_t r;\n\tr = 0;\n\treturn r;\n")}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- the routines compiled and run ----

// Inputs: register values, frequencies in Hz, multiples of 2^16, the 16- and 32-bit limits.
const int32_t inputs[] = {0,          1,         -1,         1000,       -1000,
                          32767,      -32768,    65535,      65536,      -65536,
                          196608,     -327680,   12345678,   -12345678,  433920000,
                          -433920000, 869000000, 2147418112, 2147483647, -2147483647 - 1};

// The section, the simulator I/O text and a main that prints, per input, 'R', the input and the
// four results, each as a space and eight hex digits.
std::string test_program(const std::string& section) {
    std::string p =
        "#include <libqmtypes.h>\n#include <qmradio.h>\n\n" + section + firmwaretest::sim_io_c +
        "static void hex(uint32_t v)\n{\n\tint8_t i;\n\tput(' ');\n"
        "\tfor (i = 28; i >= 0; i -= 4)\n\t\tput(\"0123456789abcdef\"[(v >> i) & 15]);\n}\n"
        "static const int32_t __code inputs[] = {";
    for (const int32_t f : inputs)
        p += (f == INT32_MIN ? "-2147483647 - 1" : std::to_string(f)) + ", ";
    p += "};\nint main(void)\n{\n\tuint8_t i;\n"
         "\tfor (i = 0; i < (uint8_t)(sizeof inputs / sizeof inputs[0]); ++i) {\n"
         "\t\tput('R');\n\t\thex(inputs[i]);\n"
         "\t\thex(qmradio_conv_freq_fromhz(inputs[i]));\n"
         "\t\thex(qmradio_conv_freq_tohz(inputs[i]));\n"
         "\t\thex(qmradio_conv_freq_fromreg(inputs[i]));\n"
         "\t\thex(qmradio_conv_timeinterval_totimer0(inputs[i]));\n"
         "\t\tput('\\n');\n\t}\n\tstop();\n\treturn 0;\n}\n";
    return p;
}

// input -> results of the four routines, from the lines "R <input> <r1> <r2> <r3> <r4>".
std::map<int32_t, std::vector<uint32_t>> parse_results(const std::string& log) {
    std::map<int32_t, std::vector<uint32_t>> results;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // Other output of the compiler or simulator is skipped; a line counts only with all five
        // fields, keyed by its input read back as signed.
        if (line.rfind("R ", 0) != 0) continue;
        std::istringstream fields(line.substr(2));
        std::vector<uint32_t> v;
        for (std::string h; fields >> h;)
            v.push_back(static_cast<uint32_t>(std::stoul(h, nullptr, 16)));
        if (v.size() == 5) results[static_cast<int32_t>(v[0])] = {v.begin() + 1, v.end()};
    }
    return results;
}

// (m x x) / 2^24 without the byte products of weight below 2^16, as the multipliers truncate.
uint32_t fixmul(uint64_t m, uint64_t x) {
    const uint64_t m0 = m & 0xFF, m1 = (m >> 8) & 0xFF, x0 = x & 0xFF, x1 = (x >> 8) & 0xFF;
    const uint64_t low = m0 * x0 + ((m0 * x1 + m1 * x0) << 8);
    return static_cast<uint32_t>((m * x - low) >> 24);
}

uint32_t signed_fixmul(int64_t f, uint32_t x) {
    // Multiplies the magnitudes and negates in unsigned arithmetic, which wraps to the two's
    // complement pattern the programs print.
    const uint32_t r = fixmul(static_cast<uint64_t>(f < 0 ? -f : f), x);
    return f < 0 ? 0u - r : r;
}

struct Expectation {
    bool macro;
    bool only_16_bits; // CONSTMULFIX16: the argument's low 16 bits, signed
    uint32_t x;
    // Statement variant: the quantised factor, its number of terms and its largest exponent.
    double q;
    unsigned n;
    int top;
};

Expectation expect(double s, bool macro_allowed, bool only_16_bits, unsigned maxdigits) {
    // The macro form is expected only where allowed and for 0.0001 ≤ s ≤ 255, as s·2^24 truncated;
    // otherwise s·65536 is truncated, rounded to at most maxdigits power-of-two terms by csd_round
    // and scaled by 2^-16 to give q.
    if (macro_allowed && s >= 0.0001 && s <= 255)
        return {true, only_16_bits, static_cast<uint32_t>(s * 16777216.0), 0, 0, 0};
    csd_term terms[4];
    const unsigned n = csd_round(terms, static_cast<int32_t>(s * 65536.0), maxdigits);
    csd_ldexp(terms, n, -16);
    return {false, false, 0, csd_to_double(terms, n), n, n > 0 ? terms[n - 1].exponent : 0};
}

void check(const Expectation& e, int32_t f, uint32_t got, const char* name) {
    SCOPED_TRACE(std::string(name) + " of " + std::to_string(f));
    if (e.macro) {
        // CONSTMULFIX16 sees only the low 16 bits: 65536 becomes 0 and 32768 becomes -32768.
        const int64_t arg = e.only_16_bits ? static_cast<int16_t>(f & 0xFFFF) : f;
        EXPECT_EQ(got, signed_fixmul(arg, e.x));
        return;
    }
    // Each term is f shifted and rounded down: exact for multiples of 2^16, else less than one
    // off per term. Inputs that overflow a left shift or the result are not checked.
    const double fq = f * e.q;
    // A left shift by top overflows once |f|·2^top reaches 2^31; the second test leaves room for
    // the truncation of up to n terms in the result.
    if (std::abs(double(f)) * std::ldexp(1.0, std::max(e.top, 0)) >= 2147483648.0 ||
        std::abs(fq) + e.n >= 2147483648.0)
        return;
    const double r = static_cast<int32_t>(got);
    // The terms reach down to 2^-16, so for a multiple of 2^16 every product is an integer and
    // nothing is truncated.
    if (f % 65536 == 0)
        EXPECT_EQ(r, fq);
    else
        EXPECT_LT(std::abs(r - fq), static_cast<double>(std::max(e.n, 1u)));
}

void check_all(const Setting& st, const std::map<int32_t, std::vector<uint32_t>>& results) {
    // The same factors as the text tests: fromhz 2^24/fxtal, tohz fxtal/2^24, fromreg br·256/fxtal
    // or 1, timer0 16·lposc/fxtal, the last never as a macro and with up to four terms.
    const double fromreg_s = st.innerloop ? st.br * 256.0 / st.fxtal : 1.0;
    const Expectation e[4] = {expect(16777216.0 / st.fxtal, true, false, 3),
                              expect(st.fxtal / 16777216.0, true, false, 3),
                              expect(fromreg_s, true, true, 3),
                              expect(16.0 * st.lposc / st.fxtal, false, false, 4)};
    // The twenty inputs are distinct, so each needs its own complete line; a missing or short line
    // lowers the count.
    ASSERT_EQ(results.size(), std::size(inputs));
    for (const auto& [f, r] : results)
        for (int i = 0; i < 4; ++i)
            check(e[i], f, r[i], routine_names[i]);
}

struct RunCase {
    const char* label;
    Setting setting;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.label;
}

// xtal_65536Hz gives fromhz 256 and xtal_50kHz about 335.5, above the macro range; 4278190080 =
// 255·2^24 gives tohz exactly 255, its top.
const RunCase run_cases[] = {
    {"xtal_16MHz", {16e6, 100000, 1, 32768}},
    {"xtal_48MHz_slow", {48e6, 2000, 1, 32768}},
    {"xtal_26MHz_no_inner_loop", {26e6, 38400, 0, 32000}},
    // Absurd crystals push the factors to the ends of the macro range and beyond it.
    {"xtal_65536Hz", {65536, 100, 1, 32768}},
    {"xtal_50kHz", {50000, 100, 1, 32768}},
    {"xtal_255x2e24Hz", {4278190080.0, 50, 1, 32768}},
};

class ScaleRun : public ScaleSection, public ::testing::WithParamInterface<RunCase> {
  protected:
    testsupport::TempDir dir_{"scale_run_"};

    std::filesystem::path common() const {
        return sys::program_dir() / "template_firmware_7310" / "COMMON";
    }
    std::filesystem::path write_program() {
        dir_.put("scale.c", test_program(section(GetParam().setting)));
        return dir_ / "scale.c";
    }
    // Runs the command and returns its output; a failure is reported with the output.
    std::string run(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const char* what) {
        // The output goes to a log named after the step and is read back, so a failure can show
        // what the tool printed.
        const std::filesystem::path log = dir_ / (std::string(what) + ".log");
        const sys::RunResult r = sys::run_and_wait({program, args, log});
        const std::string out = dir_.text_of(std::string(what) + ".log").value_or("");
        EXPECT_TRUE(r.ok()) << what << ": " << r.error << "\n" << out;
        return out;
    }
};

TEST_P(ScaleRun, HostCompiled) {
    const std::filesystem::path cc = sys::find_executable("cc");
    ASSERT_FALSE(cc.empty());
    const std::filesystem::path source = write_program();
    // The host build compiles the branch taken when SDCC is not defined, with every warning an
    // error.
    run(cc,
        {"-std=c99", "-Wall", "-Wextra", "-Werror", "-Wno-unused-parameter", "-Wno-unused-variable",
         "-I", common().string(), "-o", (dir_ / "scale").string(), source.string()},
        "cc");
    // A program whose build failed is not run.
    if (HasFailure()) return;
    check_all(GetParam().setting, parse_results(run(dir_ / "scale", {}, "host")));
}

// The SDCC branch of the multipliers, run in the 8051 simulator.
TEST_P(ScaleRun, SdccSimulated) {
    const std::filesystem::path sdcc = sys::find_executable("sdcc");
    ASSERT_FALSE(sdcc.empty()) << "sdcc is not installed (scripts/setup installs it)";
    const std::filesystem::path source = write_program();
    // The trailing slash makes sdcc write its outputs, scale.ihx among them, into the test
    // directory.
    run(sdcc,
        {"-mmcs51", "-I", common().string(), "-o", dir_.path().string() + "/", source.string()},
        "sdcc");
    if (HasFailure()) return;
    // The simulator's messages carry the program's printed lines, parsed like the host output.
    const firmwaretest::ToolRun sim = firmwaretest::simulate(dir_ / "scale.ihx", dir_ / "s51.log");
    ASSERT_TRUE(sim.ok) << sim.messages;
    check_all(GetParam().setting, parse_results(sim.messages));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleRun, ::testing::ValuesIn(run_cases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
