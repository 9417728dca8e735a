#pragma once
// Generated firmware configuration files of the open project: config.c, configslave.c,
// configmaster.c, configvcocal.c, configmaster.h and configslave.h in
// projectdir/QM_Wave_Lore_output/. Each section appends its text to the file being built.
#include "engine/settings_phy.h"
#include "engine/settings_pincfg.h"
#include "engine/state.h"

#include <filesystem>
#include <string>
#include <vector>

// Appends the printf-formatted text to file, formatted in the C locale; no length limit.
void append_printf(std::string& file, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The settings that several sections use, copied once when the files are generated.
struct SnippetSettings {
    mode m;
    pinconfig pc;
    phyl phy;
    framing fr;
};

SnippetSettings take_snippet_settings();

inline constexpr const char* CODE_SNIPPETS_DIR = "QM_Wave_Lore_output";

// The generated files, in the order of writing.
inline constexpr const char* CODE_SNIPPETS_FILES[] = {"config.c",       "configslave.c",
                                                      "configmaster.c", "configvcocal.c",
                                                      "configmaster.h", "configslave.h"};

// Sections of config.c written here.
// Warning comment, includes and the transmit/receive summary lines.
void snippets_header(std::string& file, const SnippetSettings& s);
// qm7310_set_registers and its transmit, receive, wake-on-radio, continuous-receive and
// single-parameter-set variants.
void snippets_register_functions(std::string& file);
// qmradio_setup_pincfg1 (pass-through of PWRAMP/ANTSEL) and qmradio_setup_pincfg2 (pull-ups).
void snippets_pin_setup(std::string& file);

struct CodeSnippetsResult {
    std::vector<std::string> failed; // for each file not written, its name and the reason
    bool ok() const { return failed.empty(); }
};

// Writes the six files into projectdir/QM_Wave_Lore_output (which it does not create), each
// atomically: a file that fails keeps its previous contents and its error is listed in the
// result; the others are written all the same. Reads settings only.
CodeSnippetsResult code_snippets();
