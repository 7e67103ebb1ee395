// The sweep's pictures: each thumbnail where the sheet's layout puts it and the
// layout's rows and columns as the varied parameters give them, failed runs and
// missing pictures, the sheet's size, and the heat map's cells.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "BatchTestSupport.h"
#include "SweepPictures.h"

namespace trevolin {
namespace {

const QColor kNoPictureGrey(200, 200, 200);

// A different colour for every combination of the tests, none of them red or grey.
QColor Distinct(std::size_t combination) {
  return QColor(QColor::fromHsv(static_cast<int>(40 + 23 * combination), 255, 210).rgb());
}

std::size_t CountPixels(const QImage& image, const QRect& rect,
                        const std::function<bool(QColor)>& matches) {
  std::size_t count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) count += matches(image.pixelColor(x, y));
  }
  return count;
}

bool IsInk(QColor colour) { return qGray(colour.rgb()) < 128; }
bool IsRed(QColor colour) {
  return colour.red() > 180 && colour.green() < 40 && colour.blue() < 40;
}
bool IsLight(QColor colour) { return qGray(colour.rgb()) > 200; }

// Text just over a cell (its column's value) and just left of it (its row's value).
bool LabelledAbove(const QImage& image, const QRect& cell) {
  return CountPixels(image, QRect(cell.left(), cell.top() - 16, cell.width(), 12), IsInk) > 0;
}
bool LabelledLeft(const QImage& image, const QRect& cell) {
  return CountPixels(image, QRect(cell.left() - 18, cell.top(), 12, cell.height()), IsInk) > 0;
}

std::size_t CombinationCount(const std::vector<TSweepAxis>& axes) {
  std::size_t count = 1;
  for (const TSweepAxis& axis : axes) count *= axis.Values.size();
  return count;
}

// Axes of the given sizes, their values numbered.
std::vector<TSweepAxis> AxesOfSizes(const std::vector<std::size_t>& sizes) {
  std::vector<TSweepAxis> axes;
  for (const std::size_t size : sizes) {
    TSweepAxis axis{"p" + std::to_string(axes.size()), {}};
    for (std::size_t v = 0; v < size; ++v) axis.Values.push_back(std::to_string(v));
    axes.push_back(axis);
  }
  return axes;
}

class SweepPicturesTest : public test::TScratchTest {
 protected:
  // A run's picture: one colour all over.
  std::string WritePicture(const std::string& name, QColor colour, int side) {
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(colour);
    const std::string path = In(name);
    EXPECT_TRUE(picture.save(QString::fromStdString(path), "png")) << path;
    return path;
  }

  // Every combination with a picture of its own colour, all runs completed.
  TSheetPlan PlanWithPictures(const std::vector<TSweepAxis>& axes, int side) {
    TSheetPlan plan{axes, {}, ""};
    for (std::size_t i = 0; i < CombinationCount(axes); ++i) {
      plan.Entries.push_back(
          {WritePicture("run" + std::to_string(i) + ".png", Distinct(i), side), "ok"});
    }
    return plan;
  }

};

struct TGridCase {
  const char* Name;
  std::vector<TSweepAxis> Axes;
  int PictureSide;  // larger than the thumbnail: reduced; smaller: enlarged
};

void PrintTo(const TGridCase& c, std::ostream* out) { *out << c.Name; }

const TGridCase kGridCases[] = {
    {"NothingVaried", {}, 404},
    {"OneParameter", {{"threshold", {"45", "90", "157"}}}, 8},
    {"TwoParameters", {{"threshold", {"45", "90", "157"}}, {"dscale", {"0.05", "0.1"}}}, 8},
    {"ThreeParameters",
     {{"agents", {"10", "20"}}, {"mode", {"hill", "roulette"}}, {"noise", {"0", "0.1", "0.2"}}},
     404},
};

class SheetGridTest : public SweepPicturesTest, public ::testing::WithParamInterface<TGridCase> {};

INSTANTIATE_TEST_SUITE_P(Axes, SheetGridTest, ::testing::ValuesIn(kGridCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_P(SheetGridTest, PutsEachThumbnailInItsColumnRowAndBlock) {
  const std::vector<TSweepAxis>& axes = GetParam().Axes;
  const TSheetPlan plan = PlanWithPictures(axes, GetParam().PictureSide);
  const TContactSheet layout(axes, 32);
  const QImage sheet = MakeContactSheet(plan, 32);
  ASSERT_EQ(sheet.size(), layout.Size());
  EXPECT_EQ(MakeContactSheet(plan, 32), sheet) << "the same plan drew different pixels";

  const std::size_t rows = axes.size() >= 2 ? axes[1].Values.size() : 1;
  const std::size_t blocks =
      CombinationCount(axes) / (axes.empty() ? 1 : axes[0].Values.size()) / rows;
  for (std::size_t i = 0; i < CombinationCount(axes); ++i) {
    const QRect thumb = layout.ThumbRect(i);
    EXPECT_EQ(CountPixels(sheet, thumb, [&](QColor c) { return c != Distinct(i); }), 0u)
        << "combination " << i << " at " << thumb.x() << "," << thumb.y();
    const std::size_t row = i / blocks % rows;
    const std::size_t column = i / blocks / rows;
    if (column > 0) {  // right of the previous column's thumbnail, in the same row
      const QRect left = layout.ThumbRect(i - blocks * rows);
      EXPECT_EQ(thumb.top(), left.top()) << i;
      EXPECT_GT(thumb.left(), left.right()) << i;
    }
    if (row > 0) {  // under the previous row's thumbnail, in the same column
      const QRect above = layout.ThumbRect(i - blocks);
      EXPECT_EQ(thumb.left(), above.left()) << i;
      EXPECT_GT(thumb.top(), above.bottom()) << i;
    }
    if (!axes.empty() && row == 0) {
      EXPECT_TRUE(LabelledAbove(sheet, thumb)) << i;
    }
    if (axes.size() >= 2 && column == 0) {
      EXPECT_TRUE(LabelledLeft(sheet, thumb)) << i;
    }
  }
}

struct TFailureCase {
  const char* Name;
  bool PictureWritten;
  const char* Status;
};

void PrintTo(const TFailureCase& c, std::ostream* out) { *out << c.Name; }

const TFailureCase kFailureCases[] = {
    {"Completed", true, "ok"},
    {"Failed", true, "Floating point overflow"},
    {"PictureMissing", false, "ok"},
    {"FailedAndPictureMissing", false, "Floating point overflow"},
};

class SheetFailureTest : public SweepPicturesTest,
                         public ::testing::WithParamInterface<TFailureCase> {};

INSTANTIATE_TEST_SUITE_P(Runs, SheetFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The first run as the case says, beside a completed one that must stay untouched.
TEST_P(SheetFailureTest, FramesAFailedRunInRedAndGreysAMissingPicture) {
  const TFailureCase& c = GetParam();
  const std::vector<TSweepAxis> axes = {{"wiggle", {"0", "30"}}};
  TSheetPlan plan{axes, {}, ""};
  plan.Entries.push_back(
      {c.PictureWritten ? WritePicture("first.png", Distinct(0), 8) : In("never-written.png"),
       c.Status});
  plan.Entries.push_back({WritePicture("second.png", Distinct(1), 8), "ok"});
  constexpr int kEdge = 80;
  const TContactSheet layout(axes, kEdge);
  const QImage sheet = MakeContactSheet(plan, kEdge);
  ASSERT_EQ(sheet.size(), layout.Size());

  const QRect thumb = layout.ThumbRect(0);
  const bool failed = std::string(c.Status) != "ok";
  const QRect frame[] = {QRect(thumb.topLeft(), QSize(kEdge, 1)),
                         QRect(thumb.topLeft(), QSize(1, kEdge)),
                         QRect(thumb.topRight(), QSize(1, kEdge / 2))};
  for (const QRect& side : frame) {
    EXPECT_EQ(CountPixels(sheet, side, IsRed), failed ? side.width() * side.height() : 0u);
  }
  const QColor inside = c.PictureWritten ? Distinct(0) : kNoPictureGrey;
  EXPECT_EQ(sheet.pixelColor(thumb.center().x(), thumb.top() + kEdge / 4), inside);
  const QRect middle(thumb.left() + 4, thumb.center().y() - 6, kEdge - 8, 12);
  EXPECT_EQ(CountPixels(sheet, middle, IsInk) > 0, !c.PictureWritten) << "the words \"no picture\"";
  const QRect foot(thumb.left() + 4, thumb.bottom() - 14, kEdge - 8, 10);
  EXPECT_EQ(CountPixels(sheet, foot, IsLight) > 0, failed) << "the status over the red band";

  const QRect second = layout.ThumbRect(1);
  EXPECT_EQ(CountPixels(sheet, second, [](QColor colour) { return colour != Distinct(1); }), 0u);
}

// Each pixel of a small picture becomes a sharp block, not a blur of its neighbours.
TEST_F(SweepPicturesTest, EnlargesAPictureWithoutSmoothing) {
  QImage picture(2, 2, QImage::Format_RGB32);
  for (int i = 0; i < 4; ++i)
    picture.setPixelColor(i % 2, i / 2, Distinct(static_cast<std::size_t>(i)));
  const std::string path = In("quarters.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(path), "png"));
  const TSheetPlan plan{{}, {{path, "ok"}}, ""};
  const QRect thumb = TContactSheet(plan.Axes, 32).ThumbRect(0);
  const QImage sheet = MakeContactSheet(plan, 32);
  for (int i = 0; i < 4; ++i) {
    const QRect quarter(thumb.topLeft() + QPoint(i % 2 * 16, i / 2 * 16), QSize(16, 16));
    const QColor colour = Distinct(static_cast<std::size_t>(i));
    EXPECT_EQ(CountPixels(sheet, quarter, [&](QColor c) { return c != colour; }), 0u) << i;
  }
}

struct TSizeCase {
  const char* Name;
  std::vector<std::size_t> AxisSizes;
};

void PrintTo(const TSizeCase& c, std::ostream* out) { *out << c.Name; }

const TSizeCase kSizeCases[] = {
    {"Few", {2, 2}},
    {"ManyColumns", {600}},
    {"BigGrid", {40, 40}},
    {"ManyBlocks", {30, 30, 6}},
    {"FourParameters", {10, 10, 10, 10}},
};

class SheetSizeTest : public SweepPicturesTest, public ::testing::WithParamInterface<TSizeCase> {};

INSTANTIATE_TEST_SUITE_P(Plans, SheetSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The largest thumbnails that keep the sheet within the bound, missing pictures and all.
TEST_P(SheetSizeTest, ChoosesTheThumbnailEdgeThatKeepsTheSheetComfortable) {
  const std::vector<TSweepAxis> axes = AxesOfSizes(GetParam().AxisSizes);
  const TContactSheet layout(axes, 0);
  EXPECT_LE(layout.Size().width(), TContactSheet::kMaxSide);
  EXPECT_LE(layout.Size().height(), TContactSheet::kMaxSide);
  ASSERT_GE(layout.ThumbEdge(), 1);
  if (layout.ThumbEdge() < TContactSheet::kMaxAutoThumbEdge) {
    const QSize larger = TContactSheet(axes, layout.ThumbEdge() + 1).Size();
    EXPECT_GT(std::max(larger.width(), larger.height()), TContactSheet::kMaxSide);
  }
  const TSheetPlan plan{
      axes, std::vector<TSheetEntry>(CombinationCount(axes), TSheetEntry{In("none.png"), "ok"}), ""};
  const QImage sheet = MakeContactSheet(plan, 0);
  EXPECT_EQ(sheet.size(), layout.Size());
  const QRect last = layout.ThumbRect(CombinationCount(axes) - 1);
  EXPECT_EQ(sheet.pixelColor(last.center()), kNoPictureGrey);
}

TEST_F(SweepPicturesTest, HonoursAGivenThumbnailEdgeBeyondTheBound) {
  for (const std::int32_t edge : {120, 300}) {
    const TContactSheet layout(AxesOfSizes({40, 40}), edge);
    EXPECT_EQ(layout.ThumbEdge(), edge);
    EXPECT_EQ(layout.ThumbRect(1599).size(), QSize(edge, edge));
    EXPECT_GT(layout.Size().width(), TContactSheet::kMaxSide) << edge;
  }
}

// A heat map's measure of a share, or of another kind.
THeatMeasure Heat(std::vector<std::optional<double>> values, bool share = true) {
  return {share ? "a share" : "a count", share, std::move(values)};
}

TEST_F(SweepPicturesTest, RefusesInputsThatDoNotMatchTheirAxes) {
  const std::vector<TSweepAxis> axes = AxesOfSizes({2, 3});
  EXPECT_THROW(MakeContactSheet({axes, std::vector<TSheetEntry>(5), ""}, 0), std::invalid_argument);
  EXPECT_THROW(MakeContactSheet({AxesOfSizes({2, 0}), {}, ""}, 0), std::invalid_argument);
  EXPECT_THROW(MakeHeatMap(axes[0], axes[1], Heat(std::vector<std::optional<double>>(5, 0.5)), ""),
               std::invalid_argument);
  for (const bool share : {true, false}) {
    EXPECT_THROW(MakeHeatMap(axes[0], axes[1], Heat({0.5, 0.5, 0.5, 0.5, 0.5, std::nan("")}, share), ""),
                 std::invalid_argument);
  }
  EXPECT_THROW(MakeHeatMap(axes[0], axes[1], Heat({0.5, 0.5, 0.5, 0.5, 0.5, 1.5}), ""),
               std::invalid_argument);
  EXPECT_NO_THROW(MakeHeatMap(axes[0], axes[1], Heat({0.5, 0.5, 0.5, 0.5, 0.5, 1.5}, false), ""));
}

// The sheet's caption and the heat map's note stand on a line of their own over
// everything else.
TEST_F(SweepPicturesTest, TheCaptionAndTheNoteTakeALineAboveThePicture) {
  const std::vector<TSweepAxis> axes = AxesOfSizes({2, 2});
  const std::string caption = "agents 10, size 404x404, steps 1000; seeds 1..5, first of 5 seeds shown";
  const TContactSheet plain(axes, 40);
  const TContactSheet captioned(axes, 40, caption);
  const int line = captioned.ThumbRect(0).top() - plain.ThumbRect(0).top();
  EXPECT_GE(line, 14) << "a line of text";
  const QImage sheet =
      MakeContactSheet({axes, std::vector<TSheetEntry>(4, {In("none.png"), "ok"}), caption}, 40);
  const THeatMeasure halves = Heat(std::vector<std::optional<double>>(4, 0.5));
  const QImage map = MakeHeatMap(axes[0], axes[1], halves, caption);
  const THeatMap mapLayout(axes[0], axes[1], halves, caption);
  const THeatMap plainMap(axes[0], axes[1], halves, "");
  EXPECT_EQ(mapLayout.CellRect(0, 0).top() - plainMap.CellRect(0, 0).top(), line);
  for (const QImage* picture : {&sheet, &map}) {
    // The text is wider than the grid: it reaches beyond the first 200 pixels.
    EXPECT_GT(CountPixels(*picture, QRect(200, 12, picture->width() - 212, line - 4), IsInk), 0u);
  }
}

// A heat map's layout promises, case by case: every value of both axes labelled
// however many there are, each cell coloured by its place on the scale (a share's
// on the fixed 0..1, another measure's from its least value to its greatest)
// with its value printed where it fits, brightness rising with the value, and
// grey "no data" cells.
struct THeatMapCase {
  const char* Name;
  TSweepAxis X;
  TSweepAxis Y;
  bool Share;
};

std::ostream& operator<<(std::ostream& out, const THeatMapCase& c) { return out << c.Name; }

TSweepAxis Numbered(const std::string& name, std::size_t count, const std::string& suffix) {
  TSweepAxis axis{name, {}};
  for (std::size_t i = 0; i < count; ++i) axis.Values.push_back(std::to_string(100 + i) + suffix);
  return axis;
}

const std::vector<THeatMapCase> kHeatMapCases = {
    {"Numbers", {"threshold", {"100", "135", "170"}}, {"dscale", {"0.05", "0.10", "0.15", "0.20"}}, true},
    {"NumbersOfACount", {"threshold", {"100", "135", "170"}}, {"dscale", {"0.05", "0.10", "0.15", "0.20"}}, false},
    {"WideWords", Numbered("size", 20, "x1000"), {"mode", {"hill", "roulette", "random"}}, true},
    {"ManyRows", Numbered("agents", 2, ""), Numbered("threshold", 40, ""), false},
};

class HeatMapTest : public ::testing::TestWithParam<THeatMapCase> {};
INSTANTIATE_TEST_SUITE_P(Axes, HeatMapTest, ::testing::ValuesIn(kHeatMapCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The colour a heat map of a share gives value, read from a map of one cell.
QColor ColourOf(double value) {
  const TSweepAxis one{"a", {"1"}};
  const THeatMap layout(one, one, Heat({value}), "");
  return MakeHeatMap(one, one, Heat({value}), "").pixelColor(layout.CellRect(0, 0).topLeft());
}

// Whether the label of value k of axis 0 (columns) or 1 (rows) is drawn by cell:
// with that value blanked, the picture above the cell (left of it, for a row)
// changes. A neighbour's label that spills over the cell does not count.
bool ShowsLabel(TSweepAxis x, TSweepAxis y, int axis, std::size_t k, const QImage& map,
                const QRect& cell) {
  (axis == 0 ? x : y).Values[k] = "";
  const QImage blanked =
      MakeHeatMap(x, y, Heat(std::vector<std::optional<double>>(x.Values.size() * y.Values.size())),
                  "Each cell pools 3 seeds");
  const QRect labels = axis == 0 ? QRect(cell.left(), 0, cell.width(), cell.top())
                                 : QRect(0, cell.top(), cell.left(), cell.height());
  // The values of an axis are equally wide: a blank one leaves the layout as it is.
  return blanked.size() == map.size() && blanked.copy(labels) != map.copy(labels);
}

TEST_P(HeatMapTest, LabelsEveryValueAndColoursEachCellByItsPlaceOnTheScale) {
  const THeatMapCase& c = GetParam();
  const std::size_t cells = c.X.Values.size() * c.Y.Values.size();
  // Shares from 0 to 1; counts from 10 to 100. Every step of the span once, in
  // an order of their own (7 is prime to every count of cells), but the middle one.
  const double low = c.Share ? 0.0 : 10.0;
  const double span = c.Share ? 1.0 : 90.0;
  std::vector<std::optional<double>> values;
  for (std::size_t i = 0; i < cells; ++i) {
    const std::size_t step = i * 7 % cells;
    if (step == cells / 2) {
      values.emplace_back();
    } else {
      values.push_back(low + span * static_cast<double>(step) / static_cast<double>(cells - 1));
    }
  }
  const THeatMeasure measure = Heat(values, c.Share);
  const THeatMap layout(c.X, c.Y, measure, "Each cell pools 3 seeds");
  const QImage map = MakeHeatMap(c.X, c.Y, measure, "Each cell pools 3 seeds");
  ASSERT_EQ(map.size(), layout.Size());
  // The data reach both ends of the scale: a count's scale is the data's.
  EXPECT_EQ(layout.Least(), low);
  EXPECT_EQ(layout.Greatest(), low + span);
  std::vector<std::pair<double, int>> brightnessByValue;
  for (std::size_t i = 0; i < cells; ++i) {
    const QRect cell = layout.CellRect(i / c.Y.Values.size(), i % c.Y.Values.size());
    const QColor colour = map.pixelColor(cell.topLeft());
    if (values[i]) {
      const double position = (*values[i] - low) / span;
      EXPECT_EQ(colour, ColourOf(position)) << "cell " << i;
      // The ends of the scale are its darkest and lightest colours.
      if (position == 0.0 || position == 1.0) {
        EXPECT_EQ(colour, position == 0.0 ? QColor(68, 1, 84) : QColor(253, 231, 37)) << i;
      }
      brightnessByValue.emplace_back(*values[i], qGray(colour.rgb()));
    } else {
      EXPECT_EQ(colour, kNoPictureGrey) << "no data, cell " << i;
    }
    if (i / c.Y.Values.size() == 0) {
      EXPECT_TRUE(ShowsLabel(c.X, c.Y, 1, i % c.Y.Values.size(), map, cell)) << i;
    }
    if (i % c.Y.Values.size() == 0) {
      EXPECT_TRUE(ShowsLabel(c.X, c.Y, 0, i / c.Y.Values.size(), map, cell)) << i;
    }
    // The value is printed over its cell where a line of it fits.
    const bool fits = values[i] && cell.width() >= 40;
    const std::size_t printed =
        CountPixels(map, cell, [colour](QColor pixel) { return pixel != colour; });
    EXPECT_EQ(printed > 0, fits) << "cell " << i;
  }
  std::sort(brightnessByValue.begin(), brightnessByValue.end());
  for (std::size_t i = 1; i < brightnessByValue.size(); ++i) {
    EXPECT_LE(brightnessByValue[i - 1].second, brightnessByValue[i].second)
        << "value " << brightnessByValue[i].first;
  }
}

// A measure whose cells all hold one value has no span: each cell takes the
// middle of the scale.
TEST(HeatMapScaleTest, OneValueEverywhereTakesTheMiddleOfTheScale) {
  const TSweepAxis x{"a", {"1", "2"}};
  const THeatMeasure measure = Heat({7.0, std::nullopt}, false);
  const THeatMap layout(x, {"b", {"1"}}, measure, "");
  EXPECT_EQ(MakeHeatMap(x, {"b", {"1"}}, measure, "").pixelColor(layout.CellRect(0, 0).topLeft()),
            ColourOf(0.5));
}

// The curves' layout promises, case by case: a legend entry in each line colour,
// every combination's line in its colour in its own chart (the second axis across,
// further ones as blocks), its interval as a band of the same colour around it,
// shares on 0..1, every block's values on a scale of its own, and the steps up
// to the plan's last one, past the last sample.
struct TCurvesCase {
  const char* Name;
  std::vector<std::size_t> Sizes;  // values per varied axis
};

std::ostream& operator<<(std::ostream& out, const TCurvesCase& c) { return out << c.Name; }

const std::vector<TCurvesCase> kCurvesCases = {
    {"NothingVaried", {}}, {"Lines", {3}}, {"Panels", {2, 3}}, {"Blocks", {2, 2, 2}}, {"FourBlocks", {2, 1, 2, 2}}};

class CurvesTest : public ::testing::TestWithParam<TCurvesCase> {};
INSTANTIATE_TEST_SUITE_P(Axes, CurvesTest, ::testing::ValuesIn(kCurvesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Flat curves from step 0 to 100, each at its own level, with a band of +-0.04.
double Level(std::size_t combination) { return 0.15 + 0.1 * static_cast<double>(combination % 8); }

constexpr std::int32_t kLastStep = 160;

// What the levels of measure are multiplied by in combination's block: a share
// as it is, a count ten times larger from block to block.
double Factor(const TCurveMeasure& measure, std::size_t combination, std::size_t blocks) {
  if (measure.Scale == TMeasureScale::Share) return 1.0;
  return measure.Scale == TMeasureScale::Log ? 1e100 : 40.0 * std::pow(10.0, combination % blocks);
}

TEST_P(CurvesTest, DrawsEachCombinationsMeanAndBandInItsColourInItsChart) {
  const std::vector<TSweepAxis> axes = AxesOfSizes(GetParam().Sizes);
  const std::size_t combinations = CombinationCount(axes);
  std::size_t blocks = 1;
  for (std::size_t a = 2; a < axes.size(); ++a) blocks *= axes[a].Values.size();
  std::vector<TCurveMeasure> measures;
  for (const TMeasureScale scale : {TMeasureScale::Share, TMeasureScale::Linear, TMeasureScale::Log}) {
    TCurveMeasure measure{"a measure", "units", scale, {}};
    for (std::size_t c = 0; c < combinations; ++c) {
      const double factor = Factor(measure, c, blocks);
      const double level = Level(c) * factor;
      const double half = 0.04 * factor;
      std::vector<TCurvePoint> curve;
      for (std::int32_t step = 0; step <= 100; step += 10) {
        curve.push_back({step, level, level - half, level + half});
      }
      measure.Curves.push_back(curve);
    }
    measures.push_back(measure);
  }
  const TCurves layout(axes, measures, kLastStep);
  const QImage picture = MakeCurves(axes, measures, kLastStep);
  ASSERT_EQ(picture.size(), layout.Size());
  const QColor paper(255, 255, 255);
  for (std::size_t m = 0; m < measures.size(); ++m) {
    for (std::size_t c = 0; c < combinations; ++c) {
      const double factor = Factor(measures[m], c, blocks);
      const QColor colour = layout.LineColour(c);
      const QRect plot = layout.PlotRect(m, c);
      EXPECT_TRUE(plot.contains(layout.At(m, c, 50, Level(c) * factor)));
      EXPECT_EQ(picture.pixelColor(layout.At(m, c, 50, Level(c) * factor)), colour)
          << "the line of combination " << c << ", measure " << m;
      // Inside the band, away from the line: the colour laid thinly over the paper.
      const QColor band = picture.pixelColor(layout.At(m, c, 45, (Level(c) + 0.03) * factor));
      EXPECT_NE(band, paper) << "the band of combination " << c;
      EXPECT_NE(band, colour) << "the band of combination " << c;
      for (const auto& [b, p, l] : {std::tuple{band.red(), paper.red(), colour.red()},
                                    std::tuple{band.green(), paper.green(), colour.green()},
                                    std::tuple{band.blue(), paper.blue(), colour.blue()}}) {
        EXPECT_TRUE((b <= p && b >= l) || (b >= p && b <= l)) << "combination " << c;
      }
      // The step axis ends at the plan's last step, not at the last sample.
      EXPECT_EQ(layout.At(m, c, kLastStep, Level(c) * factor).x(), plot.right());
      EXPECT_EQ(layout.At(m, c, 0, Level(c) * factor).x(), plot.left());
      EXPECT_NE(picture.pixelColor(layout.At(m, c, 130, Level(c) * factor)), colour)
          << "no line past the last sample";
      // Each block's largest value in the upper half of its charts, however much
      // larger another block's are.
      if (measures[m].Scale == TMeasureScale::Linear) {
        EXPECT_LT(layout.At(m, c, 50, 0.89 * factor).y(), plot.center().y()) << "combination " << c;
      }
    }
  }
  // Shares on 0..1: a value of 1 at the top of the chart, 0 at its foot.
  EXPECT_EQ(layout.At(0, 0, 0, 1.0).y(), layout.PlotRect(0, 0).top());
  EXPECT_EQ(layout.At(0, 0, 0, 0.0).y(), layout.PlotRect(0, 0).bottom());
  if (axes.empty()) return;
  for (std::size_t v = 0; v < axes[0].Values.size(); ++v) {
    const QRect swatch = layout.LegendSwatch(v);
    const std::size_t combination = v * combinations / axes[0].Values.size();
    EXPECT_EQ(picture.pixelColor(swatch.center()), layout.LineColour(combination)) << "legend " << v;
    EXPECT_GT(CountPixels(picture, QRect(swatch.right() + 2, swatch.top() - 6, 20, 14), IsInk), 0u)
        << "the value named beside legend entry " << v;
  }
  EXPECT_NE(layout.LineColour(0), layout.LineColour(combinations - 1)) << "one colour per value";
}

// A field measure on a log axis: each power of ten the same height, whether the
// values are near 1 or near the largest double; a value of 0 at the foot.
TEST(CurvesLogTest, GivesEachPowerOfTenTheSameHeight) {
  for (const double base : {1.0, 1e250}) {
    TCurveMeasure measure{"a field", "field units", TMeasureScale::Log, {{}}};
    for (std::int32_t i = 0; i <= 5; ++i) {
      measure.Curves[0].push_back({i * 10, i == 0 ? 0.0 : base * std::pow(10.0, 10 * i), {}, {}});
    }
    const TCurves layout({}, {measure}, 50);
    const QRect plot = layout.PlotRect(0, 0);
    EXPECT_EQ(layout.At(0, 0, 0, 0.0).y(), plot.bottom()) << base;
    std::vector<int> heights;
    for (std::int32_t i = 1; i < 5; ++i) {
      heights.push_back(layout.At(0, 0, 0, base * std::pow(10.0, 10 * i)).y() -
                        layout.At(0, 0, 0, base * std::pow(10.0, 10 * (i + 1))).y());
    }
    EXPECT_GT(heights.front(), 10) << base;
    for (const int height : heights) EXPECT_NEAR(height, heights.front(), 1) << base;
    // The largest value within the chart, at least halfway up.
    const QPoint top = layout.At(0, 0, 50, base * 1e50);
    EXPECT_TRUE(plot.contains(top)) << base;
    EXPECT_LT(top.y(), plot.center().y()) << base;
    EXPECT_NO_THROW(MakeCurves({}, {measure}, 50));
  }
}

}  // namespace
}  // namespace trevolin
