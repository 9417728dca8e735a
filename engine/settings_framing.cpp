#include "engine/settings_framing.h"

#include "engine/state.h"

void len_enable_sideeffects() {
    state_set_addrpos(1);
    state_set_lenpos(0);
    state_set_lenbits(8);
    // PN9 compatibility framing (11) keeps its own length offset.
    if (state_get_framingmode() != 11) state_set_lenoffs(0);
}

void len_disable_sideeffects() {
    state_set_addrpos(0);
    state_set_lenpos(0);
    state_set_lenbits(0);
}
