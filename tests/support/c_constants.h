#pragma once
// The declarations of a generated C source or a firmware header, and its integer constants
// checked against the C types they are declared with: what the firmware's compiler would
// silently cut short.
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct IntRange {
    long long min, max;
};

// The fixed-width integer types of the generated files; none for any other type.
inline std::optional<IntRange> c_type_range(std::string_view type) {
    if (type == "int8_t") return IntRange{INT8_MIN, INT8_MAX};
    if (type == "uint8_t") return IntRange{0, UINT8_MAX};
    if (type == "int16_t") return IntRange{INT16_MIN, INT16_MAX};
    if (type == "uint16_t") return IntRange{0, UINT16_MAX};
    if (type == "int32_t") return IntRange{INT32_MIN, INT32_MAX};
    if (type == "uint32_t") return IntRange{0, UINT32_MAX};
    return std::nullopt;
}

// The value of a sum of decimal and 0x numbers ("-90 + 64", "0xF7 + 64"), each with an optional
// sign. In a signed type a hexadecimal byte (two digits at most) stands for the signed byte it
// encodes, 0xF7 for -9. Numbers and sums beyond 64 bits saturate, far outside every type. None
// when the text is no such sum (it names something).
inline std::optional<long long> c_sum_value(std::string_view text, bool is_signed) {
    long long sum = 0;
    bool first = true;
    std::size_t i = 0;
    const auto skip_blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
            ++i;
    };
    for (;;) {
        skip_blanks();
        if (i == text.size()) return first ? std::nullopt : std::optional<long long>(sum);
        int sign = 1;
        if (text[i] == '+' || text[i] == '-') {
            sign = text[i] == '-' ? -1 : 1;
            ++i;
            skip_blanks();
        } else if (!first) {
            return std::nullopt;
        }
        const bool hex = text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X";
        if (hex) i += 2;
        unsigned long long v = 0;
        const char* begin = text.data() + i;
        const auto [end, error] =
            std::from_chars(begin, text.data() + text.size(), v, hex ? 16 : 10);
        if (end == begin) return std::nullopt;
        if (error == std::errc::result_out_of_range || v > INT64_MAX) v = INT64_MAX;
        const std::size_t digits = static_cast<std::size_t>(end - begin);
        i += digits;
        if (i < text.size() &&
            (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            return std::nullopt; // a name, or a suffix the generated files never write
        long long term = static_cast<long long>(v);
        if (hex && is_signed && digits <= 2) term = static_cast<int8_t>(static_cast<uint8_t>(v));
        if (__builtin_add_overflow(sum, sign * term, &sum)) sum = sign > 0 ? INT64_MAX : INT64_MIN;
        first = false;
    }
}

// A declaration of an object of a fixed-width integer or a struct type in a C source:
// "extern const uint8_t __code a[];", "uint8_t __xdata b[3];", "const struct s __code c = {
// ... };", local ones alike.
struct CDeclaration {
    bool is_extern = false;
    std::string type; // with const and the memory spaces, one blank apart: "const uint8_t __code"
    std::string base; // the type alone: "uint8_t", "struct qmradio_address"
    std::string name;
    bool array = false;
    std::optional<std::string> init; // the initializer as written, without the "="
    bool file_scope = false;         // within no braces
};

// text with every run of blanks made one blank.
inline std::string one_blank_apart(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!blank)
            out += c;
        else if (out.empty() || out.back() != ' ')
            out += ' ';
    }
    return out;
}

// The declarations of source in their order. Functions, casts and parameters are none.
inline std::vector<CDeclaration> c_declarations(const std::string& source) {
    // A name's start is told by the character before it rather than by \b, which the standard
    // library looks up in the locale at every position. The ";" that ends a declaration is
    // looked at after the match, so that it is left as the next match's character before.
    static const std::regex declaration(
        R"((?:^|[^\w])((extern\s+)?((?:const\s+)?(u?int(?:8|16|32)_t|struct\s+\w+))"
        R"((?:\s+(?:__code|__xdata))*)\s+(\w+)\s*(\[\s*\w*\s*\])?\s*(?:=\s*([^;]*))?))");
    std::vector<CDeclaration> found;
    long depth = 0;
    std::size_t counted = 0; // braces counted up to here
    for (auto m = std::sregex_iterator(source.begin(), source.end(), declaration);
         m != std::sregex_iterator(); ++m) {
        const auto end = static_cast<std::size_t>(m->position() + m->length());
        if (end == source.size() || source[end] != ';') continue;
        const auto at = static_cast<std::size_t>(m->position(1));
        for (; counted < at; ++counted)
            depth += source[counted] == '{' ? 1 : source[counted] == '}' ? -1 : 0;
        CDeclaration d;
        d.is_extern = (*m)[2].matched;
        d.type = one_blank_apart((*m)[3].str());
        d.base = one_blank_apart((*m)[4].str());
        d.name = (*m)[5];
        d.array = (*m)[6].matched;
        if ((*m)[7].matched) d.init = (*m)[7];
        d.file_scope = depth == 0;
        found.push_back(std::move(d));
    }
    return found;
}

// Every declared integer constant of source ("const uint8_t __code name = 3;", "... name[] =
// { 1, 2 };", local initializations alike) whose value lies outside its type, described as
// "name = text: outside type". Initializers that are not sums of numbers are not looked at.
inline std::vector<std::string> constants_outside_their_types(const std::string& source) {
    std::vector<std::string> outside;
    for (const CDeclaration& d : c_declarations(source)) {
        const std::optional<IntRange> range = c_type_range(d.base);
        if (!range || !d.init) continue;
        const bool is_signed = range->min < 0;
        const std::string& init = *d.init;
        std::vector<std::string> values;
        if (const std::size_t open = init.find('{'); open != std::string::npos) {
            const std::size_t close = init.find('}', open);
            std::string list = init.substr(open + 1, close - open - 1);
            for (std::size_t start = 0;;) {
                const std::size_t comma = list.find(',', start);
                values.push_back(list.substr(start, comma - start));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else {
            values.push_back(init);
        }
        for (const std::string& v : values) {
            const auto value = c_sum_value(v, is_signed);
            if (value && (*value < range->min || *value > range->max))
                outside.push_back(d.name + " = " + v + ": outside " + d.base);
        }
    }
    return outside;
}

} // namespace testsupport
