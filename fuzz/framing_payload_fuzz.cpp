// libFuzzer target: the payload text of the framing panel. Whatever is typed, the parser
// yields the bytes of the hexadecimal digit pairs among the examined characters, writes no
// more than its buffer holds, and the text it prints for those bytes parses to them again.
#include "engine/settings_framing.h"

#include "engine/state.h"
#include "platform/ui/userint.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/QM_Wavelore_uir.h"
#include "ui/resource/panel_handles.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Characters of the text that the parser looks at.
constexpr std::size_t examined_chars = 1023;

void fail(const char* what) {
    std::fprintf(stderr, "payload text: %s\n", what);
    std::abort();
}

std::vector<uint8_t> parse(const std::string& text) {
    if (ResetTextBox(FramingPnlNum, FRAMING_MSGBOX, text) != 0) fail("the text box refused it");
    // Exactly the room the parser may use, so that a write beyond it is caught.
    std::vector<uint8_t> buf(FRAMING_PANEL_PAYLOAD_MAX);
    unsigned len = 0;
    gui_get_framing_payload_and_len(buf.data(), &len);
    if (len == 0 || len > FRAMING_PANEL_PAYLOAD_MAX) fail("length outside 1..256");
    buf.resize(len);
    return buf;
}

// The same rule written plainly: digits paired in order, the first 256 pairs, 0x11 for none.
std::vector<uint8_t> expected_bytes(const std::string& text) {
    std::string digits;
    for (std::size_t i = 0; i < text.size() && i < examined_chars; ++i)
        if (std::isxdigit(static_cast<unsigned char>(text[i]))) digits += text[i];
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < digits.size() && bytes.size() < FRAMING_PANEL_PAYLOAD_MAX;
         i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    if (bytes.empty()) bytes.push_back(0x11);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InstallUserInterfaceResource(qm_wavelore_resource());
    if (!load_panels()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<uint8_t> bytes = parse(text);
    if (bytes != expected_bytes(text)) fail("bytes differ from the digit pairs of the text");

    state_set_payload_and_len(bytes.data(), static_cast<unsigned>(bytes.size()));
    gui_set_framing_payload();
    std::string printed;
    GetCtrlVal(FramingPnlNum, FRAMING_MSGBOX, &printed);
    if (printed.size() != 3 * bytes.size() - 1) fail("printed text is not two digits a byte");
    if (parse(printed) != bytes) fail("printed text parses to other bytes");
    return 0;
}
