// libFuzzer target: the reader of the register description file qm7310_regs.tab. It never
// writes outside the table (the table lies alone in its own allocation, so AddressSanitizer
// sees any write past either end), every entry keeps a name that is a C identifier, and where
// the text holds only numbers that a plain reading takes exactly, the table is the one that
// reading as "%s %x %x" a 100-character line buffer at a time gives, lines whose name is no
// usable register name (is_register_name) left out.
#include "engine/set_registers.h"

#include "engine/qm7310_plain.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Table {
    qm7310_reg regs[QM7310_NUM_REGS];
};

// The line buffer's room, terminating NUL included.
constexpr std::size_t buffer_chars = 100;
// Hexadecimal digits that a 32-bit %x takes exactly.
constexpr std::size_t exact_digits = 7;

std::unique_ptr<Table> loaded;
std::unique_ptr<Table> expected;
// Every entry zero with the default name "QM7310_0x%03X", made once.
std::unique_ptr<Table> defaults;

void fail(const std::string& what) {
    std::fprintf(stderr, "description file: %s\n", what.c_str());
    std::abort();
}

// The checks take no coverage: walking all 12,308 entries on every input would steer
// nothing and cost most of the run.
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))

NO_COVERAGE bool is_c_identifier(std::string_view s) {
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (s.empty() || !letter(s.front())) return false;
    for (const char c : s)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

NO_COVERAGE std::string_view name_of(const qm7310_reg& r) {
    return {r.name, strnlen(r.name, sizeof r.name)};
}

// True when a field as %x reads it is a number of a few digits, with no prefix without
// digits after it: there the plain reading and a careful one must agree.
bool exact(std::string_view field) {
    if (!field.empty() && (field.front() == '+' || field.front() == '-')) field.remove_prefix(1);
    if (field.size() >= 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X')) {
        if (field.size() == 2 || !std::isxdigit(static_cast<unsigned char>(field[2]))) return false;
        field.remove_prefix(2);
    }
    return !field.empty() && field.size() <= exact_digits;
}

// The table of a plain reading; no value when the text holds a number it may not take exactly.
bool plain_reading(std::string_view text, Table& t) {
    t = *defaults;
    while (!text.empty()) {
        // What fgets leaves in the buffer, as far as a C string goes.
        std::size_t n = std::min(text.size(), buffer_chars - 1);
        if (const std::size_t lf = text.substr(0, n).find('\n'); lf != std::string_view::npos)
            n = lf + 1;
        const std::string line(text.substr(0, n).substr(0, text.substr(0, n).find('\0')));
        text.remove_prefix(n);

        char name[buffer_chars];
        unsigned index = 0;
        unsigned value = 0;
        int at[4] = {0, 0, 0, 0};
        if (std::sscanf(line.c_str(), "%99s %n%x%n %n%x%n", name, &at[0], &index, &at[1], &at[2],
                        &value, &at[3]) != 3)
            continue;
        const std::string_view l = line;
        if (!exact(l.substr(at[0], at[1] - at[0])) || !exact(l.substr(at[2], at[3] - at[2])))
            return false;
        if (!is_register_name(name) || index >= QM7310_NUM_REGS) continue;
        qm7310_reg& r = t.regs[index];
        std::memset(r.name, 0, sizeof r.name);
        std::memcpy(r.name, name, std::min(std::strlen(name), sizeof r.name));
        r.resetvalue = r.value = r.xpertvalue = static_cast<uint8_t>(value);
    }
    return true;
}

// Every entry as a clean reload leaves it, with a name that is a C identifier.
NO_COVERAGE void check_clean(const Table& t) {
    for (unsigned i = 0; i < QM7310_NUM_REGS; ++i) {
        const qm7310_reg& r = t.regs[i];
        if (!is_c_identifier(name_of(r))) fail("entry " + std::to_string(i) + ": a bad name");
        if (r.value != r.resetvalue || r.xpertvalue != r.resetvalue || r.mask != 0 ||
            r.usexpertvalue != 0)
            fail("entry " + std::to_string(i) + ": not as a clean reload leaves it");
    }
}

NO_COVERAGE void check_same(const Table& loaded, const Table& expected) {
    for (unsigned i = 0; i < QM7310_NUM_REGS; ++i) {
        const qm7310_reg& r = loaded.regs[i];
        const qm7310_reg& e = expected.regs[i];
        if (name_of(r) != name_of(e) || r.resetvalue != e.resetvalue)
            fail("entry " + std::to_string(i) + ": " + std::string(name_of(r)) + " " +
                 std::to_string(r.resetvalue) + ", a plain reading gives " +
                 std::string(name_of(e)) + " " + std::to_string(e.resetvalue));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    loaded = std::make_unique<Table>();
    expected = std::make_unique<Table>();
    defaults = std::make_unique<Table>();
    for (unsigned i = 0; i < QM7310_NUM_REGS; ++i) {
        qm7310_reg& r = defaults->regs[i];
        std::memset(&r, 0, sizeof r);
        std::snprintf(r.name, sizeof r.name, "QM7310_0x%03X", i);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    load_description(text, loaded->regs);
    check_clean(*loaded);
    if (plain_reading(text, *expected)) check_same(*loaded, *expected);
    return 0;
}
