// The run's measures over its steps: the log the window keeps since the setup,
// and a small window of line charts that follows it live and exports it as the
// series trevolin-batch --series writes for the same run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "MeasureColumns.h"
#include "Measures.h"

class QAbstractAxis;
class QGridLayout;
class QLineSeries;
class QPushButton;

namespace trevolin {

class TWorld;

// Two logs of one run: after every step the measures that cost only the agents
// (their cell measures empty), and every kIntervalSteps steps every measure,
// over the steps since the one before. A sample of every measure looks at every
// cell and so costs about as much as a step; one in kIntervalSteps costs the
// run a few per cent at most.
class TMeasureLog {
 public:
  // The shortest interval that tells trapped agents; the visits' concentration
  // and the trail cells need a few steps of moves as well.
  static constexpr std::int32_t kIntervalSteps = kTrappedLeastSteps;

  // Forgets the run: a new setup.
  void Restart();
  // After every completed step of the world.
  void AfterStep(const TWorld& world);

  // One sample per completed step, in order.
  const std::vector<TMeasures>& Samples() const { return Steps; }
  // One sample after every kIntervalSteps-th step, in order.
  const std::vector<TMeasures>& IntervalSamples() const { return Intervals; }
  // Counts the setups, so that a view knows when a new run begins.
  std::int64_t Run() const { return RunNumber; }
  // Writes the interval samples and, where the last completed step is none of
  // theirs, a sample after it: what trevolin-batch --series --every
  // kIntervalSteps writes for the run so far. world is the one the log follows,
  // as its last completed step left it; raises EFileError.
  void Export(const std::string& path, const TWorld& world) const;

 private:
  TMeasureRecorder StepRecorder{{.CellMeasures = false}};
  TMeasureRecorder IntervalRecorder;
  std::vector<TMeasures> Steps;
  std::vector<TMeasures> Intervals;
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

  TMeasuresWindow(const TMeasureLog& log, const TWorld& world, TExportReport report,
                  QWidget* parent);

  void SetExportQuestion(TExportQuestion question) { ExportQuestion = std::move(question); }
  // Asks for a file and writes the log to it.
  void Export();
  // Brings the charts up to the log now, as the update timer does.
  void Update();

  // The line of the chart of the sample column named name; raises
  // std::out_of_range for a column without a chart.
  QLineSeries* Line(std::string_view name) const;
  QPushButton* ExportButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Which log a chart draws: a measure of the run so far or of the step reads
  // as well after every step; one of an interval needs the interval's samples.
  enum class TFrom { EverySample, Intervals };
  struct TChart {
    const TMeasureColumn* Column;
    TFrom From;
    QLineSeries* Line;
    QAbstractAxis* Values;
  };
  // A chart of the sample column named name over the steps, placed after the
  // others, titled and scaled as the column says.
  void AddChart(std::string_view name, TFrom from);
  void UpdateChart(const TChart& chart);
  // Widens the step axes when the lines outgrow them.
  void FitSteps(std::int32_t lastStep);

  QGridLayout* Charts;
  std::vector<TChart> ChartList;
  const TMeasureLog& Log;
  const TWorld& World;
  TExportReport Report;
  TExportQuestion ExportQuestion;
  QTimer Updates;
  std::int64_t ShownRun = -1;
  std::size_t Shown = 0;       // samples of the log shown
  std::int32_t StepRange = 0;  // the step axis's end; 0 before the run's first update
};

}  // namespace trevolin
