#include "engine/set_registers.h"

#include "engine/qm7310_plain.h"
#include "platform/sys/program_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// The description file is read in the pieces that a 100-character line buffer takes:
// at most 99 characters, ending after a line end when one comes first.
constexpr std::size_t piece_chars = 99;

struct TabLine {
    std::string_view name;
    unsigned index;
    uint8_t value;
};

void set_name(qm7310_reg& r, std::string_view name) {
    std::memset(r.name, 0, sizeof r.name);
    std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name));
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void skip_space(std::string_view& s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
}

// A token as %s reads it: leading white space skipped, then up to the next white space.
std::optional<std::string_view> read_token(std::string_view& s) {
    skip_space(s);
    std::size_t n = 0;
    while (n < s.size() && !is_space(s[n]))
        ++n;
    if (n == 0) return std::nullopt;
    std::string_view token = s.substr(0, n);
    s.remove_prefix(n);
    return token;
}

// A hexadecimal number as %x reads it (white space, optional sign, optional 0x), of any
// length: the magnitude saturates above 32 bits and the low 8 bits are kept exactly, so
// neither the index test nor the stored byte can be fooled by wrap-around.
struct HexNumber {
    bool negative = false;
    uint64_t magnitude = 0;
    uint8_t low8 = 0;
};

std::optional<HexNumber> read_hex(std::string_view& s) {
    skip_space(s);
    HexNumber h;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        h.negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.size() >= 3 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && hex_digit(s[2]) >= 0)
        s.remove_prefix(2);
    std::size_t n = 0;
    for (; n < s.size() && hex_digit(s[n]) >= 0; ++n) {
        const unsigned d = static_cast<unsigned>(hex_digit(s[n]));
        if (h.magnitude <= UINT32_MAX) h.magnitude = h.magnitude * 16 + d;
        h.low8 = static_cast<uint8_t>(h.low8 * 16 + d);
    }
    if (n == 0) return std::nullopt;
    s.remove_prefix(n);
    if (h.negative) h.low8 = static_cast<uint8_t>(-h.low8);
    return h;
}

// "%s %x %x": name, table index and reset value; anything after the third field is ignored.
std::optional<TabLine> parse_line(std::string_view s) {
    s = s.substr(0, s.find('\0')); // the text of a line buffer ends at a NUL
    const auto name = read_token(s);
    if (!name) return std::nullopt;
    const auto index = read_hex(s);
    if (!index) return std::nullopt;
    const auto value = read_hex(s);
    if (!value) return std::nullopt;
    if ((index->negative && index->magnitude != 0) || index->magnitude >= QM7310_NUM_REGS)
        return std::nullopt;
    return TabLine{*name, static_cast<unsigned>(index->magnitude), value->low8};
}

bool read_piece(std::istream& in, std::string& piece) {
    piece.clear();
    char c;
    while (piece.size() < piece_chars && in.get(c)) {
        piece.push_back(c);
        if (c == '\n') break;
    }
    return !piece.empty();
}

void reset_entries(bool keep) {
    for (int i = 0; i < QM7310_NUM_REGS; ++i) {
        qm7310_reg& r = qm7310_regs[i];
        std::memset(r.name, 0, sizeof r.name);
        std::snprintf(r.name, sizeof r.name, "QM7310_0x%03X", static_cast<unsigned>(i));
        r.resetvalue = r.value = r.mask = 0;
        if (!keep) r.xpertvalue = r.usexpertvalue = 0;
    }
}

} // namespace

void InitRegisters(int keep) {
    const bool keep_expert = keep == 1;
    const std::filesystem::path path = sys::program_dir() / "qm7310_regs.tab";
    reset_entries(keep_expert);

    // A folder of that name opens on Linux but reads nothing; it counts as missing.
    std::error_code ec;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, ec)) file.open(path);
    if (!file.is_open()) {
        std::printf("Warning: File %s not found\n", path.c_str());
        std::fflush(stdout);
        return;
    }
    std::string piece;
    while (read_piece(file, piece)) {
        const auto line = parse_line(piece);
        if (!line) continue;
        qm7310_reg& r = qm7310_regs[line->index];
        r.resetvalue = r.value = line->value;
        if (!keep_expert) r.xpertvalue = line->value;
        set_name(r, line->name);
    }
}
