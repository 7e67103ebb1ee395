// The drawing panel: a sunken frame showing the agent layer over the cell layer
// from the top-left corner of its inside. The layers are as large as the whole
// panel, so a strip of the border's width on their right and bottom is cut off.
#pragma once

#include <cstdint>
#include <vector>

#include <QFrame>

namespace trevolin {

class TWorld;

class TLayerPanel : public QFrame {
  Q_OBJECT

 public:
  TLayerPanel(const TWorld& world, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TWorld& World;
  std::vector<std::uint32_t> Composed;  // the picture of the last repaint
};

}  // namespace trevolin
