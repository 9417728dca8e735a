#pragma once
// Ring items: a label and a value each, in insertion order; values may repeat. Indices count
// from 0. Each returns 0 or a UIE_ status. The ring's value is its selected item's (values.h).
#include <string>

// Inserts before index (-1 or the item count appends). The selection stays on its item; the
// first item of an empty ring becomes selected.
int InsertListItem(int panel, int control, int index, const std::string& label, int value);
int InsertListItem(int panel, int control, int index, const std::string& label, double value);

// Deletes count items from index on; count -1 deletes every item from index to the end.
// A selection among them moves to the item now at index, else to the last item.
int DeleteListItem(int panel, int control, int index, int count);

int GetNumListItems(int panel, int control, int* count);

// The label and the value (in the ring's type, read as value_conv.h converts) of item index.
int GetLabelFromIndex(int panel, int control, int index, std::string* label);
int GetValueFromIndex(int panel, int control, int index, int* value);
int GetValueFromIndex(int panel, int control, int index, double* value);

// The first item with that value (converted to the ring's type); UIE_NOT_IN_LIST if none.
int GetIndexFromValue(int panel, int control, int* index, int value);
int GetIndexFromValue(int panel, int control, int* index, double value);

// The selected item; -1 for an empty ring.
int GetCtrlIndex(int panel, int control, int* index);
int SetCtrlIndex(int panel, int control, int index);
