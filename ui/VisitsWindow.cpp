#include "VisitsWindow.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "MeasuresWindow.h"
#include "PanelPicture.h"
#include "VisitsPicture.h"
#include "World.h"

namespace trevolin {

TVisitsWindow::TVisitsWindow(const TWorld& world, const TMeasureLog& log, QWidget* parent)
    : QWidget(parent, Qt::Window), World(world), Log(log), View(new QLabel(this)) {
  setObjectName(QStringLiteral("VisitsWindow"));
  setWindowTitle(QStringLiteral("Trevolin - visits"));
  auto* layout = new QVBoxLayout(this);
  View->setAlignment(Qt::AlignCenter);
  layout->addWidget(View);
  Update();
  // Followed as the measures are, so that the two windows show the same steps.
  Updates.setInterval(1000 / TMeasuresWindow::kUpdatesPerSecond);
  connect(&Updates, &QTimer::timeout, this, &TVisitsWindow::Update);
}

void TVisitsWindow::Update() {
  if (!World.Exists()) {
    Shown = QImage();
    View->clear();
    ShownRun = -1;
    return;
  }
  if (Log.Run() == ShownRun && World.StepCount == ShownStep) return;
  ShownRun = Log.Run();
  ShownStep = World.StepCount;
  const QSize before = Shown.size();
  Shown = PictureImage(VisitsPicture(World.Cells, World.CellSize));
  View->setPixmap(QPixmap::fromImage(Shown));
  // A new cell size may change the picture's size by a few pixels.
  if (Shown.size() != before) View->setMinimumSize(Shown.size());
}

void TVisitsWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Update();
  Updates.start();
}

void TVisitsWindow::hideEvent(QHideEvent* event) {
  Updates.stop();
  QWidget::hideEvent(event);
}

}  // namespace trevolin
