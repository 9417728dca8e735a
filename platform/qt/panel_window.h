#pragma once
// The window of one panel: its controls laid out from their layout hints in titled group
// boxes, the panel's own buttons below them, its timers, and the menu bar of a panel that has
// one. It shows each change of the panel; its close box stands for a commit on the panel's
// close control. The timers run from the start; the widgets are made when the panel is first
// shown, from the model's state at that time, and follow its changes from then on.
#include "platform/ui/observer.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <vector>

class QAction;
class QGroupBox;
class QTimer;

namespace qtfe {

class ControlView;

class PanelWindow : public QMainWindow {
  public:
    // close_control: the control whose commit the close box stands for; 0 for none, and then
    // the close box does nothing.
    PanelWindow(int panel, int close_control);
    ~PanelWindow() override;

    int panel() const { return panel_; }
    void model_changed(const ui::ModelChange& change);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct Group {
        QGroupBox* box;
        std::vector<int> controls;
    };

    void build();
    void build_menu_bar(int menu_bar);
    void add_timer(int control);
    void show_timer(int control);
    void show_groups();
    void show_panel();
    ControlView* view(int control) const;

    int panel_;
    int close_control_;
    std::vector<std::unique_ptr<ControlView>> views_; // [id - 1], null for none
    std::map<int, QTimer*> timers_;
    std::map<int, QAction*> menu_items_;
    std::vector<Group> groups_;
    bool built_ = false;
};

} // namespace qtfe
