#pragma once
// The settings that an action changed of its own accord, with the sentence that tells the user
// so: those that the rules held to what the firmware or a timer counts, those that a callback
// chose for the user (the VCO that reaches a carrier), and the settings that the rules cannot
// hold so that the link works, told without a change. The rules return them; the ui says those
// of one action once, after it, when the panels show its result, in one warning.
#include <string>
#include <vector>

struct AppliedLimit {
    std::string setting; // what was limited; a later limit of the same setting replaces it
    std::string message; // what the user reads
    bool held = true;    // the setting was changed; false: told as it stands
};

class [[nodiscard]] AppliedLimits {
  public:
    AppliedLimits() = default;
    AppliedLimits(AppliedLimit l) { add(std::move(l)); } // NOLINT: a single limit is a list

    // A limit of a setting already in the list replaces that one, in its place: only the value
    // that a setting was left at is told, and it counts as held when either was.
    void add(AppliedLimit l);
    void add(const AppliedLimits& other);
    bool empty() const { return items_.empty(); }
    // Whether a setting was changed, not only told.
    bool held() const;
    const std::vector<AppliedLimit>& items() const { return items_; }
    // The messages in their order, a blank line apart.
    std::string text() const;

  private:
    std::vector<AppliedLimit> items_;
};

// "<what> is longer than <counter> can count.\nIt has been limited to <limit>."
AppliedLimit time_limit(const std::string& what, const std::string& counter,
                        const std::string& limit);
// A time in s as the warnings show it: "%.3f s".
std::string seconds_text(double s);

// The limits applied during the action that runs: what modified and the state-file reader
// applied, until the ui takes them.
void note_applied_limits(const AppliedLimits& limits);
AppliedLimits take_applied_limits();
