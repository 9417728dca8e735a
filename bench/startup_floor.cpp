// The bare floor of the start-up benchmark: the plainest Qt Widgets program in the tool's style,
// one window with a few fields in a titled group and a button, set up as the tool sets up
// its QApplication.
#include "platform/qt/app_style.h"
#include "platform/qt/first_paint_probe.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qtfe::use_c_number_format();
    qtfe::use_panel_style();
    qtfe::watch_first_paint();

    QMainWindow window;
    window.setWindowTitle("Settings");
    auto* body = new QWidget(&window);
    window.setCentralWidget(body);
    auto* page = new QVBoxLayout(body);
    auto* box = new QGroupBox("Radio", body);
    auto* grid = new QGridLayout(box);
    const char* labels[] = {"Carrier Frequency", "Symbol Rate", "Project Name"};
    const char* values[] = {"868.300", "100.000", "untitled"};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new QLabel(labels[row], box), row, 0);
        grid->addWidget(new QLineEdit(values[row], box), row, 1);
    }
    auto* modulation = new QComboBox(box);
    modulation->addItems({"FSK", "ASK", "4-FSK"});
    grid->addWidget(new QLabel("Modulation", box), 3, 0);
    grid->addWidget(modulation, 3, 1);
    page->addWidget(box);
    page->addWidget(new QPushButton("Calculate Registers", body));
    window.show();
    return QApplication::exec();
}
