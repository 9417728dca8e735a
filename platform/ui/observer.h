#pragma once
// How a front-end learns of every change of the panel model. The model stays the single
// source of truth: a change names what changed, and the observer reads the new state from
// the model (model.h).

namespace ui {

enum class Change {
    Reset,          // every panel and menu bar was dropped
    PanelLoaded,    // panel
    PanelShown,     // panel shown and raised
    PanelHidden,    // panel
    PanelTitle,     // panel
    ActiveControl,  // panel: the control with the focus
    Value,          // panel, control: value, ring selection or text
    Label,          // panel, control
    Dimmed,         // panel, control
    Visible,        // panel, control
    TextColor,      // panel, control
    CtrlMode,       // panel, control: indicator or editable
    Range,          // panel, control: range checking, minimum or maximum
    Geometry,       // panel, control: top, left, width or height
    ListItems,      // panel, control: ring items inserted or deleted
    TableRows,      // panel, control: rows inserted, deleted or all refilled
    TableCell,      // panel, control, row, column: value, colour or mode of one cell
    TableMenu,      // panel, control: built-in menu items hidden
    TextBoxLines,   // panel, control, row = inserted line, or -1 when the whole text changed
    TextBoxScroll,  // panel, control: first visible line or scroll bar
    GraphPlots,     // panel, control: plots to redraw
    Timer,          // panel, control: enabled or interval
    MenuItemDimmed, // menu_bar, item
};

struct ModelChange {
    Change what = Change::Reset;
    int panel = 0;
    int control = 0;
    int row = 0;
    int column = 0;
    int menu_bar = 0;
    int item = 0;
};

class ModelObserver {
  public:
    virtual ~ModelObserver() = default;
    virtual void model_changed(const ModelChange& change) = 0;
};

// Observers are told in the order they were added; the model does not own them.
void add_model_observer(ModelObserver* observer);
void remove_model_observer(ModelObserver* observer);

// Called by the model's operations after each change.
void notify(const ModelChange& change);

} // namespace ui
