#include "LayerPanel.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "PanelPicture.h"
#include "RasterLayer.h"
#include "World.h"

namespace trevolin {

TLayerPanel::TLayerPanel(const TWorld& world, QWidget* parent) : QFrame(parent), World(world) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
}

void TLayerPanel::paintEvent(QPaintEvent* event) {
  // The border needs painting only when the window does, not after every step.
  if (!contentsRect().contains(event->rect())) QFrame::paintEvent(event);
  // Between a teardown and a setup that failed there are no layers to show.
  const auto* cells = dynamic_cast<const TRasterLayer*>(World.CellLayer.get());
  const auto* agents = dynamic_cast<const TRasterLayer*>(World.AgentLayer.get());
  if (cells == nullptr || agents == nullptr) return;
  ComposeLayers(*cells, *agents, Composed);
  const QImage picture = PictureView(Composed, cells->Width(), cells->Height());
  QPainter painter(this);
  painter.setClipRect(contentsRect());
  painter.drawImage(contentsRect().topLeft(), picture);
}

}  // namespace trevolin
