#include "tools/qmprog/cal_script.h"

#include <cctype>

namespace qmprog {
namespace {

bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

char backslash_char(char c) {
    switch (c) {
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    default:
        return c;
    }
}

// {...}: taken literally; a brace after a backslash does not count for the nesting.
std::optional<std::string> braced_word(std::string_view s) {
    int depth = 1;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '{')
            ++depth;
        else if (s[i] == '}' && --depth == 0)
            return std::string(s.substr(1, i - 1));
    }
    return std::nullopt;
}

// "..." or a bare word, with backslash substitution; quoted words end at the closing quote,
// bare ones at white space, ']' or ';'.
std::optional<std::string> substituted_word(std::string_view s) {
    const bool quoted = s.front() == '"';
    std::string word;
    for (std::size_t i = quoted ? 1 : 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            word += backslash_char(s[++i]);
        } else if (c == '$' || c == '[') {
            return std::nullopt;
        } else if (quoted ? c == '"' : (is_space(c) || c == ']' || c == ';')) {
            return word;
        } else {
            word += c;
        }
    }
    if (quoted) return std::nullopt;
    return word;
}

// Position just after the command word "open", or npos.
std::size_t after_open(std::string_view line) {
    for (std::size_t at = line.find("open"); at != std::string_view::npos;
         at = line.find("open", at + 1)) {
        const bool starts = at == 0 || is_space(line[at - 1]) || line[at - 1] == '[';
        const std::size_t end = at + 4;
        if (starts && end < line.size() && is_space(line[end])) return end;
    }
    return std::string_view::npos;
}

std::size_t skip_space(std::string_view line, std::size_t at) {
    while (at < line.size() && is_space(line[at]))
        ++at;
    return at;
}

// "set NAME value": position of the value, or npos.
std::size_t after_set_name(std::string_view line) {
    std::size_t at = skip_space(line, 0);
    if (line.substr(at, 3) != "set" || at + 3 >= line.size() || !is_space(line[at + 3]))
        return std::string_view::npos;
    at = skip_space(line, at + 3);
    while (at < line.size() && !is_space(line[at]))
        ++at;
    return at < line.size() ? at : std::string_view::npos;
}

} // namespace

bool is_calibration_script(std::string_view script) {
    return script.find("dbglink") != std::string_view::npos &&
           script.find("read_mem") != std::string_view::npos;
}

std::optional<std::string> script_output_path(std::string_view script) {
    std::string_view line = script.substr(0, script.find('\n'));
    std::size_t at = after_open(line);
    if (at == std::string_view::npos) at = after_set_name(line);
    if (at == std::string_view::npos) return std::nullopt;
    at = skip_space(line, at);
    if (at == line.size()) return std::nullopt;
    line.remove_prefix(at);
    std::optional<std::string> word =
        line.front() == '{' ? braced_word(line) : substituted_word(line);
    if (word && word->empty()) return std::nullopt;
    return word;
}

} // namespace qmprog
