#include "DegreeBar.h"

#include <optional>

#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace trevolin {

namespace {

// What a key does to the bar; nothing for the keys the bar leaves to others.
std::optional<QAbstractSlider::SliderAction> KeyAction(int key) {
  switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_Left:
    case Qt::Key_Up:
      return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_PageDown:
      return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_PageUp:
      return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_Home:
      return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End:
      return QAbstractSlider::SliderToMaximum;
    default:
      return std::nullopt;
  }
}

}  // namespace

TDegreeBar::TDegreeBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::StrongFocus);  // reachable by the tab key, like the other controls
}

void TDegreeBar::keyPressEvent(QKeyEvent* event) {
  const std::optional<SliderAction> action = KeyAction(event->key());
  if (!action) {
    QScrollBar::keyPressEvent(event);
    return;
  }
  // Moves the bar as the mouse does, so the change handler runs.
  triggerAction(*action);
  event->accept();
}

void TDegreeBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (!hasFocus()) return;
  // Styles such as Fusion draw no focus mark on scroll bars, and most draw one
  // only after a focus change by key: this one shows however the focus came.
  QStylePainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.state |= QStyle::State_KeyboardFocusChange;
  option.backgroundColor = palette().color(QPalette::Window);
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

}  // namespace trevolin
