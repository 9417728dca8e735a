#pragma once
// Text boxes: a list of lines, indexed from 0. Each returns 0 or a UIE_ status.
// Scrolling and the line under a mouse position: ATTR_FIRST_VISIBLE_LINE, ATTR_TOTAL_LINES,
// ATTR_VISIBLE_LINES (attributes.h) and the virtual geometry (geometry.h).
#include <string>
#include <vector>

// Replaces the whole text: the lines of text split at '\n'; "" leaves no line.
int ResetTextBox(int panel, int control, const std::string& text);

// Inserts text before line index (-1 or the line count appends); a text holding '\n'
// becomes several lines.
int InsertTextBoxLine(int panel, int control, int index, const std::string& text);

// UIE_BAD_INDEX for an index beyond the last line.
int GetTextBoxLine(int panel, int control, int index, std::string* line);
int GetNumTextBoxLines(int panel, int control, int* count);

namespace ui {

// Splits text at every '\n' into lines ("" is no line); join_lines undoes it exactly.
std::vector<std::string> split_lines(const std::string& text);
std::string join_lines(const std::vector<std::string>& lines);

} // namespace ui
