#include "platform/sys/files.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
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
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // In one piece when the system knows the size (one byte more sees the end at once); a
    // file that grows meanwhile, or one of unknown size, is read on to its end.
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0 && st.st_size > 0;
    std::string text(sized ? static_cast<std::size_t>(st.st_size) + 1 : 64 * 1024, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == text.size()) text.resize(2 * text.size());
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n > 0) {
            used += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    text.resize(used);
    return text;
}

Status write_text_file(const fs::path& p, std::string_view text) {
    QSaveFile file(QFile::decodeName(p.c_str()));
    const auto failed = [&] {
        return Status::failure("Cannot write " + p.string() + ": " +
                               file.errorString().toStdString());
    };
    // Unbuffered: a buffered write that fails only at commit would still be committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed();
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size) return failed();
    if (!file.commit()) return failed();
    return {};
}

} // namespace sys
