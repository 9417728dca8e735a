/*
 * Checks the text that print_registers appends for the register table qm7310_regs: each case fills
 * a few entries, prints one register set and compares the whole output. SetUp zeroes the table and
 * names every entry so that line() can build the expected text, and TearDown zeroes it again. The
 * cases fix which entries get a line (a mask, an expert override, a twin's override, the set
 * chosen) and which value it shows. A separate test fixes the column of the equals sign for names
 * of different lengths.
 */
#include "engine/qm7310_plain.h"
#include "output/fileio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One entry to fill before printing: index is its position in qm7310_regs, and the four bytes go
// to the fields of the same names.
struct Entry {
    int index;
    uint8_t value, xpertvalue, mask, usexpertvalue;
};

// label also names the generated test, so it must be unique and made of letters, digits and
// underscores; set is the argument passed to print_registers.
struct ListingCase {
    const char* label;
    std::vector<Entry> entries; // every other entry is all zero
    int set;
    std::string expected;
};

void PrintTo(const ListingCase& c, std::ostream* os) {
    *os << c.label;
}

// The fixture names entry i "QM7310_R" plus four hex digits: 12 characters padded to 30.
std::string line(int index, const char* byte) {
    // Twelve characters plus the terminating NUL fit in 16 bytes.
    char name[16];
    std::snprintf(name, sizeof name, "QM7310_R%04X", static_cast<unsigned>(index));
    // A tab, 12 name characters and 18 spaces make 31 columns, so the equals sign lands at offset
    // 32 of each line, the offset that EqualsSignInColumn33 checks.
    return std::string("\t") + name + std::string(18, ' ') + " = 0x" + byte + ";\n";
}

class RegisterListing : public ::testing::TestWithParam<ListingCase> {
  protected:
    void SetUp() override {
        // Zeroing first leaves every field a case does not fill at 0, so only the entries it sets
        // can qualify for a line.
        std::memset(qm7310_regs, 0, sizeof qm7310_regs);
        for (int i = 0; i < QM7310_NUM_REGS; ++i)
            std::snprintf(qm7310_regs[i].name, sizeof qm7310_regs[i].name, "QM7310_R%04X",
                          static_cast<unsigned>(i));
    }
    void TearDown() override { std::memset(qm7310_regs, 0, sizeof qm7310_regs); }
};

TEST_P(RegisterListing, Lines) {
    const ListingCase& c = GetParam();
    for (const Entry& e : c.entries) {
        qm7310_reg& r = qm7310_regs[e.index];
        r.value = e.value;
        r.xpertvalue = e.xpertvalue;
        r.mask = e.mask;
        r.usexpertvalue = e.usexpertvalue;
    }
    // The leading text shows that print_registers appends to the string instead of replacing it.
    std::string out = "{\n";
    print_registers(out, c.set);
    EXPECT_EQ(out, "{\n" + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterListing,
    ::testing::Values(
        ListingCase{"empty_table", {}, 0, ""},
        ListingCase{"mask_0_no_line", {{0x010, 0x55, 0x66, 0, 0}}, 0, ""},
        ListingCase{"computed_value", {{0x010, 0x0A, 0x66, 0x01, 0}}, 0, line(0x010, "0A")},
        ListingCase{"override_with_mask_0", {{0x010, 0x55, 0xAB, 0, 1}}, 0, line(0x010, "AB")},
        ListingCase{
            "override_beats_computed", {{0x010, 0x55, 0xAB, 0xFF, 1}}, 0, line(0x010, "AB")},
        ListingCase{"ascending_address",
                    {{0xFFF, 0x03, 0, 0xFF, 0}, {0x005, 0x02, 0, 0x10, 0}, {0x000, 0x01, 0, 1, 0}},
                    0,
                    line(0x000, "01") + line(0x005, "02") + line(0xFFF, "03")},
        ListingCase{"receive_twin_override_lists_transmit",
                    {{0x1030, 0x12, 0x12, 0, 0}, {0x2030, 0x34, 0x56, 0, 1}},
                    1,
                    line(0x1030, "12")},
        ListingCase{"receive_twin_override_lists_receive",
                    {{0x1030, 0x12, 0x12, 0, 0}, {0x2030, 0x34, 0x56, 0, 1}},
                    2,
                    line(0x2030, "56")},
        ListingCase{"transmit_twin_override_lists_receive",
                    {{0x1184, 0x11, 0x22, 0, 1}, {0x2184, 0x33, 0x44, 0, 0}},
                    2,
                    line(0x2184, "44")},
        ListingCase{"twin_override_uses_own_expert_value",
                    {{0x1031, 0x12, 0x99, 0xFF, 0}, {0x2031, 0x34, 0x56, 0, 1}},
                    1,
                    line(0x1031, "99")},
        ListingCase{
            "set_0_ignores_twins",
            {{0x030, 0x01, 0x02, 0, 0}, {0x1030, 0, 0x03, 0xFF, 1}, {0x2030, 0, 0x04, 0xFF, 1}},
            0,
            ""},
        ListingCase{"flag_2_is_no_override", {{0x010, 0x55, 0xAB, 0, 2}}, 0, ""},
        ListingCase{
            "flag_2_falls_back_to_mask", {{0x010, 0x55, 0xAB, 0x01, 2}}, 0, line(0x010, "55")},
        ListingCase{"twin_flag_2_is_no_override",
                    {{0x1030, 0x12, 0x13, 0, 0}, {0x2030, 0, 0, 0, 0xFF}},
                    1,
                    ""},
        ListingCase{"extra_entries_never_listed",
                    {{0x3000, 1, 2, 0xFF, 1}, {0x3006, 1, 2, 0xFF, 1}, {0x3013, 1, 2, 0xFF, 1}},
                    2,
                    ""},
        ListingCase{"set_outside_0_to_2_lists_nothing", {{0x3000, 1, 2, 0xFF, 1}}, 3, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RegisterListingFormat, EqualsSignInColumn33) {
    std::memset(qm7310_regs, 0, sizeof qm7310_regs);
    std::strcpy(qm7310_regs[0x227].name, "QM7310_TMGRXAGC"); // 15 characters
    std::strcpy(qm7310_regs[0x228].name, "A");
    std::memcpy(qm7310_regs[0x229].name, "QM7310_THIRTY_CHARACTERS_NAME_", 30);
    // The expected third line holds just the 30 name characters, so the listing has to stop at the
    // field's size instead of running on into this byte.
    qm7310_regs[0x229].resetvalue = 'Z'; // the byte after an unterminated name
    // Entries written through Write_QM12_Reg are expected in the listing with the written value,
    // 0x00 included.
    Write_QM12_Reg(0x227, 0x0A);
    Write_QM12_Reg(0x228, 0xC3);
    Write_QM12_Reg(0x229, 0x00);

    std::string out;
    print_registers(out, 0);
    EXPECT_EQ(out, "\tQM7310_TMGRXAGC" + std::string(16, ' ') + "= 0x0A;\n" + "\tA" +
                       std::string(30, ' ') + "= 0xC3;\n" +
                       "\tQM7310_THIRTY_CHARACTERS_NAME_ = 0x00;\n");
    // Visits each line start: find gives the line's newline and one past it is the next start,
    // which reaches out.size() after the last line.
    for (std::size_t start = 0; start < out.size(); start = out.find('\n', start) + 1)
        EXPECT_EQ(out.at(start + 32), '=');
    std::memset(qm7310_regs, 0, sizeof qm7310_regs);
}

} // namespace
