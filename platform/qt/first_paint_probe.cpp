#include "platform/qt/first_paint_probe.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace qtfe {

namespace {

class FirstPaint : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_ && qobject_cast<QMainWindow*>(watched) &&
            static_cast<QWidget*>(watched)->isWindow()) {
            seen_ = true;
            // The window's own paint comes before its children's: end once the whole window
            // has been painted and flushed, without the cost of tearing the program down.
            QTimer::singleShot(0, [] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

  private:
    bool seen_ = false;
};

} // namespace

void watch_first_paint() {
    if (qEnvironmentVariableIsEmpty("QMW_FIRST_PAINT_PROBE")) return;
    qApp->installEventFilter(new FirstPaint(qApp));
}

} // namespace qtfe
