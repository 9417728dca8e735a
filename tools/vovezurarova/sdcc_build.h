#pragma once
// Compiles every C unit of a project with SDCC and links the objects into its image.
#include "tools/vovezurarova/cbp_project.h"

#include <filesystem>
#include <ostream>

namespace vovezurarova {

// Each command and the compiler's messages go to out. The old image is removed first, so a
// failed build leaves none. True when the image was written.
bool sdcc_build(const CbpProject& project, const std::filesystem::path& sdcc, std::ostream& out);

} // namespace vovezurarova
