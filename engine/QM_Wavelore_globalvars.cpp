#include "engine/QM_Wavelore_globalvars.h"

const double val_lposcfreq = 640.0;
