// The second floor of the start-up benchmark: the tool's main panel built the plainest way, one
// plain Qt widget for each control that the resource lists, with its text, value, dimming and
// visibility from there, in a titled group box and grid after its layout hints; no panel model,
// no callbacks. Set up as the tool sets up its QApplication. The tool also dims most of these
// controls for its run state at start-up: that is its code, not the resource's data, and a
// dimmed widget paints as much as an enabled one.
#include "platform/qt/app_style.h"
#include "platform/qt/first_paint_probe.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/QM_Wavelore_uir.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

QString text_of(const std::string& s) {
    return QString::fromStdString(s);
}

// A button's text as it stands: an ampersand would mark a shortcut key.
QString button_text(const std::string& s) {
    return text_of(s).replace('&', "&&");
}

// The control's widgets in the grid of its group: its caption, field and unit take three grid
// columns for each column of the layout hints. A box, a button or a text fills no more than its
// own width, as in the tool: stretched to their cells, the buttons paint twice as much.
void add_control(QGridLayout* grid, QWidget* parent, const uir::Control& c) {
    const int row = c.layout.row;
    const int column = 3 * c.layout.col;
    const auto set_up = [&c](QWidget* w) {
        w->setEnabled(!c.dimmed);
        if (c.hidden) w->hide();
        return w;
    };
    const auto place = [&](QWidget* w, int offset) {
        grid->addWidget(set_up(w), row, column + offset);
    };
    const auto place_in_cell = [&](QWidget* w) {
        grid->addWidget(set_up(w), row, column, 1, 3 * c.layout.col_span, Qt::AlignLeft);
    };
    switch (c.kind) {
    case uir::Kind::Numeric: {
        if (!c.label.empty()) place(new QLabel(text_of(c.label), parent), 0);
        auto* field = new QLineEdit(QString::number(c.value, 'f', c.precision), parent);
        field->setReadOnly(c.indicator);
        place(field, 1);
        if (!c.unit.empty()) place(new QLabel(text_of(c.unit), parent), 2);
        break;
    }
    case uir::Kind::CheckBox:
    case uir::Kind::Led: {
        auto* box = new QCheckBox(button_text(c.label), parent);
        box->setChecked(c.value != 0);
        place_in_cell(box);
        break;
    }
    case uir::Kind::Button:
        place_in_cell(new QPushButton(button_text(c.label), parent));
        break;
    case uir::Kind::TextMsg: {
        auto* text = new QLabel(text_of(c.text), parent);
        if (c.text_color != 0) {
            QPalette palette = text->palette();
            palette.setColor(QPalette::WindowText, QColor::fromRgb(c.text_color));
            text->setPalette(palette);
        }
        place_in_cell(text);
        break;
    }
    default:
        std::fprintf(stderr, "startup_panel_floor: %s: no plain widget for its kind\n",
                     c.constant.c_str());
        std::exit(1);
    }
}

// The groups in the order of their first control, in titled boxes one below the other; the
// panel's own buttons (the empty group) below the boxes, without one. A decoration draws
// nothing: its group's box is the frame.
void add_controls(QWidget* body, const uir::Panel& panel) {
    auto* page = new QVBoxLayout(body);
    struct Group {
        std::string title;
        QWidget* parent;
        QGridLayout* grid;
    };
    std::vector<Group> groups;
    QGridLayout* own_buttons = nullptr;
    for (const uir::Control& c : panel.controls) {
        if (c.kind == uir::Kind::Decoration) continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& g) { return g.title == c.layout.group; });
        if (group == groups.end()) {
            if (c.layout.group.empty()) {
                own_buttons = new QGridLayout;
                group = groups.insert(groups.end(), {"", body, own_buttons});
            } else {
                auto* box = new QGroupBox(text_of(c.layout.group), body);
                page->addWidget(box);
                group = groups.insert(groups.end(), {c.layout.group, box, new QGridLayout(box)});
            }
        }
        add_control(group->grid, group->parent, c);
    }
    if (own_buttons) page->addLayout(own_buttons);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qtfe::use_c_number_format();
    qtfe::use_panel_style();
    qtfe::watch_first_paint();

    const std::vector<uir::Panel>& resource = qm_wavelore_resource();
    const auto panel = std::find_if(resource.begin(), resource.end(),
                                    [](const uir::Panel& p) { return p.number == MAINPNL; });
    if (panel == resource.end()) {
        std::fputs("startup_panel_floor: the resource has no main panel\n", stderr);
        return 1;
    }
    QMainWindow window;
    window.setWindowTitle(text_of(panel->title));
    for (const uir::Menu& m : panel->menus) {
        QMenu* menu = window.menuBar()->addMenu(text_of(m.label));
        for (const uir::MenuItem& item : m.items)
            menu->addAction(text_of(item.label))->setEnabled(!item.dimmed);
    }
    auto* body = new QWidget(&window);
    window.setCentralWidget(body);
    add_controls(body, *panel);
    window.show();
    return QApplication::exec();
}
