#include "GroupBox.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace trevolin {

namespace {

constexpr int kCaptionLeft = 8;     // where the caption's background begins
constexpr int kCaptionPadding = 2;  // background either side of the text

}  // namespace

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

int TGroupBox::FrameTop() const { return fontMetrics().height() / 2; }

void TGroupBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // An etched line, dark above light, drawn here rather than by the style: some
  // styles (Fusion) move the frame's top below the caption themselves.
  qDrawShadeRect(&painter, rect().adjusted(0, FrameTop(), 0, 0), palette(), true, 1, 0);
  if (title().isEmpty()) return;
  // The caption covers the line where it lies.
  const QRect caption(kCaptionLeft, 0,
                      fontMetrics().horizontalAdvance(title()) + 2 * kCaptionPadding,
                      fontMetrics().height());
  painter.fillRect(caption, palette().brush(backgroundRole()));
  style()->drawItemText(&painter, caption, Qt::AlignCenter, palette(), isEnabled(), title(),
                        foregroundRole());
}

}  // namespace trevolin
