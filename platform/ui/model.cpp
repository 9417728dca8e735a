/*
 * Holds the whole UI model in one function-local static: the loaded resource definitions, the
 * panel instances with their controls, the menu bars and the registered observers. add_panel turns
 * a resource panel into a PanelState, building each ControlState from its definition and, when the
 * panel has menus, a menu bar under a fresh handle. Lookups map a panel handle to panels[handle -
 * 1] and a control number to controls[number - 1], giving null when out of range. save_model and
 * restore_model copy panels and menu bars so a state can be taken and put back, and notify passes
 * each ModelChange to every observer.
 */
#include "platform/ui/model.h"

#include "platform/ui/geometry.h"
#include "platform/ui/observer.h"
#include "platform/ui/ui_constants.h"
#include "platform/ui/values.h"

#include <algorithm>
#include <deque>
#include <map>

namespace ui {

namespace {

struct Model {
    std::vector<uir::Panel> resource;
    // panels[handle - 1]: handles count from 1 and panels are only ever dropped all at once.
    // A deque keeps each panel in place while more are added.
    std::deque<PanelState> panels;
    // Keyed by handle; handles come from next_menu_bar, which clear_model resets to 1 and
    // restore_model sets back to its saved value.
    std::map<int, MenuBarState> menu_bars;
    int next_menu_bar = 1;
    std::vector<ModelObserver*> observers;
};

Model& model() {
    // Created on first use.
    static Model m;
    return m;
}

bool is_text_kind(uir::Kind k) {
    return k == uir::Kind::String || k == uir::Kind::TextMsg || k == uir::Kind::TextBox;
}

bool is_number_kind(uir::Kind k) {
    return k == uir::Kind::Numeric || k == uir::Kind::Ring || k == uir::Kind::CheckBox ||
           k == uir::Kind::Led;
}

// The resource's type where it fits the kind; otherwise the kind's natural type.
uir::ValueType effective_type(const uir::Control& def) {
    using uir::ValueType;
    if (is_text_kind(def.kind)) return ValueType::Text;
    if (!is_number_kind(def.kind)) return ValueType::None;
    // A number kind whose resource type is None or Text falls back: Numeric to Double, ring, check
    // box and LED to Int.
    if (def.type != ValueType::None && def.type != ValueType::Text) return def.type;
    return def.kind == uir::Kind::Numeric ? ValueType::Double : ValueType::Int;
}

ControlState make_control(const uir::Control& def) {
    ControlState c;
    c.def = def;
    c.type = effective_type(def);
    c.items = def.items;
    c.label = def.label;
    c.dimmed = def.dimmed;
    c.visible = !def.hidden;
    c.text_color = def.text_color;
    c.hot = !def.indicator;
    const uir::Range range = uir::held_range(def);
    c.check_range = range.check;
    c.min = range.min;
    c.max = range.max;
    c.geometry = default_geometry(def);
    c.enabled = def.enabled;
    c.interval = def.interval;
    // One width per defined column, each kColumnWidth.
    c.column_widths.assign(def.columns.size(), kColumnWidth);
    // Runs last, with type, items and range already filled in.
    set_default_value(c);
    return c;
}

MenuBarState make_menu_bar(const uir::Panel& def, int handle, int panel) {
    MenuBarState bar;
    bar.handle = handle;
    bar.panel = panel;
    for (const uir::Menu& m : def.menus) {
        MenuState menu{m.label, {}};
        for (const uir::MenuItem& i : m.items)
            menu.items.push_back(MenuItemState{i.id, i.label, i.callback, i.dimmed});
        bar.menus.push_back(std::move(menu));
    }
    return bar;
}

} // namespace

void set_resource(const std::vector<uir::Panel>& panels) {
    model().resource = panels;
}

const uir::Panel* find_resource_panel(int number) {
    for (const uir::Panel& p : model().resource)
        if (p.number == number) return &p;
    return nullptr;
}

PanelState* panel_state(int panel) {
    std::deque<PanelState>& panels = model().panels;
    // Example: with 3 panels, handle 3 is panels[2], while 0 and 4 give null.
    if (panel < 1 || panel > static_cast<int>(panels.size())) return nullptr;
    return &panels[static_cast<std::size_t>(panel - 1)];
}

ControlState* control_state(int panel, int control) {
    PanelState* p = panel_state(panel);
    // Control numbers count from 1 the same way, within the panel's controls.
    if (!p || control < 1 || control > static_cast<int>(p->controls.size())) return nullptr;
    return &p->controls[control - 1];
}

ControlState* control_or_status(int panel, int control, int& status) {
    ControlState* c = control_state(panel, control);
    // UIE_BAD_CONTROL only when the panel exists; otherwise UIE_BAD_PANEL.
    status = c ? UIE_NONE : panel_state(panel) ? UIE_BAD_CONTROL : UIE_BAD_PANEL;
    return c;
}

MenuBarState* menu_bar_state(int menu_bar) {
    auto it = model().menu_bars.find(menu_bar);
    return it == model().menu_bars.end() ? nullptr : &it->second;
}

MenuItemState* menu_item_state(int menu_bar, int item) {
    MenuBarState* bar = menu_bar_state(menu_bar);
    if (!bar) return nullptr;
    // Searches every menu of the bar; with a duplicate id, the first item in menu order wins.
    for (MenuState& m : bar->menus)
        for (MenuItemState& i : m.items)
            if (i.id == item) return &i;
    return nullptr;
}

const PanelState* find_panel(int panel) {
    return panel_state(panel);
}
const ControlState* find_control(int panel, int control) {
    return control_state(panel, control);
}
const MenuBarState* find_menu_bar(int menu_bar) {
    return menu_bar_state(menu_bar);
}

PanelState& add_panel(const uir::Panel& def) {
    Model& m = model();
    PanelState p;
    // Handles follow the number of panels, so the new panel lands at panels[handle - 1] as
    // panel_state expects.
    p.handle = static_cast<int>(m.panels.size()) + 1;
    p.number = def.number;
    p.constant = def.constant;
    p.title = def.title;
    p.controls.reserve(def.controls.size());
    for (const uir::Control& c : def.controls)
        p.controls.push_back(make_control(c));
    // Only a panel with menus gets a menu bar, and the bar records the panel's handle.
    if (!def.menus.empty()) {
        p.menu_bar = m.next_menu_bar++;
        m.menu_bars.emplace(p.menu_bar, make_menu_bar(def, p.menu_bar, p.handle));
    }
    return m.panels.emplace_back(std::move(p));
}

void clear_model() {
    Model& m = model();
    m.resource.clear();
    m.panels.clear();
    m.menu_bars.clear();
    // The observers are left registered.
    m.next_menu_bar = 1;
}

ModelState save_model() {
    const Model& m = model();
    // The deque is copied into a vector; the menu bars and the counter are copied as they stand.
    return {{m.panels.begin(), m.panels.end()}, m.menu_bars, m.next_menu_bar};
}

namespace {

bool same_panels(const std::deque<PanelState>& loaded, const std::vector<PanelState>& saved) {
    return std::equal(loaded.begin(), loaded.end(), saved.begin(), saved.end(),
                      [](const PanelState& l, const PanelState& s) {
                          // With both ranges given, std::equal also requires the same number of
                          // panels; each resource number and each control count must match as
                          // well.
                          return l.number == s.number && l.controls.size() == s.controls.size();
                      });
}

// Onto the loaded instance of the same resource panel, all but the definitions, which never
// change once loaded: strings and vectors of an equal size keep their storage.
void assign_panel(PanelState& to, const PanelState& from) {
    // Assigns only the PanelValues part of the panel and the ControlValues part of each control,
    // leaving the definitions as loaded.
    static_cast<PanelValues&>(to) = from;
    for (std::size_t i = 0; i < from.controls.size(); ++i)
        static_cast<ControlValues&>(to.controls[i]) = from.controls[i];
}

} // namespace

void restore_model(const ModelState& saved) {
    Model& m = model();
    // When the structure matches, values are assigned in place; otherwise the panels are replaced
    // wholesale. The menu bars are replaced in either case.
    if (same_panels(m.panels, saved.panels)) {
        auto it = m.panels.begin();
        for (const PanelState& p : saved.panels)
            assign_panel(*it++, p);
    } else {
        m.panels.assign(saved.panels.begin(), saved.panels.end());
    }
    m.menu_bars = saved.menu_bars;
    m.next_menu_bar = saved.next_menu_bar;
}

void add_model_observer(ModelObserver* observer) {
    // Null is ignored; an observer added twice hears each change twice, and one remove drops both
    // entries.
    if (observer) model().observers.push_back(observer);
}

void remove_model_observer(ModelObserver* observer) {
    auto& v = model().observers;
    v.erase(std::remove(v.begin(), v.end(), observer), v.end());
}

void notify(const ModelChange& change) {
    // A copy: an observer may remove itself while it is told.
    const std::vector<ModelObserver*> observers = model().observers;
    for (ModelObserver* o : observers)
        o->model_changed(change);
}

} // namespace ui
