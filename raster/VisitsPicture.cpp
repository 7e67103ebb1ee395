/*
 * Draws a grid's visit counts as a colour map with a legend, on plain pixels. VisitsPicture finds
 * the largest count, has VisitsLayout place every part and size the picture, then paints the map
 * and the legend into it. The layout's TopDecade scales the cell colours as well as the bar and
 * its ticks, so a colour stands for the same count in both.
 */
#include "VisitsPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace trevolin {

namespace {

// viridis at t = 0, 1/8, ..., 1; the colours between are mixed linearly.
constexpr std::array<TRgb, 9> kViridis = {0xFF440154, 0xFF472D7B, 0xFF3B528B,
                                          0xFF2C728E, 0xFF21918C, 0xFF28AE80,
                                          0xFF5EC962, 0xFFADDC30, 0xFFFDE725};

// DrawDigits reads this many characters of every glyph row without looking for its end, so the
// strings in kDigits must be this long.
constexpr std::int32_t kGlyphWidth = 5;
constexpr std::int32_t kGlyphHeight = 7;
// The digits 0..9, a row of five pixels per string.
constexpr std::array<std::array<const char*, kGlyphHeight>, 10> kDigits = {{
    {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "},
    {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},
    {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"},
    {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "},
    {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "},
    {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "},
    {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "},
    {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "},
    {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "},
    {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "},
}};

// In units of the text scale.
constexpr std::int32_t kPad = 6;
constexpr std::int32_t kBarWidth = 10;
constexpr std::int32_t kTickLength = 3;
constexpr std::int32_t kTickGap = 2;    // between a tick and its label
constexpr std::int32_t kLeastBar = 60;  // the bar's least height
// A label is 7 units high, so ticks about 10 units apart keep neighbouring labels from touching.
constexpr std::int32_t kDecadeRoom = 10;  // the least height between two ticks
constexpr std::int32_t kSwatchGap = 8;    // between the bar and the unvisited swatch
// The map height per step of the text scale.
constexpr std::int32_t kMapPerTextScale = 200;

// The channel shift bits up in the colours, mixed.
std::int32_t Channel(std::int32_t shift, TRgb low, TRgb high, double f) {
  const auto a = static_cast<std::int32_t>((low >> shift) & 0xFF);
  const auto b = static_cast<std::int32_t>((high >> shift) & 0xFF);
  // Signed, since a channel may fall from low to high. Halfway from red 0x44 (68) to 0x47 (71) is
  // 69.5, rounded to 70.
  return static_cast<std::int32_t>(std::lround(a + (b - a) * f));
}

// Built as text, because the top label can exceed 32 bits: ten decades give 10000000000.
std::string PowerOfTen(std::int32_t decade) { return "1" + std::string(decade, '0'); }

void PaintMap(TRgbPicture& picture, const TCellGrid& cells, std::int32_t cellSize,
              std::int32_t topDecade) {
  const std::uint32_t* counts = cells.VisitCounts();
  for (std::int32_t y = 0; y < cells.Rows(); ++y) {
    // Only the first pixel row of each cell row is coloured cell by cell; the others are copied
    // from it below.
    TRgb* row = picture.Row(y * cellSize);
    for (std::int32_t x = 0; x < cells.Cols(); ++x) {
      const TRgb colour = VisitColour(counts[cells.IndexOf(x, y)], topDecade);
      std::fill(row + x * cellSize, row + (x + 1) * cellSize, colour);
    }
    // The cell's other pixel rows are its first one again.
    const auto width = static_cast<std::size_t>(cells.Cols() * cellSize);
    for (std::int32_t r = 1; r < cellSize; ++r) {
      std::copy_n(row, width, picture.Row(y * cellSize + r));
    }
  }
}

void PaintLegend(TRgbPicture& picture, const TVisitsLayout& layout) {
  const TBox& bar = layout.Bar;
  for (std::int32_t y = bar.Y; y <= bar.Bottom(); ++y) {
    // 1 at the bar's top row and 0 at its bottom one; the max keeps a bar of one row from dividing
    // by zero.
    const double t = static_cast<double>(bar.Bottom() - y) / std::max(1, bar.Height - 1);
    picture.Fill(TBox{bar.X, y, bar.Width, 1}, MapColour(t));
  }
  const std::int32_t u = layout.TextScale;
  for (std::int32_t decade = 0; decade <= layout.TopDecade; ++decade) {
    // The tick is u pixels thick and starts u / 2 above the decade's row, so that it is centred on
    // it.
    picture.Fill(TBox{bar.Right() + 1, layout.BarRow(decade) - u / 2, kTickLength * u, u},
                 kLegendInk);
  }
  picture.Fill(layout.Unvisited, kUnvisitedColour);
  for (const TLegendLabel& label : layout.Labels) {
    DrawDigits(picture, label.Box.TopLeft(), label.Text, u, kLegendInk);
  }
}

}  // namespace

std::int32_t TopDecade(std::uint32_t mostVisits) {
  std::int32_t decade = 1;
  // 10 gives 1, 11 gives 2 and 1000 gives 3. The power has 64 bits because it must pass the
  // largest 32-bit count, where it reaches 10^10.
  for (std::uint64_t power = 10; power < mostVisits; power *= 10) ++decade;
  return decade;
}

TRgb MapColour(double t) {
  const double position = std::clamp(t, 0.0, 1.0) * static_cast<double>(kViridis.size() - 1);
  // Capped at the last interval, so that i + 1 stays in the table: t = 1 gives position 8, i = 7
  // and f = 1, the last colour itself.
  const auto i = std::min(static_cast<std::size_t>(position), kViridis.size() - 2);
  const double f = position - static_cast<double>(i);
  const TRgb low = kViridis[i];
  const TRgb high = kViridis[i + 1];
  return Rgb(Channel(16, low, high, f), Channel(8, low, high, f), Channel(0, low, high, f));
}

TRgb VisitColour(std::uint32_t count, std::int32_t topDecade) {
  // Taken out first, as zero has no logarithm.
  if (count == 0) return kUnvisitedColour;
  // One visit gives t = 0, the darkest colour. 100 visits on a scale of 4 decades give t = 0.5,
  // the fifth colour of the table. Counts above the scale take its last colour.
  return MapColour(std::log10(static_cast<double>(count)) / topDecade);
}

TSize DigitsSize(const std::string& text, std::int32_t scale) {
  const auto n = static_cast<std::int32_t>(text.size());
  // Each digit takes its width and a gap of one, except that no gap follows the last: four digits
  // are 4 * 6 - 1 = 23 units wide.
  return {n == 0 ? 0 : (n * (kGlyphWidth + 1) - 1) * scale, kGlyphHeight * scale};
}

void DrawDigits(TRgbPicture& picture, TPoint origin, const std::string& text, std::int32_t scale,
                TRgb ink) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Checked digit by digit while drawing, so the digits before a bad character are already in
    // the picture when this raises.
    if (text[i] < '0' || text[i] > '9') {
      throw std::invalid_argument(std::string("no glyph for '") + text[i] + "'");
    }
    const auto& glyph = kDigits[static_cast<std::size_t>(text[i] - '0')];
    const std::int32_t left = origin.X + static_cast<std::int32_t>(i) * (kGlyphWidth + 1) * scale;
    for (std::int32_t gy = 0; gy < kGlyphHeight; ++gy) {
      for (std::int32_t gx = 0; gx < kGlyphWidth; ++gx) {
        if (glyph[static_cast<std::size_t>(gy)][gx] != '#') continue;
        picture.Fill(TBox{left + gx * scale, origin.Y + gy * scale, scale, scale}, ink);
      }
    }
  }
}

std::int32_t TVisitsLayout::BarRow(double decades) const {
  // decades is the count's power of ten, not the count. With Bottom() 120, Height 101 and
  // TopDecade 2, one decade lies 50 rows up, at row 70.
  return Bar.Bottom() -
         static_cast<std::int32_t>(std::lround(decades / TopDecade * (Bar.Height - 1)));
}

TVisitsLayout VisitsLayout(std::int32_t cols, std::int32_t rows, std::int32_t cellSize,
                           std::uint32_t mostVisits) {
  TVisitsLayout layout;
  layout.TopDecade = TopDecade(mostVisits);
  layout.Map = TBox{0, 0, cols * cellSize, rows * cellSize};
  // Whole steps only, and at least 1: a map 404 pixels high gets scale 2.
  const std::int32_t u = std::max(1, layout.Map.Height / kMapPerTextScale);
  layout.TextScale = u;
  const std::int32_t below = (kSwatchGap + kBarWidth + kPad) * u;
  // Half a digit's height beyond the padding, since the top label is centred on the bar's first
  // row and reaches above it.
  const std::int32_t top = kPad * u + kGlyphHeight * u / 2;
  const std::int32_t least = std::max(kLeastBar, kDecadeRoom * layout.TopDecade) * u;
  // The bar fills what the map's height leaves, but never shrinks below the room its ticks need.
  // For a map 404 high, u is 2, top 19 and below 48, which gives 337 rows, and the picture ends
  // level with the map.
  const std::int32_t height = std::max(least, layout.Map.Height - top - below);
  layout.Bar = TBox{layout.Map.Width + kPad * u, top, kBarWidth * u, height};
  layout.Unvisited =
      TBox{layout.Bar.X, layout.Bar.Bottom() + 1 + kSwatchGap * u, kBarWidth * u, kBarWidth * u};
  const std::int32_t labelLeft = layout.Bar.Right() + 1 + (kTickLength + kTickGap) * u;
  const auto label = [&](const std::string& text, std::int32_t centre) {
    const TSize size = DigitsSize(text, u);
    layout.Labels.push_back(
        {text, TBox{labelLeft, centre - size.Height / 2, size.Width, size.Height}});
  };
  label("0", layout.Unvisited.Centre().Y);
  for (std::int32_t decade = 0; decade <= layout.TopDecade; ++decade) {
    // BarRow reads Bar and TopDecade, so both must be set before the labels are placed.
    label(PowerOfTen(decade), layout.BarRow(decade));
  }
  std::int32_t right = labelLeft;
  for (const TLegendLabel& l : layout.Labels) right = std::max(right, l.Box.Right() + 1);
  // A low map makes the picture taller than itself: 40 rows of map with one decade need 93 rows
  // for the legend.
  layout.Size = TSize{right + kPad * u,
                      std::max(layout.Map.Height, layout.Unvisited.Bottom() + 1 + kPad * u)};
  return layout;
}

TRgbPicture VisitsPicture(const TCellGrid& cells, std::int32_t cellSize) {
  const std::uint32_t* counts = cells.VisitCounts();
  // An empty grid has no largest element to read; 0 still gives a scale of one decade.
  const std::uint32_t most = cells.Empty() ? 0 : *std::max_element(counts, counts + cells.Count());
  const TVisitsLayout layout = VisitsLayout(cells.Cols(), cells.Rows(), cellSize, most);
  TRgbPicture picture(layout.Size, kLegendPaper);
  PaintMap(picture, cells, cellSize, layout.TopDecade);
  PaintLegend(picture, layout);
  return picture;
}

}  // namespace trevolin
