/*
 * Carries out the panel and menu-bar operations on the panel model. Each operation looks up the
 * panel, control or menu item, changes that state in place and then calls notify with a
 * ModelChange naming what changed; a getter only reads and notifies nothing. Validation runs in a
 * fixed order (argument pointer, then handle, then attribute), so when several inputs are bad, the
 * earliest check decides the status. reset_user_interface and restore_user_interface clear the
 * dispatcher and the waits before touching the model, and announce a Reset only after the model
 * holds its new contents.
 */
#include "platform/ui/panels.h"

#include "platform/ui/dispatch.h"
#include "platform/ui/model.h"
#include "platform/ui/observer.h"
#include "platform/ui/popups.h"
#include "platform/ui/ui_constants.h"

void InstallUserInterfaceResource(const std::vector<uir::Panel>& panels) {
    ui::set_resource(panels);
}

int LoadPanel(int parent, const std::string& /*file_name*/, int number) {
    // Only top-level panels are loaded; a nonzero parent is refused before the resource is
    // searched.
    if (parent != 0) return UIE_BAD_ARGUMENT;
    const uir::Panel* def = ui::find_resource_panel(number);
    if (!def) return UIE_NO_RESOURCE;
    // The notification comes after add_panel, so an observer that reads the model on PanelLoaded
    // already finds the new panel there.
    const int handle = ui::add_panel(*def).handle;
    ui::notify({ui::Change::PanelLoaded, handle});
    return handle;
}

int GetPanelMenuBar(int panel) {
    const ui::PanelState* p = ui::find_panel(panel);
    return p ? p->menu_bar : UIE_BAD_PANEL;
}

namespace {

// Shared by DisplayPanel, HidePanel and the ATTR_VISIBLE setter. It notifies even when visibility
// does not change, so showing a visible panel still sends PanelShown.
int show(int panel, bool visible) {
    ui::PanelState* p = ui::panel_state(panel);
    if (!p) return UIE_BAD_PANEL;
    p->visible = visible;
    ui::notify({visible ? ui::Change::PanelShown : ui::Change::PanelHidden, panel});
    return UIE_NONE;
}

} // namespace

int DisplayPanel(int panel) {
    return show(panel, true);
}
int HidePanel(int panel) {
    return show(panel, false);
}

int SetPanelAttribute(int panel, int attribute, const std::string& value) {
    ui::PanelState* p = ui::panel_state(panel);
    if (!p) return UIE_BAD_PANEL;
    // The string overload knows only ATTR_TITLE; any other attribute, known or not, reports a type
    // mismatch rather than a bad attribute.
    if (attribute != ATTR_TITLE) return UIE_TYPE_MISMATCH;
    p->title = value;
    ui::notify({ui::Change::PanelTitle, panel});
    return UIE_NONE;
}

int SetPanelAttribute(int panel, int attribute, const char* value) {
    // A null text is refused before the panel is looked up, so it gives UIE_BAD_ARGUMENT even for
    // an unknown panel.
    if (!value) return UIE_BAD_ARGUMENT;
    return SetPanelAttribute(panel, attribute, std::string(value));
}

int SetPanelAttribute(int panel, int attribute, int value) {
    if (!ui::find_panel(panel)) return UIE_BAD_PANEL;
    // An int given for the text attribute is a type mismatch; any attribute other than these two
    // is unknown.
    if (attribute == ATTR_TITLE) return UIE_TYPE_MISMATCH;
    if (attribute != ATTR_VISIBLE) return UIE_BAD_ATTRIBUTE;
    // Any nonzero value shows the panel, so 2 or -1 act like 1.
    return show(panel, value != 0);
}

int GetPanelAttribute(int panel, int attribute, std::string* value) {
    if (!value) return UIE_BAD_ARGUMENT;
    const ui::PanelState* p = ui::find_panel(panel);
    if (!p) return UIE_BAD_PANEL;
    if (attribute != ATTR_TITLE) return UIE_TYPE_MISMATCH;
    *value = p->title;
    return UIE_NONE;
}

int GetPanelAttribute(int panel, int attribute, int* value) {
    if (!value) return UIE_BAD_ARGUMENT;
    const ui::PanelState* p = ui::find_panel(panel);
    if (!p) return UIE_BAD_PANEL;
    if (attribute == ATTR_TITLE) return UIE_TYPE_MISMATCH;
    if (attribute != ATTR_VISIBLE) return UIE_BAD_ATTRIBUTE;
    *value = p->visible ? 1 : 0;
    return UIE_NONE;
}

int SetActiveCtrl(int panel, int control) {
    int status;
    // The look-up checks both the panel and the control and sets status to the matching error, so
    // the panel_state call below cannot return null.
    if (!ui::control_or_status(panel, control, status)) return status;
    ui::panel_state(panel)->active_control = control;
    ui::notify({ui::Change::ActiveControl, panel, control});
    return UIE_NONE;
}

int GetActiveCtrl(int panel, int* control) {
    if (!control) return UIE_BAD_ARGUMENT;
    const ui::PanelState* p = ui::find_panel(panel);
    if (!p) return UIE_BAD_PANEL;
    *control = p->active_control;
    return UIE_NONE;
}

int SetMenuBarAttribute(int menu_bar, int item, int attribute, int value) {
    ui::MenuItemState* i = ui::menu_item_state(menu_bar, item);
    // An unknown menu bar and an unknown item in a known bar both give UIE_BAD_MENU.
    if (!i) return UIE_BAD_MENU;
    if (attribute != ATTR_DIMMED) return UIE_BAD_ATTRIBUTE;
    i->dimmed = value != 0;
    // Only the first field is set by position; menu_bar and item come after panel, control, row
    // and column, so they are assigned by name.
    ui::ModelChange change{ui::Change::MenuItemDimmed};
    change.menu_bar = menu_bar;
    change.item = item;
    ui::notify(change);
    return UIE_NONE;
}

int GetMenuBarAttribute(int menu_bar, int item, int attribute, int* value) {
    if (!value) return UIE_BAD_ARGUMENT;
    const ui::MenuItemState* i = ui::menu_item_state(menu_bar, item);
    if (!i) return UIE_BAD_MENU;
    if (attribute != ATTR_DIMMED) return UIE_BAD_ATTRIBUTE;
    *value = i->dimmed ? 1 : 0;
    return UIE_NONE;
}

namespace ui {

void reset_user_interface() {
    reset_dispatcher();
    clear_waits();
    clear_model();
    // The Reset goes out only after the model is empty, so observers reading it then find no
    // panels or menu bars.
    notify({Change::Reset});
}

void restore_user_interface(const ModelState& saved) {
    reset_dispatcher();
    clear_waits();
    restore_model(saved);
    notify({Change::Reset});
    // The handles are those of saved, as restore_model put them back, so a front-end rebuilds each
    // panel under its old handle.
    for (const PanelState& panel : saved.panels) {
        notify({Change::PanelLoaded, panel.handle});
        if (panel.visible) notify({Change::PanelShown, panel.handle});
    }
}

} // namespace ui
