#include "cell_P.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Canvas.h"
#include "ExactLanes.h"
#include "PixelCanvas.h"

namespace trevolin {

namespace {

// Ceil(255 - t) held to 0..255. As 255 is whole, Ceil(255 - t) is exactly
// 255 - floor(t), so for the t of every cell in a step, 0 <= t < 256, the level is
// 255 less t's whole part and needs no extended ceiling; other t take the full way,
// with its error for a ceiling out of the 32-bit range.
std::int32_t LevelOf(double t) {
  if (t >= 0.0 && t < 256.0) return 255 - static_cast<std::int32_t>(t);
  return std::clamp(Ceil(Extended{255.0} - t), 0, 255);
}

// Every grey as a finished colour. Put together in each Draw, its three bytes went
// through memory and stalled the canvas call that took them.
constexpr std::array<TColor, 256> MakeGreys() {
  std::array<TColor, 256> greys{};
  for (std::size_t i = 0; i < greys.size(); ++i) {
    const auto level = static_cast<std::uint8_t>(i);
    greys[i] = {level, level, level};
  }
  return greys;
}
constexpr std::array<TColor, 256> kGreys = MakeGreys();

constexpr std::array<std::uint32_t, 256> MakeGreyPixels() {
  std::array<std::uint32_t, 256> pixels{};
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = PackColor(kGreys[i]);
  return pixels;
}

}  // namespace

// For painting straight into pixels.
constexpr std::array<std::uint32_t, 256> kGreyPixels = MakeGreyPixels();
constexpr std::uint32_t kLimePixel = PackColor(clLime);

TCell::TCell(std::int32_t positionX, std::int32_t positionY, std::int32_t size)
    : FPositionX(positionX), FPositionY(positionY), FSize(size) {}

void TCell::UpdateLevel() {
  std::optional<double> scale;
  UpdateLevel(scale);
}

void TCell::UpdateLevel(std::optional<double>& sharedScale) {
  UpdateLevelOf(Value, Level, MaxValue, MinValue, sharedScale);
}

void UpdateLevelOf(double& value, std::int32_t& level, Extended max, Extended min,
                   std::optional<double>& sharedScale) {
  if (!sharedScale) sharedScale = StoreDouble(Divide(255.0, max - min));
  const double t = StoreDouble((Extended{value} - min) * *sharedScale);
  value = StoreDouble(Extended{value} - min);
  level = LevelOf(t);
}

void TCell::Draw(TCanvas& canvas) {
  std::optional<double> scale;
  Draw(canvas, scale);
}

void TCell::Draw(TCanvas& canvas, std::optional<double>& sharedScale) {
  canvas.SetPenWidth(0);
  UpdateLevel(sharedScale);
  PaintSquare(canvas, Level, Visited, Square());
}

void TCell::Paint(TCanvas& canvas) const {
  canvas.SetPenWidth(0);
  PaintSquare(canvas, Level, Visited, Square());
}

TCell::TBox TCell::Square() const { return SquareOf(FPositionX, FPositionY, FSize); }

void PaintSquare(TCanvas& canvas, std::int32_t level, std::uint8_t visited,
                 const TCell::TBox& box) {
  const TColor grey = kGreys[static_cast<std::uint8_t>(level)];
  canvas.SetPenColor(grey);
  canvas.SetBrushColor(grey);
  if (visited == 1) {
    canvas.SetBrushColor(clLime);
    canvas.SetPenColor(clLime);
  }
  canvas.Rectangle(box.X1, box.Y1, box.X2, box.Y2);
}

// UpdateLevel's t and shifted value both move with the value in one direction, or
// stay, as every rounding does: so the bounds lowest and highest bound them all.
// A level of t in 0..255.5 needs no extended ceiling and fails nowhere, and a
// shift below 2^1023 stays inside the doubles.
bool LevelsMightFail(Extended lowest, Extended highest, Extended min, double scale) {
  constexpr Extended kShiftBound = 0x1p1023;
  for (const Extended value : {lowest, highest}) {
    const Extended shifted = value - min;
    const Extended t = shifted * scale;
    if (!(t >= 0.0 && t < 255.5 && Abs(shifted) < kShiftBound)) return true;
  }
  return false;
}

bool LevelsMightFail(std::span<const double> values, Extended min, double scale) {
  if (values.empty()) return false;
  double lowest = 0.0;
  double highest = 0.0;
  RowExtremes(values.data(), static_cast<std::int32_t>(values.size()), highest, lowest);
  return LevelsMightFail(lowest, highest, min, scale);
}

}  // namespace trevolin
