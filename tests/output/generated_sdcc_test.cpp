// The six generated files compile with SDCC for the 8051 against the template firmware's
// COMMON folder, and link with the MASTER, SLAVE and VCOCAL programs, for settings that take
// the different branches of the generator; the frame that the master builds with them runs
// through the generated check in the 8051 simulator.
#include "../engine/radio_fixture.h"
#include "../support/temp_dir.h"
#include "crc_models.h"
#include "engine/QM_Wavelore_globalvars.h"
#include "engine/qm7310_plain.h"
#include "engine/register_limits.h"
#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/state.h"
#include "firmware_tools.h"
#include "output/code_snippets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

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

// A project folder with the template firmware, and the SDCC steps that build it.
class SdccProject : public testsupport::RadioFixture {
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

    // The project folder, with the files generated from the settings as they stand.
    void generate() {
        ASSERT_NO_FATAL_FAILURE(make_project());
        projectdir = project_.path();
        ASSERT_TRUE(code_snippets().ok());
    }

    // Compiles one unit into its sub-project's folder; the object file's path. No constant
    // of a generated unit overflows its type on the way (SDCC's warning 158).
    fs::path compile(const fs::path& source, const fs::path& outdir) {
        const fs::path log = outdir / (source.stem().string() + ".log");
        const firmwaretest::ToolRun r =
            firmwaretest::run_tool("sdcc",
                                   {"-mmcs51", "-I", (project_ / "COMMON").string(), "-c",
                                    source.string(), "-o", outdir.string() + "/"},
                                   log);
        EXPECT_TRUE(r.ok) << source << ":\n" << r.messages;
        if (source.parent_path().filename() == CODE_SNIPPETS_DIR) {
            EXPECT_THAT(r.messages, Not(HasSubstr("overflow"))) << source;
        }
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

    // Builds the program of source in folder name/ with the generated units named and the
    // COMMON library, and runs it in the simulator.
    firmwaretest::ToolRun simulate_program(const std::string& name, const std::string& source,
                                           const std::vector<std::string>& generated) {
        const fs::path dir = project_ / name;
        project_.put(fs::path(name) / "main.c", source);
        std::vector<fs::path> objects = {compile(dir / "main.c", dir)};
        for (const std::string& unit : generated)
            objects.push_back(compile(project_ / CODE_SNIPPETS_DIR / unit, dir));
        for (const char* unit : {"kit.c", "libqmcrc.c"})
            objects.push_back(compile(project_ / "COMMON" / unit, dir));
        if (HasFailure()) return {false, name + " was not compiled"};
        link(name, objects);
        if (HasFailure()) return {false, name + " was not linked"};
        return firmwaretest::simulate(dir / (name + ".ihx"), dir / "s51.log");
    }

    testsupport::TempDir project_{"qmw_sdcc_"};

  private:
    fs::path saved_projectdir_;
};

class GeneratedSdcc : public SdccProject, public ::testing::WithParamInterface<SdccCase> {};

TEST_P(GeneratedSdcc, CompilesAndLinks) {
    GetParam().setup();
    ASSERT_NO_FATAL_FAILURE(generate());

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

INSTANTIATE_TEST_SUITE_P(
    Settings, GeneratedSdcc,
    ::testing::Values(SdccCase{"defaults", [] {}},
                      SdccCase{"lowest_crystal", [] { set_xtal_frequency(8e6); }},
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
                      SdccCase{"sync_compatibility_crc16_inner_loop_full_payload",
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

// ---- the RSSI reference ----

// Prints the RSSI reference constant of the generated config.c in decimal.
const std::string rssireference_program = std::string(R"(#include "qmradio.h"

)") + firmwaretest::sim_io_c + R"(
int main(void)
{
	int16_t v = qmradio_phy_rssireference;
	uint8_t digits[3], n = 0;
	put(v < 0 ? '-' : '+');
	if (v < 0)
		v = -v;
	do {
		digits[n++] = '0' + v % 10;
		v /= 10;
	} while (v != 0);
	while (n != 0)
		put(digits[--n]);
	put('\n');
	stop();
	return 0;
}
)";

struct RssiReferenceCase {
    const char* label;
    uint8_t override; // the expert value of 0x3006 as typed or read
    bool read;        // read from a state file: held to the range first
    const char* printed;
};

void PrintTo(const RssiReferenceCase& c, std::ostream* os) {
    *os << c.label;
}

class RssiReference : public SdccProject,
                      public ::testing::WithParamInterface<RssiReferenceCase> {};

// The firmware's constant is the signed reference plus the offset, as the expert table takes
// it and as the state-file reader holds it.
TEST_P(RssiReference, FirmwareConstantIsTheReferenceMeant) {
    const RssiReferenceCase& c = GetParam();
    qm7310_regs[0x3006].usexpertvalue = 1;
    qm7310_regs[0x3006].xpertvalue = c.override;
    if (c.read) {
        ASSERT_FALSE(hold_read_rssireference().empty());
    }
    ASSERT_NO_FATAL_FAILURE(generate());
    const firmwaretest::ToolRun sim =
        simulate_program("RSSIREF", rssireference_program, {"config.c"});
    ASSERT_TRUE(sim.ok) << sim.messages;
    EXPECT_THAT(sim.messages, HasSubstr(std::string(c.printed) + "\n"));
}

INSTANTIATE_TEST_SUITE_P(Overrides, RssiReference,
                         ::testing::Values(RssiReferenceCase{"highest_0x3F", 0x3F, false, "+127"},
                                           RssiReferenceCase{"lowest_0x80", 0x80, false, "-64"},
                                           RssiReferenceCase{"minus_one_0xFF", 0xFF, false, "+63"},
                                           RssiReferenceCase{"read_0x40_held", 0x40, true, "+127"}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- the master's frame ----

// Prints the frame that the master's build_frame leaves for the radio (in on-air bit order)
// and, after the receiver's bit-order conversion, what the generated check routine passes.
const std::string master_frame_program = std::string(R"(#define main master_main
#include "../MASTER/main.c"
#undef main

)") + firmwaretest::sim_io_c + R"(
static void line(char tag, const uint8_t __xdata *b, uint16_t n)
{
	uint16_t i;
	put(tag);
	put(' ');
	for (i = 0; i < n; ++i) {
		put("0123456789ABCDEF"[b[i] >> 4]);
		put("0123456789ABCDEF"[b[i] & 15]);
	}
	put('\n');
}

static uint8_t __xdata rx[PKT_MAX];

int main(void)
{
	uint16_t i, n;
	pkt_len = build_frame(0);
	line('A', pkt, pkt_len);
	for (i = 0; i < pkt_len; ++i)
		rx[i] = pkt[i];
	qmradio_byteconv_buffer(rx, pkt_len);
	n = qmradio_framing_check_crc(rx, pkt_len);
	line('C', rx, n);
	stop();
	return 0;
}
)";

// The bytes of the output line that starts with tag.
crcmodel::Bytes line_bytes(const std::string& out, char tag) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 2 || line[0] != tag || line[1] != ' ') continue;
        crcmodel::Bytes b;
        for (std::size_t i = 2; i + 1 < line.size(); i += 2)
            b.push_back(static_cast<uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
        return b;
    }
    ADD_FAILURE() << "no line " << tag << " in:\n" << out;
    return {};
}

struct FrameCase {
    const char* label;
    uint8_t framingmode, crcmode;
    int msb_first;
    unsigned payload; // bytes after the 3-byte header of length byte and address
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.label;
}

class MasterFrame : public SdccProject, public ::testing::WithParamInterface<FrameCase> {};

// The length byte counts the bytes after it, so the append routine covers the frame and no
// byte past it, and every block carries the CRC of its own data.
TEST_P(MasterFrame, WirelessMBusBlocksCarryTheCrcOfTheFrameBuilt) {
    using namespace crcmodel;
    const FrameCase& c = GetParam();
    crc(c.framingmode, c.crcmode, c.msb_first);
    state_set_len_byte_enabled(1);
    state_set_maclen(3);
    state_set_addrlen(2);
    state_set_tx_senderaddr(0);
    state_set_insert_counter(0);
    payload(c.payload);
    ASSERT_NO_FATAL_FAILURE(generate());
    const firmwaretest::ToolRun sim =
        simulate_program("FRAME", master_frame_program, {"configmaster.c", "config.c"});
    ASSERT_TRUE(sim.ok) << sim.messages;

    const std::size_t len = 3 + c.payload;
    Bytes sent = line_bytes(sim.messages, 'A');
    if (c.msb_first) // mirrored on air
        for (uint8_t& b : sent)
            b = static_cast<uint8_t>(reflect(b, 8));
    const std::vector<std::size_t> blocks = wmbus_blocks(c.crcmode, len);
    ASSERT_EQ(sent.size(), len + 2 * blocks.size());
    const CrcModel m = wmbus_model(state_get_crcinit());
    Bytes data;
    std::size_t at = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Bytes block(sent.begin() + at, sent.begin() + at + blocks[i]);
        const Bytes crc(sent.begin() + at + blocks[i], sent.begin() + at + blocks[i] + 2);
        EXPECT_EQ(crc, crc_bytes(m, catalogue_crc(m, block.data(), block.size()))) << "block " << i;
        data.insert(data.end(), block.begin(), block.end());
        at += blocks[i] + 2;
    }
    EXPECT_EQ(data[0], len - 1);
    EXPECT_EQ(Bytes(data.begin() + 3, data.end()),
              Bytes(state_get_payload(), state_get_payload() + state_get_payloadlen()));

    // The check passes the frame: its data, then the CRC of the last block.
    const Bytes checked = line_bytes(sim.messages, 'C');
    ASSERT_EQ(checked.size(), len + 2);
    EXPECT_EQ(Bytes(checked.begin(), checked.begin() + len), data);
}

INSTANTIATE_TEST_SUITE_P(Frames, MasterFrame,
                         ::testing::Values(FrameCase{"hdlc_format_a_12_bytes", 2, 8, 0, 9},
                                           FrameCase{"raw_format_a_63_bytes", 3, 8, 0, 60},
                                           FrameCase{"raw_msb_first_format_a_30_bytes", 3, 8, 1,
                                                     27},
                                           FrameCase{"hdlc_format_b_12_bytes", 2, 9, 0, 9},
                                           FrameCase{"raw_format_b_153_bytes", 3, 9, 0, 150},
                                           FrameCase{"raw_format_b_256_bytes", 3, 9, 0, 253}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
