#pragma once
// Basic and regulatory tests panel: each test button writes basictests.h, which selects the
// test and the kit options of the TESTS firmware, then builds and flashes TESTS.
#include <cstdint>
#include <string>

// Test code: bits 7-0 the test number; bit 8 replaces the panel's TX pattern by 0x55555555.
inline constexpr int BASICTESTS_FIXED_PATTERN = 0x100;

struct BasicTestsFields {
    uint32_t txpattern;
    int berdigits;
};

// The TX pattern and BER digits of the panel.
BasicTestsFields get_basictests();
// The text of basictests.h for the test code, from the panel and the kit options.
std::string basictests_header(int code);
// Writes basictests.h into the project's output folder, then builds and flashes TESTS
// against it. A header that cannot be written is reported and nothing is built.
void set_basictests(int code);

// Commit callbacks of the test buttons and of "Edit TESTS"; each returns 0.
int set_cw_CB(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int set_pattern_CB(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int set_rnd_CB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int set_rx1010_CB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int set_txpn17_CB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int set_rxpn17_CB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int set_txpn15_CB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int set_rxpn15_CB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int set_txpn9_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int set_rxpn9_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int set_rxpin_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int set_tx1010_CB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int edittests_CB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);

void register_gui_basictests_callbacks();
