// The curves: for each measure a row of line charts over the steps, the mean of
// the seeds as a line in its colour and its 95 % interval as a band around it.
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "PictureStyle.h"
#include "SweepPictures.h"

namespace trevolin {
namespace {

constexpr std::int32_t kPlotWidth = 240;
constexpr std::int32_t kPlotHeight = 110;
constexpr std::int32_t kTickLength = 4;
constexpr std::int32_t kChartGap = 24;
constexpr std::int32_t kSwatchWidth = 24;
constexpr std::int32_t kLegendGap = 16;
constexpr std::int32_t kBlockGap = 24;
constexpr std::int32_t kTicks = 4;  // intervals between ticks, about
constexpr int kBandAlpha = 64;
constexpr double kLineWidth = 2.0;
const QColor kGridGrey(232, 232, 232);
const QColor kFrameGrey(160, 160, 160);
const char* const kStepLabel = "step";

// Ten colours told apart on white (Tableau's), repeated beyond ten values.
constexpr std::array<std::array<int, 3>, 10> kLineColours = {{{31, 119, 180},
                                                              {255, 127, 14},
                                                              {44, 160, 44},
                                                              {214, 39, 40},
                                                              {148, 103, 189},
                                                              {140, 86, 75},
                                                              {227, 119, 194},
                                                              {127, 127, 127},
                                                              {188, 189, 34},
                                                              {23, 190, 207}}};

// From 0 to a round number at or above largest, with round steps between.
std::vector<double> RoundTicks(double largest) {
  // A largest of zero, below zero or NaN fails this test, and the axis runs to 1 instead of
  // handing log10 a number it cannot use.
  if (!(largest > 0.0)) largest = 1.0;
  const double raw = largest / kTicks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  // raw lies between power and ten times power, so the factor 10 is enough in the worst case. For
  // a largest of 7, raw is 1.75 and power 1; the factor 2 is the first to reach it, and the ticks
  // are 0, 2, 4, 6, 8.
  for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = factor * power;
    if (step >= raw) break;
  }
  std::vector<double> ticks;
  // Ticks are multiplied out rather than added up, so rounding errors do not pile up. The loop
  // ends with the first tick at or above largest.
  for (std::int32_t i = 0; ticks.empty() || ticks.back() < largest; ++i) ticks.push_back(i * step);
  return ticks;
}

std::string NumberText(double value) { return QString::number(value, 'g', 6).toStdString(); }

// Exponents of ten written out as numbers; beyond them, as 1eN.
constexpr double kLeastWrittenOut = -3.0;
// At exponent 5 NumberText still gives 100000; at 6 its six digits no longer suffice and it would
// change to its own exponent form, 1e+06.
constexpr double kMostWrittenOut = 5.0;

}  // namespace

QImage MakeCurves(const std::vector<TSweepAxis>& axes, const std::vector<TCurveMeasure>& measures,
                  std::int32_t lastStep) {
  return TCurves(axes, measures, lastStep).Paint();
}

// On a log scale Low and High are exponents: with -2 and 2, a value of 1 lands at 0.5. Zero and
// negative values have no logarithm and go to the foot. The result is not clamped; PaintCurve
// clips what falls outside the plot.
double TCurves::TScale::Position(double value) const {
  if (!Log) return (value - Low) / (High - Low);
  return value > 0.0 ? (std::log10(value) - Low) / (High - Low) : 0.0;
}

// Ticks on a log scale are exponents already, so they skip the logarithm that Position takes of a
// value.
double TCurves::TScale::TickPosition(double tick) const { return (tick - Low) / (High - Low); }

std::string TCurves::TScale::TickText(double tick) const {
  if (!Log || (tick >= kLeastWrittenOut && tick <= kMostWrittenOut)) {
    return NumberText(Log ? std::pow(10.0, tick) : tick);
  }
  return "1e" + std::to_string(static_cast<std::int64_t>(tick));
}

// A log axis spans whole powers of ten, a tick on every one or every few, since
// a field grows over hundreds of them.
TCurves::TScale TCurves::MakeScale(TMeasureScale kind, double largest, double leastPositive) {
  TScale scale;
  if (kind == TMeasureScale::Share) {
    scale.Ticks = {0.0, 0.25, 0.5, 0.75, 1.0};
  } else if (kind == TMeasureScale::Linear) {
    scale.Ticks = RoundTicks(largest);
  } else {
    scale.Log = true;
    double low = 0.0;
    double high = 1.0;
    // leastPositive is still infinite when the block has no positive value; the axis then spans 1
    // to 10.
    if (std::isfinite(leastPositive)) {
      low = std::floor(std::log10(leastPositive));
      // At least one power apart: values that are all 100 give 2 for both floor and ceiling, and
      // an axis of no length would make Position divide by zero.
      high = std::max(std::ceil(std::log10(largest)), low + 1.0);
    }
    // Values from 0.002 to 2000 give low -3 and high 4, a stride of 7 / 4 rounded up to 2, and the
    // ticks -3, -1, 1, 3, 5. The axis therefore ends at 5, past high. Whole strides from a whole
    // start keep the exponents whole, as TickText needs for its cast.
    const double stride = std::ceil((high - low) / kTicks);
    for (double tick = low; scale.Ticks.empty() || scale.Ticks.back() < high; tick += stride) {
      scale.Ticks.push_back(tick);
    }
  }
  scale.Low = scale.Ticks.front();
  scale.High = scale.Ticks.back();
  return scale;
}

TCurves::TCurves(std::vector<TSweepAxis> axes, std::vector<TCurveMeasure> measures,
                 std::int32_t lastStep)
    : Axes(std::move(axes)), Measures(std::move(measures)) {
  RequireGuiApplication();
  std::size_t combinations = 1;
  for (const TSweepAxis& axis : Axes) {
    // The counts of values become divisors in LineColour, and the legend is asked for entry count
    // - 1, so no axis may be empty.
    if (axis.Values.empty()) {
      throw std::invalid_argument("the varied parameter '" + axis.Name + "' has no values");
    }
    combinations *= axis.Values.size();
  }
  if (lastStep < 1) throw std::invalid_argument("the curves need a last step of 1 or more");
  // The first axis gives the colours, the second the panels, and the product of the rest the
  // blocks. Axes of 3, 2 and 4 values make 24 combinations in 4 blocks, numbered with the block
  // running fastest, then the panel, then the colour.
  for (std::size_t a = 2; a < Axes.size(); ++a) Blocks *= Axes[a].Values.size();
  for (const TCurveMeasure& measure : Measures) {
    if (measure.Curves.size() != combinations) {
      throw std::invalid_argument(measure.Title + ": " + std::to_string(measure.Curves.size()) +
                                  " curves for " + std::to_string(combinations) + " combinations");
    }
    // The extremes are kept per block, so that its panels and colours share one axis for a measure
    // and can be compared by eye.
    std::vector<double> largest(Blocks, 0.0);
    std::vector<double> leastPositive(Blocks, std::numeric_limits<double>::infinity());
    for (std::size_t combination = 0; combination < combinations; ++combination) {
      const std::size_t block = BlockOf(combination);
      for (const TCurvePoint& point : measure.Curves[combination]) {
        // A missing bound counts as 0, which changes neither extreme: largest starts at 0 and
        // leastPositive takes only values above it. Present bounds count too, so that the axis
        // covers the band as well as the line.
        for (const double value : {point.Mean, point.Low.value_or(0.0), point.High.value_or(0.0)}) {
          if (!std::isfinite(value)) {
            throw std::invalid_argument(measure.Title + ": a value is not finite");
          }
          largest[block] = std::max(largest[block], value);
          if (value > 0.0) leastPositive[block] = std::min(leastPositive[block], value);
        }
      }
    }
    for (std::size_t block = 0; block < Blocks; ++block) {
      // ScaleOf finds a scale at measure * Blocks + block, so the order of these two loops must
      // hold.
      Scales.push_back(MakeScale(measure.Scale, largest[block], leastPositive[block]));
    }
  }
  // Round steps up to the last one, which ends the axis wherever the runs stopped.
  for (const double tick : RoundTicks(lastStep)) {
    // For a last step of 7 the round ticks are 0, 2, 4, 6, 8; the 8 is dropped and the axis ends
    // at 7 without a tick there.
    if (tick <= lastStep) StepScale.Ticks.push_back(tick);
  }
  StepScale.High = lastStep;

  const QFont label = LabelFont();
  const QFont heading = HeadingFont();
  LineHeight = TextHeight(label);
  std::int32_t tickWidth = 0;
  for (const TScale& scale : Scales) {
    for (const double tick : scale.Ticks) tickWidth = std::max(tickWidth, TextWidth(label, scale.TickText(tick)));
  }
  // The unit, turned upright, then the tick values, then the ticks.
  ChartLeft = LineHeight + kLabelPad + tickWidth + kTickLength + 2;
  // A label is centred on its tick, so half of the last step's text may reach past the plot's
  // right edge into the gap.
  const std::int32_t lastTickOverhang = TextWidth(label, StepScale.TickText(StepScale.High)) / 2;
  CellWidth = ChartLeft + kPlotWidth + std::max(kChartGap, lastTickOverhang + kLabelPad);
  CellHeight = Caption() + kPlotHeight + kTickLength + 2 * LineHeight + kLabelPad;
  RowTitleHeight = TextHeight(heading) + kLabelPad;
  HeadingHeight = Axes.size() >= 3 ? TextHeight(heading) + kLabelPad : 0;
  BlockHeight = HeadingHeight + static_cast<std::int32_t>(Measures.size()) * (RowTitleHeight + CellHeight);

  std::int32_t content = static_cast<std::int32_t>(Panels()) * CellWidth;
  for (const TCurveMeasure& measure : Measures) {
    content = std::max(content, TextWidth(heading, measure.Title + " (" + measure.Unit + ")"));
  }
  for (std::size_t block = 0; block < Blocks; ++block) {
    content = std::max(content, TextWidth(heading, BlockHeading(Axes, block)));
  }
  if (!Axes.empty()) {
    // The legend's name and its widest entry fit on one line at least.
    const std::int32_t widest = kSwatchWidth + kLabelPad + WidestText(label, Axes[0].Values) + kLegendGap;
    content = std::max(content, TextWidth(label, Axes[0].Name + ":") + kLegendGap + widest);
  }
  // LegendSwatch wraps its entries at Width, and the legend's height comes from the last of them.
  // Width must therefore be set before that call, and LegendHeight before Height.
  Width = 2 * kMargin + content;
  LegendHeight = 0;
  if (!Axes.empty()) {
    const std::size_t values = Axes[0].Values.size();
    const QRect last = LegendSwatch(values - 1);
    LegendHeight = last.y() - kMargin + LineHeight + kLabelPad;
  }
  Height = 2 * kMargin + LegendHeight +
           static_cast<std::int32_t>(Blocks) * (BlockHeight + kBlockGap) - kBlockGap;
}

std::int32_t TCurves::Caption() const { return Axes.size() >= 2 ? LineHeight + kLabelPad : 0; }

std::size_t TCurves::Colours() const { return Axes.empty() ? 1 : Axes[0].Values.size(); }

std::size_t TCurves::Panels() const { return Axes.size() < 2 ? 1 : Axes[1].Values.size(); }

QColor TCurves::LineColour(std::size_t combination) const {
  // Undoes the numbering: with 3 colours, 2 panels and 4 blocks, combination 13 gives 13 / 4 = 3,
  // then 3 / 2 = 1, the second colour.
  const std::size_t value = combination / Blocks / Panels() % Colours();
  const auto& rgb = kLineColours[value % kLineColours.size()];
  return QColor(rgb[0], rgb[1], rgb[2]);
}

// The entries follow the axis's name on as many lines as the width needs.
QRect TCurves::LegendSwatch(std::size_t value) const {
  // The loop below ends only on reaching value, so an entry that does not exist must be refused
  // here.
  if (Axes.empty() || value >= Axes[0].Values.size()) {
    throw std::out_of_range("the legend has no entry " + std::to_string(value));
  }
  const QFont label = LabelFont();
  const std::int32_t start = kMargin + TextWidth(label, Axes[0].Name + ":") + kLegendGap;
  std::int32_t x = start;
  std::int32_t y = kMargin;
  for (std::size_t i = 0;; ++i) {
    const std::int32_t entry = kSwatchWidth + kLabelPad + TextWidth(label, Axes[0].Values[i]);
    // The test x > start keeps the first entry of a line from wrapping, which would only leave an
    // empty line above it. Later lines begin under the first entry, clear of the axis's name.
    if (x > start && x + entry > Width - kMargin) {
      x = start;
      y += LineHeight;
    }
    if (i == value) return QRect(x, y + LineHeight / 2 - 1, kSwatchWidth, 3);
    x += entry + kLegendGap;
  }
}

QRect TCurves::PlotRect(std::size_t measure, std::size_t combination) const {
  if (measure >= Measures.size() || combination >= Colours() * Panels() * Blocks) {
    throw std::out_of_range("no chart of measure " + std::to_string(measure) + ", combination " +
                            std::to_string(combination));
  }
  const std::size_t block = BlockOf(combination);
  // With 2 panels and 4 blocks, combination 13 lies in panel 13 / 4 % 2 = 1. The colour plays no
  // part, so the curves of one chart share this rectangle.
  const std::size_t panel = combination / Blocks % Panels();
  const std::int32_t blockTop =
      kMargin + LegendHeight + static_cast<std::int32_t>(block) * (BlockHeight + kBlockGap);
  const std::int32_t rowTop = blockTop + HeadingHeight +
                              static_cast<std::int32_t>(measure) * (RowTitleHeight + CellHeight) +
                              RowTitleHeight;
  return QRect(kMargin + static_cast<std::int32_t>(panel) * CellWidth + ChartLeft, rowTop + Caption(),
               kPlotWidth, kPlotHeight);
}

QPoint TCurves::At(std::size_t measure, std::size_t combination, std::int32_t step,
                   double value) const {
  const QRect plot = PlotRect(measure, combination);
  // QRect's right and bottom are its last pixels inside, so the span is one less than the size and
  // position 1 stays within the plot. The picture's y grows downwards, hence the subtraction from
  // the bottom.
  const double x = plot.left() + StepScale.Position(step) * (plot.width() - 1);
  const double y = plot.bottom() - ScaleOf(measure, combination).Position(value) * (plot.height() - 1);
  return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

const TCurves::TScale& TCurves::ScaleOf(std::size_t measure, std::size_t combination) const {
  // The index is not checked here; At and PaintChart call PlotRect first, which throws for a
  // measure or combination out of range.
  return Scales[measure * Blocks + BlockOf(combination)];
}

QImage TCurves::Paint() const {
  QImage picture = BlankPicture(Size());
  QPainter painter(&picture);
  PaintLegend(painter);
  for (std::size_t block = 0; block < Blocks; ++block) {
    const std::int32_t blockTop =
        kMargin + LegendHeight + static_cast<std::int32_t>(block) * (BlockHeight + kBlockGap);
    painter.setFont(HeadingFont());
    painter.setPen(kInk);
    if (HeadingHeight > 0) {
      DrawLine(painter, QRect(kMargin, blockTop, Width, HeadingHeight), Qt::AlignLeft | Qt::AlignTop,
               BlockHeading(Axes, block));
    }
    for (std::size_t measure = 0; measure < Measures.size(); ++measure) {
      // The combination numbered block has the first panel and the first colour. Going up from its
      // plot past the caption gives the title's place without repeating PlotRect's sums.
      const std::int32_t titleTop = PlotRect(measure, block).top() - Caption() - RowTitleHeight;
      // PaintChart leaves the label font and the frame's grey pen behind, so both are set again
      // for each title.
      painter.setFont(HeadingFont());
      painter.setPen(kInk);
      DrawLine(painter, QRect(kMargin, titleTop, Width, RowTitleHeight), Qt::AlignLeft | Qt::AlignTop,
               Measures[measure].Title + " (" + Measures[measure].Unit + ")");
      for (std::size_t panel = 0; panel < Panels(); ++panel) {
        PaintChart(painter, measure, block, panel);
      }
    }
  }
  // The painter must let go of the image before it is returned; its destructor would run only
  // after the return value is made.
  painter.end();
  return picture;
}

void TCurves::PaintLegend(QPainter& painter) const {
  if (Axes.empty()) return;
  painter.setFont(LabelFont());
  painter.setPen(kInk);
  DrawLine(painter, QRect(kMargin, kMargin, Width, LineHeight), Qt::AlignLeft | Qt::AlignVCenter,
           Axes[0].Name + ":");
  for (std::size_t value = 0; value < Axes[0].Values.size(); ++value) {
    const QRect swatch = LegendSwatch(value);
    painter.fillRect(swatch, LineColour(value * Panels() * Blocks));
    DrawLine(painter,
             QRect(swatch.right() + 1 + kLabelPad, swatch.center().y() - LineHeight / 2, Width,
                   LineHeight),
             Qt::AlignLeft | Qt::AlignVCenter, Axes[0].Values[value]);
  }
}

// The frame, the grid and the ticks with their values, the axes' labels, and the
// curves of every value of the first axis.
void TCurves::PaintChart(QPainter& painter, std::size_t measure, std::size_t block,
                         std::size_t panel) const {
  const std::size_t first = panel * Blocks + block;  // the combination of the first colour
  const QRect plot = PlotRect(measure, first);
  const TScale& scale = ScaleOf(measure, first);
  painter.setFont(LabelFont());
  painter.setPen(kInk);
  if (Axes.size() >= 2) {
    DrawLine(painter, QRect(plot.left(), plot.top() - LineHeight - kLabelPad, plot.width(), LineHeight),
             Qt::AlignHCenter | Qt::AlignVCenter, Axes[1].Name + " = " + Axes[1].Values[panel]);
  }
  for (const double tick : scale.Ticks) {
    const auto y = static_cast<std::int32_t>(
        std::lround(plot.bottom() - scale.TickPosition(tick) * (plot.height() - 1)));
    painter.fillRect(QRect(plot.left(), y, plot.width(), 1), kGridGrey);
    painter.fillRect(QRect(plot.left() - kTickLength, y, kTickLength, 1), kInk);
    const std::int32_t right = plot.left() - kTickLength - 2;
    DrawLine(painter, QRect(right - ChartLeft, y - LineHeight / 2, ChartLeft, LineHeight),
             Qt::AlignRight | Qt::AlignVCenter, scale.TickText(tick));
  }
  for (const double tick : StepScale.Ticks) {
    const std::int32_t x = At(measure, first, static_cast<std::int32_t>(tick), 0.0).x();
    painter.fillRect(QRect(x, plot.top(), 1, plot.height()), kGridGrey);
    painter.fillRect(QRect(x, plot.bottom() + 1, 1, kTickLength), kInk);
    DrawLine(painter, QRect(x - kPlotWidth / 2, plot.bottom() + 1 + kTickLength, kPlotWidth, LineHeight),
             Qt::AlignHCenter | Qt::AlignTop, StepScale.TickText(tick));
  }
  DrawLine(painter, QRect(plot.left(), plot.bottom() + 1 + kTickLength + LineHeight, plot.width(), LineHeight),
           Qt::AlignHCenter | Qt::AlignTop, kStepLabel);
  painter.save();
  // The origin moves to the cell's left edge at half the plot's height, and the turn makes x run
  // up the page, so the rectangle is centred on the plot and one line deep. The restore undoes
  // both before the frame is drawn.
  painter.translate(plot.left() - ChartLeft, plot.center().y());
  painter.rotate(-90);
  DrawLine(painter, QRect(-plot.height(), 0, 2 * plot.height(), LineHeight),
           Qt::AlignHCenter | Qt::AlignTop, Measures[measure].Unit);
  painter.restore();
  painter.setPen(kFrameGrey);
  painter.setBrush(Qt::NoBrush);
  // With a one-pixel pen drawRect reaches one pixel past the rectangle's right and bottom, so
  // moving only the left and top puts the frame just outside the plot on all four sides.
  painter.drawRect(plot.adjusted(-1, -1, 0, 0));
  for (std::size_t colour = 0; colour < Colours(); ++colour) {
    PaintCurve(painter, measure, first + colour * Panels() * Blocks);
  }
}

// The band first, under the line; a curve of one point is a dot.
void TCurves::PaintCurve(QPainter& painter, std::size_t measure, std::size_t combination) const {
  const std::vector<TCurvePoint>& curve = Measures[measure].Curves[combination];
  if (curve.empty()) return;
  const QColor colour = LineColour(combination);
  painter.save();
  // Cuts steps past the last one, and the line's own thickness at the plot's edge. The restore at
  // the end lifts the clip for the next curve.
  painter.setClipRect(PlotRect(measure, combination));
  painter.setRenderHint(QPainter::Antialiasing);
  // The outline goes out along the lower bounds and comes back along the upper ones; with both
  // taken in the same direction it would cross itself. A missing bound falls back to the mean, so
  // the band closes up to the line there.
  QPolygonF band;
  for (const TCurvePoint& point : curve) {
    band << QPointF(At(measure, combination, point.Step, point.Low.value_or(point.Mean)));
  }
  for (auto point = curve.rbegin(); point != curve.rend(); ++point) {
    band << QPointF(At(measure, combination, point->Step, point->High.value_or(point->Mean)));
  }
  QColor bandColour = colour;
  bandColour.setAlpha(kBandAlpha);
  painter.setPen(Qt::NoPen);
  painter.setBrush(bandColour);
  painter.drawPolygon(band);
  // One point gives a band without area and a polyline without a segment, so without the dot
  // nothing would show.
  if (curve.size() == 1) {
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(At(measure, combination, curve[0].Step, curve[0].Mean)), 3.0, 3.0);
  } else {
    QPolygonF line;
    for (const TCurvePoint& point : curve) line << QPointF(At(measure, combination, point.Step, point.Mean));
    painter.setPen(QPen(colour, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
  }
  painter.restore();
}

}  // namespace trevolin
