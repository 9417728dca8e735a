#pragma once
// The user-interface resource: the 12 panels that start-up loads, in panel-number order; the
// main panel carries the menu bar.
//
// Layout hints: a control's group is the title of the group box that holds it (groups appear
// in the order of their first control); an empty group holds the panel's own buttons, below
// the boxes. Row and column count from 0 inside the group; a control's cell holds its label,
// its field and its unit. A decoration draws nothing of its own: it stands for a group's frame
// (its label is that group's title) or for an unnamed frame.
#include "platform/ui/uir.h"

#include <vector>

const std::vector<uir::Panel>& qm_wavelore_resource();
