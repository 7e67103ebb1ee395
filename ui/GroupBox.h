// A captioned frame drawn the classic Windows way: the caption sits in the
// frame's top line, so that controls placed from the top of the box at the
// window's stored positions lie inside the frame. Qt's Fusion group boxes put
// the caption above the frame and the frame's top line lower down.
#pragma once

#include <QGroupBox>

namespace trevolin {

class TGroupBox : public QGroupBox {
  Q_OBJECT

 public:
  explicit TGroupBox(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The row of the frame's top line: the middle of the caption's line.
  int FrameTop() const;
};

}  // namespace trevolin
