#pragma once
// What /proc tells of a process: tests see whether a child has ended without reaping it.
#include "platform/sys/files.h"

#include <string>
#include <sys/types.h>

namespace testsupport {

// The state letter of /proc/PID/stat ('R', 'S', 'Z', ...); 0 for a process that is gone.
inline char proc_state(pid_t pid) {
    const std::string stat =
        sys::read_text_file("/proc/" + std::to_string(pid) + "/stat").value_or("");
    const auto paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() ? 0 : stat[paren + 2];
}

// Gone, or a zombie that nobody has reaped yet.
inline bool ended(pid_t pid) {
    const char state = proc_state(pid);
    return state == 0 || state == 'Z';
}

} // namespace testsupport
