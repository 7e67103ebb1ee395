#include "MeasuresWindow.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "MeasureColumns.h"
#include "CsvRecord.h"
#include "World.h"

namespace trevolin {

void TMeasureLog::Restart() {
  StepRecorder.Reset();
  IntervalRecorder.Reset();
  Steps.clear();
  Intervals.clear();
  ++RunNumber;
}

void TMeasureLog::AfterStep(const TWorld& world) {
  StepRecorder.CountStep(world);
  Steps.push_back(StepRecorder.Sample(world));
  IntervalRecorder.CountStep(world);
  if (world.StepCount % kIntervalSteps == 0) Intervals.push_back(IntervalRecorder.Sample(world));
}

void TMeasureLog::Export(const std::string& path, const TWorld& world) const {
  TCsvRecord record(path, TPlacement::Whole, SampleHeader());
  for (const TMeasures& m : Intervals) record.Add(SampleRow(m));
  // The series ends with the last completed step, as the batch tool's does; the
  // log's own interval goes on from where it stands.
  if (world.StepCount > 0 && world.StepCount % kIntervalSteps != 0) {
    TMeasureRecorder last = IntervalRecorder;
    record.Add(SampleRow(last.Sample(world)));
  }
  record.Close();
}

namespace {

// The smallest chart whose titles and labels show whole.
constexpr int kChartWidth = 400;
constexpr int kChartHeight = 250;
// What a chart's margins take beside its title.
constexpr int kTitleMargins = 100;
// Charts side by side, and rows of them as more come.
constexpr int kChartColumns = 3;

QAbstractAxis* ValueAxis(TMeasureScale scale) {
  switch (scale) {
    case TMeasureScale::Share: {
      auto* axis = new QValueAxis();
      axis->setRange(0.0, 1.0);
      axis->setLabelFormat(QStringLiteral("%.2f"));
      return axis;
    }
    case TMeasureScale::Log: {
      auto* axis = new QLogValueAxis();
      axis->setLabelFormat(QStringLiteral("%.0e"));
      return axis;
    }
    case TMeasureScale::Linear:
      break;
  }
  auto* axis = new QValueAxis();
  axis->setRange(0.0, 1.0);
  axis->setLabelFormat(QStringLiteral("%g"));
  return axis;
}

// A power of ten base for an axis from low to high, so that at most labels of its
// powers lie between them.
double LogBase(double low, double high, int labels) {
  const double decades = std::log10(high) - std::log10(low);
  const double decadesPerLabel = std::max(1.0, std::ceil(decades / (labels - 1)));
  return std::pow(10.0, decadesPerLabel);
}

// Widens axis, of scale, when the values from low to high outgrow it: the axes
// change only now and then, as their labels cost a new layout.
void FitValues(QAbstractAxis* axis, TMeasureScale scale, double low, double high) {
  if (scale == TMeasureScale::Share || high <= 0.0) return;
  if (scale == TMeasureScale::Linear) {
    auto* linear = static_cast<QValueAxis*>(axis);
    if (high > linear->max()) {
      // Ticks at round numbers, whole ones for counts.
      linear->setRange(0.0, high);
      linear->applyNiceNumbers();
    }
    return;
  }
  auto* logarithmic = static_cast<QLogValueAxis*>(axis);
  if (low < logarithmic->min() || high > logarithmic->max()) {
    // Room above for the values to grow into, short of the doubles' end.
    const double top = std::min(high, std::numeric_limits<double>::max() / 1000) * 1000;
    const double bottom = low / 10;
    logarithmic->setBase(LogBase(bottom, top, TMeasuresWindow::kMostLogLabels));
    logarithmic->setRange(bottom, top);
  }
}

}  // namespace

TMeasuresWindow::TMeasuresWindow(const TMeasureLog& log, const TWorld& world,
                                 TExportReport report, QWidget* parent)
    : QWidget(parent, Qt::Window),
      Log(log),
      World(world),
      Report(std::move(report)),
      ExportQuestion([this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export measures"), suggested,
                                            QStringLiteral("CSV tables (*.csv)"));
      }) {
  setObjectName(QStringLiteral("MeasuresWindow"));
  setWindowTitle(QStringLiteral("Trevolin - measures"));
  auto* layout = new QVBoxLayout(this);
  Charts = new QGridLayout();
  layout->addLayout(Charts);
  AddChart("visited_fraction", TFrom::EverySample);
  AddChart("run_reuse_share", TFrom::EverySample);
  AddChart("field_spread", TFrom::EverySample);
  AddChart("follow_share", TFrom::Intervals);
  AddChart("visits_gini", TFrom::Intervals);
  AddChart("trapped_agents", TFrom::Intervals);
  AddChart("trail_cells", TFrom::Intervals);
  AddChart("field_range", TFrom::Intervals);
  AddChart("field_contrast", TFrom::Intervals);
  ExportButton = new QPushButton(QStringLiteral("Export CSV..."), this);
  layout->addWidget(ExportButton, 0, Qt::AlignRight);
  // Opened at the size its charts need, not at the platform's guess.
  resize(sizeHint());
  connect(ExportButton, &QPushButton::clicked, this, &TMeasuresWindow::Export);
  Updates.setInterval(1000 / kUpdatesPerSecond);
  connect(&Updates, &QTimer::timeout, this, &TMeasuresWindow::Update);
}

void TMeasuresWindow::AddChart(std::string_view name, TFrom from) {
  const TMeasureColumn& column = SampleColumn(name);
  const QString title = QString::fromUtf8(column.Title);
  auto* chart = new QChart();
  chart->setTitle(title);
  chart->legend()->hide();
  auto* line = new QLineSeries(chart);
  chart->addSeries(line);
  auto* steps = new QValueAxis(chart);
  steps->setTitleText(QStringLiteral("step"));
  steps->setLabelFormat(QStringLiteral("%d"));
  QAbstractAxis* values = ValueAxis(column.Scale);
  chart->addAxis(steps, Qt::AlignBottom);
  chart->addAxis(values, Qt::AlignLeft);
  line->attachAxis(steps);
  line->attachAxis(values);
  auto* view = new QChartView(chart);
  // Wide enough for the title as well, which the chart would cut short.
  const int titleWidth = QFontMetrics(chart->titleFont()).horizontalAdvance(title);
  view->setMinimumSize(std::max(kChartWidth, titleWidth + kTitleMargins), kChartHeight);
  const int index = Charts->count();
  Charts->addWidget(view, index / kChartColumns, index % kChartColumns);
  ChartList.push_back({&column, from, line, values});
}

QLineSeries* TMeasuresWindow::Line(std::string_view name) const {
  for (const TChart& chart : ChartList) {
    if (chart.Column->Name == name) return chart.Line;
  }
  throw std::out_of_range("no chart of " + std::string(name));
}

void TMeasuresWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Update();
  Updates.start();
}

void TMeasuresWindow::hideEvent(QHideEvent* event) {
  Updates.stop();
  QWidget::hideEvent(event);
}

void TMeasuresWindow::Export() {
  const QString path = ExportQuestion(QStringLiteral("trevolin-measures.csv"));
  if (path.isEmpty()) return;
  try {
    Log.Export(path.toStdString(), World);
  } catch (const std::exception& error) {
    Report(QString::fromStdString(error.what()));
  }
}

void TMeasuresWindow::Update() {
  const std::vector<TMeasures>& samples = Log.Samples();
  if (Log.Run() == ShownRun && samples.size() == Shown) return;
  if (Log.Run() != ShownRun) StepRange = 0;
  ShownRun = Log.Run();
  Shown = samples.size();
  for (const TChart& chart : ChartList) UpdateChart(chart);
  FitSteps(samples.empty() ? 0 : samples.back().Step);
}

void TMeasuresWindow::UpdateChart(const TChart& chart) {
  const std::vector<TMeasures>& samples =
      chart.From == TFrom::EverySample ? Log.Samples() : Log.IntervalSamples();
  const bool logarithmic = chart.Column->Scale == TMeasureScale::Log;
  // Every stride-th sample and the last one, stride a power of two so that the
  // points shown stay the same from update to update.
  std::size_t stride = 1;
  while (samples.size() / stride > static_cast<std::size_t>(kMostPoints)) stride *= 2;
  QList<QPointF> points;
  double lowest = 0.0;
  double highest = 0.0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if ((i + 1) % stride != 0 && i + 1 != samples.size()) continue;
    const std::optional<double> value = MeasureNumber(chart.Column->Read(samples[i]));
    // A logarithmic axis shows only positive values.
    if (!value || !std::isfinite(*value) || (logarithmic && *value <= 0.0)) continue;
    points.append(QPointF(samples[i].Step, *value));
    lowest = points.size() == 1 ? *value : std::min(lowest, *value);
    highest = points.size() == 1 ? *value : std::max(highest, *value);
  }
  // Each line replaced at once: one redraw, however many steps came.
  chart.Line->replace(points);
  FitValues(chart.Values, chart.Column->Scale, lowest, highest);
}

void TMeasuresWindow::FitSteps(std::int32_t lastStep) {
  if (StepRange != 0 && lastStep <= StepRange) return;
  StepRange = 100;
  while (StepRange < lastStep) StepRange *= 2;
  for (const TChart& chart : ChartList) {
    chart.Line->attachedAxes().front()->setRange(0.0, StepRange);
  }
}

}  // namespace trevolin
