/*
 * Merges the limits that an action reports into one list with one entry per setting. A file-local
 * list gathers the notes of the running action until take_applied_limits returns it and starts a
 * new one.
 */
#include "engine/applied_limits.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

AppliedLimits action_limits;

} // namespace

void AppliedLimits::add(AppliedLimit l) {
    const auto same = std::ranges::find(items_, l.setting, &AppliedLimit::setting);
    if (same != items_.end()) {
        // The merged entry takes the newer message but stays held if the older one was, so a later
        // told-only note cannot hide a change.
        l.held = l.held || same->held;
        *same = std::move(l);
    } else {
        items_.push_back(std::move(l));
    }
}

void AppliedLimits::add(const AppliedLimits& other) {
    for (const AppliedLimit& l : other.items_)
        add(l);
}

bool AppliedLimits::held() const {
    return std::ranges::any_of(items_, &AppliedLimit::held);
}

std::string AppliedLimits::text() const {
    std::string text;
    for (const AppliedLimit& l : items_)
        text += (text.empty() ? "" : "\n\n") + l.message;
    return text;
}

AppliedLimit time_limit(const std::string& what, const std::string& counter,
                        const std::string& limit) {
    return {what, what + " is longer than " + counter + " can count.\nIt has been limited to " +
                      limit + "."};
}

std::string seconds_text(double s) {
    // "%.3f" of any double: up to 309 digits, sign, point, three decimals and the end.
    char text[std::numeric_limits<double>::max_exponent10 + 8];
    std::snprintf(text, sizeof text, "%.3f", s);
    return std::string(text) + " s";
}

void note_applied_limits(const AppliedLimits& limits) {
    action_limits.add(limits);
}

AppliedLimits take_applied_limits() {
    // Exchanging with an empty list means a second take in the same action returns nothing.
    return std::exchange(action_limits, {});
}
