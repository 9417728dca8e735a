/*
 * Builds and keeps the window of one panel from the model. The constructor only starts the panel's
 * timers; build runs once, on the first show, makes a view for each control, sorts the views into
 * titled group boxes by their layout hints and puts the unnamed group's controls in a row below
 * them. model_changed handles every later change: it shows or hides the window, retitles it, moves
 * the focus, reruns a timer, enables a menu item or hands the change to one control's view.
 * groups_ keeps each box's control ids, so that a box can hide once none of its controls is
 * visible. The close box never closes the window itself; it queues a commit on the close control.
 */
#include "platform/qt/panel_window.h"

#include "platform/qt/control_view.h"
#include "platform/qt/panel_layout.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/model.h"
#include "platform/ui/ui_constants.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace qtfe {

namespace {

// The room for the group boxes: a 1280x800 screen less the window's frame and title bar, its
// margins and the panel's own buttons.
constexpr QSize kBoxesRoom(1240, 700);

// A control's id with its layout hint, kept so that a group's controls can be sorted before its
// grid is filled.
struct Placed {
    int id;
    uir::Layout layout;
};

// Orders by row, then column: {row 1, col 3} comes before {row 2, col 0}, and ties keep model
// order because the sort is stable.
bool before(const Placed& a, const Placed& b) {
    return std::tie(a.layout.row, a.layout.col) < std::tie(b.layout.row, b.layout.col);
}

// Searches every menu of the bar for the item; an unknown bar or item counts as dimmed, so its
// action is then disabled.
bool item_dimmed(int menu_bar, int item) {
    if (const ui::MenuBarState* bar = ui::find_menu_bar(menu_bar))
        for (const ui::MenuState& m : bar->menus)
            for (const ui::MenuItemState& i : m.items)
                if (i.id == item) return i.dimmed;
    return true;
}

} // namespace

PanelWindow::PanelWindow(int panel, int close_control)
    : panel_(panel), close_control_(close_control) {
    // The panel must already be loaded in the model, since the result of find_panel is
    // dereferenced.
    const ui::PanelState& p = *ui::find_panel(panel_);
    setObjectName(qstr(p.constant));
    setWindowTitle(qstr(p.title));
    // Timers tick while their panel is hidden; the rest waits for the first show.
    for (const ui::ControlState& c : p.controls)
        if (c.def.kind == uir::Kind::Timer) add_timer(c.def.id);
}

PanelWindow::~PanelWindow() = default;

ControlView* PanelWindow::view(int control) const {
    // Ids start at 1, so id n lives at views_[n - 1]; 0, negative ids and ids past the end give
    // null, as does a control that got no view.
    if (control < 1 || control > static_cast<int>(views_.size())) return nullptr;
    return views_[control - 1].get();
}

void PanelWindow::build() {
    const ui::PanelState& p = *ui::find_panel(panel_);
    built_ = true;
    auto* body = new QWidget(this);
    setCentralWidget(body);
    auto* page = new QVBoxLayout(body);
    page->setContentsMargins(8, 8, 8, 8);
    auto* boxes_area = new QWidget(body);
    auto* boxes = new ColumnsLayout(kBoxesRoom, boxes_area);
    boxes->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives any extra height to the boxes, so the panel's own buttons stay at the
    // bottom.
    page->addWidget(boxes_area, 1);

    // Groups in the order of their first control; the unnamed one holds the panel's buttons.
    std::vector<std::string> order;
    // Keyed by group title, with each group's controls in model order; order keeps the titles in
    // the order of their first control, which the map's own sorting would lose.
    std::map<std::string, std::vector<Placed>> members;
    for (const ui::ControlState& c : p.controls) {
        const uir::Layout& hint = c.def.layout;
        if (!hint.group.empty() && std::find(order.begin(), order.end(), hint.group) == order.end())
            order.push_back(hint.group);
        // One slot per control, null included, so the slots follow the model's list of controls;
        // only a control that got a view is placed in a group.
        views_.emplace_back(make_control_view(panel_, c.def.id, body));
        if (views_.back()) members[hint.group].push_back({c.def.id, hint});
    }

    // The tab order follows the order of filling: the groups in order, each by row and column, and
    // the panel's buttons last.
    std::vector<QWidget*> tab_chain;
    auto fill = [&](QGridLayout* grid, std::vector<Placed>& placed) {
        std::stable_sort(placed.begin(), placed.end(), before);
        std::vector<GridEntry> entries;
        for (const Placed& e : placed) {
            entries.push_back({view(e.id), e.layout.row, e.layout.col, e.layout.col_span});
            if (QWidget* w = view(e.id)->focus_widget()) tab_chain.push_back(w);
        }
        fill_grid(grid, entries);
    };
    for (const std::string& title : order) {
        std::vector<Placed>& placed = members[title];
        // A title whose controls all lack a view has an empty list here and gets no box.
        if (placed.empty()) continue;
        auto* box = new QGroupBox(plain_ampersands(title), boxes_area);
        fill(new QGridLayout(box), placed);
        boxes->addWidget(box);
        // The ids are kept so that show_groups can hide a box whose controls are all hidden.
        Group g{box, {}};
        for (const Placed& e : placed)
            g.controls.push_back(e.id);
        groups_.push_back(std::move(g));
    }
    // members[""] adds an empty entry when the panel has no unnamed controls, and the row is then
    // skipped; the stretch pushes the buttons to the right edge.
    if (std::vector<Placed>& own = members[""]; !own.empty()) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* grid = new QGridLayout;
        fill(grid, own);
        row->addLayout(grid);
        page->addLayout(row);
    }
    // Chains each focusable widget to the next one; with fewer than two widgets nothing changes.
    for (std::size_t i = 1; i < tab_chain.size(); ++i)
        setTabOrder(tab_chain[i - 1], tab_chain[i]);
    // A menu bar handle of 0 means the panel has none.
    if (p.menu_bar) build_menu_bar(p.menu_bar);
    // Boxes whose controls all start hidden are hidden before the first show.
    show_groups();
    if (ControlView* v = view(p.active_control)) v->take_focus();
}

void PanelWindow::build_menu_bar(int menu_bar) {
    const ui::MenuBarState& bar = *ui::find_menu_bar(menu_bar);
    for (const ui::MenuState& m : bar.menus) {
        QMenu* menu = menuBar()->addMenu(plain_ampersands(m.label));
        for (const ui::MenuItemState& item : m.items) {
            QAction* action = menu->addAction(plain_ampersands(item.label));
            action->setEnabled(!item.dimmed);
            connect(action, &QAction::triggered, this,
                    [menu_bar, id = item.id] { ui::post_menu_event(menu_bar, id); });
            menu_items_[item.id] = action;
        }
    }
}

void PanelWindow::add_timer(int control) {
    auto* timer = new QTimer(this);
    timers_[control] = timer;
    connect(timer, &QTimer::timeout, this,
            [this, control] { ui::post_timer_tick(panel_, control); });
    show_timer(control);
}

void PanelWindow::show_timer(int control) {
    const ui::ControlState* c = ui::find_control(panel_, control);
    auto it = timers_.find(control);
    if (!c || it == timers_.end()) return;
    QTimer* timer = it->second;
    // A zero interval would tick on every turn of the event loop; a day is the longest.
    const int ms = static_cast<int>(std::lround(std::clamp(c->interval * 1000.0, 10.0, 8.64e7)));
    // Example: an interval of 0.25 gives 250 ms, 0 gives 10 ms and 100000 seconds gives 86400000
    // ms; a timer whose interval has not changed is left alone.
    if (timer->interval() != ms) timer->setInterval(ms);
    // start is called only on a timer that is not running, since QTimer::start restarts a running
    // one and a repeated enable would reset its count.
    if (!c->enabled)
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

// A box stays shown while at least one of its controls is visible in the model.
void PanelWindow::show_groups() {
    for (const Group& g : groups_) {
        const bool any = std::any_of(g.controls.begin(), g.controls.end(), [this](int id) {
            return ui::find_control(panel_, id)->visible;
        });
        g.box->setVisible(any);
    }
}

void PanelWindow::show_panel() {
    // Building and sizing happen only on the first show; later shows do not resize the window.
    if (!built_) {
        build();
        adjustSize();
    }
    show();
    raise();
    activateWindow();
}

void PanelWindow::model_changed(const ui::ModelChange& change) {
    switch (change.what) {
    case ui::Change::PanelShown:
        show_panel();
        break;
    case ui::Change::PanelHidden:
        hide();
        break;
    case ui::Change::PanelTitle:
        setWindowTitle(qstr(ui::find_panel(panel_)->title));
        break;
    case ui::Change::ActiveControl:
        if (ControlView* v = view(change.control)) v->take_focus();
        break;
    case ui::Change::Timer:
        show_timer(change.control);
        break;
    case ui::Change::MenuItemDimmed:
        // Only items that got an action are touched; the dimmed state is read again from the
        // model.
        if (auto it = menu_items_.find(change.item); it != menu_items_.end())
            it->second->setEnabled(!item_dimmed(change.menu_bar, change.item));
        break;
    // Both are handled where the windows are made and dropped.
    case ui::Change::Reset:
    case ui::Change::PanelLoaded:
        break;
    // Every other change belongs to one control; a visibility change may also show or hide the
    // control's box.
    default:
        if (ControlView* v = view(change.control)) {
            v->update(change);
            if (change.what == ui::Change::Visible) show_groups();
        }
        break;
    }
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    // The event is always ignored, so the close box on its own never hides the window.
    event->ignore();
    // While any modal dialog is up, the close box does nothing.
    if (QApplication::activeModalWidget()) return;
    const ui::ControlState* c = ui::find_control(panel_, close_control_);
    // A close control of 0 is not found, and a hidden or dimmed one is not pressed; in both cases
    // the close box does nothing.
    if (!c || !c->visible || c->dimmed) return;
    // After the window system's close request has returned: the callback may ask a question.
    QMetaObject::invokeMethod(
        this,
        [panel = panel_, control = close_control_] {
            ui::post_ctrl_event(panel, control, EVENT_COMMIT);
        },
        Qt::QueuedConnection);
}

} // namespace qtfe
