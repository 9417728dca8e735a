#pragma once
// A fresh folder in the system temporary folder for one test, removed with all it holds.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace testsupport {

class TempDir {
  public:
    // The folder is named prefix + a unique tail; throws when it cannot be made.
    explicit TempDir(const std::string& prefix) {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (::mkdtemp(name.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
        path_ = name;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }

    // Writes the bytes of text to rel, making its parent folders.
    void put(const std::filesystem::path& rel, const std::string& text) const {
        std::filesystem::create_directories((path_ / rel).parent_path());
        std::ofstream(path_ / rel, std::ios::binary) << text;
    }
    // Every byte of the regular file rel; no value when there is none to read.
    std::optional<std::string> text_of(const std::filesystem::path& rel) const {
        if (!std::filesystem::is_regular_file(path_ / rel)) return std::nullopt;
        std::ifstream in(path_ / rel, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::filesystem::path path_;
};

} // namespace testsupport
