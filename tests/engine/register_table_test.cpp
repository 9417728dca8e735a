/*
 * Tests the global register table qm7310_regs. InitRegisters loads the description file
 * qm7310_regs.tab from the program folder set by sys::set_program_dir_for_tests; the tests check
 * which lines it applies or skips and what its keep argument does to the expert columns. They also
 * check how Write_QM12_Reg, Write_QM12_Mask and the readers treat the value, mask and override
 * columns. The RegisterTable fixture points the program folder at a fresh temporary directory and
 * zeroes the table afterwards, so each test starts with no file and leaves no entries behind. A
 * missing or unusable file prints a warning on stdout, which several tests capture.
 */
#include "engine/qm7310_plain.h"
#include "engine/set_registers.h"
#include "platform/sys/program_dir.h"
#include "support/installed_tree.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// strnlen caps the read at 30 characters, the longest name the table keeps, so a name that fills
// its field is read correctly without a terminating null.
std::string name_of(int index) {
    return {qm7310_regs[index].name, strnlen(qm7310_regs[index].name, 30)};
}

// The name of an entry that no line sets is its index in at least three upper-case hex digits. For
// example, 0x11 gives QM7310_0x011 and 0x1184 gives QM7310_0x1184. Sixteen bytes hold the longest,
// 13 characters plus the null.
std::string default_name(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "QM7310_0x%03X", static_cast<unsigned>(index));
    return text;
}

// A program folder of its own, holding the description file that a test writes.
class RegisterTable : public ::testing::Test {
  protected:
    // InitRegisters looks for the file in this folder, so each test sees only what it writes into
    // dir_.
    void SetUp() override { sys::set_program_dir_for_tests(dir_.path()); }
    void TearDown() override {
        sys::set_program_dir_for_tests({});
        // Zeroing the global table keeps names and values from one test out of the next.
        std::memset(qm7310_regs, 0, sizeof qm7310_regs);
    }
    void write_tab(const std::string& text) { dir_.put("qm7310_regs.tab", text); }
    // Reloads quietly: the console warning is checked where it matters.
    void reload(int keep) {
        ::testing::internal::CaptureStdout();
        InitRegisters(keep);
        ::testing::internal::GetCapturedStdout();
    }
    // path() serves as the program folder, put() writes a file into it, and dir_ / name builds
    // paths below it.
    testsupport::TempDir dir_{"qmw_regtab_"};
};

TEST_F(RegisterTable, WithoutFileEveryEntryGetsItsDefaultNameAndAWarning) {
    // Filling every byte with 0x5A shows that a load without a file overwrites every column of
    // every entry, not only the names.
    std::memset(qm7310_regs, 0x5A, sizeof qm7310_regs);
    ::testing::internal::CaptureStdout();
    InitRegisters(0);
    // The warning carries the full path of the file that was looked for.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Warning: File " + (dir_ / "qm7310_regs.tab").string() + " not found\n");

    EXPECT_EQ(name_of(0x000), "QM7310_0x000");
    EXPECT_EQ(name_of(0x011), "QM7310_0x011");
    EXPECT_EQ(name_of(0x1184), "QM7310_0x1184");
    EXPECT_EQ(name_of(0x3013), "QM7310_0x3013");
    // Without a file, every entry holds only its default name and all five numeric columns are
    // zero.
    for (int i = 0; i < QM7310_NUM_REGS; ++i) {
        const qm7310_reg& r = qm7310_regs[i];
        // ASSERT stops at the first bad entry instead of reporting one failure for each of the
        // thousands of entries.
        ASSERT_EQ(name_of(i), default_name(i)) << i;
        ASSERT_EQ(r.resetvalue | r.value | r.mask | r.xpertvalue | r.usexpertvalue, 0) << i;
    }
}

TEST_F(RegisterTable, WarningNamesAProgramFolderOfAnyLength) {
    // Two 3000-character components give a path of over 6000 characters. The folder does not
    // exist, so the file is simply not found, yet the whole path must appear in the warning.
    const fs::path far = dir_ / std::string(3000, 'd') / std::string(3000, 'e');
    sys::set_program_dir_for_tests(far);
    ::testing::internal::CaptureStdout();
    InitRegisters(0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Warning: File " + (far / "qm7310_regs.tab").string() + " not found\n");
    EXPECT_EQ(name_of(0x3013), "QM7310_0x3013");
}

TEST_F(RegisterTable, AFolderInPlaceOfTheFileCountsAsMissing) {
    // A directory under the file's name must give the same not-found warning as no file at all.
    fs::create_directory(dir_ / "qm7310_regs.tab");
    ::testing::internal::CaptureStdout();
    InitRegisters(0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("not found"), std::string::npos);
}

TEST_F(RegisterTable, AnInstalledProgramReadsTheFileFromItsDataFolder) {
    // InstalledTree lays out a bin and a data folder under usr. With the program folder set to
    // bin, the loader finds the file in data.
    const testsupport::InstalledTree installed(dir_ / "usr");
    dir_.put(installed.data / "qm7310_regs.tab", "QM7310_PLLLOOP 30 5a\n");
    sys::set_program_dir_for_tests(installed.bin);
    reload(0);
    EXPECT_EQ(name_of(0x030), "QM7310_PLLLOOP");
    // The reset value comes from the third field, read as hex: 5a gives 0x5A.
    EXPECT_EQ(qm7310_regs[0x030].resetvalue, 0x5A);
}

TEST_F(RegisterTable, FileIsReadSilently) {
    // A readable file prints nothing, even when it holds a single line.
    write_tab("QM7310_X 10 1\n");
    ::testing::internal::CaptureStdout();
    InitRegisters(0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// One parameterised case: a whole file text and the entry that shows whether its line was applied.
struct LineCase {
    const char* label;
    std::string text; // the whole description file
    int index;        // entry to look at
    std::string name; // expected name; empty: the default name, reset value 0
    uint8_t reset;
};

// gtest calls this to print a parameter; printing only the label keeps long file texts out of
// failure messages.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.label;
}

class DescriptionLine : public RegisterTable, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DescriptionLine, AppliesOrSkips) {
    const LineCase& c = GetParam();
    write_tab(c.text);
    reload(0);
    const qm7310_reg& r = qm7310_regs[c.index];
    // An applied line sets resetvalue, value and xpertvalue alike and leaves mask and
    // usexpertvalue at zero. A skipped line leaves the zeroed entry as it was, so value and
    // xpertvalue still equal resetvalue.
    const bool applied = !c.name.empty();
    EXPECT_EQ(name_of(c.index), applied ? c.name : default_name(c.index));
    EXPECT_EQ(r.resetvalue, applied ? c.reset : 0);
    EXPECT_EQ(r.value, r.resetvalue);
    EXPECT_EQ(r.xpertvalue, r.resetvalue);
    EXPECT_EQ(r.mask, 0);
    EXPECT_EQ(r.usexpertvalue, 0);

    // The text read from memory gives the very table that the clean reload of the file does.
    struct Table {
        // The struct lets make_unique put a whole copy of the table on the heap instead of the
        // stack; make_unique also zero-fills it, as TearDown zeroes the global table.
        qm7310_reg regs[QM7310_NUM_REGS];
    };
    const auto from_text = std::make_unique<Table>();
    // load_description parses the text straight into the given array. memcmp then compares every
    // byte with the table that InitRegisters built from the same text on disk.
    load_description(c.text, from_text->regs);
    EXPECT_EQ(std::memcmp(from_text->regs, qm7310_regs, sizeof qm7310_regs), 0);
}

// A valid identifier of 44 characters, longer than the 30 the table keeps; the cut cases use its
// first 30 or 32 characters.
const std::string name40 = "QM7310_ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";

// Each instance is named by its label, so labels must be unique and use only letters, digits and
// underscores. The long-line cases count 99 characters per piece. "QM7310_HEAD 24 5" is 16
// characters, and 83 spaces bring it to 99, so HEAD applies and TAIL 24 6 then wins as a later
// line. "QM7310_CUT 25 " is 14 characters plus 85 spaces, which leaves the 7 alone in the next
// piece, so neither piece is complete. "QM7310_D 28 " is 12 characters plus 86 spaces, so the 5 is
// the 99th character.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionLine,
    ::testing::Values(
        LineCase{"plain", "QM7310_PLLLOOP 30 5a\n", 0x030, "QM7310_PLLLOOP", 0x5A},
        LineCase{"hex_prefixes", "QM7310_A 0x031 0XF7\n", 0x031, "QM7310_A", 0xF7},
        LineCase{"transmit_copy", "QM7310_XTALCAP 1184 08\n", 0x1184, "QM7310_XTALCAP", 0x08},
        LineCase{"common_entry_untouched_by_copy", "QM7310_XTALCAP 1184 08\n", 0x184, "", 0},
        LineCase{"last_extra_entry", "QM7310_LAST 3013 3\n", 0x3013, "QM7310_LAST", 3},
        LineCase{"tabs_and_trailing_words", "\tQM7310_T\t\t40\t 7 more words\n", 0x040, "QM7310_T",
                 7},
        LineCase{"no_line_end", "QM7310_E 41 9", 0x041, "QM7310_E", 9},
        LineCase{"value_low_byte", "QM7310_V 42 1AB\n", 0x042, "QM7310_V", 0xAB},
        LineCase{"huge_value_low_byte", "QM7310_H 43 123456789ABCDEF0123456789\n", 0x043,
                 "QM7310_H", 0x89},
        LineCase{"negative_value", "QM7310_N 44 -1\n", 0x044, "QM7310_N", 0xFF},
        LineCase{"later_line_wins", "QM7310_OLD 45 1\nQM7310_NEW 45 2\n", 0x045, "QM7310_NEW", 2},
        LineCase{"name_cut_to_30", name40 + " 46 4\n", 0x046, name40.substr(0, 30), 4},
        LineCase{"index_past_table", "QM7310_OUT 3014 1\n", 0x3013, "", 0},
        // Wrapped to 32 bits these indexes would land on entry 0x10.
        LineCase{"huge_index", "QM7310_BIG 100000010 1\n", 0x010, "", 0},
        LineCase{"negative_index", "QM7310_NEG -FFFFFFF0 1\n", 0x010, "", 0},
        LineCase{"small_negative_index", "QM7310_NEG -10 1\n", 0x010, "", 0},
        LineCase{"minus_zero_index", "QM7310_ZERO -0 1\n", 0x000, "QM7310_ZERO", 1},
        LineCase{"missing_value", "QM7310_M 47\n", 0x047, "", 0},
        LineCase{"bad_index", "QM7310_Z zz 5\n", 0x000, "", 0},
        LineCase{"bad_value", "QM7310_Z 48 g5\n", 0x048, "", 0},
        LineCase{"blank_and_bad_lines_between", "\n   \n# comment\nQM7310_OK 49 6\n", 0x049,
                 "QM7310_OK", 6},
        // 99 characters form one piece; the rest of the line is read as a line of its own.
        LineCase{"long_line_remainder", std::string(99, 'x') + "QM7310_REST 23 4\n", 0x023,
                 "QM7310_REST", 4},
        LineCase{"long_line_head", "QM7310_HEAD 24 5" + std::string(83, ' ') + "TAIL 24 6\n", 0x024,
                 "TAIL", 6},
        LineCase{"split_inside_a_field", "QM7310_CUT 25 " + std::string(85, ' ') + "7\n", 0x025, "",
                 0},
        LineCase{"99th_character_in_first_piece", "QM7310_D 28 " + std::string(86, ' ') + "5\n",
                 0x028, "QM7310_D", 5},
        // A name that is no C identifier would break the firmware build or the state file.
        LineCase{"underscore_first", "_QM7310 51 2\n", 0x051, "_QM7310", 2},
        LineCase{"name_invalid_utf8", "QM7310_\xC3\x28 52 1\n", 0x052, "", 0},
        LineCase{"name_non_ascii_letter", "QM7310_\xC3\x84 53 1\n", 0x053, "", 0},
        LineCase{"name_control_character", "QM7310_\x01X 54 1\n", 0x054, "", 0},
        LineCase{"name_digit_first", "7310_QM 55 1\n", 0x055, "", 0},
        LineCase{"name_punctuation", "QM7310-PLL 56 1\n", 0x056, "", 0},
        LineCase{"name_bad_past_30", name40.substr(0, 32) + "\xFF 57 1\n", 0x057, "", 0},
        LineCase{"bad_name_leaves_earlier_line", "QM7310_GOOD 58 3\nQM7310.BAD 58 4\n", 0x058,
                 "QM7310_GOOD", 3},
        // Nor may it be a keyword of C, a word of the firmware's compiler, a name of <stdint.h>
        // or a controller register of the template headers.
        LineCase{"name_c_keyword", "int 59 1\n", 0x059, "", 0},
        LineCase{"name_c23_keyword", "bool 5A 1\n", 0x05A, "", 0},
        LineCase{"name_c11_keyword", "_Atomic 5B 1\n", 0x05B, "", 0},
        LineCase{"name_c99_keyword", "inline 65 1\n", 0x065, "", 0},
        LineCase{"name_c23_keyword_compiler_takes", "nullptr 66 1\n", 0x066, "", 0},
        LineCase{"name_pragma_operator", "_Pragma 67 1\n", 0x067, "", 0},
        LineCase{"name_defined", "defined 68 1\n", 0x068, "", 0},
        LineCase{"name_compiler_keyword_underscored", "__xdata 5D 1\n", 0x05D, "", 0},
        LineCase{"name_compiler_macro", "__SDCC 5E 1\n", 0x05E, "", 0},
        LineCase{"name_compiler_plain_macro", "SDCC 69 1\n", 0x069, "", 0},
        LineCase{"name_template_macro", "__reentrantb 5F 1\n", 0x05F, "", 0},
        LineCase{"name_fixed_width_type", "uint8_t 60 1\n", 0x060, "", 0},
        LineCase{"name_least_width_type", "int_least8_t 6A 1\n", 0x06A, "", 0},
        LineCase{"name_fast_width_type", "uint_fast16_t 6B 1\n", 0x06B, "", 0},
        LineCase{"name_pointer_width_type", "uintptr_t 6C 1\n", 0x06C, "", 0},
        LineCase{"name_greatest_width_type", "intmax_t 6D 1\n", 0x06D, "", 0},
        LineCase{"name_limit_macro", "INT8_MAX 6E 1\n", 0x06E, "", 0},
        LineCase{"name_size_limit_macro", "SIZE_MAX 6F 1\n", 0x06F, "", 0},
        LineCase{"name_constant_macro", "UINT16_C 70 1\n", 0x070, "", 0},
        LineCase{"name_stdint_guard", "_STDINT_H 71 1\n", 0x071, "", 0},
        LineCase{"name_controller_register", "PORTR 61 1\n", 0x061, "", 0},
        LineCase{"keyword_leaves_earlier_line", "QM7310_GOOD 62 3\nstatic 62 4\n", 0x062,
                 "QM7310_GOOD", 3},
        LineCase{"keyword_inside_a_name", "int_xdata 63 2\n", 0x063, "int_xdata", 2},
        LineCase{"keyword_other_case", "INT 64 2\n", 0x064, "INT", 2},
        // The compiler's plain words are names in every one of its modes, and so is a macro
        // that <stdint.h> defines only on request.
        LineCase{"compiler_word_xdata", "xdata 5C 1\n", 0x05C, "xdata", 1},
        LineCase{"compiler_word_code", "code 72 1\n", 0x072, "code", 1},
        LineCase{"compiler_word_at", "at 73 1\n", 0x073, "at", 1},
        LineCase{"compiler_word_sfr16", "sfr16 74 1\n", 0x074, "sfr16", 1},
        LineCase{"compiler_word_interrupt", "interrupt 75 1\n", 0x075, "interrupt", 1},
        LineCase{"compiler_word_single_underscore", "_asm 76 1\n", 0x076, "_asm", 1},
        LineCase{"compiler_word_asm", "asm 77 1\n", 0x077, "asm", 1},
        LineCase{"bounds_checking_macro", "RSIZE_MAX 78 1\n", 0x078, "RSIZE_MAX", 1}),
    [](const auto& info) { return std::string(info.param.label); });

// Every reload reads the file as it is then, however little it changed since the last one.
TEST_F(RegisterTable, EveryReloadSeesTheFileAsItIsNow) {
    // What takes the file's name when there is no text.
    enum class Other { Nothing, Folder, Fifo, Huge };
    // One reload: the file text, or without text whatever takes the file's place, and the name and
    // reset value that entry 0x010 must have afterwards.
    struct Step {
        const char* label;
        std::optional<std::string> text; // no value: no file
        Other other;
        const char* name_0x10; // name of entry 0x010 after the reload
        uint8_t reset_0x10;
    };
    // Steps run in order against one folder. The emptied step leaves a file that exists, so no
    // warning is printed, yet no line sets 0x010, so the entry falls back to its default.
    const Step steps[] = {
        {"first", "QM7310_A 10 5A\n", Other::Nothing, "QM7310_A", 0x5A},
        {"same_size", "QM7310_B 10 6B\n", Other::Nothing, "QM7310_B", 0x6B},
        {"same_text", "QM7310_B 10 6B\n", Other::Nothing, "QM7310_B", 0x6B},
        {"removed", std::nullopt, Other::Nothing, "QM7310_0x010", 0},
        {"back", "QM7310_A 10 5A\n", Other::Nothing, "QM7310_A", 0x5A},
        {"emptied", "", Other::Nothing, "QM7310_0x010", 0},
        {"folder", std::nullopt, Other::Folder, "QM7310_0x010", 0},
        {"fifo", std::nullopt, Other::Fifo, "QM7310_0x010", 0},
        {"larger than any description file", std::nullopt, Other::Huge, "QM7310_0x010", 0},
        {"longer", "QM7310_C 10 01\nQM7310_D 11 02\n", Other::Nothing, "QM7310_C", 0x01},
    };
    // The whole sequence runs with keep 0 and then with keep 1, so the first keep-1 step starts
    // from what the last keep-0 step left.
    for (const int keep : {0, 1}) {
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.label) + " keep " + std::to_string(keep));
            // remove_all also clears a folder or FIFO that the step before made under the file's
            // name.
            fs::remove_all(dir_ / "qm7310_regs.tab");
            const fs::path tab = dir_ / "qm7310_regs.tab";
            if (s.text) write_tab(*s.text);
            if (s.other == Other::Folder) fs::create_directory(tab);
            if (s.other == Other::Fifo) {
                // Opening a FIFO for reading blocks until a writer appears, so this step shows
                // that the reload returns and treats the FIFO as no file.
                ASSERT_EQ(::mkfifo(tab.c_str(), 0600), 0);
            }
            if (s.other == Other::Huge) {
                write_tab("QM7310_H 10 01\n");
                // The file grows to 64 MiB plus one byte without any data being written. The
                // reload must warn and fall back to the default, even though the file's first line
                // names 0x010.
                fs::resize_file(tab, (std::uintmax_t{64} << 20) + 1); // sparse
            }
            // The expert pair is dirtied and the entry marked written before every reload. The
            // checks below then show that value and mask are always reset, and the expert pair
            // only when keep is not 1.
            qm7310_regs[0x010].xpertvalue = 0x99;
            qm7310_regs[0x010].usexpertvalue = 1;
            Write_QM12_Reg(0x010, 0x33);
            ::testing::internal::CaptureStdout();
            InitRegisters(keep);
            const std::string console = ::testing::internal::GetCapturedStdout();
            const qm7310_reg& r = qm7310_regs[0x010];
            // A warning appears exactly when no readable file is in place.
            EXPECT_EQ(console.empty(), s.text.has_value());
            EXPECT_EQ(name_of(0x010), s.name_0x10);
            EXPECT_EQ(r.resetvalue, s.reset_0x10);
            EXPECT_EQ(r.value, s.reset_0x10);
            EXPECT_EQ(r.mask, 0);
            // With keep 1 the expert pair survives even a reload without a file; otherwise
            // xpertvalue follows the new reset value.
            EXPECT_EQ(r.xpertvalue, keep == 1 ? 0x99 : s.reset_0x10);
            EXPECT_EQ(r.usexpertvalue, keep == 1 ? 1 : 0);
        }
    }
}

// The description file of the program folder in use counts, not that of an earlier one.
TEST_F(RegisterTable, ReloadFollowsTheProgramFolder) {
    // A second folder with its own file. Alternating between the two folders twice shows that each
    // reload reads the folder in use at that moment, with keep 0 and with keep 1.
    testsupport::TempDir other{"qmw_regtab_other_"};
    write_tab("QM7310_HERE 10 1\n");
    other.put("qm7310_regs.tab", "QM7310_THERE 10 2\n");
    for (int round = 0; round < 2; ++round) {
        sys::set_program_dir_for_tests(dir_.path());
        reload(0);
        EXPECT_EQ(name_of(0x010), "QM7310_HERE");
        sys::set_program_dir_for_tests(other.path());
        // keep 1 keeps only the expert columns; the name and reset value still come from the other
        // folder's file.
        reload(1);
        EXPECT_EQ(name_of(0x010), "QM7310_THERE");
        EXPECT_EQ(qm7310_regs[0x010].resetvalue, 2);
    }
}

TEST_F(RegisterTable, ShorterNameReplacesAFullField) {
    // The first line fills all 30 characters of the field. The shorter second name must keep no
    // tail of it, such as leftover letters of the long name after QM7310_SHORT.
    write_tab(name40.substr(0, 30) + " 50 1\nQM7310_SHORT 50 1\n");
    reload(0);
    EXPECT_EQ(name_of(0x050), "QM7310_SHORT");
}

TEST_F(RegisterTable, KeepOneKeepsExpertColumnAnyOtherValueClearsIt) {
    struct Case {
        int keep;
        bool kept;
    };
    // Only exactly 1 keeps the expert columns; 0, 2 and -1 all clear them.
    for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.keep);
        write_tab("QM7310_A 10 5A\n");
        reload(0);
        // The expert columns are set on one entry that the next file names and on one that it does
        // not, and two entries are marked written, so the reload's effect on each column can be
        // told apart.
        qm7310_regs[0x010].xpertvalue = 0x11; // entry the file names
        qm7310_regs[0x010].usexpertvalue = 1;
        qm7310_regs[0x020].xpertvalue = 0x22; // entry the file does not name
        qm7310_regs[0x020].usexpertvalue = 1;
        Write_QM12_Reg(0x010, 0x33);
        Write_QM12_Mask(0x2F08, 0x01, 0x01);

        write_tab("QM7310_B 10 6B\n");
        reload(c.keep);
        const qm7310_reg& a = qm7310_regs[0x010];
        const qm7310_reg& b = qm7310_regs[0x020];
        EXPECT_EQ(name_of(0x010), "QM7310_B");
        EXPECT_EQ(a.resetvalue, 0x6B);
        EXPECT_EQ(a.value, 0x6B);
        EXPECT_EQ(a.xpertvalue, c.kept ? 0x11 : 0x6B);
        EXPECT_EQ(a.usexpertvalue, c.kept ? 1 : 0);
        // When cleared, 0x020 drops to xpertvalue 0, because no line names it and its reset value
        // is therefore 0.
        EXPECT_EQ(b.xpertvalue, c.kept ? 0x22 : 0);
        EXPECT_EQ(b.usexpertvalue, c.kept ? 1 : 0);
        // Every entry leaves the reload unmarked, including 0x2F08, which was written through a
        // mask.
        for (int i = 0; i < QM7310_NUM_REGS; ++i)
            ASSERT_EQ(qm7310_regs[i].mask, 0) << i;
    }
}

TEST_F(RegisterTable, WritesSetValueAndMaskButNeverTheOverride) {
    qm7310_reg& r = qm7310_regs[0x160];
    r.value = 0xA5;
    r.mask = 0x01;
    r.xpertvalue = 0x77;
    r.usexpertvalue = 1;

    // Worked: only the bits in mask 0x0C change. (0xA5 & ~0x0C) | (0x0F & 0x0C) = 0xA1 | 0x0C =
    // 0xAD, and the mark gains those bits: 0x01 | 0x0C = 0x0D.
    Write_QM12_Mask(0x160, 0x0F, 0x0C);
    EXPECT_EQ(r.value, 0xAD);
    EXPECT_EQ(r.mask, 0x0D);
    // A mask of 0 changes no bit and marks none.
    Write_QM12_Mask(0x160, 0xFF, 0x00);
    EXPECT_EQ(r.value, 0xAD);
    EXPECT_EQ(r.mask, 0x0D);
    // 0xAD & 0x0F = 0x0D, and the mark becomes 0x0D | 0xF0 = 0xFD.
    Write_QM12_Mask(0x160, 0x00, 0xF0);
    EXPECT_EQ(r.value, 0x0D);
    EXPECT_EQ(r.mask, 0xFD);

    r.mask = 0;
    // A full write marks all eight bits; neither kind of write touches the expert pair.
    Write_QM12_Reg(0x160, 0x3C);
    EXPECT_EQ(r.value, 0x3C);
    EXPECT_EQ(r.mask, 0xFF);
    EXPECT_EQ(r.xpertvalue, 0x77);
    EXPECT_EQ(r.usexpertvalue, 1);
}

TEST_F(RegisterTable, ReadersTellComputedExpertAndEffectiveValues) {
    qm7310_reg& r = qm7310_regs[0xF0D];
    r.xpertvalue = 0x42;
    r.usexpertvalue = 1;
    Write_QM12_Reg(0xF0D, 0x13); // the computation writes after the override was set

    uint8_t v = 0;
    // Read_QM12_Reg gives the computed value. xprtpnl_get_regval gives the value in effect: the
    // expert value while usexpertvalue is set, the computed value otherwise.
    Read_QM12_Reg(0xF0D, &v);
    EXPECT_EQ(v, 0x13);
    EXPECT_EQ(xprtpnl_get_regval(0xF0D), 0x42);
    EXPECT_EQ(xprtpnl_get_val_xprt(0xF0D), 0x42);
    EXPECT_EQ(xprtpnl_use_val_xprt(0xF0D), 1);

    r.usexpertvalue = 0;
    EXPECT_EQ(xprtpnl_get_regval(0xF0D), 0x13);
    EXPECT_EQ(xprtpnl_use_val_xprt(0xF0D), 0);
}

TEST_F(RegisterTable, IndexOutsideTheTableIsNeverTouched) {
    const qm7310_reg last = qm7310_regs[QM7310_NUM_REGS - 1];
    // 0x3014 lies one past the last entry, 0x3013. Out-of-range writes are dropped, and reads give
    // 0, overwriting the caller's 0x99.
    Write_QM12_Reg(0x3014, 0x12);
    Write_QM12_Mask(0xFFFF, 0x12, 0xFF);
    uint8_t v = 0x99;
    Read_QM12_Reg(0xFFFF, &v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(xprtpnl_get_regval(-1), 0);
    EXPECT_EQ(xprtpnl_get_val_xprt(QM7310_NUM_REGS), 0);
    EXPECT_EQ(xprtpnl_use_val_xprt(0x10000), 0);
    // The whole last entry is compared byte for byte, to catch a write that lands just past the
    // end.
    EXPECT_EQ(std::memcmp(&last, &qm7310_regs[QM7310_NUM_REGS - 1], sizeof last), 0);
}

TEST(SpecialBase, ChipAddressOfExtraEntries) {
    struct Case {
        int id;
        int addr;
    };
    for (const Case c :
         {Case{0x3000, 0x227}, Case{0x3001, 0x229}, Case{0x3002, 0x231}, Case{0x3003, 0x227},
          Case{0x3004, 0x229}, Case{0x3005, 0x231}, Case{0x3006, 0x22C}, Case{0x3007, -1},
          Case{0x3013, -1}, Case{0x0006, 0x22C}}) {
        // Extra entries 0x3000 to 0x3005 give 0x227, 0x229 and 0x231 twice over, and 0x3006 gives
        // 0x22C. From 0x3007 on there is no chip address, which gives -1.
        EXPECT_EQ(specialbase_get_physical_addr(c.id), c.addr) << std::hex << c.id;
    }
}

} // namespace
