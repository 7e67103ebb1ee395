// The fast field passes against direct evaluations of their rules, value for
// value and bit for bit, failures included: Diffuse against SumNeighbours cell by
// cell, UpdateLevel and Render against the plain formula, and the raster
// operations they paint with against their pixel rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Calcer.h"
#include "Errors.h"
#include "RasterLayer.h"
#include "TestHost.h"

namespace trevolin {
namespace {

using test::Failure;
using test::TWorldFixture;

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// The ten bytes that hold an extended value, without its padding.
std::array<unsigned char, 10> Bits(Extended x) {
  std::array<unsigned char, 10> bytes{};
  std::memcpy(bytes.data(), &x, bytes.size());
  return bytes;
}

// Diffuse as its rule reads: the wrapping SumNeighbours for every cell, then cell
// after cell the increment and its addition.
void DiffuseDirectly(std::int32_t cols, std::int32_t rows, TLimbo& buffer, double strength,
                     TCellList& grid) {
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < cols; ++x) SumNeighbours(x, y, cols, rows, buffer, grid);
  }
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < cols; ++x) {
      buffer[x][y] = buffer[x][y] / 8.0 * strength;
      grid[x][y].Value = StoreDouble(buffer[x][y] + grid[x][y].Value);
    }
  }
}

// Values of both signs over 80 binary orders of magnitude, with zeros of both signs.
void FillField(TCellList& grid, std::uint64_t seed) {
  TRandomGenerator random(seed);
  for (TCellRef cell : grid.Flat()) {
    const std::int32_t kind = random.Random(10);
    if (kind == 0) {
      cell.Value = 0.0;
    } else if (kind == 1) {
      cell.Value = -0.0;
    } else {
      cell.Value = (random.RandomReal() - 0.5) * std::ldexp(1.0, random.Random(80) - 40);
    }
  }
}

void ExpectSameValues(const TCellList& fast, const TCellList& direct) {
  for (std::int32_t y = 0; y < direct.Rows(); ++y) {
    for (std::int32_t x = 0; x < direct.Cols(); ++x) {
      ASSERT_EQ(Bits(fast[x][y].Value), Bits(direct[x][y].Value))
          << "cell " << x << "," << y << ": " << fast[x][y].Value << " vs " << direct[x][y].Value;
    }
  }
}

void ExpectSameField(const TCellList& fast, const TLimbo& fastBuffer, const TCellList& direct,
                     const TLimbo& directBuffer) {
  ExpectSameValues(fast, direct);
  for (std::int32_t y = 0; y < direct.Rows(); ++y) {
    for (std::int32_t x = 0; x < direct.Cols(); ++x) {
      ASSERT_EQ(Bits(fastBuffer[x][y]), Bits(directBuffer[x][y])) << "entry " << x << "," << y;
    }
  }
}

// A fast and a direct grid with the same field, and their buffers.
struct TTwinFields {
  TTwinFields(std::int32_t cols, std::int32_t rows) {
    for (TCellList* grid : {&Fast, &Direct}) grid->Resize(cols, rows);
    for (TLimbo* buffer : {&FastBuffer, &DirectBuffer}) buffer->Resize(cols, rows);
  }
  // Diffuses both ways, the fast one on threads, and expects the same failure,
  // values and entries; returns the failure.
  std::string DiffuseBoth(double strength, std::int32_t threads) {
    const std::int32_t cols = Direct.Cols();
    const std::int32_t rows = Direct.Rows();
    const std::string failure =
        Failure([&] { Diffuse(cols, rows, FastBuffer, strength, Fast, threads); });
    EXPECT_EQ(failure,
              Failure([&] { DiffuseDirectly(cols, rows, DirectBuffer, strength, Direct); }));
    ExpectSameField(Fast, FastBuffer, Direct, DirectBuffer);
    return failure;
  }
  TCellList Fast;
  TCellList Direct;
  TLimbo FastBuffer;
  TLimbo DirectBuffer;
};

struct TGridSize {
  const char* Name;
  std::int32_t Cols, Rows;
};

// The thread counts the fast passes run on: the plain pass, and bands of rows.
const auto kThreadCounts = ::testing::Values(1, 2, 4);

class FastDiffuseTest
    : public ::testing::TestWithParam<std::tuple<TGridSize, double, std::int32_t>> {};

TEST_P(FastDiffuseTest, GivesTheCellByCellValuesAndEntries) {
  const auto& [size, strength, threads] = GetParam();
  TTwinFields fields(size.Cols, size.Rows);
  FillField(fields.Fast, 7);
  FillField(fields.Direct, 7);
  // Several rounds, each on the field the one before left.
  for (int round = 0; round < 3; ++round) EXPECT_EQ(fields.DiffuseBoth(strength, threads), "");
}

INSTANTIATE_TEST_SUITE_P(
    Grids, FastDiffuseTest,
    ::testing::Combine(::testing::ValuesIn(std::vector<TGridSize>{{"OneCell", 1, 1},
                                                                  {"OneColumn", 1, 9},
                                                                  {"OneRow", 9, 1},
                                                                  {"TwoColumns", 2, 7},
                                                                  {"TwoRows", 7, 2},
                                                                  {"ThreeByThree", 3, 3},
                                                                  {"FourByThree", 4, 3},
                                                                  {"Wide", 23, 11},
                                                                  {"Tall", 5, 19}}),
                       ::testing::Values(0.0, -0.0, -0.75, 0.04, 3.5), kThreadCounts),
    [](const auto& info) {
      const double strength = std::get<1>(info.param);
      const std::string sign = std::signbit(strength) ? "Minus" : "";
      return std::string(std::get<0>(info.param).Name) + "Strength" + sign +
             std::to_string(static_cast<int>(std::fabs(strength) * 100)) + "PercentOn" +
             std::to_string(std::get<2>(info.param)) + "Threads";
    });

// Values of both signs whose magnitudes lie from 2^exponent, which the first cell
// holds, to spread times that.
void FillSpread(TCellList& grid, std::int32_t exponent, double spread) {
  TRandomGenerator random(3);
  const double least = std::ldexp(1.0, exponent);
  for (TCellRef cell : grid.Flat()) {
    const double sign = random.Random(2) == 0 ? 1.0 : -1.0;
    cell.Value = sign * least * (1.0 + random.RandomReal() * (spread - 1.0));
  }
  grid[0][0].Value = least;
}

// Diffuse on the lanes against its rule, over rows whose values spread just less
// and just more than 2^11 / 9 times their smallest: up to there the lanes split
// each value in two parts and add up each part apart, and every bit of the sums
// must survive that; and from the least smallest value that is split to the
// largest.
TEST(LaneDiffuseTest, RowsOfSplitValuesGiveTheRulesValues) {
  const double bound = 2048.0 / 9.0;
  for (const std::int32_t exponent : {-901, -900, -30, 0, 40, 899}) {
    for (const double spread : {bound * (1.0 - 0x1p-30), bound * (1.0 + 0x1p-30), 2.0, 64.0}) {
      for (const double strength : {0.04, -0.75, 3.5}) {
        TTwinFields fields(37, 6);
        FillSpread(fields.Fast, exponent, spread);
        FillSpread(fields.Direct, exponent, spread);
        const std::string failure = Failure([&] { DiffuseOnLanes(strength, fields.Fast); });
        ASSERT_EQ(failure, Failure([&] {
                    DiffuseDirectly(37, 6, fields.DirectBuffer, strength, fields.Direct);
                  }));
        SCOPED_TRACE("2^" + std::to_string(exponent) + ", spread " + std::to_string(spread) +
                     ", strength " + std::to_string(strength));
        ExpectSameValues(fields.Fast, fields.Direct);
      }
    }
  }
}

// 2 x 2 blocks of values so large that their cells, and no others, overflow when
// they gain their neighbours' mean: the pass stops at the first block's first cell
// in the order of the grid, also where bands of rows after it could go on.
struct TOverflowCase {
  const char* Name;
  std::int32_t Cols, Rows;
  // The blocks' top-left cells; a block wraps round the edges.
  std::vector<std::pair<std::int32_t, std::int32_t>> Blocks;
};

void PrintTo(const TOverflowCase& c, std::ostream* out) { *out << c.Name; }

class FastDiffuseOverflowTest
    : public ::testing::TestWithParam<std::tuple<TOverflowCase, std::int32_t>> {};

TEST_P(FastDiffuseOverflowTest, StopsAtTheSameCellWithTheCellsBeforeUpdated) {
  const auto& [c, threads] = GetParam();
  TTwinFields fields(c.Cols, c.Rows);
  for (TCellList* grid : {&fields.Fast, &fields.Direct}) {
    FillField(*grid, 11);
    for (const auto& [blockX, blockY] : c.Blocks) {
      for (std::int32_t dy = 0; dy < 2; ++dy) {
        for (std::int32_t dx = 0; dx < 2; ++dx) {
          (*grid)[(blockX + dx) % c.Cols][(blockY + dy) % c.Rows].Value = 1.5e308;
        }
      }
    }
  }
  EXPECT_EQ(fields.DiffuseBoth(1.0, threads), EOverflow().what());
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, FastDiffuseOverflowTest,
    ::testing::Combine(
        ::testing::ValuesIn(std::vector<TOverflowCase>{{"Inside", 9, 7, {{4, 3}}},
                                                       {"LeftEdge", 9, 7, {{0, 2}}},
                                                       {"RightEdge", 9, 7, {{8, 5}}},
                                                       {"AcrossTheCorner", 9, 7, {{8, 6}}},
                                                       {"OneColumn", 1, 6, {{0, 2}}},
                                                       {"ThreeByThree", 3, 3, {{1, 1}}},
                                                       {"LastRows", 9, 16, {{3, 14}}},
                                                       {"FirstAndLastRows", 9, 16, {{6, 0}, {2, 13}}},
                                                       {"MiddleAndLastRows", 9, 16, {{1, 7}, {5, 13}}}}),
        kThreadCounts),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).Name) + "On" +
             std::to_string(std::get<1>(info.param)) + "Threads";
    });

// UpdateLevel as its formula reads, every step in extended and stored where it says.
void UpdateLevelDirectly(auto& cell) {
  const double scale = StoreDouble(Divide(255.0, cell.MaxValue - cell.MinValue));
  const double t = StoreDouble((Extended{cell.Value} - cell.MinValue) * scale);
  cell.Value = StoreDouble(Extended{cell.Value} - cell.MinValue);
  cell.Level = std::clamp(Ceil(Extended{255.0} - t), 0, 255);
}

// Updates a copy of cell both ways and expects the same failure, level and value.
void ExpectLevelLikeTheFormula(const TCell& cell) {
  TCell fast = cell;
  TCell direct = cell;
  ASSERT_EQ(Failure([&] { fast.UpdateLevel(); }), Failure([&] { UpdateLevelDirectly(direct); }))
      << "value " << cell.Value << " between " << static_cast<double>(cell.MinValue) << " and "
      << static_cast<double>(cell.MaxValue);
  ASSERT_EQ(fast.Level, direct.Level) << "value " << cell.Value;
  ASSERT_EQ(Bits(fast.Value), Bits(direct.Value)) << "value " << cell.Value;
}

// Extremes 0 and 255 make the scale 1, so t is the value itself: whole numbers
// around the levels, the doubles next to them on both sides, halves, zeros, and
// values whose ceiling leaves the 32-bit range.
TEST(FastUpdateLevelTest, TNextToEveryWholeNumberGivesTheFormulasLevel) {
  std::vector<double> ts = {0.0,    -0.0,   DBL_TRUE_MIN, -DBL_TRUE_MIN, 1e-300, -1e-300,
                            1e300,  -1e300, DBL_MAX,      -DBL_MAX,      2147483903.0,
                            2147483902.5,   -2147483392.0, -2147483392.5};
  for (int whole = -3; whole <= 259; ++whole) {
    for (const double t : {static_cast<double>(whole), whole + 0.5}) {
      ts.insert(ts.end(), {t, std::nextafter(t, -DBL_MAX), std::nextafter(t, DBL_MAX)});
    }
  }
  TCell cell;
  cell.MinValue = 0.0;
  cell.MaxValue = 255.0;
  cell.Level = -7;  // stays where a failure comes first
  for (const double t : ts) {
    cell.Value = t;
    ExpectLevelLikeTheFormula(cell);
  }
}

// The next extended number above the finite x.
Extended NextAbove(Extended x) {
  if (x == 0.0) return ExtendedFromBits({1, 0});  // the least subnormal
  const TExtendedBits bits = BitsOf(x);
  std::uint64_t significand = bits.Significand;
  std::int32_t exponent = ExponentOf(bits);
  if (!SignOf(bits)) {
    if (++significand == 0) {
      significand = kExtendedIntegerBit;
      ++exponent;
    } else if (exponent == 0 && significand == kExtendedIntegerBit) {
      exponent = 1;  // the largest subnormal's successor is the least normal
    }
  } else if (exponent != 0 && significand == kExtendedIntegerBit) {
    --exponent;
    significand = exponent == 0 ? ~kExtendedIntegerBit : ~std::uint64_t{0};
  } else {
    --significand;
  }
  return ExtendedFromBits(PackExtended(SignOf(bits), exponent, significand));
}

// Extremes of every kind, the right way round or not, equal, close and far apart.
TEST(FastUpdateLevelTest, RandomExtremesGiveTheFormulasLevelAndFailure) {
  TRandomGenerator random(5);
  auto draw = [&random] {
    const Extended unit = random.RandomReal() - Extended{0.5};
    return unit * std::ldexp(1.0, random.Random(200) - 100);
  };
  for (int i = 0; i < 20000; ++i) {
    TCell cell;
    cell.MinValue = draw();
    cell.MaxValue = random.Random(8) == 0 ? cell.MinValue : draw();
    if (random.Random(4) == 0) cell.MaxValue = NextAbove(cell.MinValue);
    const Extended place = random.RandomReal() * Extended{1.2} - 0.1;
    cell.Value = static_cast<double>(cell.MinValue + (cell.MaxValue - cell.MinValue) * place);
    ExpectLevelLikeTheFormula(cell);
  }
}

// Render as its rule reads, on copies of the world's cells and of its cell layer:
// every cell takes the extremes and the formula's level and value, then its
// square is painted pixel by pixel, grey or lime.
void RenderDirectly(const TWorld& world, TCellList& cells, TRasterLayer& cellLayer) {
  for (std::int32_t y = 0; y < world.Rows; ++y) {
    for (std::int32_t x = 0; x < world.Cols; ++x) {
      TCellRef cell = cells[x][y];
      cell.MaxValue = world.GlobalMax;
      cell.MinValue = world.GlobalMin;
      UpdateLevelDirectly(cell);
      const auto level = static_cast<std::uint8_t>(cell.Level);
      const TColor colour = cell.Visited == 1 ? clLime : TColor{level, level, level};
      cellLayer.SetPenColor(colour);
      // A cell one pixel wide shows as the pixel at its centre.
      const std::int32_t extent = std::max(cell.Size(), 1);
      for (std::int32_t py = cell.PositionY() - cell.Size(); py < cell.PositionY() + extent; ++py) {
        for (std::int32_t px = cell.PositionX() - cell.Size(); px < cell.PositionX() + extent;
             ++px) {
          cellLayer.Rectangle(px, py, px + 1, py + 1);
        }
      }
    }
  }
}

void ExpectSamePixels(const TCanvas& fast, const TRasterLayer& expected) {
  const auto& layer = dynamic_cast<const TRasterLayer&>(fast);
  ASSERT_EQ(layer.Width(), expected.Width());
  ASSERT_EQ(layer.Height(), expected.Height());
  for (std::int32_t y = 0; y < expected.Height(); ++y) {
    for (std::int32_t x = 0; x < expected.Width(); ++x) {
      ASSERT_EQ(layer.Pixel(x, y), expected.Pixel(x, y)) << "pixel " << x << "," << y;
    }
  }
}

// How a case's field fails Render, if it does.
enum class TRenderFailure {
  None,
  AtTheFirstCell,  // every value alike: the first cell divides by zero
  Midway,          // the largest value, late in the grid, overflows when shifted
};

struct TRenderCase {
  const char* Name;
  std::int32_t PanelWidth, PanelHeight;
  const char* CellSize;
  TRenderFailure Failure = TRenderFailure::None;
  double WholeTs = 0.0;  // where not 0, the field of FillWholeTs with this unit
};

// Extremes 0 and 255 unit, which make the scale 1 / unit (rounded), and in the
// other cells, round and round, every whole number from 0 to 255, the doubles
// next to it, and the halves, times unit: where the whole part of t, the value
// times the scale, is hardest to tell.
void FillWholeTs(TCellList& cells, double unit) {
  std::vector<double> values;
  for (int whole = 0; whole <= 255; ++whole) {
    const double v = whole * unit;
    values.insert(values.end(),
                  {v, std::nextafter(v, -DBL_MAX), std::nextafter(v, DBL_MAX), v + unit / 2});
  }
  const double max = 255 * unit;
  std::size_t next = 0;
  for (TCellRef cell : cells.Flat()) cell.Value = std::clamp(values[next++ % values.size()], 0.0, max);
  cells[0][0].Value = 0.0;
  cells[1][0].Value = max;
}

void PrintTo(const TRenderCase& c, std::ostream* out) { *out << c.Name; }

// A smallest value of -2^1022 early in the grid, which leaves every other shift
// below 2^1023, and a largest value three quarters down the grid whose shift goes
// beyond the doubles: every band of rows but the largest value's is free of
// failures.
void PlaceWideExtremes(TCellList& cells) {
  cells[1][0].Value = -0x1p1022;
  cells[cells.Cols() / 2][cells.Rows() * 3 / 4].Value = 1.7e308;
}

// A case, the threads the world's passes share their rows among, and whether it
// paints.
class FastRenderTest
    : public ::testing::TestWithParam<std::tuple<TRenderCase, std::int32_t, bool>> {};

TEST_P(FastRenderTest, GivesTheFormulasCellsAndPixels) {
  const auto& [c, threads, painting] = GetParam();
  TWorldFixture f;
  f.Host.PanelWidth = c.PanelWidth;
  f.Host.PanelHeight = c.PanelHeight;
  f.Host.EditSize = c.CellSize;
  f.Host.EditAnzAg = "4";
  f.World.SetupWorld();
  // A few steps, so that the cell layer holds an earlier picture and some cells are visited.
  for (int step = 0; step < 3; ++step) f.World.SimStep();
  f.World.Threads = threads;
  f.World.Painting = painting;
  FillField(f.World.Cells, 3);
  if (c.WholeTs != 0.0) FillWholeTs(f.World.Cells, c.WholeTs);
  if (c.Failure == TRenderFailure::AtTheFirstCell) {
    for (TCellRef cell : f.World.Cells.Flat()) cell.Value = 5.0;
  }
  if (c.Failure == TRenderFailure::Midway) PlaceWideExtremes(f.World.Cells);
  f.World.FindExtremes();
  TCellList cells = f.World.Cells;
  const auto& layerBefore = dynamic_cast<const TRasterLayer&>(*f.World.CellLayer);
  TRasterLayer cellLayer = layerBefore;
  TRasterLayer agentLayer = dynamic_cast<const TRasterLayer&>(*f.World.AgentLayer);
  // Unpainted, the layers keep their pictures.
  TRasterLayer painted = layerBefore;
  const std::string failure =
      Failure([&] { RenderDirectly(f.World, cells, painting ? cellLayer : painted); });
  if (painting) {
    // The agents are painted only after every cell, on a cleared layer.
    agentLayer = TRasterLayer(c.PanelWidth, c.PanelHeight);
    if (failure.empty()) {
      for (const TAgent& agent : f.World.Agents) agent.Draw(agentLayer);
    }
  }
  EXPECT_EQ(Failure([&] { f.World.Render(); }), failure);
  EXPECT_EQ(failure.empty(), c.Failure == TRenderFailure::None);
  for (std::int32_t y = 0; y < f.World.Rows; ++y) {
    for (std::int32_t x = 0; x < f.World.Cols; ++x) {
      const TCell& fast = f.World.Cells[x][y];
      const TCell& direct = cells[x][y];
      ASSERT_EQ(Bits(fast.Value), Bits(direct.Value)) << "cell " << x << "," << y;
      ASSERT_EQ(fast.Level, direct.Level) << "cell " << x << "," << y;
      ASSERT_EQ(Bits(fast.MaxValue), Bits(direct.MaxValue)) << "cell " << x << "," << y;
      ASSERT_EQ(Bits(fast.MinValue), Bits(direct.MinValue)) << "cell " << x << "," << y;
    }
  }
  ExpectSamePixels(*f.World.CellLayer, cellLayer);
  ExpectSamePixels(*f.World.AgentLayer, agentLayer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FastRenderTest,
    ::testing::Combine(
        ::testing::ValuesIn(std::vector<TRenderCase>{
            {"DefaultCellSize", 81, 57, "4"},
            {"OnePixelCells", 33, 21, "1"},
            {"SquaresOverlapping", 40, 31, "3"},
            {"SquaresWithGaps", 52, 44, "5"},
            {"CutOffAtTheEdges", 43, 38, "10"},
            {"UniformField", 81, 57, "4", TRenderFailure::AtTheFirstCell},
            {"ShiftOverflowingMidway", 81, 57, "4", TRenderFailure::Midway},
            {"ShiftOverflowingMidwayOnePixelCells", 33, 21, "1", TRenderFailure::Midway},
            {"TsNextToWholeNumbers", 40, 30, "1", TRenderFailure::None, 1.0},
            {"TsNextToWholeNumbersScaled", 40, 30, "1", TRenderFailure::None, 3.0}}),
        kThreadCounts, ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).Name) + "On" +
             std::to_string(std::get<1>(info.param)) + "Threads" +
             (std::get<2>(info.param) ? "Painted" : "Unpainted");
    });

TColor RandomColour(TRandomGenerator& random) {
  // White often, for the picture of the layers.
  if (random.Random(3) == 0) return clWhite;
  auto component = [&random] { return static_cast<std::uint8_t>(random.Random(256)); };
  return {component(), component(), component()};
}

// A width x height raster of random pixels, set one by one.
TRasterLayer RandomLayer(std::int32_t width, std::int32_t height, TRandomGenerator& random) {
  TRasterLayer layer(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      layer.SetPenColor(RandomColour(random));
      layer.Rectangle(x, y, x + 1, y + 1);
    }
  }
  return layer;
}

// Boxes anywhere on and off the raster, reversed and empty ones among them, with
// pen and brush alike or not.
TEST(FastRectangleTest, PaintsThePixelsOfItsRule) {
  TRandomGenerator random(17);
  constexpr std::int32_t kWidth = 13;
  constexpr std::int32_t kHeight = 9;
  TRasterLayer layer = RandomLayer(kWidth, kHeight, random);
  for (int box = 0; box < 3000; ++box) {
    TRasterLayer expected = layer;
    const TColor pen = RandomColour(random);
    const TColor brush = random.Random(2) == 0 ? pen : RandomColour(random);
    const int x1 = random.Random(kWidth + 8) - 4;
    const int y1 = random.Random(kHeight + 8) - 4;
    const int x2 = x1 + random.Random(kWidth + 4) - 2;
    const int y2 = y1 + random.Random(kHeight + 4) - 2;
    for (int y = std::max(y1, 0); y < std::min(y2, kHeight); ++y) {
      for (int x = std::max(x1, 0); x < std::min(x2, kWidth); ++x) {
        const bool ring = x == x1 || x == x2 - 1 || y == y1 || y == y2 - 1;
        expected.SetPenColor(ring ? pen : brush);
        expected.Rectangle(x, y, x + 1, y + 1);
      }
    }
    layer.SetPenColor(pen);
    layer.SetBrushColor(brush);
    layer.Rectangle(x1, y1, x2, y2);
    ASSERT_NO_FATAL_FAILURE(ExpectSamePixels(layer, expected))
        << "box " << x1 << "," << y1 << " to " << x2 << "," << y2;
  }
}

// Pixel counts that fill whole blocks of four and ones that leave some over.
TEST(FastComposeTest, ShowsTheCellPixelWhereTheAgentPixelIsWhite) {
  TRandomGenerator random(23);
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 1}, std::pair{4, 2},
                                      std::pair{5, 3}, std::pair{7, 6}, std::pair{16, 9}}) {
    const TRasterLayer cells = RandomLayer(width, height, random);
    const TRasterLayer agents = RandomLayer(width, height, random);
    std::vector<std::uint32_t> composed;
    ComposeLayers(cells, agents, composed);
    ASSERT_EQ(composed.size(), static_cast<std::size_t>(width * height));
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        const TColor above = agents.Pixel(x, y);
        const TColor shown = above == clWhite ? cells.Pixel(x, y) : above;
        ASSERT_EQ(UnpackColor(composed[static_cast<std::size_t>(y * width + x)]), shown)
            << width << "x" << height << " pixel " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace trevolin
