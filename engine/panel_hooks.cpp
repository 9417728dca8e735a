/*
 * Holds the one global hook table and checks at compile time that for_each_panel_hook reaches
 * every entry of PanelHooks exactly once. The checks run the walker over an empty PanelHooks{} in
 * constant evaluation, so the walker must stay constexpr. first_missing_panel_hook uses the same
 * walker to report which entry start-up left unfilled.
 */
#include "engine/panel_hooks.h"

#include <array>
#include <cstddef>

PanelHooks panel_hooks;

namespace {

// How many entries for_each_panel_hook lists.
constexpr int listed_entries = [] {
    int n = 0;
    const PanelHooks h{};
    for_each_panel_hook(h, [&n](const char*, const auto&) { ++n; });
    return n;
}();

constexpr bool listed_once_each() {
    const PanelHooks h{};
    // Sized from listed_entries. A walker that stores past this size fails constant evaluation, so
    // the static_assert that uses this function fails to compile.
    std::array<const void*, listed_entries> at{};
    std::size_t n = 0;
    for_each_panel_hook(h, [&](const char*, const auto& entry) { at[n++] = &entry; });
    for (std::size_t i = 0; i < at.size(); ++i)
        for (std::size_t j = i + 1; j < at.size(); ++j)
            if (at[i] == at[j]) return false;
    return true;
}

// Every entry is a function pointer, listed once: the list covers the whole record.
static_assert(listed_entries * sizeof(void (*)()) == sizeof(PanelHooks));
static_assert(listed_once_each());

} // namespace

const char* first_missing_panel_hook(const PanelHooks& h) {
    const char* missing = nullptr;
    // The !missing test keeps the first empty name in record order. Later empty entries cannot
    // replace it.
    for_each_panel_hook(h, [&missing](const char* name, const auto& entry) {
        if (!missing && !entry) missing = name;
    });
    return missing;
}
