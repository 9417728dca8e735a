// Checks the shipped register description file as the build places it beside the test binary.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Highest index a line may name; the table ends here.
constexpr unsigned last_index = 0x3013;
// Indexes from here up are extra entries, mapped through extra_addr instead of their low 12 bits.
constexpr unsigned extra_base = 0x3000;

struct TabLine {
    int line_no;
    std::string name;
    unsigned index;
};

bool is_c_identifier(const std::string& s) {
    // The cast to unsigned char keeps bytes above 0x7F from reaching the ctype functions as
    // negative values.
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Hexadecimal digits only, so that a stray sign or suffix is a fault and not silently ignored.
bool parse_hex(const std::string& s, unsigned long& v) {
    // At most 8 hex digits fit in 32 bits, so stoul cannot throw out_of_range; the digit check
    // before it rules out invalid_argument.
    if (s.empty() || s.size() > 8) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    v = std::stoul(s, nullptr, 16);
    return true;
}

std::filesystem::path tab_path() {
    // /proc/self/exe is the Linux link to the running binary, so the file is looked for in the
    // binary's own folder.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qm7310_regs.tab";
}

// Reads every line, reporting the malformed ones as failures; returns the well-formed ones.
std::vector<TabLine> read_tab() {
    std::ifstream in(tab_path());
    EXPECT_TRUE(in) << "cannot open " << tab_path();
    std::vector<TabLine> lines;
    std::string text;
    // Fields split on any run of whitespace, so tabs and repeated spaces separate fields. Any
    // count other than three fails the line.
    for (int no = 1; std::getline(in, text); ++no) {
        std::istringstream fields(text);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        if (f.size() != 3) {
            ADD_FAILURE() << "line " << no << " has " << f.size() << " fields: " << text;
            continue;
        }
        unsigned long index = 0, value = 0;
        // Short-circuit order: the index is compared only after parse_hex has set it. For example,
        // "QM7310_A 3014 1" parses but fails index <= 0x3013.
        const bool ok = is_c_identifier(f[0]) && f[0].size() <= 30 && parse_hex(f[1], index) &&
                        index <= last_index && parse_hex(f[2], value) && value <= 0xFF;
        if (!ok) {
            ADD_FAILURE() << "line " << no << " is not \"name index value\": " << text;
            continue;
        }
        lines.push_back({no, f[0], static_cast<unsigned>(index)});
    }
    return lines;
}

// The chip address an entry stands for; extra entries without a chip register give -1.
int chip_address(unsigned index) {
    static const int extra_addr[] = {0x227, 0x229, 0x231, 0x227, 0x229, 0x231, 0x22C};
    // For ordinary entries the low 12 bits are the chip address, so 0x1184 and 0x2184 both stand
    // for 0x184.
    if (index < extra_base) return static_cast<int>(index & 0xFFF);
    const unsigned k = index - extra_base;
    // 0x3006 gives extra_addr[6] = 0x22C, while 0x3007 lies past the seven entries and gives -1.
    return k < std::size(extra_addr) ? extra_addr[k] : -1;
}

} // namespace

TEST(RegsTab, EveryLineIsNameIndexValueWithDistinctIndexes) {
    const auto lines = read_tab();
    ASSERT_FALSE(lines.empty());
    std::map<unsigned, int> seen;
    for (const auto& l : lines) {
        // emplace keeps the first line number, so a duplicate index reports both of its lines.
        auto [it, fresh] = seen.emplace(l.index, l.line_no);
        EXPECT_TRUE(fresh) << "index " << std::hex << l.index << " on lines " << std::dec
                           << it->second << " and " << l.line_no;
    }
}

TEST(RegsTab, OneNamePerChipRegisterAcrossSetsAndExtraEntries) {
    std::map<unsigned, std::string> by_index;
    for (const auto& l : read_tab())
        by_index.emplace(l.index, l.name);

    // Set-0, transmit, receive and extra entries of one chip register share one name.
    std::map<std::string, int> addr_of_name;
    std::map<int, std::string> name_of_addr;
    for (const auto& [index, name] : by_index) {
        const int addr = chip_address(index);
        EXPECT_NE(addr, -1) << "extra entry " << std::hex << index << " stands for no register";
        // Both maps keep their first pairing, so a later entry that disagrees in either direction
        // fails.
        const auto a = addr_of_name.emplace(name, addr).first;
        EXPECT_EQ(a->second, addr) << name << " names two chip addresses";
        const auto n = name_of_addr.emplace(addr, name).first;
        EXPECT_EQ(n->second, name) << "index " << std::hex << index << " renames " << addr;
    }

    static const struct {
        unsigned index;
        const char* name;
    } extra[] = {
        {0x3000, "QM7310_TMGRXAGC"},       {0x3001, "QM7310_TMGRXPREAMBLE1"},
        {0x3002, "QM7310_PKTMISCFLAGS"},   {0x3003, "QM7310_TMGRXAGC"},
        {0x3004, "QM7310_TMGRXPREAMBLE1"}, {0x3005, "QM7310_PKTMISCFLAGS"},
        {0x3006, "QM7310_RSSIREFERENCE"},
    };
    // Each extra entry must carry the name of the register it stands for; 0x3000 and 0x3003 both
    // map to 0x227 and so share QM7310_TMGRXAGC.
    for (const auto& e : extra) {
        auto it = by_index.find(e.index);
        ASSERT_NE(it, by_index.end()) << "no line for " << std::hex << e.index;
        EXPECT_EQ(it->second, e.name) << "index " << std::hex << e.index;
    }
}
