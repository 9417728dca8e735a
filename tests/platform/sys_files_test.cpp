#include "platform/sys/files.h"
#include "platform/sys/temp_file.h"
#include "support/event_wait.h"
#include "support/file_size_limit.h"
#include "support/proc_state.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
  protected:
    std::set<std::string> names_in(const fs::path& rel) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ / rel))
            names.insert(e.path().filename().string());
        return names;
    }

    testsupport::TempDir dir_{"sys_files_"};
};

TEST_F(FilesTest, ExistenceTellsFilesFromFolders) {
    dir_.put("file.c", "x");
    fs::create_directory(dir_ / "folder");
    fs::create_symlink(dir_ / "missing", dir_ / "dangling");
    const struct {
        const char* name;
        bool any, file, folder;
    } cases[] = {
        {"file.c", true, true, false},     {"folder", true, false, true},
        {"missing", false, false, false},  {"dangling", true, false, false},
        {"file.c/x", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sys::path_exists(dir_ / c.name), c.any);
        EXPECT_EQ(sys::file_exists(dir_ / c.name), c.file);
        EXPECT_EQ(sys::dir_exists(dir_ / c.name), c.folder);
    }
}

TEST_F(FilesTest, MakeDirMakesOneLevel) {
    dir_.put("file.c", "x");
    fs::create_directory(dir_ / "folder");
    const struct {
        const char* name;
        bool ok, existed;
    } cases[] = {
        {"new", true, false},
        {"folder", true, true},
        {"file.c", false, false},
        {"missing/child", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sys::MakeDirResult r = sys::make_dir(dir_ / c.name);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.existed, c.existed);
        EXPECT_EQ(r.error.empty(), c.ok);
        EXPECT_EQ(sys::dir_exists(dir_ / c.name), c.ok);
    }
}

TEST_F(FilesTest, CopyDirFilesCopiesEveryFileButNoSubfolder) {
    dir_.put("tpl/main.c", "int main;\n");
    dir_.put("tpl/Makefile", "all:\n");
    dir_.put("tpl/sub/inner.c", "inner\n");
    dir_.put("prj/main.c", "old and longer\n");

    EXPECT_TRUE(sys::copy_dir_files(dir_ / "tpl", dir_ / "prj"));
    EXPECT_EQ(names_in("prj"), (std::set<std::string>{"main.c", "Makefile"}));
    EXPECT_EQ(dir_.text_of("prj/main.c"), "int main;\n");
    EXPECT_EQ(dir_.text_of("prj/Makefile"), "all:\n");
}

TEST_F(FilesTest, CopyDirFilesReportsEveryFailure) {
    dir_.put("tpl/main.c", "int main;\n");
    dir_.put("tpl/Makefile", "all:\n");
    fs::create_directories(dir_ / "prj/main.c"); // a folder where a file should go

    const sys::Status s = sys::copy_dir_files(dir_ / "tpl", dir_ / "prj");
    EXPECT_FALSE(s);
    EXPECT_NE(s.error.find("main.c"), std::string::npos) << s.error;
    EXPECT_EQ(dir_.text_of("prj/Makefile"), "all:\n") << "the other files are still copied";

    EXPECT_FALSE(sys::copy_dir_files(dir_ / "missing", dir_ / "prj"));
    EXPECT_FALSE(sys::copy_dir_files(dir_ / "tpl", dir_ / "missing"));
}

TEST_F(FilesTest, CopyFileReplacesTheTarget) {
    dir_.put("basictests.h", "new\n");
    dir_.put("out/basictests.h", "old and longer\n");
    EXPECT_TRUE(sys::copy_file(dir_ / "basictests.h", dir_ / "out/basictests.h"));
    EXPECT_EQ(dir_.text_of("out/basictests.h"), "new\n");

    const sys::Status s = sys::copy_file(dir_ / "missing.h", dir_ / "out/basictests.h");
    EXPECT_FALSE(s);
    EXPECT_FALSE(s.error.empty());
    EXPECT_EQ(dir_.text_of("out/basictests.h"), "new\n");
}

TEST_F(FilesTest, DeleteFileRemovesFilesOnly) {
    dir_.put("TESTS.hex", "x");
    fs::create_directory(dir_ / "folder");
    EXPECT_TRUE(sys::delete_file(dir_ / "TESTS.hex"));
    EXPECT_FALSE(sys::path_exists(dir_ / "TESTS.hex"));
    EXPECT_TRUE(sys::delete_file(dir_ / "missing.omf"));
    EXPECT_FALSE(sys::delete_file(dir_ / "folder"));
    EXPECT_TRUE(sys::dir_exists(dir_ / "folder"));
}

TEST_F(FilesTest, FileTimesAreWholeSeconds) {
    dir_.put("config.c", "x");
    dir_.put("MASTER.hex", "y");
    const auto stamp = [&](const char* name, long nanoseconds) {
        const timespec times[2] = {{1'700'000'000, nanoseconds}, {1'700'000'000, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / name).c_str(), times, 0), 0);
    };
    stamp("config.c", 900'000'000);
    stamp("MASTER.hex", 100'000'000); // earlier within the same second
    EXPECT_EQ(sys::file_mtime(dir_ / "config.c"), std::optional<std::time_t>(1'700'000'000));
    EXPECT_EQ(sys::file_mtime(dir_ / "MASTER.hex"), sys::file_mtime(dir_ / "config.c"));
    EXPECT_EQ(sys::file_mtime(dir_ / "missing.c"), std::nullopt);
}

TEST_F(FilesTest, ReadTextFileKeepsEveryByte) {
    const std::string text("line\r\nnext\n\0tail", 17);
    dir_.put("qm7310_regs.tab", text);
    fs::create_directory(dir_ / "folder");
    EXPECT_EQ(sys::read_text_file(dir_ / "qm7310_regs.tab"), text);
    EXPECT_EQ(sys::read_text_file(dir_ / "missing.tab"), std::nullopt);
    EXPECT_EQ(sys::read_text_file(dir_ / "folder"), std::nullopt);
}

TEST_F(FilesTest, ReadTextFileTakesEveryByteWhateverTheSize) {
    std::string large(300 * 1024, 'x');
    for (std::size_t i = 0; i < large.size(); i += 997)
        large[i] = static_cast<char>(i % 251);
    for (const std::string& text : {std::string(), std::string("x"), large}) {
        dir_.put("file", text);
        EXPECT_EQ(sys::read_text_file(dir_ / "file"), text) << text.size();
    }
    // The system gives no size for this one.
    const auto status = sys::read_text_file("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(status->find("Name:"), std::string::npos);
}

// For files from outside: only a regular file, no wait on a FIFO, never more than the limit,
// also for a file whose size the system does not tell in advance.
TEST_F(FilesTest, ReadRegularFileTakesOnlyARegularFileWithinTheLimit) {
    const std::string text("<a>\n\0</a>\n", 10);
    dir_.put("state.xml", text);
    dir_.put("empty.xml", "");
    // More than one piece of an unsized read.
    const std::string large(200 * 1024, 'x');
    dir_.put("large.xml", large);
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir_ / "state.xml", dir_ / "link");
    fs::create_symlink("/dev/zero", dir_ / "zero");
    fs::create_symlink(dir_ / "fifo", dir_ / "fifo_link");
    const struct {
        fs::path path;
        std::size_t max_bytes;
        std::optional<std::string> text;
    } cases[] = {
        {dir_ / "state.xml", 10, text},
        {dir_ / "state.xml", 9, std::nullopt},
        {dir_ / "link", 10, text},
        {dir_ / "empty.xml", 0, ""},
        {dir_ / "large.xml", large.size(), large},
        {dir_ / "large.xml", large.size() - 1, std::nullopt},
        {dir_ / "missing.xml", 10, std::nullopt},
        {dir_ / "folder", 10, std::nullopt},
        {dir_ / "fifo", 10, std::nullopt},
        {dir_ / "fifo_link", 10, std::nullopt},
        {dir_ / "zero", 10, std::nullopt},
        {"/dev/null", 10, std::nullopt},
        // Its size reads 0 and its text is longer than 16 bytes.
        {"/proc/self/status", 16, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::read_regular_file(c.path, c.max_bytes), c.text) << c.path;
    EXPECT_NE(sys::read_regular_file("/proc/self/status", 1 << 20).value_or("").find("Pid:"),
              std::string::npos);
}

// What a read of a file that grew while it was read gave.
struct GrowingRead {
    bool grown = false; // the file grew after the reader had taken its size
    bool answered = false;
    std::optional<std::string> text;
};

// True when the traced process's descriptor fd is open on path.
bool is_open_on(pid_t pid, std::uint64_t fd, const fs::path& path) {
    std::error_code ec;
    const fs::path target =
        fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec);
    return !ec && target == fs::canonical(path, ec);
}

// Reads path with sys::read_regular_file in a child process that this one traces. At the
// entry of the child's first read of the file, which comes after its fstat, more is appended
// to the file; then the child goes on alone and sends back what it read.
GrowingRead read_while_it_grows(const fs::path& path, std::size_t max_bytes,
                                const std::string& more) {
    GrowingRead r;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(1);
        ::raise(SIGSTOP);
        const std::optional<std::string> text = sys::read_regular_file(path, max_bytes);
        const std::string answer = text ? "1" + *text : "0";
        for (std::size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(pipe_fds[1], answer.data() + done, answer.size() - done);
            if (n <= 0) ::_exit(1);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    if (pid < 0) {
        ::close(pipe_fds[0]);
        return r;
    }
    int status = 0;
    bool reaped = false;
    // Waits for the child's next stop; false when it ended instead.
    const auto stopped = [&] {
        if (::waitpid(pid, &status, 0) != pid) return false;
        reaped = !WIFSTOPPED(status);
        return !reaped;
    };
    bool tracing = stopped() && ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                                         PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) == 0;
    // From system call stop to system call stop, passing on any other signal.
    int pass_on = 0;
    while (tracing && !r.grown) {
        tracing = ::ptrace(PTRACE_SYSCALL, pid, nullptr, pass_on) == 0 && stopped();
        if (!tracing) break;
        pass_on = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
        __ptrace_syscall_info info{};
        if (pass_on == 0 && ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) > 0 &&
            info.op == PTRACE_SYSCALL_INFO_ENTRY && info.entry.nr == SYS_read &&
            is_open_on(pid, info.entry.args[0], path)) {
            std::ofstream(path, std::ios::binary | std::ios::app) << more;
            r.grown = true;
            ::ptrace(PTRACE_DETACH, pid, nullptr, 0);
        }
    }
    if (!r.grown && !reaped) ::kill(pid, SIGKILL);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    if (!reaped) ::waitpid(pid, &status, 0);
    r.answered = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !answer.empty();
    if (r.answered && answer[0] == '1') r.text = answer.substr(1);
    return r;
}

// A file that grows after its size was taken: the reader gives the whole grown file or,
// past the limit, none of it; never the part that the size promised.
TEST_F(FilesTest, ReadRegularFileTakesAGrowingFileWholeOrNotAtAll) {
    const std::string start = "<a>\n";
    const std::string end = "</a>\n";
    const std::string large(200 * 1024, 'x');
    const struct {
        const char* what;
        std::string more;
        std::size_t max_bytes;
        bool whole;
    } cases[] = {
        {"a few bytes", end, 1024, true},
        {"beyond the first piece", large, 1 << 20, true},
        {"up to the limit", end, start.size() + end.size(), true},
        {"past the limit", end, start.size() + end.size() - 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir_.put("growing.xml", start);
        const GrowingRead r = read_while_it_grows(dir_ / "growing.xml", c.max_bytes, c.more);
        ASSERT_TRUE(r.grown);
        ASSERT_TRUE(r.answered);
        const std::optional<std::string> whole = start + c.more;
        EXPECT_TRUE(r.text == (c.whole ? whole : std::nullopt))
            << (r.text ? std::to_string(r.text->size()) + " bytes" : "nothing") << " read";
    }
}

TEST_F(FilesTest, WriteTextFileReplacesTheFile) {
    dir_.put("qmwavelorestate.xml", "an older and much longer content\n");
    EXPECT_TRUE(sys::write_text_file(dir_ / "qmwavelorestate.xml", "<a>\n</a>\n"));
    EXPECT_TRUE(sys::write_text_file(dir_ / "config.c", "int x;\n"));
    EXPECT_EQ(dir_.text_of("qmwavelorestate.xml"), "<a>\n</a>\n");
    EXPECT_EQ(dir_.text_of("config.c"), "int x;\n");
    EXPECT_EQ(names_in(""), (std::set<std::string>{"qmwavelorestate.xml", "config.c"}));
}

TEST_F(FilesTest, FailedWriteNamesTheFileAndTheSystemsReason) {
    dir_.put("file.c", "x");
    fs::create_directory(dir_ / "folder.c");
    struct Case {
        const char* rel;
        int err;
    };
    const Case cases[] = {
        {"file.c/config.c", ENOTDIR}, {"folder.c", EISDIR}, {"missing/config.c", ENOENT}};
    for (const Case& c : cases) {
        const sys::Status s = sys::write_text_file(dir_ / c.rel, "int x;\n");
        EXPECT_FALSE(s) << c.rel;
        EXPECT_EQ(s.error, "Cannot write " + (dir_ / c.rel).string() + ": " +
                               std::generic_category().message(c.err));
    }
}

// Tests run as root, so permissions cannot make a write fail; a file size limit can, for a
// short text only when the file is committed, for a long one in the middle of the write.
TEST_F(FilesTest, WriteFailingMidwayLeavesThePreviousFileWhole) {
    const std::string previous = "<previous/>\n";
    for (const std::size_t size : {std::size_t{10}, std::size_t{100000}}) {
        dir_.put("qmwavelorestate.xml", previous);
        sys::Status s;
        {
            testsupport::FileSizeLimit limit;
            s = sys::write_text_file(dir_ / "qmwavelorestate.xml", std::string(size, 'x'));
        }
        EXPECT_FALSE(s) << size;
        EXPECT_NE(s.error.find(std::generic_category().message(EFBIG)), std::string::npos)
            << s.error;
        EXPECT_EQ(dir_.text_of("qmwavelorestate.xml"), previous) << size;
        EXPECT_EQ(names_in(""), std::set<std::string>{"qmwavelorestate.xml"})
            << "no temporary left";
    }
}

class TempFileTest : public FilesTest {
  protected:
    testsupport::ScopedEnv tmpdir_{"TMPDIR"};
};

// Owned files begin with their owner, this process.
TEST_F(TempFileTest, CreatesDistinctEmptyFilesInTheTemporaryFolder) {
    tmpdir_.set(dir_.path());
    const struct {
        std::optional<fs::path> (*create)(std::string_view);
        std::string begins;
    } cases[] = {
        {sys::create_temp_file, "vco"},
        {sys::create_owned_temp_file, "vco-" + std::to_string(::getpid()) + "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.begins);
        const auto a = c.create("vco");
        const auto b = c.create("vco");
        ASSERT_TRUE(a && b);
        EXPECT_NE(*a, *b);
        for (const auto& p : {*a, *b}) {
            EXPECT_EQ(p.parent_path(), dir_.path());
            EXPECT_EQ(p.filename().string().rfind(c.begins, 0), 0u) << p;
            EXPECT_TRUE(sys::file_exists(p));
            EXPECT_EQ(dir_.text_of(p), "");
        }
    }
}

TEST_F(TempFileTest, UnusableFolderOrPrefixGivesNoFile) {
    tmpdir_.set(dir_ / "missing");
    EXPECT_EQ(sys::create_temp_file("vco"), std::nullopt);
    tmpdir_.set(dir_.path());
    EXPECT_EQ(sys::create_temp_file("../vco"), std::nullopt);
    EXPECT_TRUE(names_in("").empty());
}

// Owned files name their owner; only those of owners that have ended go.
TEST_F(TempFileTest, OrphanedFilesGoAndThoseOfARunningOwnerStay) {
    tmpdir_.set(dir_.path());
    const auto a = sys::create_owned_temp_file("vco");
    const auto b = sys::create_owned_temp_file("vco");
    ASSERT_TRUE(a && b);
    const std::string own = "vco-" + std::to_string(::getpid()) + "-";
    // No pid reaches 2147483647; this process did not start at tick 1.
    const std::string never = "vco-2147483647-";
    const struct {
        std::string name;
        bool stays;
    } cases[] = {
        {a->filename().string(), true},
        {b->filename().string(), true},
        {never + "5-aB3xYz", false},
        {own + "1-aB3xYz", false},
        {never + "5-aB3xY", true}, // not a name create_owned_temp_file gives
        {never + "5-aB3x.z", true},
        {"vcox-2147483647-5-aB3xYz", true},
        {"vco-x-5-aB3xYz", true},
        {"vco-2147483647-aB3xYz", true},
        {"vcoaB3xYz", true},
    };
    for (const auto& c : cases)
        if (!sys::file_exists(dir_ / c.name)) dir_.put(c.name, "left");
    fs::create_directory(dir_ / (never + "6-aB3xYz"));
    // Named as a dead owner's file, but no file of ours.
    dir_.put("elsewhere/file", "someone's");
    fs::create_symlink(dir_ / "elsewhere/file", dir_ / (never + "7-aB3xYz"));
    fs::create_symlink(dir_ / "elsewhere", dir_ / (never + "8-aB3xYz"));

    sys::delete_orphaned_temp_files("vco");
    for (const auto& c : cases)
        EXPECT_EQ(sys::file_exists(dir_ / c.name), c.stays) << c.name;
    EXPECT_TRUE(sys::dir_exists(dir_ / (never + "6-aB3xYz"))) << "a folder is never deleted";
    for (const char* link : {"7-aB3xYz", "8-aB3xYz"})
        EXPECT_TRUE(fs::is_symlink(dir_ / (never + link))) << "a link is never deleted";
    EXPECT_EQ(dir_.text_of("elsewhere/file"), "someone's");
}

// Run as root in a shared temporary folder, the tool takes only its own user's files: a dead
// owner's file of another user stays. Any user sees it on a file of its own that the clean-up
// of another user leaves; root also on a file given to another user.
TEST_F(TempFileTest, AnotherUsersOrphanedFileStays) {
    tmpdir_.set(dir_.path());
    const std::string ours = "vco-2147483647-5-cD4eFg";
    dir_.put(ours, "left");
    sys::delete_orphaned_temp_files("vco", ::geteuid() + 1);
    EXPECT_TRUE(sys::file_exists(dir_ / ours));
    const std::string theirs = "vco-2147483647-5-aB3xYz";
    const bool root = ::geteuid() == 0;
    if (root) {
        dir_.put(theirs, "left");
        ASSERT_EQ(::chown((dir_ / theirs).c_str(), 65534, 65534), 0);
    }
    sys::delete_orphaned_temp_files("vco");
    if (root) {
        EXPECT_TRUE(sys::file_exists(dir_ / theirs));
    }
    EXPECT_FALSE(sys::file_exists(dir_ / ours));
}

// The start time of process pid in clock ticks after boot, field 22 of /proc/PID/stat as
// proc(5) lays it out, for a process whose name holds no ')'; 0 when it cannot be read.
unsigned long long proc_start_time(pid_t pid) {
    const std::string stat =
        sys::read_text_file("/proc/" + std::to_string(pid) + "/stat").value_or("");
    unsigned long long start = 0;
    const int read = std::sscanf(stat.c_str(),
                                 "%*d (%*[^)]) %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u "
                                 "%*u %*d %*d %*d %*d %*d %*d %llu",
                                 &start);
    return read == 1 ? start : 0;
}

// A child of this process that pauses until it is killed, or ends at once and stays a zombie
// until it is reaped; killed and reaped when it goes.
class ForkedChild {
  public:
    explicit ForkedChild(bool ends) : pid_(::fork()) {
        if (pid_ != 0) return;
        if (ends) ::_exit(0);
        for (;;)
            ::pause();
    }
    ~ForkedChild() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    pid_t pid() const { return pid_; }

  private:
    pid_t pid_;
};

// Owners told by real processes: a live one by its start time, so that a file of an earlier
// process with its pid goes, and a zombie, which has ended though nobody has reaped it.
TEST_F(TempFileTest, OwnersAreToldByTheStartTimeOfTheirProcess) {
    tmpdir_.set(dir_.path());
    const ForkedChild live(false);
    const ForkedChild zombie(true);
    ASSERT_GT(live.pid(), 0);
    ASSERT_GT(zombie.pid(), 0);
    ASSERT_TRUE(
        testsupport::wait_until([&] { return testsupport::proc_state(zombie.pid()) == 'Z'; }));
    const unsigned long long live_start = proc_start_time(live.pid());
    const unsigned long long zombie_start = proc_start_time(zombie.pid());
    ASSERT_NE(live_start, 0u);
    ASSERT_NE(zombie_start, 0u);
    const auto name = [](pid_t pid, unsigned long long start) {
        return "vco-" + std::to_string(pid) + "-" + std::to_string(start) + "-aB3xYz";
    };
    const struct {
        std::string name;
        bool stays;
    } cases[] = {
        {name(live.pid(), live_start), true},
        {name(live.pid(), live_start + 1), false}, // its pid's earlier owner
        {name(zombie.pid(), zombie_start), false},
    };
    for (const auto& c : cases)
        dir_.put(c.name, "left");

    sys::delete_orphaned_temp_files("vco");
    for (const auto& c : cases)
        EXPECT_EQ(sys::file_exists(dir_ / c.name), c.stays) << c.name;
}

} // namespace
