// The firmware's register header names every register of the description file at its chip
// address, and nothing else: the generated register set-up assigns to those names.
#include "engine/qm7310_plain.h"
#include "engine/set_registers.h"
#include "firmware_tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

using RegisterMap = std::map<std::string, int>; // name -> 12-bit chip address

// The name InitRegisters gives an entry that the description file does not name.
std::string default_name(int index) {
    std::ostringstream name;
    name << "QM7310_0x" << std::uppercase << std::hex << std::setw(3) << std::setfill('0') << index;
    return name.str();
}

// Read through the register table's own loader from the program folder. Set-0/1/2 copies
// and extra entries share the name of the chip register they stand for.
RegisterMap registers_of_tab() {
    InitRegisters(0);
    RegisterMap regs;
    for (int i = 0; i < QM7310_NUM_REGS; ++i) {
        const qm7310_reg& r = qm7310_regs[i];
        const std::string name(r.name, strnlen(r.name, sizeof r.name));
        if (name == default_name(i)) continue;
        const int addr = i < 0x3000 ? (i & 0xFFF) : specialbase_get_physical_addr(i);
        const auto [it, fresh] = regs.emplace(name, addr);
        EXPECT_EQ(it->second, addr) << name << " stands for two chip addresses";
    }
    std::memset(qm7310_regs, 0, sizeof qm7310_regs);
    return regs;
}

// Every "#define QM7310_..." of the header must be a register in the EASYQM7310_REG form.
RegisterMap registers_of_header(const std::string& text) {
    static const std::regex any_define(R"(^\s*#\s*define\s+(QM7310_\w+))");
    static const std::regex register_define(
        R"(^#define (QM7310_\w+) +EASYQM7310_REG\(0x([0-9A-F]{3})\)$)");
    RegisterMap regs;
    std::istringstream lines(text);
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_search(line, m, any_define)) continue;
        if (!std::regex_match(line, m, register_define)) {
            ADD_FAILURE() << "not a register definition: " << line;
            continue;
        }
        const auto [it, fresh] = regs.emplace(m[1], std::stoi(m[2], nullptr, 16));
        EXPECT_TRUE(fresh) << it->first << " is defined twice";
    }
    return regs;
}

} // namespace

TEST(FirmwareHeader, DefinesExactlyTheRegistersOfTheDescriptionFile) {
    const auto header = sys::read_text_file(firmwaretest::template_dir() / "COMMON/easyqm7310.h");
    ASSERT_TRUE(header) << "no easyqm7310.h in " << firmwaretest::template_dir();
    const RegisterMap tab = registers_of_tab();
    const RegisterMap defined = registers_of_header(*header);
    ASSERT_FALSE(tab.empty()) << "qm7310_regs.tab names no register";

    for (const auto& [name, addr] : tab) {
        const auto it = defined.find(name);
        if (it == defined.end())
            ADD_FAILURE() << name << " is missing from the header";
        else
            EXPECT_EQ(it->second, addr) << name << " at the wrong address";
    }
    for (const auto& [name, addr] : defined)
        EXPECT_TRUE(tab.count(name)) << name << " is not in qm7310_regs.tab";
}

// A register named after a special register of the controller would have the generated
// set-up write that register instead of the radio's, so no such name is a register name.
TEST(FirmwareHeader, ControllerRegistersAreNoRegisterNames) {
    const auto header = sys::read_text_file(firmwaretest::template_dir() / "COMMON/qm2196.h");
    ASSERT_TRUE(header) << "no qm2196.h in " << firmwaretest::template_dir();
    static const std::regex sfr(R"(^QM2196_SFR\((\w+),)");
    std::istringstream lines(*header);
    std::smatch m;
    bool any = false;
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_search(line, m, sfr)) continue;
        any = true;
        EXPECT_FALSE(is_register_name(m.str(1))) << m.str(1);
    }
    EXPECT_TRUE(any) << "qm2196.h defines no special register";
}
