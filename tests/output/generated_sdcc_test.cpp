// The six generated files compile with SDCC for the 8051 against the template firmware's
// COMMON folder, and link with the MASTER, SLAVE and VCOCAL programs, for settings that take
// the different branches of the generator.
#include "../engine/radio_fixture.h"
#include "../support/temp_dir.h"
#include "engine/QM_Wavelore_globalvars.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/state.h"
#include "firmware_tools.h"
#include "output/code_snippets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SdccCase {
    const char* label;
    std::function<void()> setup;
};

void PrintTo(const SdccCase& c, std::ostream* os) {
    *os << c.label;
}

void crc(uint8_t framingmode, uint8_t crcmode, int msb_first) {
    state_set_framingmode(framingmode);
    state_set_crcmode(crcmode);
    state_set_msb_first(msb_first);
    state_set_crcinit(0xFFFFFFFF);
}

void payload(unsigned n) {
    std::vector<uint8_t> bytes(n);
    for (unsigned i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    state_set_payload_and_len(bytes.data(), n);
}

class GeneratedSdcc : public testsupport::RadioFixture,
                      public ::testing::WithParamInterface<SdccCase> {
  protected:
    void SetUp() override {
        RadioFixture::SetUp();
        saved_projectdir_ = projectdir;
        state_set_packetper(1.0);
        state_set_syncword_len(16);
        state_set_syncword_as_uint(0x33550000);
        state_set_preamble_len(32);
        state_set_preamble_char(0x55);
        payload(4);
    }
    void TearDown() override {
        projectdir = saved_projectdir_;
        RadioFixture::TearDown();
    }

    // A project folder with the template's COMMON folder and the three programs.
    void make_project() {
        const fs::path from = firmwaretest::template_dir();
        for (const char* sub : {"COMMON", "MASTER", "SLAVE", "VCOCAL", CODE_SNIPPETS_DIR})
            fs::create_directory(project_ / sub);
        ASSERT_TRUE(sys::copy_dir_files(from / "COMMON", project_ / "COMMON"));
        for (const char* sub : {"MASTER", "SLAVE", "VCOCAL"})
            ASSERT_TRUE(sys::copy_file(from / sub / "main.c", project_ / sub / "main.c"));
    }

    // Compiles one unit into its sub-project's folder; the object file's path.
    fs::path compile(const fs::path& source, const fs::path& outdir) {
        const fs::path log = outdir / (source.stem().string() + ".log");
        const firmwaretest::ToolRun r =
            firmwaretest::run_tool("sdcc",
                                   {"-mmcs51", "-I", (project_ / "COMMON").string(), "-c",
                                    source.string(), "-o", outdir.string() + "/"},
                                   log);
        EXPECT_TRUE(r.ok) << source << ":\n" << r.messages;
        return outdir / (source.stem().string() + ".rel");
    }

    void link(const std::string& program, const std::vector<fs::path>& objects) {
        std::vector<std::string> args{"-mmcs51", "-o",
                                      (project_ / program / (program + ".ihx")).string()};
        for (const fs::path& o : objects)
            args.push_back(o.string());
        const firmwaretest::ToolRun r =
            firmwaretest::run_tool("sdcc", args, project_ / program / "link.log");
        EXPECT_TRUE(r.ok) << program << ":\n" << r.messages;
    }

    testsupport::TempDir project_{"qmw_sdcc_"};

  private:
    fs::path saved_projectdir_;
};

TEST_P(GeneratedSdcc, CompilesAndLinks) {
    GetParam().setup();
    ASSERT_NO_FATAL_FAILURE(make_project());
    projectdir = project_.path();
    ASSERT_TRUE(code_snippets().ok());

    const fs::path gen = project_ / CODE_SNIPPETS_DIR;
    const fs::path common = project_ / "COMMON";
    const fs::path objs = project_ / "obj";
    fs::create_directory(objs);
    const std::vector<fs::path> shared = {compile(gen / "config.c", objs),
                                          compile(common / "kit.c", objs),
                                          compile(common / "libqmcrc.c", objs)};
    const struct {
        const char* program;
        const char* config;
    } programs[] = {
        {"MASTER", "configmaster.c"}, {"SLAVE", "configslave.c"}, {"VCOCAL", "configvcocal.c"}};
    for (const auto& p : programs) {
        std::vector<fs::path> objects = {
            compile(project_ / p.program / "main.c", project_ / p.program),
            compile(gen / p.config, project_ / p.program)};
        objects.insert(objects.end(), shared.begin(), shared.end());
        if (HasFailure()) return;
        link(p.program, objects);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, GeneratedSdcc,
                         ::testing::Values(SdccCase{"defaults", [] {}},
                                           SdccCase{"mini_kit_synchronized_ack_crc32_msb_first",
                                                    [] {
                                                        set_hwcfg_kittype(1);
                                                        set_hwcfg_mcusleep(1);
                                                        state_set_txmode(1);
                                                        state_set_rxmode(2);
                                                        state_set_ack(1);
                                                        crc(3, 6, 1);
                                                    }},
                                           SdccCase{"wake_on_radio_on_demand_wmbus_a_channels",
                                                    [] {
                                                        state_set_txmode(2);
                                                        state_set_rxmode(1);
                                                        state_set_wor_trigger_on_energy(1);
                                                        crc(3, 8, 0);
                                                        set_phy_nrchannels(5);
                                                        set_vcocal(1);
                                                        state_set_insert_counter(1);
                                                        state_set_counter_pos(1);
                                                        payload(40);
                                                    }},
                                           SdccCase{"pn9_wmbus_b_external_vco_empty_payload",
                                                    [] {
                                                        crc(11, 9, 0);
                                                        set_vcomode(1);
                                                        state_set_payload_and_len(nullptr, 0);
                                                    }},
                                           SdccCase{
                                               "sync_compatibility_crc16_inner_loop_full_payload",
                                               [] {
                                                   crc(19, 2, 0);
                                                   state_set_crc_skip_first(1);
                                                   state_set_useinnerafcloop(1);
                                                   set_br(100e3);
                                                   state_set_ack(1);
                                                   payload(STATE_PAYLOAD_MAX);
                                               }},
                                           SdccCase{"hdlc_dnp_manual_vcoi_lengths",
                                                    [] {
                                                        crc(2, 3, 0);
                                                        set_manual_vcoi(1);
                                                        state_set_len_byte_enabled(1);
                                                        state_set_tx_senderaddr(1);
                                                        state_set_senderaddrpos(3);
                                                        state_set_addrlen(2);
                                                        state_set_use_ackcounter(1);
                                                    }}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
