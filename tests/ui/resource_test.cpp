/*
 * Checks the panel table that qm_wavelore_resource returns against the panel and control constants
 * of the generated header and against the engine's settings codes. The panel and control helpers
 * look entries up by number, relying on a control's id being its position, which one test checks;
 * the C macro pairs each constant's value with its spelling so a mismatch names the constant. The
 * header table lists every control constant per panel, and the tests check numbering, naming,
 * value types, defaults, the code rings, the close buttons and the main panel's menu against it.
 */
#include "ui/resource/QM_Wavelore.h"

#include "engine/settings_mainpnl.h"
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/state.h"
#include "ui/resource/QM_Wavelore_uir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using uir::Kind;
using uir::ValueType;

// Linear search by panel number; an unknown number throws, which gtest reports as an uncaught
// exception failing the test rather than a crash on a bad reference.
const uir::Panel& panel(int number) {
    const auto& panels = qm_wavelore_resource();
    const auto it = std::find_if(panels.begin(), panels.end(),
                                 [number](const uir::Panel& p) { return p.number == number; });
    if (it == panels.end()) throw std::runtime_error("no panel " + std::to_string(number));
    return *it;
}

// Ids are 1-based positions, so id 1 is controls[0]; at() throws for an id beyond the panel, and
// id 0 gives index -1, converted to the largest size_t, which throws too.
const uir::Control& control(int panel_number, int id) {
    return panel(panel_number).controls.at(id - 1);
}

// A constant's value with its name as written, so failures print which constant disagreed.
struct Named {
    int value;
    const char* name;
};
// Stringizing keeps the argument's spelling, so C(PHY_FREQ) gives PHY_FREQ's value and the text
// "PHY_FREQ", the same form the resource stores as a control's constant.
#define C(constant) (Named{constant, #constant})

// One panel's number with all its control constants.
struct PanelConstants {
    int panel;
    std::vector<Named> controls;
};

// Every control constant of the header, by panel.
const std::vector<PanelConstants> header = {
    {BASICTESTS,
     {
         C(BASICTESTS_DECORATION),   C(BASICTESTS_SETRND),       C(BASICTESTS_CLOSE),
         C(BASICTESTS_SETPAT),       C(BASICTESTS_DECORATION_2), C(BASICTESTS_SETCW),
         C(BASICTESTS_DECORATION_3), C(BASICTESTS_EDITTESTS),    C(BASICTESTS_SETTXPN17),
         C(BASICTESTS_SETRXPN17),    C(BASICTESTS_SETTXPN15),    C(BASICTESTS_SETRXPN15),
         C(BASICTESTS_SETTXPN9),     C(BASICTESTS_SETRXPN9),     C(BASICTESTS_SETTX1010),
         C(BASICTESTS_SETRX1010_2),  C(BASICTESTS_SETRX1010),    C(BASICTESTS_BERDIGITS),
         C(BASICTESTS_TXPATTERN),
     }},
    {EXPERT,
     {
         C(EXPERT_DECORATION),
         C(EXPERT_XPERTTABLE),
         C(EXPERT_CLOSE),
         C(EXPERT_RESETEXPERT),
     }},
    {FRAMING,
     {
         C(FRAMING_FRAMING),        C(FRAMING_TXT_PA),          C(FRAMING_PREALEN),
         C(FRAMING_PREACHAR),       C(FRAMING_PREAUNENC),       C(FRAMING_APPMSG),
         C(FRAMING_PREAAPPENDBITS), C(FRAMING_PREAAPPENDPAT),   C(FRAMING_PAFRACMSG1),
         C(FRAMING_PAFRACMSG2),     C(FRAMING_WORPREALENMS),    C(FRAMING_SHOWBINPA),
         C(FRAMING_MINPALEN),       C(FRAMING_PASHORTMSG),      C(FRAMING_TXT_SYNC),
         C(FRAMING_SYNCLEN),        C(FRAMING_TEXTMSG),         C(FRAMING_SYNCWORDB3),
         C(FRAMING_SYNCWORDB2),     C(FRAMING_SYNCWORDB1),      C(FRAMING_SYNCWORDB0),
         C(FRAMING_TEXTMSG_20),     C(FRAMING_SYNCUNENC),       C(FRAMING_SHOWBINSYNC),
         C(FRAMING_FRACSYNCMSG),    C(FRAMING_TEXTQUALITY),     C(FRAMING_SYNCDC),
         C(FRAMING_SYNCMAXDC),      C(FRAMING_SYNCTRANSITIONS), C(FRAMING_BADSYNCMSG),
         C(FRAMING_TXT_LEN),        C(FRAMING_MACLEN),          C(FRAMING_LEN_EN),
         C(FRAMING_LENPOS),         C(FRAMING_LENBITS),         C(FRAMING_LENOFFS),
         C(FRAMING_MAXLEN),         C(FRAMING_TEXTMSG_2),       C(FRAMING_MAXLENMSG),
         C(FRAMING_TXTMACVOID),     C(FRAMING_TXTMACBEYOND),    C(FRAMING_TXTMACOVERLAP),
         C(FRAMING_TXT_DATA_2),     C(FRAMING_CRCMODE),         C(FRAMING_CRCINIT),
         C(FRAMING_CRCSKIPFIRST),   C(FRAMING_SOFTCRC16MSG),    C(FRAMING_MSBFIRST),
         C(FRAMING_SFDCALLBACK),    C(FRAMING_ACC_CRCF),        C(FRAMING_ACC_ADDRF),
         C(FRAMING_ACC_SZF),        C(FRAMING_PKTLENMS),        C(FRAMING_ADDR_EN),
         C(FRAMING_ADDRPOS),        C(FRAMING_ADDRLEN),         C(FRAMING_TEXTMSG_3),
         C(FRAMING_ADDRMASTER0),    C(FRAMING_ADDRMASTER1),     C(FRAMING_ADDRMASTER2),
         C(FRAMING_ADDRMASTER3),    C(FRAMING_TEXTMSG_4),       C(FRAMING_ADDRSLAVE0),
         C(FRAMING_ADDRSLAVE1),     C(FRAMING_ADDRSLAVE2),      C(FRAMING_ADDRSLAVE3),
         C(FRAMING_TEXTMSG_5),      C(FRAMING_ADDRMASK0),       C(FRAMING_ADDRMASK1),
         C(FRAMING_ADDRMASK2),      C(FRAMING_ADDRMASK3),       C(FRAMING_TXSADDR),
         C(FRAMING_SENDERADDRPOS),  C(FRAMING_USEACKCOUNTER),   C(FRAMING_ACKCOUNTERPOS),
         C(FRAMING_TXT_DATA),       C(FRAMING_MSGBOX),          C(FRAMING_TXTCNT),
         C(FRAMING_INSERTCOUNTER),  C(FRAMING_COUNTERPOS),      C(FRAMING_CLOSE),
     }},
    {HWCFG,
     {
         C(HWCFG_DECORATION),
         C(HWCFG_KITTYPE),
         C(HWCFG_USELCD),
         C(HWCFG_USECOM0),
         C(HWCFG_USEDBGLINK),
         C(HWCFG_DBGMSG),
         C(HWCFG_MCUSLEEP),
         C(HWCFG_COMPILER),
         C(HWCFG_CLOSE),
     }},
    {MAINPNL,
     {
         C(MAINPNL_DECORATION),   C(MAINPNL_PACKETGAP),    C(MAINPNL_TX_PERIODIC),
         C(MAINPNL_TX_PERIODICX), C(MAINPNL_RXCONT),       C(MAINPNL_WOR),
         C(MAINPNL_ACK),          C(MAINPNL_HWCFG),        C(MAINPNL_PINCFG),
         C(MAINPNL_PHY),          C(MAINPNL_VCOCAL),       C(MAINPNL_FRAMING),
         C(MAINPNL_CALCREGS),     C(MAINPNL_EXPERT_2),     C(MAINPNL_SAVEOUT),
         C(MAINPNL_EDITMASTER),   C(MAINPNL_EDITSLAVE),    C(MAINPNL_BASICTEST),
         C(MAINPNL_CDMASTER),     C(MAINPNL_CDSLAVE),      C(MAINPNL_TX_ONDEMAND),
         C(MAINPNL_ACKNRRETX),    C(MAINPNL_RXSYNC),       C(MAINPNL_WORBUT),
         C(MAINPNL_SNYCTIMING),   C(MAINPNL_TEXTMSG),      C(MAINPNL_TXI),
         C(MAINPNL_TXIA),         C(MAINPNL_TEXTMSG_2),    C(MAINPNL_RXI),
         C(MAINPNL_RXIA),         C(MAINPNL_RXIAMSG),      C(MAINPNL_QUIT),
         C(MAINPNL_TEXTMSG_3),    C(MAINPNL_LPOSCUNCAL),   C(MAINPNL_MSGLPXOSC),
         C(MAINPNL_DECORATION_2), C(MAINPNL_DECORATION_3), C(MAINPNL_DECORATION_4),
         C(MAINPNL_DECORATION_5), C(MAINPNL_DECORATION_6), C(MAINPNL_DECORATION_7),
         C(MAINPNL_EXPERTLED),
     }},
    {NEWPROJPNL,
     {
         C(NEWPROJPNL_DECORATION),
         C(NEWPROJPNL_PROJDIR),
         C(NEWPROJPNL_BASEDIR),
         C(NEWPROJPNL_PROJTITLE),
         C(NEWPROJPNL_CREATE),
         C(NEWPROJPNL_CANCEL),
         C(NEWPROJPNL_BROWSE),
         C(NEWPROJPNL_TEXTMSG),
         C(NEWPROJPNL_TEXTMSG_2),
         C(NEWPROJPNL_TEXTMSG_3),
         C(NEWPROJPNL_TEXTMSG_4),
         C(NEWPROJPNL_TEXTMSG_5),
         C(NEWPROJPNL_COMPILER),
     }},
    {PHY,
     {
         C(PHY_FREQ),        C(PHY_FXTAL),        C(PHY_BR),         C(PHY_BR_WIRE),
         C(PHY_MODULATION),  C(PHY_MODH),         C(PHY_HALFDEV),    C(PHY_DEVMSG),
         C(PHY_AFSK_MARK),   C(PHY_AFSK_SPACE),   C(PHY_TXTAFSK),    C(PHY_BW),
         C(PHY_BWTRUE),      C(PHY_CHBW),         C(PHY_MINCHBWMSG), C(PHY_NRCHANNELS),
         C(PHY_FREQMAXCHN),  C(PHY_TXPWR),        C(PHY_ENC_MANCH),  C(PHY_ENC_SCRAM),
         C(PHY_ENC_DIFF),    C(PHY_ENC_INV),      C(PHY_FEC),        C(PHY_RFDIV),
         C(PHY_XTALCAP),     C(PHY_XTALCAPPFMSG), C(PHY_XTALPPM),    C(PHY_MAXAFC),
         C(PHY_AFC_MSG1),    C(PHY_AFC_MSG2),     C(PHY_AFC_BWMSG),  C(PHY_ACQCHNSTATE),
         C(PHY_CHNSTATEPER), C(PHY_CHANBUSYTHR),  C(PHY_LBT),        C(PHY_LBTRETRIES),
         C(PHY_LBTFORCETX),  C(PHY_ADCCLKDIV),    C(PHY_FIF),        C(PHY_MANUALFIF),
         C(PHY_VCOI),        C(PHY_MANUALVCOI),   C(PHY_CPITX),      C(PHY_CPIRX),
         C(PHY_FLTTX),       C(PHY_FLTRX),        C(PHY_LPOSCUNCAL), C(PHY_CLOSE),
     }},
    {PINCFG,
     {
         C(PINCFG_DECORATION),
         C(PINCFG_VCOCAL),
         C(PINCFG_REFOSC),
         C(PINCFG_PA),
         C(PINCFG_LF),
         C(PINCFG_VCO),
         C(PINCFG_PFANTSELG508),
         C(PINCFG_PFANTSEL),
         C(PINCFG_PU_PFANTSEL),
         C(PINCFG_PI_PFANTSEL),
         C(PINCFG_PFPWRAMPG508),
         C(PINCFG_PFPWRAMP),
         C(PINCFG_PU_PFPWRAMP),
         C(PINCFG_PI_PFPWRAMP),
         C(PINCFG_PFIRQ),
         C(PINCFG_PU_PFIRQ),
         C(PINCFG_PI_PFIRQ),
         C(PINCFG_PFSYSCLK),
         C(PINCFG_PU_PFSYSCLK),
         C(PINCFG_PFDCLK),
         C(PINCFG_PU_PFDCLK),
         C(PINCFG_PI_PFDCLK),
         C(PINCFG_PFDATATXBROKENMSG),
         C(PINCFG_PFDATA),
         C(PINCFG_PU_PFDATA),
         C(PINCFG_PI_PFDATA),
         C(PINCFG_DACINPUT),
         C(PINCFG_DACVALUE),
         C(PINCFG_DACCLK2),
         C(PINCFG_DACPWM),
         C(PINCFG_TEXTMSG),
         C(PINCFG_TXTSYSCLK),
         C(PINCFG_TEXTMSG_2),
         C(PINCFG_DECORATION_2),
         C(PINCFG_TXTDATA),
         C(PINCFG_DECORATION_3),
         C(PINCFG_TXTVCOCAL),
         C(PINCFG_TXTDCLK),
         C(PINCFG_TXTREFOSC),
         C(PINCFG_DACTITLE),
         C(PINCFG_DECORATION_4),
         C(PINCFG_DECORATION_5),
         C(PINCFG_TXTLF),
         C(PINCFG_QMG508PIC),
         C(PINCFG_QM7310PIC),
         C(PINCFG_TXTVCO),
         C(PINCFG_TXTIRQ),
         C(PINCFG_DECORATION_6),
         C(PINCFG_MSGVCOCAL1),
         C(PINCFG_MSGVCOCAL2),
         C(PINCFG_CLOSE),
     }},
    {RXSTARTPNL,
     {
         C(RXSTARTPNL_DECORATION),    C(RXSTARTPNL_DECORATION_2),  C(RXSTARTPNL_RXIA),
         C(RXSTARTPNL_RXPA1IA),       C(RXSTARTPNL_RXPA1I),        C(RXSTARTPNL_DECORATION_3),
         C(RXSTARTPNL_DECORATION_4),  C(RXSTARTPNL_RXPA1),         C(RXSTARTPNL_DECORATION_5),
         C(RXSTARTPNL_RXRSSIIA),      C(RXSTARTPNL_DECORATION_6),  C(RXSTARTPNL_RXRSSII),
         C(RXSTARTPNL_DECORATION_7),  C(RXSTARTPNL_RXRSSI),        C(RXSTARTPNL_RXAGCIA),
         C(RXSTARTPNL_DECORATION_8),  C(RXSTARTPNL_DECORATION_9),  C(RXSTARTPNL_DECORATION_10),
         C(RXSTARTPNL_DECORATION_11), C(RXSTARTPNL_DECORATION_12), C(RXSTARTPNL_DECORATION_13),
         C(RXSTARTPNL_RXAGCI),        C(RXSTARTPNL_DECORATION_14), C(RXSTARTPNL_DECORATION_15),
         C(RXSTARTPNL_RXCOARSEAGCIA), C(RXSTARTPNL_DECORATION_16), C(RXSTARTPNL_RXAGC),
         C(RXSTARTPNL_RXOFFSACQIA),   C(RXSTARTPNL_TAGCUNIT),      C(RXSTARTPNL_DECORATION_17),
         C(RXSTARTPNL_RXSETTLEIA),    C(RXSTARTPNL_TRSSIUNIT),     C(RXSTARTPNL_RXCOARSEAGCI),
         C(RXSTARTPNL_XOEARLYIA),     C(RXSTARTPNL_DECORATION_18), C(RXSTARTPNL_RXBOOSTIA),
         C(RXSTARTPNL_DECORATION_19), C(RXSTARTPNL_DECORATION_20), C(RXSTARTPNL_DECORATION_21),
         C(RXSTARTPNL_RXOFFSACQI),    C(RXSTARTPNL_DECORATION_22), C(RXSTARTPNL_DECORATION_23),
         C(RXSTARTPNL_RXSETTLEI),     C(RXSTARTPNL_DECORATION_24), C(RXSTARTPNL_RXCOARSEAGC),
         C(RXSTARTPNL_XOEARLYI),      C(RXSTARTPNL_DECORATION_25), C(RXSTARTPNL_RXBOOSTI),
         C(RXSTARTPNL_DECORATION_26), C(RXSTARTPNL_DECORATION_27), C(RXSTARTPNL_DECORATION_28),
         C(RXSTARTPNL_RXOFFSACQ),     C(RXSTARTPNL_DECORATION_29), C(RXSTARTPNL_RXSETTLE),
         C(RXSTARTPNL_XOEARLY),       C(RXSTARTPNL_DECORATION_30), C(RXSTARTPNL_RXBOOST),
         C(RXSTARTPNL_CLOSE),
     }},
    {SYNCTIMING,
     {
         C(SYNCTIMING_DECORATION),
         C(SYNCTIMING_PACKETPER),
         C(SYNCTIMING_IACQTO),
         C(SYNCTIMING_REACQN),
         C(SYNCTIMING_REACQTO),
         C(SYNCTIMING_REACQPAUSE),
         C(SYNCTIMING_LPOSCFREQ),
         C(SYNCTIMING_LPOSCPPM),
         C(SYNCTIMING_PUDELAY),
         C(SYNCTIMING_RXMARGIN),
         C(SYNCTIMING_RXMARGINRESYNC),
         C(SYNCTIMING_RXTALPRESTART),
         C(SYNCTIMING_CLOSE),
     }},
    {VCOCAL,
     {
         C(VCOCAL_DECORATION),
         C(VCOCAL_CLOSE),
         C(VCOCAL_DECORATION_2),
         C(VCOCAL_VTUNEGRAPH),
         C(VCOCAL_RNGGRAPH),
         C(VCOCAL_LOG),
         C(VCOCAL_STOPCAL),
         C(VCOCAL_SAVECLOSE),
         C(VCOCAL_STARTCAL),
         C(VCOCAL_TIMER),
         C(VCOCAL_VTUNEGRAPHTITLE),
     }},
    {WORPNL,
     {
         C(WORPNL_DECORATION),    C(WORPNL_DECORATION_2),   C(WORPNL_IAOFF),
         C(WORPNL_IAXTAL),        C(WORPNL_IASYNTH),        C(WORPNL_IARXON),
         C(WORPNL_RXIA),          C(WORPNL_RSSHITHRMSG1),   C(WORPNL_RSSHITHRMSG0),
         C(WORPNL_DECORATION_3),  C(WORPNL_DECORATION_4),   C(WORPNL_DECORATION_5),
         C(WORPNL_TXTRSSIBIT),    C(WORPNL_DECORATION_6),   C(WORPNL_TXTTRSSIOFF),
         C(WORPNL_DECORATION_7),  C(WORPNL_TXTTRSSIUNIT),   C(WORPNL_DECORATION_8),
         C(WORPNL_TRSSI),         C(WORPNL_BGNDRSSITHR_DB), C(WORPNL_DECORATION_9),
         C(WORPNL_RSSIABSTHR_DB), C(WORPNL_DECORATION_10),  C(WORPNL_DECORATION_11),
         C(WORPNL_DECORATION_12), C(WORPNL_DECORATION_13),  C(WORPNL_ADJUSTTRSSI),
         C(WORPNL_COMPBGNDRSSI),  C(WORPNL_WORPER),         C(WORPNL_DECORATION_14),
         C(WORPNL_AFC_MSG2),      C(WORPNL_TEXTMSG_3),      C(WORPNL_CLOSE),
     }},
};

// Panels come in ascending number with gaps, 5, 7 and 12 not being among them, and the titles are
// compared exactly as they are written.
TEST(Resource, PanelsInNumberOrderWithTheirTitles) {
    struct Expected {
        Named panel;
        int number;
        const char* title;
    };
    const std::vector<Expected> expected = {
        {C(BASICTESTS), 1, "Basic and RegulatoryTests"},
        {C(EXPERT), 2, "Expert Settings"},
        {C(FRAMING), 3, "QM7310 Framing"},
        {C(HWCFG), 4, "Kit Configuration"},
        {C(MAINPNL), 6, "QM-Wavelore"},
        {C(NEWPROJPNL), 8, "QM-WaveLore"},
        {C(PHY), 9, "QM7310 Physical Layer"},
        {C(PINCFG), 10, "QM7310 Pin Configuration"},
        {C(RXSTARTPNL), 11, "RX Startup"},
        {C(SYNCTIMING), 13, "Synchronuous Timing"},
        {C(VCOCAL), 14, "QM7310 VCO Calibration"},
        {C(WORPNL), 15, "Wake on Radio"},
    };
    const auto& panels = qm_wavelore_resource();
    // Equal sizes are asserted first so indexing expected by the resource's position cannot run
    // past it.
    ASSERT_EQ(panels.size(), expected.size());
    for (size_t i = 0; i < panels.size(); ++i) {
        const auto& e = expected[i];
        // Checks the header constant's own value, so header and resource drifting apart together
        // still fail against these fixed numbers.
        EXPECT_EQ(e.panel.value, e.number) << e.panel.name;
        EXPECT_EQ(panels[i].number, e.number) << e.panel.name;
        // The resource stores each panel's constant as text, compared with the macro's spelling.
        EXPECT_EQ(panels[i].constant, e.panel.name);
        EXPECT_EQ(panels[i].title, e.title) << e.panel.name;
    }
}

// The ids must count up from 1 without gaps, and each header panel must list as many constants as
// it has controls, so a control without a header constant, or the reverse, fails.
TEST(Resource, ControlIdsArePositionsAndMatchTheHeader) {
    for (const auto& [number, constants] : header) {
        const auto& controls = panel(number).controls;
        for (size_t i = 0; i < controls.size(); ++i)
            EXPECT_EQ(controls[i].id, static_cast<int>(i + 1)) << controls[i].constant;
        EXPECT_EQ(controls.size(), constants.size()) << panel(number).constant;
        for (const auto& [id, name] : constants) {
            // Both bounds are asserted before indexing with id - 1; a failing one ends the whole
            // test, since ASSERT returns from the test function.
            ASSERT_GE(id, 1) << name;
            ASSERT_LE(static_cast<size_t>(id), controls.size()) << name << " = " << id;
            // The constant at that position must carry the header name, e.g. if EXPERT_XPERTTABLE
            // is 2 it must be the expert panel's second control.
            EXPECT_EQ(controls[id - 1].constant, name) << "control " << id;
        }
    }
}

// The set catches a constant listed twice within one panel. rfind from position 0 can only match
// at the start, so it returns 0 for a prefix and npos otherwise: PHY_FREQ starts with PHY_, while
// a constant of another panel does not.
TEST(Resource, ConstantsUniqueAndPrefixedByTheirPanel) {
    for (const auto& p : qm_wavelore_resource()) {
        std::set<std::string> seen;
        for (const auto& c : p.controls) {
            // insert returns false as its second member when the text is already in the set.
            EXPECT_TRUE(seen.insert(c.constant).second) << c.constant;
            EXPECT_EQ(c.constant.rfind(p.constant + "_", 0), 0u) << c.constant;
        }
    }
}

// Kinds that hold a number must declare a numeric value type, neither None nor Text, and kinds
// that show text must declare Text; the remaining kinds, such as buttons, are not checked.
TEST(Resource, ValuedControlsCarryTheirValueType) {
    for (const auto& p : qm_wavelore_resource()) {
        for (const auto& c : p.controls) {
            switch (c.kind) {
            case Kind::Numeric:
            case Kind::Ring:
            case Kind::CheckBox:
            case Kind::Led:
                EXPECT_NE(c.type, ValueType::None) << c.constant;
                EXPECT_NE(c.type, ValueType::Text) << c.constant;
                break;
            case Kind::String:
            case Kind::TextMsg:
            case Kind::TextBox:
                EXPECT_EQ(c.type, ValueType::Text) << c.constant;
                break;
            default:
                break;
            }
        }
    }
}

// A ring's default must be one of its item values, and a numeric default must lie within the range
// held_range gives for the control; other kinds have no default checked.
TEST(Resource, DefaultsAreValuesTheControlsAccept) {
    for (const auto& p : qm_wavelore_resource()) {
        for (const auto& c : p.controls) {
            if (c.kind == Kind::Ring) {
                // The default counts as accepted when any item carries exactly that value; labels
                // play no part.
                EXPECT_TRUE(std::any_of(c.items.begin(), c.items.end(),
                                        [&c](const uir::Item& i) { return i.value == c.value; }))
                    << c.constant << " default " << c.value;
            } else if (c.kind == Kind::Numeric) {
                const uir::Range held = uir::held_range(c);
                EXPECT_LE(held.min, c.value) << c.constant;
                EXPECT_LE(c.value, held.max) << c.constant;
            }
        }
    }
}

// The rings that hold a settings code offer the engine's codes under their panel names.
TEST(Resource, CodeRingsOfferTheEngineCodes) {
    // A code ring's expected default and its items, each a label with the engine code it stands
    // for, in the order the ring lists them.
    struct Ring {
        int panel;
        Named control;
        int initial;
        std::vector<std::pair<std::string, int>> items;
    };
    const Ring rings[] = {
        {PHY,
         C(PHY_MODULATION),
         MOD_GFSK_BT05,
         {{"FSK", MOD_FSK},
          {"GFSK BT= 0.3", MOD_GFSK_BT03},
          {"GFSK BT= 0.5", MOD_GFSK_BT05},
          {"4-FSK", MOD_4FSK},
          {"ASK", MOD_ASK},
          {"ASK shaped", MOD_ASK_SHAPED}}},
        {FRAMING,
         C(FRAMING_FRAMING),
         FRAMINGMODE_RAW,
         {{"HDLC", FRAMINGMODE_HDLC},
          {"Raw, Pattern Match", FRAMINGMODE_RAW},
          {"PN9 Compatibility", FRAMINGMODE_PN9_COMPAT},
          {"Sync Compatibility", FRAMINGMODE_SYNC_COMPAT}}},
        {FRAMING,
         C(FRAMING_CRCMODE),
         CRCMODE_CRC16,
         {{"Off", CRCMODE_OFF},
          {"CCITT (16bit)", CRCMODE_CCITT},
          {"CRC-16", CRCMODE_CRC16},
          {"DNP (16bit)", CRCMODE_DNP},
          {"CRC-32", CRCMODE_CRC32}}},
        {PINCFG,
         C(PINCFG_VCO),
         VCOMODE_VCO1,
         {{"VCO 1 (internal inductor)", VCOMODE_VCO1},
          {"VCO 2 (external inductor)", VCOMODE_VCO2},
          {"external VCO", VCOMODE_EXTVCO}}},
        {HWCFG,
         C(HWCFG_KITTYPE),
         KITTYPE_PLAIN,
         {{"TBK-2 / QM2196G500 + QM7310", KITTYPE_PLAIN},
          {"G508-MINI-TBK / QM2196G508", KITTYPE_MINI}}},
    };
    // The control is found through its header constant, so a ring moved to another id is still the
    // one checked. The item count is asserted before items are compared by index, and such a
    // failure ends the test for all rings.
    for (const auto& r : rings) {
        const auto& c = control(r.panel, r.control.value);
        // The default is compared as a code, e.g. the modulation ring starts at MOD_GFSK_BT05, its
        // third item.
        EXPECT_EQ(c.value, r.initial) << r.control.name;
        ASSERT_EQ(c.items.size(), r.items.size()) << r.control.name;
        for (size_t i = 0; i < r.items.size(); ++i) {
            EXPECT_EQ(c.items[i].label, r.items[i].first) << r.control.name;
            EXPECT_EQ(c.items[i].value, r.items[i].second)
                << r.control.name << " " << r.items[i].first;
        }
    }
}

// Each listed panel's closing button must be a button wired to the QuitPnl callback; for the
// new-project panel that button is CANCEL.
TEST(Resource, CloseButtonsHideTheirPanel) {
    const std::vector<std::pair<int, Named>> closers = {
        {BASICTESTS, C(BASICTESTS_CLOSE)},
        {EXPERT, C(EXPERT_CLOSE)},
        {FRAMING, C(FRAMING_CLOSE)},
        {HWCFG, C(HWCFG_CLOSE)},
        {PHY, C(PHY_CLOSE)},
        {PINCFG, C(PINCFG_CLOSE)},
        {RXSTARTPNL, C(RXSTARTPNL_CLOSE)},
        {SYNCTIMING, C(SYNCTIMING_CLOSE)},
        {WORPNL, C(WORPNL_CLOSE)},
        {NEWPROJPNL, C(NEWPROJPNL_CANCEL)},
    };
    for (const auto& [number, button] : closers) {
        const auto& c = control(number, button.value);
        // Looking up by value and comparing the name checks the constant points at the button it
        // is named for.
        EXPECT_EQ(c.constant, button.name);
        EXPECT_EQ(c.kind, Kind::Button) << c.constant;
        EXPECT_EQ(c.callback, "QuitPnl") << c.constant;
    }
}

// Only the main panel may carry menus. It has a single Project menu whose three items, ids 3 to 5,
// are checked by the header constant's value and in the resource, with label and callback name.
TEST(Resource, MainPanelCarriesTheProjectMenu) {
    for (const auto& p : qm_wavelore_resource()) {
        if (p.number != MAINPNL) {
            EXPECT_TRUE(p.menus.empty()) << p.constant;
        }
    }

    struct Expected {
        Named item;
        int id;
        const char* label;
        const char* callback;
    };
    const std::vector<Expected> expected = {
        {C(MENUBAR_PROJECT_NEW), 3, "New Project", "menu_newproject_CB"},
        {C(MENUBAR_PROJECT_OPEN), 4, "Open Project", "menu_openproject_CB"},
        {C(MENUBAR_PROJECT_CLOSE), 5, "Close Project", "menu_closeproject_CB"},
    };
    const auto& menus = panel(MAINPNL).menus;
    // The size asserts stop the item loop from indexing past a shorter menu list.
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].label, "Project");
    ASSERT_EQ(menus[0].items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& item = menus[0].items[i];
        // As for panels, the header menu constants themselves must equal the fixed ids.
        EXPECT_EQ(expected[i].item.value, expected[i].id) << expected[i].item.name;
        EXPECT_EQ(item.id, expected[i].id);
        EXPECT_EQ(item.label, expected[i].label);
        EXPECT_EQ(item.callback, expected[i].callback);
    }
}

} // namespace
