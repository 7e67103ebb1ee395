// The run's measures over its steps: the log the window keeps of every completed
// step since the setup, and a small window of line charts that follows it live
// (visited fraction, reuse share over the run so far, field spread) and exports
// it as the per-step CSV trevolin-batch --csv writes for the same run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "Measures.h"

class QAbstractAxis;
class QChart;
class QGridLayout;
class QLineSeries;
class QLogValueAxis;
class QPushButton;

namespace trevolin {

class TWorld;

class TMeasureLog {
 public:
  // Forgets the run: a new setup.
  void Restart();
  // After every completed step of the world.
  void AfterStep(const TWorld& world);

  // One sample per completed step, in order.
  const std::vector<TMeasures>& Samples() const { return Steps; }
  // Counts the setups, so that a view knows when a new run begins.
  std::int64_t Run() const { return RunNumber; }
  // Writes the samples as trevolin-batch --series writes them; raises EFileError.
  void Export(const std::string& path) const;

 private:
  TMeasureRecorder Recorder;
  std::vector<TMeasures> Steps;
  std::int64_t RunNumber = 0;
};

// Asks for the file to export to, suggesting a name; empty when cancelled.
using TExportQuestion = std::function<QString(const QString& suggested)>;
// Shows an error of the export.
using TExportReport = std::function<void(const QString& message)>;

class TMeasuresWindow : public QWidget {
  Q_OBJECT

 public:
  // At most this many updates a second, so that following the run costs the run little.
  static constexpr int kUpdatesPerSecond = 2;
  // A chart thins its points out beyond this many.
  static constexpr int kMostPoints = 1000;
  // The logarithmic axis labels at most this many powers of ten, however many
  // decades the spread covers, so that its labels stay apart.
  static constexpr int kMostLogLabels = 10;

  TMeasuresWindow(const TMeasureLog& log, TExportReport report, QWidget* parent);

  void SetExportQuestion(TExportQuestion question) { ExportQuestion = std::move(question); }
  // Asks for a file and writes the log to it.
  void Export();
  // Brings the charts up to the log now, as the update timer does.
  void Update();

  // The charts' lines: visited fraction, reuse share, field spread.
  QLineSeries* VisitedLine;
  QLineSeries* ReuseLine;
  QLineSeries* SpreadLine;
  QPushButton* ExportButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // A chart of one measure over the steps, placed after the others: its line,
  // whose axes are the steps and values.
  QLineSeries* AddChart(const QString& title, QAbstractAxis* values);
  // Widens the axes when the lines outgrow them.
  void FitAxes(std::int32_t lastStep, double lowestSpread, double highestSpread);

  QGridLayout* Charts;
  const TMeasureLog& Log;
  TExportReport Report;
  TExportQuestion ExportQuestion;
  QTimer Updates;
  std::int64_t ShownRun = -1;
  std::size_t Shown = 0;       // samples of the log shown
  std::int32_t StepRange = 0;  // the step axis's end; 0 before the run's first update
  QLogValueAxis* SpreadAxis;
};

}  // namespace trevolin
