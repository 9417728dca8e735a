#include "engine/compute_current.h"

void update_itx() {}

int8_t get_lbt_etsi_limit(double) {
    return 0;
}
