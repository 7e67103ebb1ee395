// The horizontal bar over whole degrees that sets a threshold. Its keys move it
// the way they point (Right and Down up, Left and Up down), which a plain
// horizontal QScrollBar does the other way round, and it marks its focus.
#pragma once

#include <QScrollBar>

namespace trevolin {

class TDegreeBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit TDegreeBar(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace trevolin
