/*
 * Maps the numeric control attributes onto ControlState fields through one table, and serves the
 * numeric and text overloads of SetCtrlAttribute and GetCtrlAttribute. A numeric call first finds
 * the control, then the table entry whose attribute matches and whose kind is unset or equal to
 * the control's kind. A write then needs a setter and an accepted value; it stores the value and
 * notifies observers with the entry's change. The label is the only attribute taken as text, and
 * it is handled outside the table. Int calls go through the double path, and reads convert the
 * double getter result back with convert_number.
 */
#include "platform/ui/attributes.h"

#include "platform/ui/geometry.h"
#include "platform/ui/model.h"
#include "platform/ui/observer.h"
#include "platform/ui/ui_constants.h"
#include "platform/ui/value_conv.h"

#include <algorithm>
#include <optional>

namespace ui {

namespace {

using uir::Kind;

// Setters whose field is an int go through this, so a double converts as value_conv.h defines.
int to_int(double v) {
    return convert_number<int>(v);
}

bool any_value(double) {
    return true;
}
bool non_negative(double v) {
    return v >= 0;
}
// Only the two mode constants pass, compared as doubles; any other number makes
// set_attribute_number answer UIE_BAD_ARGUMENT before anything is stored.
bool is_mode(double v) {
    return v == VAL_HOT || v == VAL_INDICATOR;
}

// A numeric attribute: which kind has it (none: every kind), what its change is called, how
// it is read and written (no setter: read only) and which values it takes.
struct NumberAttribute {
    int attribute;
    // Unset means every kind; when set, a control of another kind does not find the entry and gets
    // UIE_BAD_ATTRIBUTE.
    std::optional<Kind> kind;
    Change change;
    double (*get)(const ControlState&);
    // Null for read-only entries: set_attribute_number rejects the write with UIE_BAD_ATTRIBUTE,
    // though get still reads the attribute.
    void (*set)(ControlState&, double);
    bool (*accepts)(double) = any_value; // else UIE_BAD_ARGUMENT
};

// Boolean setters store any non-zero value as true, and their getters give it back as 0 or 1.
const NumberAttribute kAttributes[] = {
    {ATTR_VISIBLE,
     {},
     Change::Visible,
     [](const ControlState& c) -> double { return c.visible; },
     [](ControlState& c, double v) { c.visible = v != 0; }},
    {ATTR_DIMMED,
     {},
     Change::Dimmed,
     [](const ControlState& c) -> double { return c.dimmed; },
     [](ControlState& c, double v) { c.dimmed = v != 0; }},
    {ATTR_TEXT_COLOR,
     {},
     Change::TextColor,
     [](const ControlState& c) -> double { return c.text_color; },
     [](ControlState& c, double v) { c.text_color = to_int(v); }},
    {ATTR_CTRL_MODE,
     {},
     Change::CtrlMode,
     [](const ControlState& c) -> double { return c.hot ? VAL_HOT : VAL_INDICATOR; },
     [](ControlState& c, double v) { c.hot = v == VAL_HOT; },
     is_mode},
    {ATTR_TOP,
     {},
     Change::Geometry,
     [](const ControlState& c) -> double { return c.geometry.top; },
     [](ControlState& c, double v) { c.geometry.top = to_int(v); }},
    {ATTR_LEFT,
     {},
     Change::Geometry,
     [](const ControlState& c) -> double { return c.geometry.left; },
     [](ControlState& c, double v) { c.geometry.left = to_int(v); }},
    {ATTR_WIDTH,
     {},
     Change::Geometry,
     [](const ControlState& c) -> double { return c.geometry.width; },
     [](ControlState& c, double v) { c.geometry.width = to_int(v); },
     non_negative},
    {ATTR_HEIGHT,
     {},
     Change::Geometry,
     [](const ControlState& c) -> double { return c.geometry.height; },
     [](ControlState& c, double v) { c.geometry.height = to_int(v); },
     non_negative},
    {ATTR_CHECK_RANGE, Kind::Numeric, Change::Range,
     [](const ControlState& c) -> double { return c.check_range; },
     [](ControlState& c, double v) { c.check_range = v != 0; }},
    {ATTR_MIN_VALUE, Kind::Numeric, Change::Range, [](const ControlState& c) { return c.min; },
     [](ControlState& c, double v) { c.min = v; }},
    {ATTR_MAX_VALUE, Kind::Numeric, Change::Range, [](const ControlState& c) { return c.max; },
     [](ControlState& c, double v) { c.max = v; }},
    {ATTR_ENABLED, Kind::Timer, Change::Timer,
     [](const ControlState& c) -> double { return c.enabled; },
     [](ControlState& c, double v) { c.enabled = v != 0; }},
    {ATTR_INTERVAL, Kind::Timer, Change::Timer, [](const ControlState& c) { return c.interval; },
     [](ControlState& c, double v) { c.interval = v; }, non_negative},
    {ATTR_FIRST_VISIBLE_LINE, Kind::TextBox, Change::TextBoxScroll,
     [](const ControlState& c) -> double { return c.first_visible_line; },
     [](ControlState& c, double v) {
         // With no lines, last stays 0 and the first visible line becomes 0; with 5 lines, a
         // request of 9 gives 4 and -3 gives 0.
         const int last = std::max(static_cast<int>(c.lines.size()) - 1, 0);
         c.first_visible_line = std::clamp(to_int(v), 0, last);
     }},
    {ATTR_TOTAL_LINES, Kind::TextBox, Change::TextBoxScroll,
     [](const ControlState& c) { return static_cast<double>(c.lines.size()); }, nullptr},
    {ATTR_VISIBLE_LINES, Kind::TextBox, Change::TextBoxScroll,
     [](const ControlState& c) -> double { return text_box_visible_lines(c); }, nullptr},
    {ATTR_HSCROLL_BAR_VISIBLE, Kind::TextBox, Change::TextBoxScroll,
     [](const ControlState& c) -> double { return c.hscroll_bar; },
     [](ControlState& c, double v) { c.hscroll_bar = v != 0; }},
    {ATTR_SCROLL_BAR_SIZE, Kind::TextBox, Change::TextBoxScroll,
     [](const ControlState& c) -> double { return c.scroll_bar_size; },
     [](ControlState& c, double v) { c.scroll_bar_size = to_int(v); }, non_negative},
    {ATTR_REFRESH_GRAPH, Kind::Graph, Change::GraphPlots,
     [](const ControlState& c) -> double { return c.auto_refresh; },
     [](ControlState& c, double v) { c.auto_refresh = v != 0; }},
};

// The attribute's entry for this control; null with status set when it has none.
const NumberAttribute* number_attribute(const ControlState& c, int attribute, int& status) {
    // Preset for the no-match case: the label is a text attribute, so asking for it as a number is
    // a type mismatch rather than an unknown attribute.
    status = attribute == ATTR_LABEL_TEXT ? UIE_TYPE_MISMATCH : UIE_BAD_ATTRIBUTE;
    for (const NumberAttribute& a : kAttributes) {
        // An entry without a kind matches any control; an entry with a kind matches only controls
        // of that kind.
        if (a.attribute == attribute && (!a.kind || *a.kind == c.def.kind)) {
            status = UIE_NONE;
            return &a;
        }
    }
    return nullptr;
}

int set_attribute_number(int panel, int control, int attribute, double v) {
    int status;
    ControlState* c = control_or_status(panel, control, status);
    if (!c) return status;
    const NumberAttribute* a = number_attribute(*c, attribute, status);
    if (!a) return status;
    // Read-only entries (total and visible lines) fail here, before the value is checked.
    if (!a->set) return UIE_BAD_ATTRIBUTE;
    if (!a->accepts(v)) return UIE_BAD_ARGUMENT;
    // Observers are told after the store, and the graph test reads the new value: setting
    // ATTR_REFRESH_GRAPH to 0 notifies nobody, while setting it to 1 notifies.
    a->set(*c, v);
    // A graph without automatic refresh is redrawn by RefreshGraph only.
    if (a->change != Change::GraphPlots || c->auto_refresh) notify({a->change, panel, control});
    return UIE_NONE;
}

template <class T> int get_attribute_number(int panel, int control, int attribute, T* value) {
    // Checked before the control lookup, so a null pointer gives UIE_BAD_ARGUMENT even for a
    // missing control.
    if (!value) return UIE_BAD_ARGUMENT;
    int status;
    const ControlState* c = control_or_status(panel, control, status);
    if (!c) return status;
    const NumberAttribute* a = number_attribute(*c, attribute, status);
    // With no match, *value stays untouched and the error that number_attribute set is returned;
    // read-only entries are readable here.
    if (a) *value = convert_number<T>(a->get(*c));
    return status;
}

} // namespace

} // namespace ui

// The int widens to double; setters of int fields convert it back with to_int.
int SetCtrlAttribute(int panel, int control, int attribute, int value) {
    return ui::set_attribute_number(panel, control, attribute, value);
}

int SetCtrlAttribute(int panel, int control, int attribute, double value) {
    return ui::set_attribute_number(panel, control, attribute, value);
}

int SetCtrlAttribute(int panel, int control, int attribute, const std::string& value) {
    int status;
    ui::ControlState* c = ui::control_or_status(panel, control, status);
    if (!c) return status;
    // Checked after the control, so a missing control reports its own status first; every
    // attribute but the label, known or not, is a type mismatch for text.
    if (attribute != ATTR_LABEL_TEXT) return UIE_TYPE_MISMATCH;
    c->label = value;
    // Label writes notify every time; only graph plot changes can skip the notification.
    ui::notify({ui::Change::Label, panel, control});
    return UIE_NONE;
}

int SetCtrlAttribute(int panel, int control, int attribute, const char* value) {
    // Null text fails before the control lookup.
    if (!value) return UIE_BAD_ARGUMENT;
    return SetCtrlAttribute(panel, control, attribute, std::string(value));
}

int GetCtrlAttribute(int panel, int control, int attribute, int* value) {
    return ui::get_attribute_number(panel, control, attribute, value);
}

int GetCtrlAttribute(int panel, int control, int attribute, double* value) {
    return ui::get_attribute_number(panel, control, attribute, value);
}

int GetCtrlAttribute(int panel, int control, int attribute, std::string* value) {
    if (!value) return UIE_BAD_ARGUMENT;
    int status;
    const ui::ControlState* c = ui::control_or_status(panel, control, status);
    if (!c) return status;
    if (attribute != ATTR_LABEL_TEXT) return UIE_TYPE_MISMATCH;
    *value = c->label;
    return UIE_NONE;
}
