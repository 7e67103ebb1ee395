// Pixels of the visits picture: the colours of hand-made visit counts on the
// logarithmic scale, the scale's top, the legend's bar, ticks and labels.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "CellGrid.h"
#include "Picture.h"
#include "VisitsPicture.h"

namespace trevolin {
namespace {

// viridis at its ends and its middle.
constexpr TRgb kDarkest = 0xFF440154;
constexpr TRgb kMiddle = 0xFF21918C;
constexpr TRgb kBrightest = 0xFFFDE725;

// A row of cells with the given visit counts.
TCellGrid Row(const std::vector<std::uint32_t>& counts) {
  TCellGrid cells;
  cells.Resize(static_cast<std::int32_t>(counts.size()), 1);
  for (std::size_t i = 0; i < counts.size(); ++i) cells.VisitCounts()[i] = counts[i];
  return cells;
}

// Every pixel of cell x of a row of cells painted cellSize pixels a side.
void ExpectCellColour(const TRgbPicture& image, std::int32_t x, std::int32_t cellSize,
                      TRgb colour) {
  for (std::int32_t py = 0; py < cellSize; ++py) {
    for (std::int32_t px = x * cellSize; px < (x + 1) * cellSize; ++px) {
      EXPECT_EQ(image.Pixel(px, py), colour) << "cell " << x << ", pixel " << px << ", " << py;
    }
  }
}

struct TCountCase {
  std::uint32_t Count;
  TRgb Colour;  // on the scale up to 100 visits
};

class VisitColourTest : public ::testing::TestWithParam<std::int32_t> {};

// Counts 0, 1, 10 and 100: unvisited grey, then the map's start, middle and end.
TEST_P(VisitColourTest, CellsTakeTheMapsColourOfTheLogarithmOfTheirCount) {
  const std::int32_t cellSize = GetParam();
  const std::vector<TCountCase> cases = {
      {0, kUnvisitedColour}, {1, kDarkest}, {10, kMiddle}, {100, kBrightest}};
  std::vector<std::uint32_t> counts;
  for (const TCountCase& c : cases) counts.push_back(c.Count);
  const TRgbPicture image = VisitsPicture(Row(counts), cellSize);
  for (std::size_t x = 0; x < cases.size(); ++x) {
    ExpectCellColour(image, static_cast<std::int32_t>(x), cellSize, cases[x].Colour);
  }
}

INSTANTIATE_TEST_SUITE_P(CellSizes, VisitColourTest, ::testing::Values(1, 3, 10));

struct TDecadeCase {
  std::uint32_t Most;
  std::int32_t Top;
};

class TopDecadeTest : public ::testing::TestWithParam<TDecadeCase> {};

TEST_P(TopDecadeTest, TheScaleEndsAtThePowerOfTenAtOrAboveTheBusiestCell) {
  EXPECT_EQ(TopDecade(GetParam().Most), GetParam().Top);
}

INSTANTIATE_TEST_SUITE_P(Counts, TopDecadeTest,
                         ::testing::Values(TDecadeCase{0, 1}, TDecadeCase{1, 1},
                                           TDecadeCase{10, 1}, TDecadeCase{11, 2},
                                           TDecadeCase{100, 2}, TDecadeCase{101, 3},
                                           TDecadeCase{4294967295u, 10}));

TEST(MapColourTest, ColoursBetweenTwoOfTheTablesAreMixedAndRounded) {
  // Half way from 0x440154 to 0x472D7B.
  EXPECT_EQ(MapColour(1.0 / 16), Rgb(70, 23, 104));
  EXPECT_EQ(MapColour(-1.0), kDarkest);
  EXPECT_EQ(MapColour(2.0), kBrightest);
}

TEST(VisitsPictureTest, ABusierCellMovesTheWholeScale) {
  // With 1000 visits at the top, 10 lies a third of the way up.
  const TRgbPicture image = VisitsPicture(Row({10, 1000}), 2);
  ExpectCellColour(image, 0, 2, MapColour(1.0 / 3));
  ExpectCellColour(image, 1, 2, kBrightest);
}

// Compares the part of image at origin with a picture drawn in characters:
// '#' the ink, anything else the paper.
void ExpectArt(const TRgbPicture& image, TPoint origin, const std::vector<std::string>& art) {
  for (std::size_t y = 0; y < art.size(); ++y) {
    for (std::size_t x = 0; x < art[y].size(); ++x) {
      const TRgb expected = art[y][x] == '#' ? kLegendInk : kLegendPaper;
      EXPECT_EQ(image.Pixel(origin.X + static_cast<std::int32_t>(x),
                            origin.Y + static_cast<std::int32_t>(y)),
                expected)
          << "pixel " << x << ", " << y << " of the label";
    }
  }
}

// Whether box lies, not empty, within a picture of the given size.
bool Inside(const TBox& box, TSize size) {
  return box.Width > 0 && box.Height > 0 && box.X >= 0 && box.Y >= 0 &&
         box.Right() < size.Width && box.Bottom() < size.Height;
}

TEST(VisitsLegendTest, LabelsNameUnvisitedAndEveryPowerOfTenUpTheBar) {
  const TVisitsLayout layout = VisitsLayout(4, 1, 3, 100);
  std::vector<std::string> texts;
  for (const TLegendLabel& label : layout.Labels) texts.push_back(label.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"0", "1", "10", "100"}));
  // Each power's label centred on its tick, higher powers higher up the bar.
  EXPECT_EQ(layout.Labels[1].Box.Centre().Y, layout.Bar.Bottom());
  EXPECT_EQ(layout.Labels[3].Box.Centre().Y, layout.Bar.Y);
  EXPECT_LT(layout.Labels[2].Box.Centre().Y, layout.Labels[1].Box.Centre().Y);
  EXPECT_GT(layout.Labels[2].Box.Centre().Y, layout.Labels[3].Box.Centre().Y);
  EXPECT_EQ(layout.Labels[0].Box.Centre().Y, layout.Unvisited.Centre().Y);
  // Nothing beyond the picture.
  for (const TLegendLabel& label : layout.Labels) EXPECT_TRUE(Inside(label.Box, layout.Size));
  EXPECT_TRUE(Inside(layout.Bar, layout.Size));
  EXPECT_TRUE(Inside(layout.Unvisited, layout.Size));
}

TEST(VisitsLegendTest, ThePictureDrawsTheBarTheSwatchAndTheLabels) {
  const TRgbPicture image = VisitsPicture(Row({0, 1, 10, 100}), 3);
  const TVisitsLayout layout = VisitsLayout(4, 1, 3, 100);
  ASSERT_EQ(image.Size(), layout.Size);
  EXPECT_EQ(image.Pixel(layout.Bar.X, layout.Bar.Bottom()), kDarkest);
  EXPECT_EQ(image.Pixel(layout.Bar.Right(), layout.Bar.Y), kBrightest);
  const TPoint swatch = layout.Unvisited.Centre();
  EXPECT_EQ(image.Pixel(swatch.X, swatch.Y), kUnvisitedColour);
  // The tick of 10, right of the bar.
  EXPECT_EQ(image.Pixel(layout.Bar.Right() + 1, layout.BarRow(1)), kLegendInk);
  ExpectArt(image, layout.Labels[2].Box.TopLeft(),
            {"  #    ### ",
             " ##   #   #",
             "  #   #  ##",
             "  #   # # #",
             "  #   ##  #",
             "  #   #   #",
             " ###   ### "});
}

TEST(VisitsLegendTest, TheLegendGrowsWithLargePictures) {
  const TVisitsLayout small = VisitsLayout(101, 101, 1, 100);
  const TVisitsLayout large = VisitsLayout(101, 101, 4, 100);
  EXPECT_EQ(small.TextScale, 1);
  EXPECT_EQ(large.TextScale, 2);
  EXPECT_EQ(large.Labels[1].Box.Size(), DigitsSize("1", 2));
  EXPECT_EQ(DigitsSize("10", 2), (TSize{22, 14}));
  EXPECT_EQ(large.Size.Height, 404);
}

TEST(VisitsLegendTest, OnlyDigitsHaveGlyphs) {
  TRgbPicture image(TSize{20, 10}, kLegendPaper);
  try {
    DrawDigits(image, TPoint{0, 0}, "1e", 1, kLegendInk);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "no glyph for 'e'");
  }
}

}  // namespace
}  // namespace trevolin
