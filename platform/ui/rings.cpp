/*
 * Carries out the list operations of ring controls on a control's items and selected index. Every
 * entry point goes through ring(), which adds a kind check to the panel and control look-up and
 * reports UIE_WRONG_KIND for a control that is not a ring. Values are compared and returned after
 * store_as for the ring's own type, so a value is handled as the ring stores it rather than as it
 * was passed. Inserting and deleting adjust selected so that it stays on the same item, or falls
 * back as rings.h describes. Changes to the item list notify ListItems; a change of selection
 * notifies Value.
 */
#include "platform/ui/rings.h"

#include "platform/ui/model.h"
#include "platform/ui/observer.h"
#include "platform/ui/ui_constants.h"
#include "platform/ui/value_conv.h"

#include <algorithm>

namespace ui {

namespace {

// Returns null with status set both for a bad handle and for a control of another kind.
ControlState* ring(int panel, int control, int& status) {
    ControlState* c = control_or_status(panel, control, status);
    if (c && c->def.kind != uir::Kind::Ring) {
        status = UIE_WRONG_KIND;
        return nullptr;
    }
    return c;
}

int insert_item(int panel, int control, int index, const std::string& label, double value) {
    int status;
    ControlState* r = ring(panel, control, status);
    if (!r) return status;
    const int count = static_cast<int>(r->items.size());
    // -1 means append; with 3 items it becomes index 3.
    if (index == -1) index = count;
    // index may equal count, which appends; anything beyond that is refused.
    if (index < 0 || index > count) return UIE_BAD_INDEX;
    r->items.insert(r->items.begin() + index, uir::Item{label, value});
    // An empty ring selects its first new item. Otherwise an insert at or before the selection
    // shifts it. For example, with selected 2, an insert at 1 moves it to 3, while an insert at 3
    // leaves it at 2.
    if (r->selected < 0)
        r->selected = 0;
    else if (index <= r->selected)
        ++r->selected;
    notify({Change::ListItems, panel, control});
    return UIE_NONE;
}

int index_from_value(int panel, int control, int* index, double value) {
    if (!index) return UIE_BAD_ARGUMENT;
    int status;
    const ControlState* r = ring(panel, control, status);
    if (!r) return status;
    // The wanted value and each item's value go through the same store_as, so both sides are
    // compared in the ring's type.
    const double v = store_as(r->type, value);
    // Values may repeat, so the lowest matching index wins.
    for (std::size_t i = 0; i < r->items.size(); ++i) {
        if (store_as(r->type, r->items[i].value) == v) {
            *index = static_cast<int>(i);
            return UIE_NONE;
        }
    }
    return UIE_NOT_IN_LIST;
}

template <class T> int value_from_index(int panel, int control, int index, T* value) {
    if (!value) return UIE_BAD_ARGUMENT;
    int status;
    const ControlState* r = ring(panel, control, status);
    if (!r) return status;
    if (index < 0 || index >= static_cast<int>(r->items.size())) return UIE_BAD_INDEX;
    *value = load_as<T>(r->type, store_as(r->type, r->items[index].value));
    return UIE_NONE;
}

} // namespace

} // namespace ui

int InsertListItem(int panel, int control, int index, const std::string& label, int value) {
    return ui::insert_item(panel, control, index, label, value);
}

int InsertListItem(int panel, int control, int index, const std::string& label, double value) {
    return ui::insert_item(panel, control, index, label, value);
}

int DeleteListItem(int panel, int control, int index, int count) {
    int status;
    ui::ControlState* r = ui::ring(panel, control, status);
    if (!r) return status;
    const int n = static_cast<int>(r->items.size());
    // Example: with 5 items and index 2, count becomes 3. An index past the end makes count
    // negative, and the check below refuses it.
    if (count == -1) count = n - index;
    // index equal to n with count 0 is allowed; nothing is erased, but observers are still told.
    if (index < 0 || count < 0 || index > n || count > n - index) return UIE_BAD_INDEX;
    r->items.erase(r->items.begin() + index, r->items.begin() + index + count);
    const int left = n - count;
    // With 5 items and selected 4, deleting 2 items at 1 leaves selected 2. If the selection was
    // among the deleted items, it moves to index, capped at the new last item. Deleting every item
    // gives min(index, -1) = -1, the empty-ring value. A selection of -1 is left as it is.
    if (r->selected >= index + count)
        r->selected -= count;
    else if (r->selected >= index)
        r->selected = std::min(index, left - 1);
    ui::notify({ui::Change::ListItems, panel, control});
    return UIE_NONE;
}

int GetNumListItems(int panel, int control, int* count) {
    if (!count) return UIE_BAD_ARGUMENT;
    int status;
    const ui::ControlState* r = ui::ring(panel, control, status);
    if (!r) return status;
    *count = static_cast<int>(r->items.size());
    return UIE_NONE;
}

int GetLabelFromIndex(int panel, int control, int index, std::string* label) {
    if (!label) return UIE_BAD_ARGUMENT;
    int status;
    const ui::ControlState* r = ui::ring(panel, control, status);
    if (!r) return status;
    if (index < 0 || index >= static_cast<int>(r->items.size())) return UIE_BAD_INDEX;
    *label = r->items[index].label;
    return UIE_NONE;
}

int GetValueFromIndex(int panel, int control, int index, int* value) {
    return ui::value_from_index(panel, control, index, value);
}

int GetValueFromIndex(int panel, int control, int index, double* value) {
    return ui::value_from_index(panel, control, index, value);
}

int GetIndexFromValue(int panel, int control, int* index, int value) {
    return ui::index_from_value(panel, control, index, value);
}

int GetIndexFromValue(int panel, int control, int* index, double value) {
    return ui::index_from_value(panel, control, index, value);
}

int GetCtrlIndex(int panel, int control, int* index) {
    if (!index) return UIE_BAD_ARGUMENT;
    int status;
    const ui::ControlState* r = ui::ring(panel, control, status);
    if (!r) return status;
    *index = r->selected;
    return UIE_NONE;
}

int SetCtrlIndex(int panel, int control, int index) {
    int status;
    ui::ControlState* r = ui::ring(panel, control, status);
    if (!r) return status;
    // -1 cannot be set here; only a valid item index is accepted.
    if (index < 0 || index >= static_cast<int>(r->items.size())) return UIE_BAD_INDEX;
    r->selected = index;
    // Observers are told even when the index is already selected.
    ui::notify({ui::Change::Value, panel, control});
    return UIE_NONE;
}
