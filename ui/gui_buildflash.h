#pragma once
// Building, flashing and editing the firmware sub-projects of the open project.
#include <filesystem>
#include <string>

// Builds the sub-project ("MASTER", "SLAVE", "TESTS" or "VCOCAL") of projectdir and flashes
// its output. The build counts only when an output file is no older than reference (whole
// seconds; a missing reference fails it). Failures are told in a "Warning" popup, with the
// reason when an old output cannot be deleted or a tool cannot be started.
void build_and_flash(const std::string& name, const std::filesystem::path& reference);

// build_and_flash against the generated config.c.
void compile_and_download(const std::string& name);

// Opens the sub-project's project file for the chosen compiler in the build IDE. Returns
// once the IDE runs on, or has ended: an IDE that ended with an error within a short wait
// has its output shown in a "Warning" popup, and so has a failure to start it.
void open_project_with_zavarizidu(const std::string& name);

void register_gui_buildflash_callbacks();
