#pragma once
// The declarations of a generated C source or a firmware header, its integer constants checked
// against the C types they are declared with (what the firmware's compiler would silently cut
// short), and every integer that a source gives the firmware with the type that holds it.
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <map>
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

// The texts between the commas of list.
inline std::vector<std::string> comma_separated(const std::string& list) {
    std::vector<std::string> items;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        items.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

// The texts of the values that d initializes: one for a constant, each element's for an
// array; none without an initializer.
inline std::vector<std::string> initializer_values(const CDeclaration& d) {
    if (!d.init) return {};
    const std::string& init = *d.init;
    const std::size_t open = init.find('{');
    if (open == std::string::npos) return {init};
    return comma_separated(init.substr(open + 1, init.find('}', open) - open - 1));
}

// Every declared integer constant of source ("const uint8_t __code name = 3;", "... name[] =
// { 1, 2 };", local initializations alike) whose value lies outside its type, described as
// "name = text: outside type". Initializers that are not sums of numbers are not looked at.
inline std::vector<std::string> constants_outside_their_types(const std::string& source) {
    std::vector<std::string> outside;
    for (const CDeclaration& d : c_declarations(source)) {
        const std::optional<IntRange> range = c_type_range(d.base);
        if (!range) continue;
        for (const std::string& v : initializer_values(d)) {
            const auto value = c_sum_value(v, range->min < 0);
            if (value && (*value < range->min || *value > range->max))
                outside.push_back(d.name + " = " + v + ": outside " + d.base);
        }
    }
    return outside;
}

// An integer that a generated source gives the firmware, and the C type that holds it.
struct CInteger {
    std::string name; // "name", "name[i]", "name.member[i]", or the register's name
    std::string type;
    long long value;
};

// The integers of source: the values of its integer declarations, of its struct constants
// (typed by the struct's definition in header) and of its assignments to the registers that
// header defines through a macro of a typed address. Values that are no sum of numbers are
// left out.
inline std::vector<CInteger> firmware_integers(const std::string& source,
                                               const std::string& header) {
    std::vector<CInteger> found;
    const auto add = [&](const std::string& name, const std::string& type,
                         const std::string& text) {
        if (const auto range = c_type_range(type))
            if (const auto value = c_sum_value(text, range->min < 0))
                found.push_back({name, type, *value});
    };

    // The members of each struct that header defines, in their order.
    static const std::regex struct_definition(R"(\bstruct\s+(\w+)\s*\{([^}]*)\}\s*;)");
    static const std::regex member(R"((u?int(?:8|16|32)_t)\s+(\w+)\s*(?:\[[^\]]*\])?\s*;)");
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> members;
    for (auto m = std::sregex_iterator(header.begin(), header.end(), struct_definition);
         m != std::sregex_iterator(); ++m) {
        const std::string body = (*m)[2];
        for (auto n = std::sregex_iterator(body.begin(), body.end(), member);
             n != std::sregex_iterator(); ++n)
            members["struct " + (*m)[1].str()].emplace_back((*n)[1], (*n)[2]);
    }

    // Integer declarations by their types; struct constants by their members, each braced list
    // of the initializer the member of its place.
    static const std::regex braced(R"(\{([^{}]*)\})");
    for (const CDeclaration& d : c_declarations(source)) {
        if (!d.init) continue;
        if (c_type_range(d.base)) {
            const std::vector<std::string> values = initializer_values(d);
            for (std::size_t i = 0; i < values.size(); ++i)
                add(values.size() == 1 && !d.array ? d.name
                                                   : d.name + "[" + std::to_string(i) + "]",
                    d.base, values[i]);
            continue;
        }
        const auto fields = members.find(d.base);
        if (fields == members.end()) continue;
        const std::string& init = *d.init;
        std::size_t k = 0;
        for (auto b = std::sregex_iterator(init.begin(), init.end(), braced);
             b != std::sregex_iterator() && k < fields->second.size(); ++b, ++k) {
            const std::vector<std::string> values = comma_separated((*b)[1]);
            for (std::size_t i = 0; i < values.size(); ++i)
                add(d.name + "." + fields->second[k].second + "[" + std::to_string(i) + "]",
                    fields->second[k].first, values[i]);
        }
    }

    // Registers: a macro of an address typed by a pointer cast, and the names defined by it.
    static const std::regex address_macro(
        R"(#define\s+(\w+)\(\w+\)\s*\(\s*\*\s*\(\s*(?:volatile\s+)?(u?int(?:8|16|32)_t)\b)");
    static const std::regex register_name(R"(#define\s+(\w+)\s+(\w+)\()");
    std::map<std::string, std::string> macro_types, register_types;
    for (auto m = std::sregex_iterator(header.begin(), header.end(), address_macro);
         m != std::sregex_iterator(); ++m)
        macro_types.emplace((*m)[1], (*m)[2]);
    for (auto m = std::sregex_iterator(header.begin(), header.end(), register_name);
         m != std::sregex_iterator(); ++m)
        if (const auto t = macro_types.find((*m)[2]); t != macro_types.end())
            register_types.emplace((*m)[1], t->second);
    static const std::regex assignment(R"(\b(\w+)\s*=\s*([^;=]*);)");
    for (auto m = std::sregex_iterator(source.begin(), source.end(), assignment);
         m != std::sregex_iterator(); ++m)
        if (const auto t = register_types.find((*m)[1]); t != register_types.end())
            add((*m)[1], t->second, (*m)[2]);
    return found;
}

} // namespace testsupport
