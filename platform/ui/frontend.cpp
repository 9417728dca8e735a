/*
 * Holds the installed front-end as one unowned pointer, null until install_front_end sets it.
 */
#include "platform/ui/frontend.h"

namespace ui {

namespace {

FrontEnd*& installed() {
    static FrontEnd* f = nullptr;
    return f;
}

} // namespace

void install_front_end(FrontEnd* front_end) {
    installed() = front_end;
}
FrontEnd* front_end() {
    return installed();
}

} // namespace ui
