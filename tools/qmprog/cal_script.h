#pragma once
// The calibration script that the tool is started on: recognised by the debugger commands it
// uses; its first command opens the result file.
#include <optional>
#include <string>
#include <string_view>

namespace qmprog {

// True when the script reads the firmware's data block and talks over the debug link.
bool is_calibration_script(std::string_view script);

// The result file that the script's first command names, read as Tcl reads it: the path of
// "open PATH ..." or "set NAME [open PATH ...]", else the value of "set NAME VALUE"; a word
// in braces, in double quotes or bare, with Tcl's backslash sequences (in UTF-8). No value
// when there is no such word, the command is not valid Tcl, or the word needs a substitution
// ($NAME or [...]) that only Tcl can make.
std::optional<std::string> script_output_path(std::string_view script);

} // namespace qmprog
