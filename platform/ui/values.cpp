/*
 * Implements GetCtrlVal, SetCtrlVal and DefaultCtrl over a control's ControlState. Numeric writes
 * go through set_number to write_number, which acts by kind. A ring selects its first matching
 * item, a check box or LED stores 0 or 1, and any other numeric stores its coerced value in
 * c.number. get_number reads values back through load_as in the control's own type. Text goes to
 * c.text, or for text boxes through ResetTextBox and join_lines. Successful writes notify
 * Change::Value. set_default_value reuses write_number, so resource defaults follow the same rules
 * as written values.
 */
#include "platform/ui/values.h"

#include "platform/ui/model.h"
#include "platform/ui/observer.h"
#include "platform/ui/textboxes.h"
#include "platform/ui/ui_constants.h"
#include "platform/ui/value_conv.h"

#include <algorithm>

namespace ui {

namespace {

// v as a numeric control (not a ring, box or LED) stores it: in the control's type, and held
// to its range while the control checks it.
template <class T> double coerced(const ControlState& c, T v) {
    // After clamping, the value is stored again so that the bound is itself a value of the type.
    // For an Int control with check on and max 9.5, writing 12.7 stores 9.
    const double s = store_as(c.type, v);
    // min/max rather than std::clamp: a range with min > max must not be undefined.
    return c.check_range ? store_as(c.type, std::min(std::max(s, c.min), c.max)) : s;
}

// Only returns a status. The caller decides whether to notify.
template <class T> int write_number(ControlState& c, T v) {
    if (!is_numeric(c.type)) return UIE_TYPE_MISMATCH;
    switch (c.def.kind) {
    case uir::Kind::Ring: {
        const double s = store_as(c.type, v);
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            // Both sides are converted to the control's type before comparing. An Int ring listing
            // 3 therefore matches a written 3.9.
            if (store_as(c.type, c.items[i].value) == s) {
                c.selected = static_cast<int>(i);
                return UIE_NONE;
            }
        }
        return UIE_NOT_IN_LIST;
    }
    case uir::Kind::CheckBox:
    case uir::Kind::Led:
        // The written value decides, not its conversion: 0.5 is on.
        c.number = v != 0 ? 1 : 0;
        return UIE_NONE;
    default:
        c.number = coerced(c, v);
        return UIE_NONE;
    }
}

// Notifies only on success, so a value refused with UIE_NOT_IN_LIST changes nothing and sends
// nothing.
template <class T> int set_number(int panel, int control, T v) {
    int status;
    ControlState* c = control_or_status(panel, control, status);
    if (!c) return status;
    status = write_number(*c, v);
    if (status == UIE_NONE) notify({Change::Value, panel, control});
    return status;
}

template <class T> int get_number(int panel, int control, T* out) {
    if (!out) return UIE_BAD_ARGUMENT;
    int status;
    const ControlState* c = control_or_status(panel, control, status);
    if (!c) return status;
    if (!is_numeric(c->type)) return UIE_TYPE_MISMATCH;
    // The item value is first held in the control's type and then read as T. An Int ring item of
    // 2.5 therefore reads as 2, even into a double.
    if (c->def.kind == uir::Kind::Ring) {
        if (c->selected < 0) return UIE_EMPTY_RING;
        *out = load_as<T>(c->type, store_as(c->type, c->items[c->selected].value));
    } else {
        *out = load_as<T>(c->type, c->number);
    }
    return UIE_NONE;
}

} // namespace

double held_in_range(int panel, int control, double v) {
    int status;
    const ControlState* c = control_or_status(panel, control, status);
    // For a UChar numeric, v = 300 gives 255, because a double source saturates in convert_number.
    // Without range checking the result is 255, and with it the result is also clamped to min and
    // max.
    if (!c || c->def.kind != uir::Kind::Numeric || !is_numeric(c->type)) return v;
    // As a typed number comes: a count beyond the type saturates, not wraps.
    return load_as<double>(c->type, coerced(*c, v));
}

void set_default_value(ControlState& c) {
    if (c.type == uir::ValueType::Text) {
        if (c.def.kind == uir::Kind::TextBox)
            c.lines = split_lines(c.def.text);
        else
            c.text = c.def.text;
    } else if (is_numeric(c.type) && write_number(c, c.def.value) != UIE_NONE) {
        c.selected = c.items.empty() ? -1 : 0;
    }
}

} // namespace ui

using ui::ControlState;

int GetCtrlVal(int panel, int control, int* value) {
    return ui::get_number(panel, control, value);
}
int GetCtrlVal(int panel, int control, unsigned char* value) {
    return ui::get_number(panel, control, value);
}
int GetCtrlVal(int panel, int control, signed char* value) {
    return ui::get_number(panel, control, value);
}
int GetCtrlVal(int panel, int control, unsigned int* value) {
    return ui::get_number(panel, control, value);
}
int GetCtrlVal(int panel, int control, double* value) {
    return ui::get_number(panel, control, value);
}

int GetCtrlVal(int panel, int control, std::string* value) {
    if (!value) return UIE_BAD_ARGUMENT;
    int status;
    const ControlState* c = ui::control_or_status(panel, control, status);
    if (!c) return status;
    if (c->type != uir::ValueType::Text) return UIE_TYPE_MISMATCH;
    *value = c->def.kind == uir::Kind::TextBox ? ui::join_lines(c->lines) : c->text;
    return UIE_NONE;
}

int SetCtrlVal(int panel, int control, int value) {
    return ui::set_number(panel, control, value);
}
int SetCtrlVal(int panel, int control, unsigned char value) {
    return ui::set_number(panel, control, value);
}
int SetCtrlVal(int panel, int control, signed char value) {
    return ui::set_number(panel, control, value);
}
int SetCtrlVal(int panel, int control, unsigned int value) {
    return ui::set_number(panel, control, value);
}
int SetCtrlVal(int panel, int control, double value) {
    return ui::set_number(panel, control, value);
}

int SetCtrlVal(int panel, int control, const std::string& value) {
    int status;
    ControlState* c = ui::control_or_status(panel, control, status);
    if (!c) return status;
    if (c->type != uir::ValueType::Text) return UIE_TYPE_MISMATCH;
    // The text box path sends TextBoxLines through ResetTextBox rather than a Value notification.
    if (c->def.kind == uir::Kind::TextBox) return ResetTextBox(panel, control, value);
    c->text = value;
    ui::notify({ui::Change::Value, panel, control});
    return UIE_NONE;
}

int SetCtrlVal(int panel, int control, const char* value) {
    // Constructing a std::string from a null pointer is undefined, hence the check.
    if (!value) return UIE_BAD_ARGUMENT;
    return SetCtrlVal(panel, control, std::string(value));
}

int DefaultCtrl(int panel, int control) {
    int status;
    ControlState* c = ui::control_or_status(panel, control, status);
    if (!c) return status;
    // Text boxes get their lines, scroll position and notification through ResetTextBox. Every
    // other control notifies Change::Value, even when its value did not change.
    if (c->def.kind == uir::Kind::TextBox) return ResetTextBox(panel, control, c->def.text);
    ui::set_default_value(*c);
    ui::notify({ui::Change::Value, panel, control});
    return UIE_NONE;
}

int DefaultPanel(int panel) {
    const ui::PanelState* p = ui::find_panel(panel);
    if (!p) return UIE_BAD_PANEL;
    const int controls = static_cast<int>(p->controls.size());
    // Control numbers run from 1 to the count, matching controls[i].id == i + 1. Each DefaultCtrl
    // status is dropped, so the result is UIE_NONE once the panel exists.
    for (int control = 1; control <= controls; ++control)
        DefaultCtrl(panel, control);
    return UIE_NONE;
}
