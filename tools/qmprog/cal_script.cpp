#include "tools/qmprog/cal_script.h"

#include <cctype>
#include <cstdint>
#include <utility>
#include <vector>

namespace qmprog {
namespace {

// One word of a command as Tcl reads it.
struct Word {
    std::optional<std::string> text; // none: it needs a substitution that only Tcl can make
    bool is_command = false;         // the whole word is [...]; its words are in command
    std::vector<Word> command;
};

Word known_word(std::string text) {
    Word w;
    w.text = std::move(text);
    return w;
}

// The value of a digit up to base 16; -1 for any other character.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads the first command of a script word by word, with Tcl's rules for braces, double
// quotes, backslashes and whole-word command substitution. Characters come out in UTF-8, as
// Tcl gives them to the system in a UTF-8 locale.
class Parser {
  public:
    explicit Parser(std::string_view s) : s_(s) {}

    // The words up to the end of the command (a newline, or the ']' of a nested one); none
    // on a syntax error, and for a ';': a script of several commands is beyond this reader.
    std::optional<std::vector<Word>> command(bool nested) {
        std::vector<Word> words;
        for (;;) {
            skip_blanks();
            if (at_ == s_.size()) {
                if (nested) return std::nullopt; // unclosed [
                return words;
            }
            const char c = s_[at_];
            if (nested && c == ']') {
                ++at_;
                return words;
            }
            if (c == ';' || (c == '\n' && nested)) return std::nullopt;
            if (c == '\n') return words;
            std::optional<Word> w = word(nested);
            if (!w) return std::nullopt;
            words.push_back(std::move(*w));
        }
    }

  private:
    bool at_end_of_word(bool nested) const {
        if (at_ == s_.size()) return true;
        const char c = s_[at_];
        return is_blank(c) || c == '\n' || c == ';' || (nested && c == ']') ||
               (c == '\\' && at_ + 1 < s_.size() && s_[at_ + 1] == '\n');
    }

    static bool is_blank(char c) {
        return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
    }

    // Blanks between words; a backslash-newline is one too.
    void skip_blanks() {
        while (at_ < s_.size()) {
            if (is_blank(s_[at_]))
                ++at_;
            else if (s_[at_] == '\\' && at_ + 1 < s_.size() && s_[at_ + 1] == '\n')
                at_ += 2;
            else
                return;
        }
    }

    std::optional<Word> word(bool nested) {
        const char c = s_[at_];
        if (c == '{' || c == '"') {
            std::optional<Word> w = c == '{' ? braced() : substituted(true, nested);
            // Tcl refuses text right after the closing brace or quote.
            if (w && !at_end_of_word(nested)) return std::nullopt;
            return w;
        }
        if (c == '[') {
            std::optional<Word> w = command_word();
            if (!w || at_end_of_word(nested)) return w;
            // Text after the bracket: a word whose value only Tcl knows.
            if (!substituted(false, nested)) return std::nullopt;
            return Word{};
        }
        return substituted(false, nested);
    }

    std::optional<Word> braced() {
        std::string text;
        int depth = 1;
        for (++at_; at_ < s_.size(); ++at_) {
            const char c = s_[at_];
            if (c == '\\' && at_ + 1 < s_.size()) {
                if (s_[at_ + 1] == '\n') {
                    text += ' ';
                    at_ += 2;
                    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t'))
                        ++at_;
                    --at_;
                } else {
                    text += c;
                    text += s_[++at_];
                }
            } else if (c == '{') {
                ++depth;
                text += c;
            } else if (c == '}' && --depth == 0) {
                ++at_;
                return known_word(text);
            } else {
                text += c;
            }
        }
        return std::nullopt;
    }

    std::optional<Word> command_word() {
        ++at_;
        std::optional<std::vector<Word>> words = command(true);
        if (!words) return std::nullopt;
        Word w;
        w.is_command = true;
        w.command = std::move(*words);
        return w;
    }

    // "..." or a bare word: backslash substitution; $ or [ make it unknown.
    std::optional<Word> substituted(bool quoted, bool nested) {
        std::string text;
        bool known = true;
        if (quoted) ++at_;
        for (;;) {
            if (quoted ? at_ == s_.size() : at_end_of_word(nested)) break;
            const char c = s_[at_];
            if (quoted && c == '"') {
                ++at_;
                return known ? known_word(text) : Word{};
            }
            if (c == '\\') {
                backslash(text);
            } else if (c == '[') {
                // Skip to the matching bracket; the word's value is unknown.
                ++at_;
                if (!command(true)) return std::nullopt;
                known = false;
            } else {
                if (c == '$' && is_variable_start()) known = false;
                text += c;
                ++at_;
            }
        }
        if (quoted) return std::nullopt; // unclosed "
        return known ? known_word(text) : Word{};
    }

    // A $ that begins a variable name; any other $ is itself.
    bool is_variable_start() const {
        if (at_ + 1 >= s_.size()) return false;
        const char n = s_[at_ + 1];
        return std::isalnum(static_cast<unsigned char>(n)) || n == '_' || n == '{' || n == '(' ||
               (n == ':' && at_ + 2 < s_.size() && s_[at_ + 2] == ':');
    }

    // Up to max digits of the base, stopping before the value would pass limit; how many
    // were read.
    int digits(int base, int max, std::uint32_t limit, std::uint32_t& value) {
        int n = 0;
        value = 0;
        for (; n < max && at_ < s_.size(); ++n) {
            const int d = digit_value(s_[at_]);
            if (d < 0 || d >= base) break;
            const std::uint32_t next =
                value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
            if (next > limit) break;
            value = next;
            ++at_;
        }
        return n;
    }

    void backslash(std::string& out) {
        ++at_;
        if (at_ == s_.size()) {
            out += '\\';
            return;
        }
        const char c = s_[at_++];
        constexpr std::string_view letters = "abfnrtv";
        constexpr std::string_view controls = "\a\b\f\n\r\t\v";
        if (const std::size_t k = letters.find(c); k != std::string_view::npos) {
            out += controls[k];
            return;
        }
        std::uint32_t v = 0;
        switch (c) {
        case '\n':
            while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t'))
                ++at_;
            out += ' ';
            return;
        case 'x':
            if (digits(16, 2, 0xFF, v) == 0) break;
            return append_utf8(out, v);
        case 'u':
            if (digits(16, 4, 0xFFFF, v) == 0) break;
            return append_utf8(out, v);
        case 'U':
            if (digits(16, 8, 0x10FFFF, v) == 0) break;
            return append_utf8(out, v);
        default:
            if (c >= '0' && c <= '7') {
                --at_;
                digits(8, 3, 0377, v);
                return append_utf8(out, v);
            }
            break;
        }
        out += c; // \x, \u and \U without digits, and every other character, stand for it
    }

    std::string_view s_;
    std::size_t at_ = 0;
};

bool is_literal(const Word& w, std::string_view text) {
    return !w.is_command && w.text && *w.text == text;
}

// The path of "open PATH ...".
std::optional<std::string> opened_path(const std::vector<Word>& cmd) {
    if (cmd.size() < 2 || !is_literal(cmd[0], "open") || cmd[1].is_command) return std::nullopt;
    return cmd[1].text;
}

} // namespace

bool is_calibration_script(std::string_view script) {
    return script.find("dbglink") != std::string_view::npos &&
           script.find("read_mem") != std::string_view::npos;
}

std::optional<std::string> script_output_path(std::string_view script) {
    const std::optional<std::vector<Word>> cmd = Parser(script).command(false);
    if (!cmd) return std::nullopt;
    std::optional<std::string> path;
    if (cmd->size() == 3 && is_literal((*cmd)[0], "set"))
        path = (*cmd)[2].is_command ? opened_path((*cmd)[2].command) : (*cmd)[2].text;
    else
        path = opened_path(*cmd);
    // A NUL would cut the name short where Tcl refuses it.
    if (path && (path->empty() || path->find('\0') != std::string::npos)) return std::nullopt;
    return path;
}

} // namespace qmprog
