/*
 * Picks the view class for a control from its kind in the model, so one factory serves every
 * panel. Check boxes and LEDs share ToggleView, and each view builds its widgets as children of
 * parent.
 */
#include "platform/qt/control_view.h"
#include "platform/qt/graph_view.h"
#include "platform/qt/simple_views.h"
#include "platform/qt/table_view.h"
#include "platform/qt/text_box_view.h"

namespace qtfe {

ControlView* make_control_view(int panel, int control, QWidget* parent) {
    const ui::ControlState* c = ui::find_control(panel, control);
    // A control the model does not know gives null, the same as a kind without widgets, so callers
    // treat both alike.
    if (!c) return nullptr;
    switch (c->def.kind) {
    case uir::Kind::Numeric:
        return new NumericView(panel, control, parent);
    case uir::Kind::Ring:
        return new RingView(panel, control, parent);
    case uir::Kind::CheckBox:
    case uir::Kind::Led:
        return new ToggleView(panel, control, parent);
    case uir::Kind::Button:
        return new ButtonView(panel, control, parent);
    case uir::Kind::String:
        return new StringView(panel, control, parent);
    case uir::Kind::TextMsg:
        return new TextMessageView(panel, control, parent);
    case uir::Kind::TextBox:
        return new TextBoxView(panel, control, parent);
    case uir::Kind::Table:
        return new TableView(panel, control, parent);
    case uir::Kind::Graph:
        return new GraphView(panel, control, parent);
    case uir::Kind::Picture:
        return new PictureView(panel, control, parent);
    default:
        return nullptr; // timers tick in the window; decorations draw nothing
    }
}

} // namespace qtfe
