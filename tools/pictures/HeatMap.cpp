// The heat map: a panel of coloured cells over the first two varied parameters,
// beside the colour scale that reads their values.
#include <QPainter>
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

constexpr std::int32_t kMaxGridSide = 480;  // cells shrink to keep the grid about this size
constexpr std::int32_t kMaxCell = 48;
constexpr std::int32_t kMinScaleHeight = 160;
constexpr std::int32_t kScaleGap = 12;
constexpr std::int32_t kScaleBarWidth = 16;
constexpr std::int32_t kTickLength = 4;
const char* const kNoData = "no data";

// The viridis colour map at nine evenly spaced points: dark to light, and still
// ordered for readers who do not tell red from green.
constexpr std::array<std::array<int, 3>, 9> kViridis = {{{68, 1, 84},
                                                         {71, 44, 122},
                                                         {59, 81, 139},
                                                         {44, 113, 142},
                                                         {33, 144, 141},
                                                         {39, 173, 129},
                                                         {92, 200, 99},
                                                         {170, 220, 50},
                                                         {253, 231, 37}}};

// The colour of position 0..1 on the scale, interpolated between the points.
QColor ScaleColour(double position) {
  // Nine points have eight spans between them: position 0.3 gives 2.4, which is 0.4 of the way
  // from point 2 to point 3, and the colour (53, 94, 140).
  const double scaled = std::clamp(position, 0.0, 1.0) * (kViridis.size() - 1);
  // Position 1 would give point 8, which has no next one; held at 7, its fraction becomes 1 and
  // the result is the last point.
  const std::size_t below = std::min(static_cast<std::size_t>(scaled), kViridis.size() - 2);
  const double fraction = scaled - static_cast<double>(below);
  std::array<int, 3> rgb{};
  for (std::size_t c = 0; c < 3; ++c) {
    rgb[c] = static_cast<int>(
        std::lround(kViridis[below][c] + fraction * (kViridis[below + 1][c] - kViridis[below][c])));
  }
  return QColor(rgb[0], rgb[1], rgb[2]);
}

std::string TickText(double value) { return QString::number(value, 'g', 3).toStdString(); }

constexpr std::int32_t kScaleTicks = 5;

}  // namespace

QImage MakeHeatMap(const TSweepAxis& x, const TSweepAxis& y, const THeatMeasure& measure,
                   const std::string& note) {
  return THeatMap(x, y, measure, note).Paint();
}

// The order matters: the values are checked before their range is taken, LineHeight comes before
// Cell and NoteHeight, and Low and High must be final before the texts of Ticks are measured.
THeatMap::THeatMap(TSweepAxis x, TSweepAxis y, THeatMeasure measure, std::string note)
    : X(std::move(x)), Y(std::move(y)), Measure(std::move(measure)), Note(std::move(note)) {
  RequireGuiApplication();
  if (X.Values.empty() || Y.Values.empty()) {
    throw std::invalid_argument("the heat map needs values of both parameters");
  }
  CheckValues();
  // A share keeps one fixed scale, so that sweeps compare; another measure spans its values.
  if (!Measure.Share) {
    // The range starts inside out, so the first value sets both ends. If no cell has a value it
    // stays that way and both ends become 0, which Position and Ticks treat as a scale of one
    // value.
    Low = std::numeric_limits<double>::infinity();
    High = -Low;
    for (const std::optional<double>& value : Measure.Values) {
      if (!value) continue;
      Low = std::min(Low, *value);
      High = std::max(High, *value);
    }
    if (Low > High) Low = High = 0.0;
  }

  const QFont label = LabelFont();
  LineHeight = TextHeight(label);
  // With 5 values on the longer side a cell would get 96 pixels and is held to 48; with 20 it gets
  // 24. std::clamp needs a lower bound no greater than the upper, so a label line may not exceed
  // kMaxCell - 2.
  const auto longerSide = static_cast<std::int32_t>(std::max(X.Values.size(), Y.Values.size()));
  // Every row value needs a line.
  Cell = std::clamp(kMaxGridSide / longerSide, LineHeight + 2, kMaxCell);
  const std::int32_t widestColumn = WidestText(label, X.Values);
  // All columns are turned upright as soon as one value, with its padding, is wider than a cell.
  // Labels that lie flat may stick out past the first and last column, so the overhang is kept
  // free on both sides of the grid.
  UprightColumns = widestColumn + kLabelPad > Cell;
  const std::int32_t overhang = UprightColumns ? 0 : ColumnLabelOverhang(widestColumn, Cell);
  GridLeft = std::max(RowLabelWidth(Y), overhang);
  GridTop = TextHeight(HeadingFont()) + kLabelPad +
            (UprightColumns ? UprightGridHeaderHeight(X) : GridHeaderHeight());
  const auto gridWidth = static_cast<std::int32_t>(X.Values.size()) * Cell;
  ScaleLeft = GridLeft + gridWidth + overhang + kScaleGap;
  // With few rows the scale is taller than the grid, which keeps its ticks apart.
  ScaleHeight = std::max(static_cast<std::int32_t>(Y.Values.size()) * Cell, kMinScaleHeight);

  std::int32_t tickWidth = 0;
  for (const double tick : Ticks()) tickWidth = std::max(tickWidth, TextWidth(label, TickText(tick)));
  const std::int32_t panelWidth =
      std::max({ScaleLeft + kScaleBarWidth + kTickLength + 2 + tickWidth,
                ScaleLeft + kScaleBarWidth + kLabelPad + TextWidth(label, kNoData),
                TextWidth(HeadingFont(), Measure.Title), GridLeft + ColumnTitleWidth(X)});
  Width = 2 * kMargin + std::max(panelWidth, TextWidth(label, Note));
  // The terms after ScaleHeight are the room PaintScale uses for the "no data" swatch; it is kept
  // whether or not a cell lacks a value.
  Height = 2 * kMargin + NoteHeight() + GridTop + ScaleHeight + LineHeight / 2 + kLabelPad +
           LineHeight;
}

void THeatMap::CheckValues() const {
  const std::size_t cells = X.Values.size() * Y.Values.size();
  // Paint reads the cells by index without a further check, so there must be exactly one entry for
  // each, empty ones included.
  if (Measure.Values.size() != cells) {
    throw std::invalid_argument(Measure.Title + ": " + std::to_string(Measure.Values.size()) +
                                " values for " + std::to_string(cells) + " cells");
  }
  for (const std::optional<double>& value : Measure.Values) {
    if (!value) continue;
    if (!std::isfinite(*value)) throw std::invalid_argument(Measure.Title + ": a value is not finite");
    if (Measure.Share && !(*value >= 0.0 && *value <= 1.0)) {
      throw std::invalid_argument(Measure.Title + ": a value is not a share in 0..1");
    }
  }
}

double THeatMap::Position(double value) const {
  // A scale of one value would divide by zero; the middle of the colours stands for it.
  return High > Low ? (value - Low) / (High - Low) : 0.5;
}

// Evenly from the foot to the top; one tick where every value is the same.
std::vector<double> THeatMap::Ticks() const {
  if (!(High > Low)) return {Low};
  std::vector<double> ticks;
  for (std::int32_t i = 0; i < kScaleTicks; ++i) {
    // The top tick is High itself, so rounding cannot move it off the end of the bar. From 0 to 1
    // the ticks are 0, 0.25, 0.5, 0.75 and 1.
    ticks.push_back(i == kScaleTicks - 1 ? High : Low + (High - Low) * i / (kScaleTicks - 1));
  }
  return ticks;
}

// A share with two decimals, another measure with three significant digits.
std::string THeatMap::ValueText(double value) const {
  return Measure.Share ? QString::number(value, 'f', 2).toStdString() : TickText(value);
}

// An empty note takes no height, and the panel is placed from PanelOrigin, so it moves up by
// itself.
std::int32_t THeatMap::NoteHeight() const { return Note.empty() ? 0 : LineHeight + kLabelPad; }

QPoint THeatMap::PanelOrigin() const { return QPoint(kMargin, kMargin + NoteHeight()); }

QRect THeatMap::CellRect(std::size_t i0, std::size_t i1) const {
  if (i0 >= X.Values.size() || i1 >= Y.Values.size()) {
    throw std::out_of_range("no heat map cell " + std::to_string(i0) + ", " + std::to_string(i1));
  }
  return QRect(PanelOrigin() + QPoint(GridLeft + static_cast<std::int32_t>(i0) * Cell,
                                      GridTop + static_cast<std::int32_t>(i1) * Cell),
               QSize(Cell, Cell));
}

QImage THeatMap::Paint() const {
  QImage map = BlankPicture(Size());
  QPainter painter(&map);
  painter.setFont(LabelFont());
  painter.setPen(kInk);
  DrawLine(painter, QRect(kMargin, kMargin, Width, LineHeight), Qt::AlignLeft | Qt::AlignVCenter,
           Note);
  const QPoint origin = PanelOrigin();
  painter.setFont(HeadingFont());
  DrawLine(painter, QRect(origin, QSize(Width, LineHeight)), Qt::AlignLeft | Qt::AlignTop,
           Measure.Title);
  DrawGridLabels(painter, X, &Y, origin + QPoint(GridLeft, GridTop), Cell, Cell, UprightColumns);
  for (std::size_t i0 = 0; i0 < X.Values.size(); ++i0) {
    for (std::size_t i1 = 0; i1 < Y.Values.size(); ++i1) {
      // The values run down one column after another: with 3 rows, column 2 and row 1 are entry 2
      // * 3 + 1 = 7.
      const std::optional<double>& value = Measure.Values[i0 * Y.Values.size() + i1];
      const QRect cell = CellRect(i0, i1);
      painter.fillRect(cell, value ? ScaleColour(Position(*value)) : kNoDataGrey);
      PaintCellText(painter, cell, value);
    }
  }
  PaintScale(painter, origin);
  painter.end();
  return map;
}

// The value, or "no data", where it fits: light on the dark half of the scale,
// dark on the light half.
void THeatMap::PaintCellText(QPainter& painter, const QRect& cell,
                             const std::optional<double>& value) const {
  const std::string text = value ? ValueText(*value) : kNoData;
  const QFont font = LabelFont();
  // DrawLine does not clip, so a text too large for the cell would run into its neighbours; two
  // pixels stay free on each side.
  if (TextWidth(font, text) + 4 > cell.width() || LineHeight > cell.height()) return;
  painter.setFont(font);
  // An empty cell has no position, so the test for a value must come first.
  painter.setPen(value && Position(*value) < 0.5 ? kPaper : kInk);
  DrawLine(painter, cell, Qt::AlignCenter, text);
}

// The bar runs from the lowest value at its foot to the highest at its top; the
// "no data" swatch under it explains the grey cells.
void THeatMap::PaintScale(QPainter& painter, QPoint origin) const {
  const std::int32_t left = origin.x() + ScaleLeft;
  const std::int32_t top = origin.y() + GridTop;
  for (std::int32_t row = 0; row < ScaleHeight; ++row) {
    // The top row is position 1 and the bottom row position 0. The minimum height keeps the
    // divisor well above zero.
    const double position = 1.0 - static_cast<double>(row) / (ScaleHeight - 1);
    painter.fillRect(QRect(left, top + row, kScaleBarWidth, 1), ScaleColour(position));
  }
  painter.setFont(LabelFont());
  painter.setPen(kInk);
  const std::int32_t textLeft = left + kScaleBarWidth + kTickLength + 2;
  for (const double tick : Ticks()) {
    // The inverse of the rows' formula, so a tick points at its own colour: at a height of 160,
    // position 0.25 falls on row 119.
    const auto y = top + static_cast<std::int32_t>(std::lround((1.0 - Position(tick)) * (ScaleHeight - 1)));
    painter.fillRect(QRect(left + kScaleBarWidth, y, kTickLength, 1), kInk);
    DrawLine(painter, QRect(textLeft, y - LineHeight / 2, Width, LineHeight),
             Qt::AlignLeft | Qt::AlignVCenter, TickText(tick));
  }
  // The swatch is drawn only if at least one value is missing.
  if (std::none_of(Measure.Values.begin(), Measure.Values.end(),
                   [](const std::optional<double>& value) { return !value; })) {
    return;
  }
  const std::int32_t legendTop = top + ScaleHeight + LineHeight / 2 + kLabelPad;
  painter.fillRect(QRect(left, legendTop, kScaleBarWidth, LineHeight), kNoDataGrey);
  DrawLine(painter, QRect(left + kScaleBarWidth + kLabelPad, legendTop, Width, LineHeight),
           Qt::AlignLeft | Qt::AlignVCenter, kNoData);
}

}  // namespace trevolin
