// Stands for the tool in the test of a child whose parent is killed: starts its arguments as
// a polled sys::ChildProcess, or after --wait through sys::run_and_wait, prints its own pid
// once the child runs and waits to be killed.
#include "platform/sys/process.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    const bool wait = argc > 1 && std::strcmp(argv[1], "--wait") == 0;
    const int first = wait ? 2 : 1;
    if (argc <= first) return 2;
    const sys::Command cmd{argv[first], {argv + first + 1, argv + argc}, {}};
    const auto say_pid = [](const sys::Command&) {
        std::printf("%d\n", static_cast<int>(::getpid()));
        std::fflush(stdout);
    };
    if (wait) {
        sys::run_and_wait(cmd, {.before = say_pid, .during = {}, .after = {}});
        return 1;
    }
    sys::ChildProcess child;
    if (!child.start(cmd)) return 1;
    say_pid(cmd);
    for (;;)
        ::pause();
}
