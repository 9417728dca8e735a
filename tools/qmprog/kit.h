#pragma once
// The simulated kit: the image last flashed, kept in the user's state folder.
#include "platform/sys/status.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qmprog {

// $XDG_STATE_HOME/qm-wavelore/kit, else ~/.local/state/qm-wavelore/kit; no value when
// neither an absolute XDG_STATE_HOME nor HOME is set.
std::optional<std::filesystem::path> kit_dir();

// The file that holds the flashed image in the kit folder.
inline constexpr std::string_view kit_image_name = "firmware.hex";

// Replaces the kit's image with the text of a checked image; makes the folder when needed.
// On success path is the file written.
sys::Status store_in_kit(std::string_view image, std::filesystem::path& path);

} // namespace qmprog
