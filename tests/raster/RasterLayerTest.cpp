// Pixels of the display layers: the box conventions of the canvas operations,
// clipping at the edges, how cells and agents paint themselves, and the picture
// of the agent layer over the cell layer.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "RasterLayer.h"
#include "agenten.h"
#include "cell_P.h"

namespace trevolin {
namespace {

constexpr TColor kPen{200, 0, 0};
constexpr TColor kBrush{0, 0, 200};

// Compares a raster with a picture drawn in characters, one string per row;
// legend maps each character to its colour.
void ExpectPicture(const TRasterLayer& layer, const std::vector<std::string>& picture,
                   const std::map<char, TColor>& legend) {
  ASSERT_EQ(layer.Height(), static_cast<std::int32_t>(picture.size()));
  for (std::int32_t y = 0; y < layer.Height(); ++y) {
    ASSERT_EQ(layer.Width(), static_cast<std::int32_t>(picture[y].size()));
    for (std::int32_t x = 0; x < layer.Width(); ++x) {
      EXPECT_EQ(layer.Pixel(x, y), legend.at(picture[y][x])) << "pixel " << x << ", " << y;
    }
  }
}

const std::map<char, TColor> kPenAndBrush{{'P', kPen}, {'B', kBrush}, {'.', clWhite}};

struct TBoxCase {
  const char* Name;
  int X1, Y1, X2, Y2;
  std::vector<std::string> Picture;
};

// A 6 x 5 raster with distinct pen and brush colours.
class BoxTest : public ::testing::TestWithParam<TBoxCase> {
 protected:
  TRasterLayer Layer{6, 5};
  void SetUp() override {
    Layer.SetPenColor(kPen);
    Layer.SetBrushColor(kBrush);
  }
};

TEST_P(BoxTest, RectanglePaintsItsBoxWithARingInThePenColour) {
  const TBoxCase& c = GetParam();
  Layer.Rectangle(c.X1, c.Y1, c.X2, c.Y2);
  ExpectPicture(Layer, c.Picture, kPenAndBrush);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxTest,
    ::testing::ValuesIn(std::vector<TBoxCase>{
        {"Box", 1, 1, 5, 4, {"......", ".PPPP.", ".PBBP.", ".PPPP.", "......"}},
        {"OnePixel", 2, 2, 3, 3, {"......", "......", "..P...", "......", "......"}},
        {"TwoByTwoIsAllRing", 1, 1, 3, 3, {"......", ".PP...", ".PP...", "......", "......"}},
        {"NoWidth", 3, 1, 3, 4, {"......", "......", "......", "......", "......"}},
        {"Reversed", 4, 1, 2, 4, {"......", "......", "......", "......", "......"}},
        {"ClippedTopLeft", -2, -2, 3, 3, {"BBP...", "BBP...", "PPP...", "......", "......"}},
        {"ClippedBottomRight", 3, 2, 8, 7, {"......", "......", "...PPP", "...PBB", "...PBB"}},
        {"Outside", 7, 0, 9, 3, {"......", "......", "......", "......", "......"}}}),
    [](const auto& info) { return std::string(info.param.Name); });

class EllipseTest : public BoxTest {};

TEST_P(EllipseTest, EllipseFillsTheBoxOfRectangle) {
  const TBoxCase& c = GetParam();
  Layer.Ellipse(c.X1, c.Y1, c.X2, c.Y2);
  ExpectPicture(Layer, c.Picture, kPenAndBrush);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EllipseTest,
    ::testing::ValuesIn(std::vector<TBoxCase>{
        {"FourPixelDisc", 1, 0, 5, 4, {"..PP..", ".PBBP.", ".PBBP.", "..PP..", "......"}},
        {"ClippedDisc", -2, -2, 2, 2, {"BP....", "P.....", "......", "......", "......"}},
        {"Empty", 2, 2, 2, 5, {"......", "......", "......", "......", "......"}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LineToTest, LeavesOutTheEndPixelAndMovesThere) {
  TRasterLayer layer(6, 3);
  layer.SetPenColor(kPen);
  layer.MoveTo(0, 1);
  layer.LineTo(4, 1);
  layer.LineTo(4, 1);  // to where it stands: nothing
  layer.LineTo(5, 2);  // from the new position
  ExpectPicture(layer, {"......", "PPPPP.", "......"}, kPenAndBrush);
}

TEST(LineToTest, IsCutOffAtTheEdgesWithoutWrapping) {
  TRasterLayer layer(5, 3);
  layer.SetPenColor(kPen);
  layer.MoveTo(2, 1);
  layer.LineTo(-4, 1);
  layer.MoveTo(3, 0);
  layer.LineTo(3, -6);
  ExpectPicture(layer, {"...P.", "PPP..", "....."}, kPenAndBrush);
}

// Cells painted in the order of a render pass, each with a grey of its own.
struct TTilingCase {
  std::int32_t CellSize;
  std::int32_t HalfCell;
  std::int32_t Count;  // columns and rows
  // Which cell each pixel along an axis shows: A for the first, '.' for white.
  std::string Axis;
};

class TilingTest : public ::testing::TestWithParam<TTilingCase> {
 protected:
  static std::uint8_t GreyOf(int x, int y) {
    return static_cast<std::uint8_t>(40 + 60 * x + 15 * y);
  }
};

TEST_P(TilingTest, CellSquaresCoverTheGridAsTheCellSizeGives) {
  const TTilingCase& c = GetParam();
  const auto size = static_cast<std::int32_t>(c.Axis.size());
  TRasterLayer layer(size, size);
  for (std::int32_t y = 0; y < c.Count; ++y) {
    for (std::int32_t x = 0; x < c.Count; ++x) {
      TCell cell(x * c.CellSize + c.HalfCell, y * c.CellSize + c.HalfCell, c.HalfCell);
      cell.MinValue = 0.0;
      cell.MaxValue = 255.0;
      cell.Value = 255 - GreyOf(x, y);  // so that its level is that grey
      cell.Draw(layer);
    }
  }
  for (std::int32_t py = 0; py < size; ++py) {
    for (std::int32_t px = 0; px < size; ++px) {
      const char column = c.Axis[static_cast<std::size_t>(px)];
      const char row = c.Axis[static_cast<std::size_t>(py)];
      const std::uint8_t grey = column == '.' || row == '.' ? 255 : GreyOf(column - 'A', row - 'A');
      ASSERT_EQ(layer.Pixel(px, py), (TColor{grey, grey, grey})) << "pixel " << px << ", " << py;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TilingTest,
                         ::testing::ValuesIn(std::vector<TTilingCase>{
                             {1, 0, 3, "ABC."},  // each cell shows as its centre pixel
                             {3, 2, 3, "AAABBBCCCC."},
                             {4, 2, 3, "AAAABBBBCCCC."},
                             {5, 2, 3, "AAAA.BBBB.CCCC.."},
                             {8, 4, 2, "AAAAAAAABBBBBBBB."}}),
                         [](const auto& info) {
                           return "CellSize" + std::to_string(info.param.CellSize);
                         });

struct TLevelCase {
  const char* Name;
  double Value;
  std::uint8_t Visited;
  TColor Colour;
};

class CellColourTest : public ::testing::TestWithParam<TLevelCase> {};

TEST_P(CellColourTest, GreyByLevelOrLimeOnceVisited) {
  const TLevelCase& c = GetParam();
  TRasterLayer layer(8, 8);
  TCell cell(4, 4, 2);
  cell.MinValue = 5.0;
  cell.MaxValue = 10.0;
  cell.Value = c.Value;
  cell.Visited = c.Visited;
  cell.Draw(layer);
  for (std::int32_t y = 0; y < 8; ++y) {
    for (std::int32_t x = 0; x < 8; ++x) {
      const bool inSquare = x >= 2 && x < 6 && y >= 2 && y < 6;
      ASSERT_EQ(layer.Pixel(x, y), inSquare ? c.Colour : clWhite) << "pixel " << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, CellColourTest,
                         ::testing::ValuesIn(std::vector<TLevelCase>{
                             {"AtTheMinimumWhite", 5.0, 0, clWhite},
                             {"AtTheMaximumBlack", 10.0, 0, {0, 0, 0}},
                             {"HalfwayRoundsUp", 7.5, 0, {128, 128, 128}},
                             {"VisitedAtTheMinimum", 5.0, 1, clLime},
                             {"VisitedAtTheMaximum", 10.0, 1, clLime}}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct THeadingCase {
  std::int32_t Heading;
  int DX, DY;
};

class AgentPictureTest : public ::testing::TestWithParam<THeadingCase> {};

// A red disc with a grey ring around the centre (10, 10), and over it a green
// stroke of six pixels from the centre along the heading.
TEST_P(AgentPictureTest, RedDiscGreyOutlineGreenStroke) {
  const THeadingCase& c = GetParam();
  TRasterLayer layer(21, 21);
  TAgent agent;
  agent.PosX = 10;
  agent.PosY = 10;
  agent.Radius = 2;
  agent.Heading = c.Heading;
  agent.Draw(layer);
  std::vector<std::string> picture(21, std::string(21, '.'));
  const std::vector<std::string> disc{".GG.", "GRRG", "GRRG", ".GG."};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) picture[8 + y][8 + x] = disc[y][x];
  }
  for (int k = 0; k < 6; ++k) picture[10 + k * c.DY][10 + k * c.DX] = 'S';
  ExpectPicture(layer, picture, {{'.', clWhite}, {'G', clGray}, {'R', clRed}, {'S', clGreen}});
}

INSTANTIATE_TEST_SUITE_P(Headings, AgentPictureTest,
                         ::testing::ValuesIn(std::vector<THeadingCase>{
                             {0, 1, 0},     {29, 1, 0},    {30, 1, 1},    {59, 1, 1},
                             {60, 0, 1},    {119, 0, 1},   {120, -1, 1},  {149, -1, 1},
                             {150, -1, 0},  {209, -1, 0},  {210, -1, -1}, {239, -1, -1},
                             {240, 0, -1},  {299, 0, -1},  {300, 1, -1},  {329, 1, -1},
                             {330, 1, 0},   {360, 1, 0}}),
                         [](const auto& info) {
                           return "Heading" + std::to_string(info.param.Heading);
                         });

TEST(AgentPictureTest, AnAgentAtTheEdgeIsCutOffThere) {
  // Column 0 at cell size 4, heading 180: the stroke runs off the left edge,
  // and nothing comes back at the right.
  TRasterLayer layer(8, 6);
  TAgent agent;
  agent.PosX = 2;
  agent.PosY = 2;
  agent.Radius = 2;
  agent.Heading = 180;
  agent.Draw(layer);
  ExpectPicture(layer, {".GG.....", "GRRG....", "SSSG....", ".GG.....", "........", "........"},
                {{'.', clWhite}, {'G', clGray}, {'R', clRed}, {'S', clGreen}});
}

TEST(ComposeLayersTest, AgentsCoverTheCellsAndTheirWhiteShowsThem) {
  TRasterLayer cells(4, 1);
  cells.SetPenColor(clLime);
  cells.SetBrushColor(clLime);
  cells.Rectangle(0, 0, 3, 1);  // the last pixel stays white
  TRasterLayer agents(4, 1);
  agents.SetPenColor(clRed);
  agents.MoveTo(0, 0);
  agents.LineTo(1, 0);
  agents.SetPenColor({255, 255, 254});  // near white is a colour like any other
  agents.MoveTo(1, 0);
  agents.LineTo(2, 0);
  std::vector<std::uint32_t> composed;
  ComposeLayers(cells, agents, composed);
  ASSERT_EQ(composed.size(), 4u);
  EXPECT_EQ(UnpackColor(composed[0]), clRed);
  EXPECT_EQ(UnpackColor(composed[1]), (TColor{255, 255, 254}));
  EXPECT_EQ(UnpackColor(composed[2]), clLime);
  EXPECT_EQ(UnpackColor(composed[3]), clWhite);
}

}  // namespace
}  // namespace trevolin
