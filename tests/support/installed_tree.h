#pragma once
// A program folder laid out as installed: <prefix>/bin, and the data and bundled tool folders
// where the install puts them (the build gives their places from bin/ as QMW_DATADIR_FROM_BIN
// and QMW_TOOLSDIR_FROM_BIN). The data folder is made, the tool folder is not.
#include <filesystem>

namespace testsupport {

struct InstalledTree {
    explicit InstalledTree(const std::filesystem::path& prefix)
        : bin(prefix / "bin"), data((bin / QMW_DATADIR_FROM_BIN).lexically_normal()),
          tools((bin / QMW_TOOLSDIR_FROM_BIN).lexically_normal()) {
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(data);
    }

    std::filesystem::path bin, data, tools;
};

} // namespace testsupport
