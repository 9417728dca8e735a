#include "platform/sys/files.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace sys {

namespace {

std::string errno_text(int err) {
    return std::generic_category().message(err);
}

// Closes a file descriptor at the end of its scope.
class FdGuard {
  public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// The rest of what fd holds; no value on a read error or when that is more than max_bytes,
// however far the file grows meanwhile. expected: the size the system reports (0: unknown).
// A file of that size is read in one piece: the read asks for one byte more, and when no more
// comes the end is seen without another read.
std::optional<std::string> read_all(int fd, std::size_t max_bytes, std::size_t expected) {
    // Reading one byte past max_bytes tells that the file is larger.
    const std::size_t room_limit =
        max_bytes == std::numeric_limits<std::size_t>::max() ? max_bytes : max_bytes + 1;
    std::string text(std::min(expected > 0 ? expected + 1 : 64 * 1024, room_limit), '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == text.size()) text.resize(std::min(2 * text.size(), room_limit));
        const std::size_t asked = text.size() - used;
        const ssize_t n = ::read(fd, text.data() + used, asked);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        used += static_cast<std::size_t>(n);
        if (used > max_bytes) return std::nullopt;
        if (used == expected && static_cast<std::size_t>(n) < asked) break;
    }
    text.resize(used);
    return text;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

} // namespace

bool path_exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

bool file_exists(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool dir_exists(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

MakeDirResult make_dir(const fs::path& dir) {
    if (::mkdir(dir.c_str(), 0777) == 0) return {true, false, {}};
    const int err = errno;
    if (err == EEXIST && dir_exists(dir)) return {true, true, {}};
    return {false, false, "Cannot create folder " + dir.string() + ": " + errno_text(err)};
}

Status copy_file(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return Status::failure("Cannot copy " + from.string() + " to " + to.string() + ": " +
                               ec.message());
    return {};
}

Status copy_dir_files(const fs::path& from_dir, const fs::path& to_dir) {
    if (!dir_exists(to_dir)) return Status::failure("No folder " + to_dir.string());
    std::vector<std::string> failures;
    std::error_code ec;
    fs::directory_iterator it(from_dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        const Status s = sys::copy_file(it->path(), to_dir / it->path().filename());
        if (!s) failures.push_back(s.error);
    }
    if (ec) failures.push_back("Cannot read folder " + from_dir.string() + ": " + ec.message());
    if (!failures.empty()) return Status::failure(join_lines(failures));
    return {};
}

Status delete_file(const fs::path& p) {
    if (::unlink(p.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) return {};
    return Status::failure("Cannot delete " + p.string() + ": " + errno_text(errno));
}

std::optional<std::time_t> file_mtime(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return st.st_mtim.tv_sec;
}

std::optional<std::string> read_text_file(const fs::path& p) {
    const FdGuard fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::nullopt;
    // A size the system does not know (0) is read on in growing pieces.
    struct stat st {};
    const std::size_t size =
        ::fstat(fd.get(), &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    return read_all(fd.get(), std::numeric_limits<std::size_t>::max(), size);
}

std::optional<std::string> read_regular_file(const fs::path& p, std::size_t max_bytes) {
    // The type is known before the open, so a FIFO or a device is never opened; O_NONBLOCK
    // and fstat refuse one that replaces the file in between. A regular file ignores
    // O_NONBLOCK.
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const FdGuard fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > max_bytes) return std::nullopt;
    return read_all(fd.get(), max_bytes, static_cast<std::size_t>(st.st_size));
}

Status write_text_file(const fs::path& p, std::string_view text) {
    const auto failed = [&](const std::string& why) {
        return Status::failure("Cannot write " + p.string() + ": " + why);
    };
    // QSaveFile words this case in its own terms; the reason should be the system's.
    if (dir_exists(p)) return failed(errno_text(EISDIR));
    QSaveFile file(QFile::decodeName(p.c_str()));
    const auto qt_failed = [&] { return failed(file.errorString().toStdString()); };
    // Unbuffered: a buffered write that fails only at commit would still be committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return qt_failed();
    // A short write leaves no error text; writing the rest fails with the system's reason.
    for (std::size_t done = 0; done < text.size();) {
        const qint64 n = file.write(text.data() + done, static_cast<qint64>(text.size() - done));
        if (n <= 0) return qt_failed();
        done += static_cast<std::size_t>(n);
    }
    if (!file.commit()) return qt_failed();
    return {};
}

} // namespace sys
