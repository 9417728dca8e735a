#pragma once
// Project management: new, open, close, calculate, save; the external tool folders.
#include "engine/QM_Wavelore_globalvars.h"

void InitNewProjectPnl();
void calcregs();
void saveout(int copy);

// Finds both tool folders: the registry, else the stand-ins beside the program; shows a
// message for each tool that is missing.
void read_zavarizidu_path();
