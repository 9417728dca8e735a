#pragma once
// Control values, moved in the control's own type (uir::ValueType): int, unsigned char,
// signed char, unsigned int and double for numerics, rings, check boxes and LEDs; text for
// strings, text messages and text boxes. Each returns 0 or a UIE_ status (ui_constants.h).
//
// - A value written is read back exactly in the control's type. Another numeric type
//   converts as value_conv.h says (as C++ converts); text and numbers do not mix
//   (UIE_TYPE_MISMATCH).
// - SetCtrlVal never fires a callback.
// - A ring yields its selected item's value (UIE_EMPTY_RING without items, the output
//   untouched). Writing selects the first item with that value; a value the ring does not
//   list is refused with UIE_NOT_IN_LIST and the ring stays as it was.
// - A check box or LED holds 0 or 1: any nonzero value writes 1.
// - A numeric with range checking on coerces a written value into [min, max]; with it off
//   any value is kept.
// - A text box moves its whole text: its lines joined by '\n'; writing replaces every line.

#include <string>

int GetCtrlVal(int panel, int control, int* value);
int GetCtrlVal(int panel, int control, unsigned char* value);
int GetCtrlVal(int panel, int control, signed char* value);
int GetCtrlVal(int panel, int control, unsigned int* value);
int GetCtrlVal(int panel, int control, double* value);
int GetCtrlVal(int panel, int control, std::string* value);

int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, unsigned char value);
int SetCtrlVal(int panel, int control, signed char value);
int SetCtrlVal(int panel, int control, unsigned int value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlVal(int panel, int control, const std::string& value);
int SetCtrlVal(int panel, int control, const char* value);

// Puts back the value the control had when its panel was loaded (a ring's default item, a
// text box's default lines); its other attributes, items and plots stay as they are.
int DefaultCtrl(int panel, int control);
// The same for every control of the panel.
int DefaultPanel(int panel);

namespace ui {

struct ControlState;

// The resource default of a freshly loaded control, through the same rules.
void set_default_value(ControlState& c);

// v as the numeric control holds a typed value: in its type (saturating, not wrapping) and
// in its held range. v itself for a control that is not numeric or does not exist.
double held_in_range(int panel, int control, double v);

} // namespace ui
