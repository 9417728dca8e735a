#pragma once
// Project management: new, open, close, calculate, save; the external tool folders.
#include <filesystem>

// The bin folders of the build tool and of the debugger and flash tool, found at start-up.
extern std::filesystem::path vovezurarova_path;
extern std::filesystem::path qmprog_path;

void InitNewProjectPnl();
void calcregs();
void saveout(int copy);

// Finds both tool folders: the registry, else the stand-ins beside the program; shows a
// message for each tool that is missing.
void read_zavarizidu_path();
