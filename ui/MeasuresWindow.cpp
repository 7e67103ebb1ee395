#include "MeasuresWindow.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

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
  TCsvRecord record(path, TPlacement::Whole);
  for (const TMeasures& m : Steps) {
    // A sample after every step: the interval's counts are the step's.
    record.AddStep({m.Step, m.GlobalMin, m.GlobalMax, m.VisitedCells, m.VisitedFraction,
                    TMoveCounts{static_cast<std::int32_t>(m.RandomTurns),
                                static_cast<std::int32_t>(m.OntoVisited)}});
  }
  record.Close();
}

namespace {

// A chart of one line over the steps, its value axis given.
QLineSeries* AddChart(QVBoxLayout* layout, const QString& title, QAbstractAxis* values) {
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
  view->setMinimumSize(360, 160);
  layout->addWidget(view);
  return line;
}

QValueAxis* ShareAxis() {
  auto* axis = new QValueAxis();
  axis->setRange(0.0, 1.0);
  return axis;
}

QAbstractAxis* StepAxis(QLineSeries* line) {
  return line->attachedAxes().front();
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
  VisitedLine = AddChart(layout, QStringLiteral("visited fraction of the cells"), ShareAxis());
  ReuseLine = AddChart(layout, QStringLiteral("reuse share: moves onto visited cells, over the run"),
                       ShareAxis());
  auto* spreadAxis = new QLogValueAxis();
  spreadAxis->setLabelFormat(QStringLiteral("%.0e"));
  SpreadLine = AddChart(layout, QStringLiteral("field spread: GlobalMax - GlobalMin"), spreadAxis);
  ExportButton = new QPushButton(QStringLiteral("Export CSV..."), this);
  layout->addWidget(ExportButton, 0, Qt::AlignRight);
  connect(ExportButton, &QPushButton::clicked, this, &TMeasuresWindow::Export);
  Updates.setInterval(1000 / kUpdatesPerSecond);
  connect(&Updates, &QTimer::timeout, this, &TMeasuresWindow::Update);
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
  if (Log.Run() != ShownRun || samples.size() < Shown) {
    ShownRun = Log.Run();
    Stride = 1;
    Replot();
    return;
  }
  if (samples.size() == Shown) return;
  if (samples.size() / Stride > static_cast<std::size_t>(kMostPoints)) {
    Stride *= 2;
    Replot();
    return;
  }
  for (std::size_t i = Shown; i < samples.size(); ++i) {
    if (samples[i].Step % Stride == 0 || i + 1 == samples.size()) Append(samples[i]);
  }
  Shown = samples.size();
  FitAxes();
}

void TMeasuresWindow::Replot() {
  for (QLineSeries* line : {VisitedLine, ReuseLine, SpreadLine}) line->clear();
  HighestSpread = 0.0;
  LowestSpread = 0.0;
  const std::vector<TMeasures>& samples = Log.Samples();
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i].Step % Stride == 0 || i + 1 == samples.size()) Append(samples[i]);
  }
  Shown = samples.size();
  FitAxes();
}

void TMeasuresWindow::Append(const TMeasures& m) {
  // A line reaches the last sample of each update, thinned out or not; the next
  // update replaces that end.
  for (QLineSeries* line : {VisitedLine, ReuseLine, SpreadLine}) {
    const int count = line->count();
    if (count > 0 && static_cast<std::int64_t>(line->at(count - 1).x()) %
                             static_cast<std::int64_t>(Stride) !=
                         0) {
      line->remove(count - 1);
    }
  }
  VisitedLine->append(m.Step, m.VisitedFraction);
  if (const std::optional<double> share = m.RunReuseShare()) ReuseLine->append(m.Step, *share);
  // A logarithmic axis shows only positive spreads; a step never makes another
  // kind of number than a finite one.
  const double spread = static_cast<double>(m.FieldSpread());
  if (spread > 0.0 && std::isfinite(spread)) {
    SpreadLine->append(m.Step, spread);
    HighestSpread = std::max(HighestSpread, spread);
    LowestSpread = LowestSpread == 0.0 ? spread : std::min(LowestSpread, spread);
  }
}

void TMeasuresWindow::FitAxes() {
  const double lastStep = Log.Samples().empty() ? 1.0 : std::max(1, Log.Samples().back().Step);
  for (QLineSeries* line : {VisitedLine, ReuseLine, SpreadLine}) {
    StepAxis(line)->setRange(0.0, lastStep);
  }
  if (HighestSpread > 0.0) {
    SpreadLine->attachedAxes().back()->setRange(LowestSpread / 2, HighestSpread * 2);
  }
}

}  // namespace trevolin
