// The heat map: two panels of coloured cells over the first two varied
// parameters, each beside the colour scale that reads their values.
#include <QPainter>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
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
constexpr std::int32_t kTickCount = 5;
constexpr std::int32_t kPanelGap = 32;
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
  const double scaled = std::clamp(position, 0.0, 1.0) * (kViridis.size() - 1);
  const std::size_t below = std::min(static_cast<std::size_t>(scaled), kViridis.size() - 2);
  const double fraction = scaled - static_cast<double>(below);
  std::array<int, 3> rgb{};
  for (std::size_t c = 0; c < 3; ++c) {
    rgb[c] = static_cast<int>(
        std::lround(kViridis[below][c] + fraction * (kViridis[below + 1][c] - kViridis[below][c])));
  }
  return QColor(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

QImage MakeHeatMap(const TSweepAxis& x, const TSweepAxis& y,
                   const std::vector<std::optional<double>>& meanVisitedFraction,
                   const std::vector<std::optional<double>>& meanReuseShare) {
  return THeatMap(x, y, meanVisitedFraction, meanReuseShare).Paint();
}

THeatMap::THeatMap(TSweepAxis x, TSweepAxis y,
                   std::vector<std::optional<double>> meanVisitedFraction,
                   std::vector<std::optional<double>> meanReuseShare)
    : X(std::move(x)),
      Y(std::move(y)),
      Panels{{{"mean final visited fraction", std::move(meanVisitedFraction)},
              {"mean trail reuse share", std::move(meanReuseShare)}}} {
  RequireGuiApplication();
  if (X.Values.empty() || Y.Values.empty()) {
    throw std::invalid_argument("the heat map needs values of both parameters");
  }
  const std::size_t cells = X.Values.size() * Y.Values.size();
  for (TPanel& panel : Panels) panel.FindRange(cells);

  const QFont label = LabelFont();
  LineHeight = TextHeight(label);
  const auto longerSide = static_cast<std::int32_t>(std::max(X.Values.size(), Y.Values.size()));
  Cell = std::clamp(kMaxGridSide / longerSide, 1, kMaxCell);
  const std::int32_t overhang = ColumnLabelOverhang(WidestText(label, X.Values), Cell);
  GridLeft = std::max(RowLabelWidth(Y), overhang);
  GridTop = TextHeight(HeadingFont()) + kLabelPad + GridHeaderHeight();
  const auto gridWidth = static_cast<std::int32_t>(X.Values.size()) * Cell;
  ScaleLeft = GridLeft + gridWidth + overhang + kScaleGap;
  ScaleHeight = std::max(static_cast<std::int32_t>(Y.Values.size()) * Cell, kMinScaleHeight);

  std::int32_t tickWidth = 0;
  std::int32_t titleWidth = 0;
  for (const TPanel& panel : Panels) {
    for (const double tick : panel.Ticks()) {
      tickWidth = std::max(tickWidth, TextWidth(label, panel.TickText(tick)));
    }
    titleWidth = std::max(titleWidth, TextWidth(HeadingFont(), panel.Title));
  }
  PanelWidth = std::max({ScaleLeft + kScaleBarWidth + kTickLength + 2 + tickWidth,
                         ScaleLeft + kScaleBarWidth + kLabelPad + TextWidth(label, kNoData),
                         titleWidth, GridLeft + ColumnTitleWidth(X)});
  Width = 2 * kMargin + 2 * PanelWidth + kPanelGap;
  Height = 2 * kMargin + GridTop + ScaleHeight + LineHeight / 2 + kLabelPad + LineHeight;
}

void THeatMap::TPanel::FindRange(std::size_t cells) {
  if (Values.size() != cells) {
    throw std::invalid_argument(std::string(Title) + ": " + std::to_string(Values.size()) +
                                " values for " + std::to_string(cells) + " cells");
  }
  for (const std::optional<double>& value : Values) {
    if (!value) continue;
    if (!std::isfinite(*value)) {
      throw std::invalid_argument(std::string(Title) + ": a value is not finite");
    }
    Low = AnyValue ? std::min(Low, *value) : *value;
    High = AnyValue ? std::max(High, *value) : *value;
    AnyValue = true;
  }
}

// Evenly spaced from the lowest value to the highest; one when they are equal.
std::vector<double> THeatMap::TPanel::Ticks() const {
  if (!AnyValue) return {};
  if (High == Low) return {Low};
  std::vector<double> ticks;
  for (std::int32_t i = 0; i < kTickCount; ++i) {
    ticks.push_back(Low + (High - Low) * i / (kTickCount - 1));
  }
  return ticks;
}

// With one decimal more than the step between ticks needs, so that no two read alike.
std::string THeatMap::TPanel::TickText(double value) const {
  const double step = (High - Low) / (kTickCount - 1);
  const int decimals =
      step > 0 ? std::clamp(static_cast<int>(std::ceil(-std::log10(step))) + 1, 1, 9) : 4;
  return QString::number(value, 'f', decimals).toStdString();
}

double THeatMap::TPanel::Position(double value) const {
  return High > Low ? (value - Low) / (High - Low) : 0.5;
}

QPoint THeatMap::PanelOrigin(std::size_t panel) const {
  return QPoint(kMargin + static_cast<std::int32_t>(panel) * (PanelWidth + kPanelGap), kMargin);
}

QRect THeatMap::CellRect(std::size_t panel, std::size_t i0, std::size_t i1) const {
  if (panel >= Panels.size() || i0 >= X.Values.size() || i1 >= Y.Values.size()) {
    throw std::out_of_range("no heat map cell " + std::to_string(i0) + ", " + std::to_string(i1) +
                            " in panel " + std::to_string(panel));
  }
  return QRect(PanelOrigin(panel) + QPoint(GridLeft + static_cast<std::int32_t>(i0) * Cell,
                                           GridTop + static_cast<std::int32_t>(i1) * Cell),
               QSize(Cell, Cell));
}

QImage THeatMap::Paint() const {
  QImage map = BlankPicture(Size());
  QPainter painter(&map);
  for (std::size_t panel = 0; panel < Panels.size(); ++panel) PaintPanel(painter, panel);
  painter.end();
  return map;
}

void THeatMap::PaintPanel(QPainter& painter, std::size_t panel) const {
  const TPanel& measure = Panels[panel];
  const QPoint origin = PanelOrigin(panel);
  painter.setFont(HeadingFont());
  painter.setPen(kInk);
  DrawLine(painter, QRect(origin, QSize(PanelWidth, LineHeight)), Qt::AlignLeft | Qt::AlignTop,
           measure.Title);
  DrawGridLabels(painter, X, &Y, origin + QPoint(GridLeft, GridTop), Cell, Cell);
  for (std::size_t i0 = 0; i0 < X.Values.size(); ++i0) {
    for (std::size_t i1 = 0; i1 < Y.Values.size(); ++i1) {
      const std::optional<double>& value = measure.Values[i0 * Y.Values.size() + i1];
      painter.fillRect(CellRect(panel, i0, i1),
                       value ? ScaleColour(measure.Position(*value)) : kNoDataGrey);
    }
  }
  PaintScale(painter, measure, origin);
}

// The bar runs from the lowest value at its foot to the highest at its top; the
// "no data" swatch under it explains the grey cells.
void THeatMap::PaintScale(QPainter& painter, const TPanel& measure, QPoint origin) const {
  const std::int32_t left = origin.x() + ScaleLeft;
  const std::int32_t top = origin.y() + GridTop;
  for (std::int32_t row = 0; row < ScaleHeight; ++row) {
    const double position = 1.0 - static_cast<double>(row) / (ScaleHeight - 1);
    painter.fillRect(QRect(left, top + row, kScaleBarWidth, 1), ScaleColour(position));
  }
  painter.setFont(LabelFont());
  painter.setPen(kInk);
  const std::int32_t textLeft = left + kScaleBarWidth + kTickLength + 2;
  for (const double tick : measure.Ticks()) {
    const auto y = top + static_cast<std::int32_t>(
                             std::lround((1.0 - measure.Position(tick)) * (ScaleHeight - 1)));
    painter.fillRect(QRect(left + kScaleBarWidth, y, kTickLength, 1), kInk);
    DrawLine(painter, QRect(textLeft, y - LineHeight / 2, PanelWidth, LineHeight),
             Qt::AlignLeft | Qt::AlignVCenter, measure.TickText(tick));
  }
  if (std::none_of(measure.Values.begin(), measure.Values.end(),
                   [](const std::optional<double>& value) { return !value; })) {
    return;
  }
  const std::int32_t legendTop = top + ScaleHeight + LineHeight / 2 + kLabelPad;
  painter.fillRect(QRect(left, legendTop, kScaleBarWidth, LineHeight), kNoDataGrey);
  DrawLine(painter, QRect(left + kScaleBarWidth + kLabelPad, legendTop, PanelWidth, LineHeight),
           Qt::AlignLeft | Qt::AlignVCenter, kNoData);
}

}  // namespace trevolin
