/*
 * Tests the engine's global state accessors: packet period, sync word, payload storage and hex
 * printing, expert register overrides, timing codes turned into microseconds, length-byte side
 * effects and compiler detection. StateTest puts every global back to its start values after each
 * test, so the tests can write the shared `state` and `qm7310_regs` freely. StateWithPanelsTest
 * also loads every panel before each test, because the time conversions need the crystal frequency
 * and the symbol rate. CompilerMaskTest points the registry folder variable and PATH into a
 * temporary folder and works from inside it, so compiler probing sees only files the test writes.
 */
#include "engine/state.h"

#include "engine/qm7310_plain.h"
#include "engine/settings_phy.h"
#include "support/panel_fixture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every test leaves every global as the program starts.
class StateTest : public ::testing::Test {
  protected:
    // Runs after every test, so no test depends on what an earlier one left in the shared globals.
    void TearDown() override { testsupport::reset_to_start(); }
    // Writes an override value and its enable flag into one entry of the register table, using the
    // same entry numbers the getters read, for example 0x3000 or 0x3002.
    static void set_expert(int index, uint8_t value, uint8_t use) {
        qm7310_regs[index].xpertvalue = value;
        qm7310_regs[index].usexpertvalue = use;
    }
    static void set_payload(const std::vector<uint8_t>& bytes) {
        state_set_payload_and_len(bytes.data(), static_cast<unsigned>(bytes.size()));
    }
};

// Checks the start snapshot: framing mode 3, and zero for the period, the compiler, the timing
// codes, the sync word length, the payload length and the counter.
TEST_F(StateTest, StartsAllZeroExceptFramingMode) {
    EXPECT_EQ(testsupport::start_state.framing_part.framingmode, 3);
    EXPECT_EQ(testsupport::start_state.mode_part.packetper, 0.0);
    EXPECT_EQ(testsupport::start_state.compiler, 0);
    EXPECT_EQ(testsupport::start_state.tmgrxagc_B, 0);
    EXPECT_EQ(testsupport::start_state.framing_part.syncword_len, 0);
    EXPECT_EQ(testsupport::start_state.framing_part.payloadlen, 0u);
    EXPECT_EQ(testsupport::start_state.framing_part.insert_counter, 0);
}

// The setter stores 1.0 for any period at or below zero and keeps positive values as they are,
// even 0.001. The getter and the mode struct must agree.
TEST_F(StateTest, PacketPeriodAtOrBelowZeroBecomesOneSecond) {
    const struct {
        double in, stored;
    } cases[] = {{0.0, 1.0}, {-5.0, 1.0}, {0.001, 0.001}, {2.5, 2.5}};
    for (const auto& c : cases) {
        state_set_packetper(c.in);
        EXPECT_EQ(state_get_packetper(), c.stored) << c.in;
        EXPECT_EQ(state_get_mode().packetper, c.stored) << c.in;
    }
}

// 0x930B51DE is stored little-endian, DE 51 0B 93 in bytes 0 to 3, and reads back as the same
// number.
TEST_F(StateTest, SyncWordByteZeroIsTheLeastSignificant) {
    state_set_syncword_as_uint(0x930B51DE);
    const uint8_t* b = state.framing_part.syncword;
    EXPECT_EQ(b[0], 0xDE);
    EXPECT_EQ(b[1], 0x51);
    EXPECT_EQ(b[2], 0x0B);
    EXPECT_EQ(b[3], 0x93);
    EXPECT_EQ(state_get_syncword_as_uint(), 0x930B51DEu);
}

// Bytes follow i*7+1, so a shifted copy would not match. Lengths above 1024 are cut to 1024,
// shorter ones are kept, and a null source with length 5 stores length 0.
TEST_F(StateTest, PayloadIsCutAt1024Bytes) {
    std::vector<uint8_t> source(2000);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 7 + 1);
    const struct {
        unsigned len, stored;
    } cases[] = {{2000, 1024}, {1025, 1024}, {1024, 1024}, {3, 3}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.len);
        state_set_payload_and_len(source.data(), c.len);
        // ASSERT stops the case on a wrong length, so std::equal only compares the range that was
        // checked.
        ASSERT_EQ(state_get_payloadlen(), c.stored);
        EXPECT_TRUE(std::equal(source.begin(), source.begin() + c.stored, state_get_payload()));
    }
    state_set_payload_and_len(nullptr, 5);
    EXPECT_EQ(state_get_payloadlen(), 0u);
}

// Each byte prints as two uppercase hex digits (0x5e gives "5E"), with the separator only between
// bytes. The buffer is replaced, not appended to, so "previous text" must vanish, and an empty
// payload leaves "".
TEST_F(StateTest, PrintPayloadReplacesTheBuffer) {
    const struct {
        std::vector<uint8_t> bytes;
        std::string separator, text;
    } cases[] = {
        {{0x01, 0xAB}, "_", "01_AB"},
        {{0x0A, 0xFF}, " ", "0A FF"},
        {{0x00}, "_", "00"},
        {{}, "_", ""},
        {{1, 2, 3}, ", ", "01, 02, 03"},
        {{0xC3, 0x5e}, "", "C35E"},
    };
    for (const auto& c : cases) {
        set_payload(c.bytes);
        std::string buffer = "previous text";
        state_print_payload(buffer, c.separator);
        EXPECT_EQ(buffer, c.text);
    }
}

TEST_F(StateTest, PrintsAFullPayload) {
    std::vector<uint8_t> bytes(1024);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    set_payload(bytes);
    std::string text;
    state_print_payload(text, "_");
    // 1024 bytes give 2048 digits plus 1023 separators, 3071 characters. Byte i holds i mod 256,
    // so offset 3*254 starts at byte 254 and shows the wrap FE_FF_00.
    ASSERT_EQ(text.size(), 3071u);
    EXPECT_EQ(text.substr(0, 9), "00_01_02_");
    EXPECT_EQ(text.substr(3 * 254, 8), "FE_FF_00");
    EXPECT_EQ(text.substr(text.size() - 5), "FE_FF");
}

// Each getter returns the override 0x99 only when xp is 1 and the use flag is set. An xp of 0, 2
// or -1, or a cleared flag, gives the stored 0x11.
TEST_F(StateTest, ExpertTimingCodesOnlyForXpOneWithTheFlagSet) {
    const struct {
        const char* name;
        int entry;
        void (*set)(uint8_t);
        uint8_t (*get)(int);
    } getters[] = {
        {"tmgrxagc_B", 0x3000, state_set_tmgrxagc_B, state_get_tmgrxagc_B},
        {"tmgrxrssi_B", 0x228, state_set_tmgrxrssi_B, state_get_tmgrxrssi_B},
        {"tmgrxpa1_B", 0x3001, state_set_tmgrxpa1_B, state_get_tmgrxpa1_B},
    };
    const struct {
        int xp;
        uint8_t use;
        uint8_t expected;
    } cases[] = {{1, 1, 0x99}, {1, 0, 0x11}, {0, 1, 0x11}, {2, 1, 0x11}, {-1, 1, 0x11}};
    for (const auto& g : getters) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(g.name) + " xp " + std::to_string(c.xp) + " use " +
                         std::to_string(c.use));
            // The stored code is set before the override, so each case starts from a known normal
            // value.
            g.set(0x11);
            set_expert(g.entry, 0x99, c.use);
            EXPECT_EQ(g.get(c.xp), c.expected);
        }
    }
}

// Three flags share entry 0x3002 as bits 0 to 2. With the use flag set, xp 1 reads only the flag's
// own bit, and xp 0 reads the stored value.
TEST_F(StateTest, ExpertFlagsAreBitsOfOneEntry) {
    const struct {
        const char* name;
        int bit;
        void (*set)(int);
        int (*get)(int);
    } flags[] = {
        {"tmgrxrssi_unit", 0, state_set_tmgrxrssi_unit, state_get_tmgrxrssi_unit},
        {"tmgrxagc_unit", 1, state_set_tmgrxagc_unit, state_get_tmgrxagc_unit},
        {"wor_trigger_on_energy", 2, state_set_wor_trigger_on_energy,
         state_get_wor_trigger_on_energy},
    };
    for (const auto& f : flags) {
        SCOPED_TRACE(f.name);
        const uint8_t only_this = static_cast<uint8_t>(1 << f.bit);
        f.set(0);
        set_expert(0x3002, only_this, 1);
        EXPECT_EQ(f.get(1), 1);
        EXPECT_EQ(f.get(0), 0);
        f.set(1);
        // Every other bit is set and this one cleared, so a result of 0 against a stored 1 shows
        // that only the flag's own bit is read.
        set_expert(0x3002, static_cast<uint8_t>(0xFF & ~only_this), 1);
        EXPECT_EQ(f.get(1), 0);
        // With the use flag cleared, xp 1 falls back to the stored 1.
        set_expert(0x3002, 0, 0);
        EXPECT_EQ(f.get(1), 1);
    }
}

TEST_F(StateTest, RssiThresholdsAreSignExtended) {
    // Negative values within a signed byte round-trip unchanged.
    state_set_wor_rssiabsthr(-100);
    state_set_wor_rssirelthr(-3);
    EXPECT_EQ(state_get_wor_rssiabsthr(), -100);
    EXPECT_EQ(state_get_wor_rssirelthr(), -3);
    // Beyond the signed byte: held at its limits, never wrapped (200 would be -56).
    state_set_wor_rssiabsthr(200);
    state_set_wor_rssirelthr(-300);
    EXPECT_EQ(state_get_wor_rssiabsthr(), 127);
    EXPECT_EQ(state_get_wor_rssirelthr(), -128);
}

// Each code step is 1562.5 us, so 32 gives 50000 us and 255 gives 398437.5 us.
TEST_F(StateTest, WakeupXoEarlyCountsLowPowerOscillatorCycles) {
    const struct {
        uint8_t code;
        double us;
    } cases[] = {{0, 0.0}, {1, 1562.5}, {32, 50000.0}, {255, 398437.5}};
    for (const auto& c : cases) {
        state_set_wakeupxoearly_B(c.code);
        EXPECT_DOUBLE_EQ(state_get_wakeupxoearly_US(), c.us) << int(c.code);
    }
}

// The times that depend on the crystal frequency and the symbol rate of the panels.
class StateWithPanelsTest : public StateTest {
  protected:
    // ASSERT in SetUp ends the test at once if the panels do not load, since the conversions below
    // need them.
    void SetUp() override { ASSERT_TRUE(testsupport::load_all_panels()); }
};

// At 10000 baud one bit period is 100 us. The cases fit a mantissa in the low five bits times two
// to the power of the top three bits, plus one period: 3 gives 4 periods (400 us) and 0x21 gives
// 1*2+1 (300 us). A zero mantissa gives 0, even with an exponent (0x40).
TEST_F(StateWithPanelsTest, RssiTimeInBitPeriodsCountsOneMore) {
    set_br(10000.0);
    state_set_tmgrxrssi_unit(1);
    const struct {
        uint8_t code;
        double us;
    } cases[] = {{0, 0.0}, {3, 400.0}, {0x21, 300.0}, {0x40, 0.0}};
    for (const auto& c : cases) {
        state_set_tmgrxrssi_B(c.code);
        EXPECT_DOUBLE_EQ(state_get_tmgrxrssi_US(0), c.us) << int(c.code);
    }
}

TEST_F(StateWithPanelsTest, TimesInCrystalTicksOrBitPeriods) {
    // Ticks run at the crystal frequency / 16: 3 per us at 48 MHz, 1 at 16 MHz.
    const struct {
        const char* name;
        double fxtal, br;
        uint8_t code;
        int unit;
        void (*set_code)(uint8_t);
        double (*us)();
        double expected;
    } cases[] = {
        {"boost", 48e6, 10000.0, 0x06, 0, state_set_tmgrxboost_B, state_get_tmgrxboost_US, 2.0},
        {"settle", 48e6, 10000.0, 0x2C, 0, state_set_tmgrxsettle_B, state_get_tmgrxsettle_US, 8.0},
        {"offsacq", 16e6, 10000.0, 0x4A, 0, state_set_tmgrxoffsacq_B, state_get_tmgrxoffsacq_US,
         40.0},
        {"coarse agc", 32e6, 10000.0, 0x63, 0, state_set_tmgrxcoarseagc_B,
         state_get_tmgrxcoarseagc_US, 12.0},
        {"agc in ticks", 48e6, 10000.0, 0x06, 0, state_set_tmgrxagc_B,
         [] { return state_get_tmgrxagc_US(0); }, 2.0},
        {"agc in bit periods", 48e6, 10000.0, 0x06, 1, state_set_tmgrxagc_B,
         [] { return state_get_tmgrxagc_US(0); }, 600.0},
        {"rssi in ticks", 48e6, 10000.0, 0x26, 0, state_set_tmgrxrssi_B,
         [] { return state_get_tmgrxrssi_US(0); }, 4.0},
        {"pa1 in bit periods", 48e6, 2000.0, 0x05, 0, state_set_tmgrxpa1_B,
         [] { return state_get_tmgrxpa1_US(0); }, 2500.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_xtal_frequency(c.fxtal);
        set_br(c.br);
        // get_timeconv is the number of ticks per microsecond, checked before each conversion so a
        // wrong frequency shows here first.
        EXPECT_DOUBLE_EQ(get_timeconv(), c.fxtal / 16e6);
        // Both units are set in every case, so a unit from an earlier case cannot leak in. Worked
        // examples: 0x2C is 12*2 = 24 ticks, 8 us at 48 MHz. pa1 at unit 0 still counts bit
        // periods: 5 * 500 us = 2500 us at 2000 baud.
        state_set_tmgrxagc_unit(c.unit);
        state_set_tmgrxrssi_unit(c.unit);
        c.set_code(c.code);
        EXPECT_DOUBLE_EQ(c.us(), c.expected);
    }
}

// With the inner loop on, the range is 38400 / 4 = 9600. With it off, the outer maximum comes back
// unchanged.
TEST_F(StateWithPanelsTest, AfcRangeOfTheInnerLoopIsAQuarterOfTheSymbolRate) {
    set_br(38400.0);
    state_set_maxafc_outer(17366.0);
    state_set_useinnerafcloop(1);
    EXPECT_EQ(state_get_maxafc_innerouter(), 9600.0);
    state_set_useinnerafcloop(0);
    EXPECT_EQ(state_get_maxafc_innerouter(), 17366.0);
}

// The fields are preset to 7, 7, 3 and 5 first, so the expected values come from the side effects
// of enabling. The length position always ends at 0. Enabling sets the address position to 1 and
// the length bits to 8, and keeps the offset 5 only in framing mode 11. Disabling clears the
// position and the bits and keeps the offset.
TEST_F(StateTest, LengthByteSideEffects) {
    const struct {
        uint8_t framingmode;
        int enable;
        uint8_t addrpos, lenbits, lenoffs;
    } cases[] = {
        {11, 1, 1, 8, 5}, {3, 1, 1, 8, 0},  {19, 1, 1, 8, 0},
        {2, 1, 1, 8, 0},  {11, 0, 0, 0, 5}, {3, 0, 0, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("framing " + std::to_string(c.framingmode) + " on " +
                     std::to_string(c.enable));
        state_set_framingmode(c.framingmode);
        state_set_addrpos(7);
        state_set_lenpos(7);
        state_set_lenbits(3);
        state_set_lenoffs(5);
        state_set_len_byte_enabled(c.enable);
        EXPECT_EQ(state_get_len_byte_enabled(), c.enable);
        EXPECT_EQ(state_get_addrpos(), c.addrpos);
        EXPECT_EQ(state_get_lenpos(), 0);
        EXPECT_EQ(state_get_lenbits(), c.lenbits);
        EXPECT_EQ(state_get_lenoffs(), c.lenoffs);
    }
}

TEST_F(StateTest, AckCounterFlagIsZeroOrOne) {
    // Any nonzero input, including -1, is stored as 1.
    const struct { int in, stored; } cases[] = {{5, 1}, {1, 1}, {-1, 1}, {0, 0}};
    for (const auto& c : cases) {
        state_set_use_ackcounter(c.in);
        EXPECT_EQ(state_get_use_ackcounter(), c.stored) << c.in;
    }
}

// A local-machine hive and a search path of our own, in the working folder of the test.
class CompilerMaskTest : public ::testing::Test {
  protected:
    // The registry variable and PATH point only into the temporary folder, and the working folder
    // moves there, so relative paths resolve inside it.
    void SetUp() override {
        fs::create_directories(dir_ / "path");
        registry_dir_.set(dir_ / "reg");
        path_.set(dir_ / "path");
        previous_cwd_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    // Runs before the members are destroyed, so the process has left the folder before dir_
    // removes it.
    void TearDown() override { fs::current_path(previous_cwd_); }

    // $T stands for the test folder.
    void registry(const std::string& file, std::string text) const {
        for (auto at = text.find("$T"); at != std::string::npos; at = text.find("$T"))
            text.replace(at, 2, dir_.path().string());
        // Lands under reg/ as machine.ini or user.ini, the two hives the probe reads.
        dir_.put(fs::path("reg") / file, text);
    }

    testsupport::TempDir dir_{"compilermask_"};
    testsupport::ScopedEnv registry_dir_{"QMW_REGISTRY_DIR"};
    testsupport::ScopedEnv path_{"PATH"};
    fs::path previous_cwd_;
};

TEST_F(CompilerMaskTest, ProbesTheLocalMachineHive) {
    dir_.put("iar_ok/bin/icc8051.exe", "x");
    dir_.put("iar_linux/bin/icc8051", "x");
    dir_.put("iar_empty/bin/icc8051.exe", "");
    fs::create_directories(dir_ / "iar_folder/bin/icc8051.exe");
    dir_.put("bin/icc8051.exe", "x"); // what an empty TargetDir would find in the working folder
    const std::string products = "[Software\\IAR Systems\\Installed Products\\";
    const std::string sdcc = "[Software\\SDCC]\n@=C:\\SDCC\n";
    const struct {
        const char* why;
        std::string machine, user;
        int mask;
    } cases[] = {
        {"nothing registered", "", "", 0},
        {"SDCC only under Software\\SDCC", sdcc, "", 1},
        {"SDCC uninstall entry",
         "[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SDCC]\nUninstallString=u\n", "",
         1},
        {"SDCC key without a default value", "[Software\\SDCC]\nVersion=4.2\n", "", 0},
        {"SDCC in the user hive only", "", sdcc, 0},
        {"IAR with icc8051.exe", products + "EW8051]\nTargetDir=$T/iar_ok\n", "", 2},
        {"IAR with icc8051", products + "EW8051]\nTargetDir=$T/iar_linux\n", "", 2},
        {"IAR compiler file empty", products + "EW8051]\nTargetDir=$T/iar_empty\n", "", 0},
        {"IAR compiler path is a folder", products + "EW8051]\nTargetDir=$T/iar_folder\n", "", 0},
        {"IAR TargetDir empty", products + "EW8051]\nTargetDir=\n", "", 0},
        {"IAR first product without TargetDir",
         products + "A]\nOther=1\n" + products + "B]\nTargetDir=$T/iar_ok\n", "", 2},
        {"IAR workbench with a subkey",
         "[Software\\IAR Systems\\IAR Embedded Workbench for 8051\\8.0]\n", "", 2},
        {"IAR workbench without subkeys",
         "[Software\\IAR Systems\\IAR Embedded Workbench for 8051]\nX=1\n", "", 0},
        {"SDCC and IAR", sdcc + products + "EW8051]\nTargetDir=$T/iar_ok\n", "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        registry("machine.ini", c.machine);
        registry("user.ini", c.user);
        // Probing prints lines to stdout; they are captured and dropped to keep the output quiet.
        testing::internal::CaptureStdout();
        EXPECT_EQ(state_get_compilermask(), c.mask);
        testing::internal::GetCapturedStdout();
    }
}

// The keys are written as C, A, b but tried as A then b, and printed as they are tried. A has no
// TargetDir; b has the compiler, so probing stops and C is never tried.
TEST_F(CompilerMaskTest, TriesProductsInOrderUntilOneHasTheCompiler) {
    dir_.put("iar_ok/bin/icc8051.exe", "x");
    registry("machine.ini", "[Software\\IAR Systems\\Installed Products\\C]\n"
                            "TargetDir=$T/iar_ok\n"
                            "[Software\\IAR Systems\\Installed Products\\A]\n"
                            "[Software\\IAR Systems\\Installed Products\\b]\n"
                            "TargetDir=$T/iar_ok\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(state_get_compilermask(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Trying path Software\\IAR Systems\\Installed Products\\A\n"
              "Trying path Software\\IAR Systems\\Installed Products\\b\n");
}

// An sdcc on the search path counts only as a regular file with execute permission. A folder with
// full permissions gives 0.
TEST_F(CompilerMaskTest, SdccOnTheSearchPath) {
    const struct {
        const char* why;
        bool make_file;
        fs::perms perms;
        int mask;
    } cases[] = {
        {"executable", true, fs::perms::owner_all, 1},
        {"not executable", true, fs::perms::owner_read | fs::perms::owner_write, 0},
        {"a folder", false, fs::perms::owner_all, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const fs::path sdcc = dir_ / "path" / "sdcc";
        // Clears what the previous case left, whether a file or a folder.
        fs::remove_all(sdcc);
        if (c.make_file)
            dir_.put("path/sdcc", "#!/bin/sh\n");
        else
            fs::create_directory(sdcc);
        fs::permissions(sdcc, c.perms);
        EXPECT_EQ(state_get_compilermask(), c.mask);
    }
}

} // namespace
