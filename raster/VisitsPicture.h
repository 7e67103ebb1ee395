// The picture of the visits: every cell coloured by how often an agent has stood
// on it, on a logarithmic scale, beside a legend of the colours. Shared trails
// show as bright lines through darker cells, a trap as a few bright cells.
// Its labels are drawn from a small digit font of its own, so that the picture
// needs no fonts, and so no display, and its bytes are the same on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CellGrid.h"
#include "Picture.h"

namespace trevolin {

// The colour of cells no agent has stood on: a light grey outside the map's colours.
inline constexpr TRgb kUnvisitedColour = 0xFFE0E0E0;
inline constexpr TRgb kLegendPaper = 0xFFFFFFFF;
inline constexpr TRgb kLegendInk = 0xFF202020;

// The colour scale runs from 1 visit to 10^TopDecade visits, the power of ten at
// or above the busiest cell's count, and at least 10.
std::int32_t TopDecade(std::uint32_t mostVisits);
// The colour at t in 0..1 of the viridis map, a perceptually even scale from dark
// blue-violet through green to yellow that also reads in grey.
TRgb MapColour(double t);
// The colour of a cell visited count times, on the scale up to 10^topDecade.
TRgb VisitColour(std::uint32_t count, std::int32_t topDecade);

// The digits of text, each a 5 x 7 glyph enlarged scale times, one pixel (times
// scale) apart.
TSize DigitsSize(const std::string& text, std::int32_t scale);
// Draws text's digits with their top left at origin; raises std::invalid_argument
// for a character that is not a digit.
void DrawDigits(TRgbPicture& picture, TPoint origin, const std::string& text, std::int32_t scale,
                TRgb ink);

// A label of the legend: the count it names and where its digits are drawn.
struct TLegendLabel {
  std::string Text;
  TBox Box;
};

// Where the visits picture puts everything: the map of the cells at the top left,
// at its right the colour bar from 1 visit (bottom) to 10^TopDecade (top) with a
// tick and a label at every power of ten, and under it a swatch of the unvisited
// colour labelled 0.
struct TVisitsLayout {
  std::int32_t TopDecade = 1;
  std::int32_t TextScale = 1;  // of the digits
  TBox Map;
  TBox Bar;
  TBox Unvisited;
  std::vector<TLegendLabel> Labels;  // "0" first, then the powers of ten upwards
  TSize Size;
  // The bar's row of a count from 1 to 10^TopDecade.
  std::int32_t BarRow(double decades) const;
};
TVisitsLayout VisitsLayout(std::int32_t cols, std::int32_t rows, std::int32_t cellSize,
                           std::uint32_t mostVisits);

// The picture of cells' visit counts, each cell a square of cellSize pixels.
TRgbPicture VisitsPicture(const TCellGrid& cells, std::int32_t cellSize);

}  // namespace trevolin
