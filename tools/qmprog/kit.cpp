/*
 * Finds the per-user folder for the flashed image and writes the image there. store_in_kit calls
 * kit_dir, creates the folder tree, then writes the file, and stops at the first failure with a
 * Status giving the reason.
 */
#include "tools/qmprog/kit.h"

#include "platform/sys/files.h"

#include <cstdlib>
#include <system_error>

namespace qmprog {

namespace fs = std::filesystem;

std::optional<fs::path> kit_dir() {
    // A relative XDG_STATE_HOME is to be ignored, as the XDG base directory rules say.
    fs::path state;
    // An empty XDG_STATE_HOME is not absolute, so HOME is used instead.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && fs::path(xdg).is_absolute())
        state = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        state = fs::path(home) / ".local" / "state";
    else
        return std::nullopt;
    return state / "qm-wavelore" / "kit";
}

sys::Status store_in_kit(std::string_view image, fs::path& path) {
    const std::optional<fs::path> dir = kit_dir();
    if (!dir) return sys::Status::failure("neither XDG_STATE_HOME nor HOME is set");
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec) return sys::Status::failure("cannot make " + dir->string() + ": " + ec.message());
    // path is set before writing, so it names the target even when the write fails.
    path = *dir / kit_image_name;
    return sys::write_text_file(path, image);
}

} // namespace qmprog
