#pragma once
// An LED: a round lamp, lit while checked, with its label beside it; it is clicked like a
// button.
#include <QAbstractButton>

namespace qtfe {

class LedButton : public QAbstractButton {
  public:
    explicit LedButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int lamp_diameter() const;
};

} // namespace qtfe
