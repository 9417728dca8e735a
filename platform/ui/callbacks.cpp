#include "platform/ui/callbacks.h"

#include <map>

namespace ui {

namespace {

template <class F> std::map<std::string, F>& registry() {
    static std::map<std::string, F> r;
    return r;
}

template <class F> void put(const std::string& name, F f) {
    if (f)
        registry<F>()[name] = f;
    else
        registry<F>().erase(name);
}

template <class F> F find(const std::string& name) {
    auto it = registry<F>().find(name);
    return it == registry<F>().end() ? nullptr : it->second;
}

} // namespace

CtrlCallbackPtr find_ctrl_callback(const std::string& name) {
    return find<CtrlCallbackPtr>(name);
}
MenuCallbackPtr find_menu_callback(const std::string& name) {
    return find<MenuCallbackPtr>(name);
}

void clear_callbacks() {
    registry<CtrlCallbackPtr>().clear();
    registry<MenuCallbackPtr>().clear();
}

} // namespace ui

void RegisterCallback(const std::string& name, CtrlCallbackPtr callback) {
    ui::put(name, callback);
}

void RegisterCallback(const std::string& name, MenuCallbackPtr callback) {
    ui::put(name, callback);
}
