// Runs a program as another user, for the tests that run as root: as_user UID GID PROGRAM
// ARGS... drops the supplementary groups, takes the group and user ids given as numbers and
// starts PROGRAM. No user database is looked at, so it needs nothing beyond the C library.
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: as_user UID GID PROGRAM [ARGS...]\n");
        return 2;
    }
    const auto uid = static_cast<uid_t>(std::strtoul(argv[1], nullptr, 10));
    const auto gid = static_cast<gid_t>(std::strtoul(argv[2], nullptr, 10));
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
        std::fprintf(stderr, "as_user: cannot become %s:%s: %s\n", argv[1], argv[2],
                     std::strerror(errno));
        return 2;
    }
    ::execv(argv[3], argv + 3);
    std::fprintf(stderr, "as_user: cannot start %s: %s\n", argv[3], std::strerror(errno));
    return 2;
}
