// An audit module of the dynamic loader (LD_AUDIT) for a run that the loader logs
// (LD_DEBUG=files, LD_DEBUG_OUTPUT=PREFIX): each program adds "started by process PPID from
// file: FILE" to its loader log PREFIX.<pid>, FILE being the file that execve was given, made
// absolute, and PPID the process that started it. For a script FILE is the script itself,
// where the loader names only its interpreter. As an audit module it stays out of the
// program's own list of libraries, which a sanitizer's run-time checks.
// Build: cc -shared -fPIC -o exec-log.so exec-log.c
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <unistd.h>

// Called once as the loader starts a program, before the program's libraries are loaded.
unsigned int la_version(unsigned int version) {
    const int saved_errno = errno;
    const char* prefix = getenv("LD_DEBUG_OUTPUT");
    const char* file = (const char*)getauxval(AT_EXECFN);
    if (prefix && *prefix && file) {
        const long pid = (long)getpid();
        char log[PATH_MAX];
        const int n = snprintf(log, sizeof log, "%s.%ld", prefix, pid);
        const int fd = n > 0 && n < (int)sizeof log
                           ? open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)
                           : -1;
        if (fd >= 0) {
            // The working folder is still the one execve saw, so a relative name resolves.
            char real[PATH_MAX];
            dprintf(fd, "%ld:\tstarted by process %ld from file: %s\n", pid, (long)getppid(),
                    realpath(file, real) ? real : file);
            close(fd);
        }
    }
    errno = saved_errno;
    return version < LAV_CURRENT ? version : LAV_CURRENT;
}
