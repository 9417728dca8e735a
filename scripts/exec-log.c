// An audit module of the dynamic loader (LD_AUDIT) for a run that the loader logs
// (LD_DEBUG=files, LD_DEBUG_OUTPUT=PREFIX): each program adds
//   "started as process PID/START by process PPID/PSTART from file: FILE"
// to its loader log PREFIX.<pid>, FILE being the file that execve was given, made absolute,
// PPID the process that started it, and START and PSTART the times the two processes began
// (clock ticks since boot, 0 where unknown). A process id names one process only together
// with its start time: ids are reused, and the loader appends a later process of the same id
// to the same log. For a script FILE is the script itself, where the loader names only its
// interpreter. As an audit module it stays out of the program's own list of libraries, which
// a sanitizer's run-time checks.
// Build: cc -shared -fPIC -o exec-log.so exec-log.c
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <unistd.h>

// The start time of process pid: field 22 of /proc/<pid>/stat, the 20th after the name,
// which is in parentheses and may hold anything.
static unsigned long long start_time(long pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char stat[1024];
    const ssize_t n = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (n <= 0) return 0;
    stat[n] = '\0';
    const char* p = strrchr(stat, ')');
    for (int field = 2; p && field < 22; ++field)
        p = strchr(p + 1, ' ');
    return p ? strtoull(p + 1, NULL, 10) : 0;
}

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
            const long ppid = (long)getppid();
            unsigned long long parent_start = start_time(ppid);
            // A parent that ended meanwhile may have left its id to another process.
            if (getppid() != ppid) parent_start = 0;
            // The working folder is still the one execve saw, so a relative name resolves.
            char real[PATH_MAX];
            dprintf(fd, "%ld:\tstarted as process %ld/%llu by process %ld/%llu from file: %s\n",
                    pid, pid, start_time(pid), ppid, parent_start,
                    realpath(file, real) ? real : file);
            close(fd);
        }
    }
    errno = saved_errno;
    return version < LAV_CURRENT ? version : LAV_CURRENT;
}
