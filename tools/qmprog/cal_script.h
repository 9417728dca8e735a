#pragma once
// The calibration script that the tool is started on: recognised by the debugger commands it
// uses; its first line opens the result file.
#include <optional>
#include <string>
#include <string_view>

namespace qmprog {

// True when the script reads the firmware's data block and talks over the debug link.
bool is_calibration_script(std::string_view script);

// The result file that the script's first line names: the Tcl word after "open" when the
// line opens it, else the value that the line's "set NAME value" gives; in braces, in double
// quotes or bare, with its backslash escapes undone. No value when the line has no such word
// or the word needs a substitution ($ or [) that only Tcl can make.
std::optional<std::string> script_output_path(std::string_view script);

} // namespace qmprog
