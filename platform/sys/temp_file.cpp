#include "platform/sys/temp_file.h"

#include "platform/sys/files.h"

#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace sys {

std::optional<std::filesystem::path> create_temp_file(std::string_view prefix) {
    if (prefix.find('/') != std::string_view::npos) return std::nullopt;
    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path(ec);
    if (ec) return std::nullopt;
    std::string name = (dir / prefix).string() + "XXXXXX";
    // mkostemp creates the file, so no other process can take the name first.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return std::filesystem::path(name);
}

void delete_temp_file(const std::filesystem::path& p) {
    if (const Status deleted = delete_file(p); !deleted)
        std::fprintf(stderr, "%s\n", deleted.error.c_str());
}

} // namespace sys
