#include "engine/settings_phy.h"

double get_br() {
    return 0.0;
}

double get_xtal_frequency() {
    return 0.0;
}
