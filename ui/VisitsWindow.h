// The visits of the world on the panel as a picture that follows the run: the
// picture trevolin-batch --visits-png writes, redrawn as often as the measures.
#pragma once

#include <cstdint>

#include <QImage>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace trevolin {

class TMeasureLog;
class TWorld;

class TVisitsWindow : public QWidget {
  Q_OBJECT

 public:
  // log counts the world's setups.
  TVisitsWindow(const TWorld& world, const TMeasureLog& log, QWidget* parent);

  // Draws the visits again now, if the world has stepped or been set up since.
  void Update();
  // The picture shown; null while there is no world.
  const QImage& Picture() const { return Shown; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  const TWorld& World;
  const TMeasureLog& Log;
  QLabel* View;
  QTimer Updates;
  QImage Shown;
  std::int64_t ShownRun = -1;
  std::int32_t ShownStep = -1;
};

}  // namespace trevolin
