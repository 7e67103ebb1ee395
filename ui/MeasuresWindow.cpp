#include "MeasuresWindow.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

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
  Recorder.Reset();
  Steps.clear();
  ++RunNumber;
}

void TMeasureLog::AfterStep(const TWorld& world) {
  Recorder.CountStep(world);
  Steps.push_back(Recorder.Sample(world));
}

void TMeasureLog::Export(const std::string& path) const {
  // A sample after every step: the series trevolin-batch --series writes.
  TCsvRecord record(path, TPlacement::Whole, SampleHeader());
  for (const TMeasures& m : Steps) record.Add(SampleRow(m));
  record.Close();
}

namespace {

// The smallest chart whose titles and labels show whole.
constexpr int kChartWidth = 400;
constexpr int kChartHeight = 250;
// What a chart's margins take beside its title.
constexpr int kTitleMargins = 100;
// Charts side by side, and rows of them as more come.
constexpr int kChartColumns = 2;

QValueAxis* ShareAxis() {
  auto* axis = new QValueAxis();
  axis->setRange(0.0, 1.0);
  axis->setLabelFormat(QStringLiteral("%.2f"));
  return axis;
}

QAbstractAxis* StepAxis(QLineSeries* line) {
  return line->attachedAxes().front();
}

// A power of ten base for an axis from low to high, so that at most labels of its
// powers lie between them.
double LogBase(double low, double high, int labels) {
  const double decades = std::log10(high) - std::log10(low);
  const double decadesPerLabel = std::max(1.0, std::ceil(decades / (labels - 1)));
  return std::pow(10.0, decadesPerLabel);
}

}  // namespace

TMeasuresWindow::TMeasuresWindow(const TMeasureLog& log, TExportReport report, QWidget* parent)
    : QWidget(parent, Qt::Window),
      Log(log),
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
  VisitedLine = AddChart(QStringLiteral("visited fraction of the cells"), ShareAxis());
  ReuseLine =
      AddChart(QStringLiteral("reuse share: moves onto visited cells, over the run"), ShareAxis());
  SpreadAxis = new QLogValueAxis();
  SpreadAxis->setLabelFormat(QStringLiteral("%.0e"));
  SpreadLine = AddChart(QStringLiteral("field spread: GlobalMax - GlobalMin"), SpreadAxis);
  ExportButton = new QPushButton(QStringLiteral("Export CSV..."), this);
  layout->addWidget(ExportButton, 0, Qt::AlignRight);
  // Opened at the size its charts need, not at the platform's guess.
  resize(sizeHint());
  connect(ExportButton, &QPushButton::clicked, this, &TMeasuresWindow::Export);
  Updates.setInterval(1000 / kUpdatesPerSecond);
  connect(&Updates, &QTimer::timeout, this, &TMeasuresWindow::Update);
}

QLineSeries* TMeasuresWindow::AddChart(const QString& title, QAbstractAxis* values) {
  auto* chart = new QChart();
  chart->setTitle(title);
  chart->legend()->hide();
  auto* line = new QLineSeries(chart);
  chart->addSeries(line);
  auto* steps = new QValueAxis(chart);
  steps->setTitleText(QStringLiteral("step"));
  steps->setLabelFormat(QStringLiteral("%d"));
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
  return line;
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
    Log.Export(path.toStdString());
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
  // Every stride-th step and the last one, stride a power of two so that the
  // points shown stay the same from update to update.
  std::size_t stride = 1;
  while (samples.size() / stride > static_cast<std::size_t>(kMostPoints)) stride *= 2;
  QList<QPointF> visited;
  QList<QPointF> reuse;
  QList<QPointF> spread;
  double lowest = 0.0;
  double highest = 0.0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const TMeasures& m = samples[i];
    if (static_cast<std::size_t>(m.Step) % stride != 0 && i + 1 != samples.size()) continue;
    visited.append(QPointF(m.Step, m.VisitedFraction));
    if (const std::optional<double> share = m.RunReuseShare()) reuse.append(QPointF(m.Step, *share));
    // A logarithmic axis shows only positive spreads; a completed step holds
    // only finite numbers.
    const double s = static_cast<double>(m.FieldSpread());
    if (s > 0.0) {
      spread.append(QPointF(m.Step, s));
      lowest = lowest == 0.0 ? s : std::min(lowest, s);
      highest = std::max(highest, s);
    }
  }
  // Each line replaced at once: one redraw, however many steps came.
  VisitedLine->replace(visited);
  ReuseLine->replace(reuse);
  SpreadLine->replace(spread);
  FitAxes(samples.empty() ? 0 : samples.back().Step, lowest, highest);
}

void TMeasuresWindow::FitAxes(std::int32_t lastStep, double lowestSpread, double highestSpread) {
  // The axes change only now and then, as their labels cost a new layout.
  if (StepRange == 0 || lastStep > StepRange) {
    StepRange = 100;
    while (StepRange < lastStep) StepRange *= 2;
    for (QLineSeries* line : {VisitedLine, ReuseLine, SpreadLine}) {
      StepAxis(line)->setRange(0.0, StepRange);
    }
  }
  if (highestSpread <= 0.0) return;
  if (lowestSpread < SpreadAxis->min() || highestSpread > SpreadAxis->max()) {
    // Room above for the spread to grow into, short of the doubles' end.
    const double high = std::min(highestSpread, std::numeric_limits<double>::max() / 1000) * 1000;
    const double low = lowestSpread / 10;
    SpreadAxis->setBase(LogBase(low, high, kMostLogLabels));
    SpreadAxis->setRange(low, high);
  }
}

}  // namespace trevolin
