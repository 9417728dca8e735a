/*
 * Defines the engine constants and tables that the header declares, and the project and tool
 * folder paths, which hold empty paths until something assigns them.
 */
#include "engine/QM_Wavelore_globalvars.h"

const double val_lposcfreq = 640.0;

const int ptab[PTAB_SIZE] = {170,  191,  209,  236,  271,  306,  342,  383,  431,
                             480,  519,  580,  656,  747,  862,  982,  1030, 1193,
                             1404, 1536, 1792, 2048, 2516, 3072, 3840, 4095};
const int val_MAXFREQGAIND = 13;
const double excess_bandwidth = 1.1;

std::filesystem::path projectdir;
std::filesystem::path vovezurarova_path;
std::filesystem::path qmprog_path;

const char version[] = "QM-WaveLore v2.6";
const char versionmin[] = "c";
