// Stands for the tool in the test of a child whose parent is killed: starts its arguments as
// a sys::ChildProcess, prints its own pid and waits to be killed.
#include "platform/sys/process.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    sys::ChildProcess child;
    if (!child.start({argv[1], {argv + 2, argv + argc}, {}})) return 1;
    std::printf("%d\n", static_cast<int>(::getpid()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
