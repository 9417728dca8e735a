/*
 * Keeps a text box's content as a vector of lines in its ControlState and edits that vector in
 * place. Each public call first resolves the panel and control through text_box, which returns
 * null with a status for a missing control or for one that is not a text box. Only then does it
 * read or change box->lines. ResetTextBox sends one TextBoxLines notification with line -1, after
 * moving the scroll position back to the top. InsertTextBoxLine sends one such notification per
 * inserted line index.
 */
#include "platform/ui/textboxes.h"

#include "platform/ui/model.h"
#include "platform/ui/observer.h"
#include "platform/ui/ui_constants.h"

namespace ui {

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = text.find('\n', start);
        // When end is npos, end - start still exceeds what remains, so substr takes the rest.
        // "a\nb\n" yields "a", "b" and a last "".
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A separator goes only between lines, so {"a", ""} gives "a\n", which split_lines turns
        // back into the same two lines.
        if (i) text += '\n';
        text += lines[i];
    }
    return text;
}

namespace {

// status is set by control_or_status when the control is missing, or to UIE_WRONG_KIND here. It is
// meaningful only when null is returned.
ControlState* text_box(int panel, int control, int& status) {
    ControlState* c = control_or_status(panel, control, status);
    if (c && c->def.kind != uir::Kind::TextBox) {
        status = UIE_WRONG_KIND;
        return nullptr;
    }
    return c;
}

} // namespace

} // namespace ui

int ResetTextBox(int panel, int control, const std::string& text) {
    int status;
    ui::ControlState* box = ui::text_box(panel, control, status);
    if (!box) return status;
    box->lines = ui::split_lines(text);
    box->first_visible_line = 0;
    ui::notify({ui::Change::TextBoxLines, panel, control, -1});
    return UIE_NONE;
}

int InsertTextBoxLine(int panel, int control, int index, const std::string& text) {
    int status;
    ui::ControlState* box = ui::text_box(panel, control, status);
    if (!box) return status;
    const int count = static_cast<int>(box->lines.size());
    // With 3 lines, index -1 or 3 appends, and 4 is UIE_BAD_INDEX.
    if (index == -1) index = count;
    if (index < 0 || index > count) return UIE_BAD_INDEX;
    std::vector<std::string> lines = ui::split_lines(text);
    // An empty text still inserts one empty line, unlike ResetTextBox, where "" leaves none.
    if (lines.empty()) lines.emplace_back();
    box->lines.insert(box->lines.begin() + index, lines.begin(), lines.end());
    for (std::size_t i = 0; i < lines.size(); ++i)
        ui::notify({ui::Change::TextBoxLines, panel, control, index + static_cast<int>(i)});
    return UIE_NONE;
}

int GetTextBoxLine(int panel, int control, int index, std::string* line) {
    // The null output is checked before the lookup, so it yields UIE_BAD_ARGUMENT even for a
    // missing control. On any failure *line is left as it was.
    if (!line) return UIE_BAD_ARGUMENT;
    int status;
    const ui::ControlState* box = ui::text_box(panel, control, status);
    if (!box) return status;
    if (index < 0 || index >= static_cast<int>(box->lines.size())) return UIE_BAD_INDEX;
    *line = box->lines[index];
    return UIE_NONE;
}

int GetNumTextBoxLines(int panel, int control, int* count) {
    if (!count) return UIE_BAD_ARGUMENT;
    int status;
    const ui::ControlState* box = ui::text_box(panel, control, status);
    if (!box) return status;
    *count = static_cast<int>(box->lines.size());
    return UIE_NONE;
}
