/*
 * Keeps the registered callbacks in name-keyed maps, one map for each function pointer type, so a
 * control callback and a menu callback may share a name. RegisterCallback stores a function or
 * erases the name on null. The lookups return null for unknown names, and unregistered_callbacks
 * checks the names in the panels against these maps.
 */
#include "platform/ui/callbacks.h"

#include <map>

namespace ui {

namespace {

// One function-local static map for each F, made on first use; names match exactly, case included.
template <class F> std::map<std::string, F>& registry() {
    static std::map<std::string, F> r;
    return r;
}

// Null erases the name, so the maps never hold a null, and registering a name again overwrites its
// function.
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

std::vector<UnregisteredCallback> unregistered_callbacks(const std::vector<uir::Panel>& panels) {
    std::vector<UnregisteredCallback> missing;
    for (const uir::Panel& panel : panels) {
        for (const uir::Control& c : panel.controls)
            if (!c.callback.empty() && !find_ctrl_callback(c.callback))
                missing.push_back({c.callback, panel.constant, "control " + c.constant});
        for (const uir::Menu& menu : panel.menus)
            for (const uir::MenuItem& item : menu.items)
                if (!item.callback.empty() && !find_menu_callback(item.callback))
                    missing.push_back({item.callback, panel.constant,
                                       "menu item " + menu.label + " > " + item.label});
    }
    return missing;
}

} // namespace ui

void RegisterCallback(const std::string& name, CtrlCallbackPtr callback) {
    ui::put(name, callback);
}

void RegisterCallback(const std::string& name, MenuCallbackPtr callback) {
    ui::put(name, callback);
}
