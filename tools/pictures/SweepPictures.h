// The pictures of a sweep: the contact sheet with one thumbnail per combination of
// the varied parameters, the heat map of a measure over the first two, and the
// curves of the measures over the steps. They only read the runs' pictures;
// writing the images is the caller's.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MeasureColumns.h"
#include "OutputFile.h"

class QGuiApplication;
class QPainter;

namespace trevolin {

// Makes the process's QGuiApplication, which the pictures' lettering needs,
// offscreen and with only Qt's critical messages, unless the process has one
// already (then none). The caller keeps it while pictures may be drawn.
std::unique_ptr<QGuiApplication> StartPictureApplication(const char* programName);

// Writes one of the pictures to path as a PNG file, whole; raises EFileError.
void WritePng(const std::string& path, const QImage& image, TPlacement placement);

// One varied parameter of a sweep: its option name without dashes (e.g. "threshold")
// and its values as the texts the runs received (e.g. "45", "0.15", "hill").
struct TSweepAxis {
  std::string Name;
  std::vector<std::string> Values;
};

// What the sheet shows of one combination: its first seed's final picture.
struct TSheetEntry {
  std::string PicturePath;  // the run's PNG as trevolin-batch --png writes it; may be missing
  std::string Status;       // "ok", or the message the run stopped with
};

// Combination index: mixed radix over Axes, the last axis varying fastest
// (index = ((i0 * n1) + i1) * n2 + i2 ...). Axes holds only the varied parameters,
// in the order the program lists its options; it may be empty (one combination).
struct TSheetPlan {
  std::vector<TSweepAxis> Axes;
  std::vector<TSheetEntry> Entries;  // one per combination, by combination index
  std::string Caption;               // a line over the sheet: what the plan holds fixed
};

// The contact sheet: columns = values of Axes[0], rows = values of Axes[1]; every
// further axis gives one block per combination of its values, each under a heading
// naming those values. thumbEdge 0 chooses the thumbnail edge from the count so the
// sheet stays a comfortable size. A run whose Status is not "ok" is framed in red
// with its status written over it; a missing picture is a grey box.
// Both pictures measure text, which needs a QGuiApplication (std::logic_error
// without one), and are stamped 100 dots per inch whatever the screen.
QImage MakeContactSheet(const TSheetPlan& plan, std::int32_t thumbEdge);

// One measure over the heat map's cells, by [i0][i1] flattened as
// i0 * y.Values.size() + i1; none where a cell has no value.
struct THeatMeasure {
  std::string Title;   // names the measure exactly
  bool Share = false;  // on a scale from 0 to 1; otherwise from the least value to the greatest
  std::vector<std::optional<double>> Values;
};

// The heat map: one panel of measure over x (columns) and y (rows) beside its
// colour scale, every value of both axes labelled, the value printed in each cell
// where it fits. note, a line over the panel, says what each cell's value is
// over; cells without a value are drawn as "no data".
QImage MakeHeatMap(const TSweepAxis& x, const TSweepAxis& y, const THeatMeasure& measure,
                   const std::string& note);

// One point of a curve: the mean of a measure over the seeds at a step, and its
// 95 % interval where there is one.
struct TCurvePoint {
  std::int32_t Step = 0;
  double Mean = 0.0;
  std::optional<double> Low;
  std::optional<double> High;
};

// A measure over the steps: by combination index (as on the sheet), its points in
// step order.
struct TCurveMeasure {
  std::string Title;
  std::string Unit;
  // Share: drawn on 0..1; Linear: from 0 to a round number at or above the
  // largest value; Log: on powers of ten around the positive values, with the
  // others at the foot.
  TMeasureScale Scale = TMeasureScale::Linear;
  std::vector<std::vector<TCurvePoint>> Curves;
};

// The curves: a row of line charts per measure, one chart per value of Axes[1],
// in it a line per value of Axes[0] in its colour (named by the legend) with its
// interval as a band; every further axis gives one block of rows per combination
// of its values, each under a heading naming those values and with value scales
// of its own. The steps run from 0 to lastStep.
QImage MakeCurves(const std::vector<TSweepAxis>& axes, const std::vector<TCurveMeasure>& measures,
                  std::int32_t lastStep);

// Where the contact sheet puts everything, and its painting.
class TContactSheet {
 public:
  // The largest side of a sheet whose thumbnail edge is chosen from the count.
  static constexpr std::int32_t kMaxSide = 4000;
  static constexpr std::int32_t kMaxAutoThumbEdge = 200;

  // Raises std::invalid_argument for an axis without values or a negative edge,
  // std::length_error for a sheet of more than 20000 pixels a side. caption, when
  // given, is a line over the blocks.
  TContactSheet(std::vector<TSweepAxis> axes, std::int32_t thumbEdge, std::string caption = {});

  QSize Size() const;
  std::int32_t ThumbEdge() const { return Geometry.Edge; }
  std::size_t Combinations() const;
  // The square that combination's thumbnail is fitted into; std::out_of_range
  // past the last combination.
  QRect ThumbRect(std::size_t combination) const;
  // Raises std::invalid_argument unless there is one entry per combination.
  QImage Paint(const std::vector<TSheetEntry>& entries) const;

 private:
  // The parts of the sheet that depend on the thumbnail edge.
  struct TGeometry {
    std::int32_t Edge = 0;
    std::int32_t Pitch = 0;     // from one thumbnail to the next
    std::int32_t GridLeft = 0;  // of the first thumbnail, in its block
    std::int64_t BlockWidth = 0;
    std::int64_t BlockHeight = 0;
    std::int64_t BlockColumns = 1;
    std::int64_t Width = 0;
    std::int64_t Height = 0;
  };
  TGeometry Arrange(std::int32_t edge) const;
  QPoint BlockOrigin(std::size_t block) const;
  std::int32_t GridTop() const { return HeadingHeight + HeaderHeight; }
  std::size_t Columns() const;
  std::size_t Rows() const;
  void PaintLabels(QPainter& painter, std::size_t block) const;
  void PaintThumb(QPainter& painter, const TSheetEntry& entry, const QRect& square) const;
  void PaintFailure(QPainter& painter, const std::string& status, const QRect& square) const;

  std::vector<TSweepAxis> Axes;
  std::string Caption;
  std::size_t Blocks = 1;
  std::int32_t LineHeight = 0;
  std::int32_t CaptionHeight = 0;   // none without a caption
  std::int32_t HeadingHeight = 0;   // above a block's labels; none without further axes
  std::int32_t HeaderHeight = 0;    // the axis names and the column values
  std::int32_t RowLabelsWidth = 0;  // none with fewer than two axes
  std::int32_t ColumnNameWidth = 0;
  std::int32_t HeadingWidth = 0;
  std::int32_t WidestColumnValue = 0;
  TGeometry Geometry;
};

// Where the heat map puts everything, and its painting.
class THeatMap {
 public:
  // Raises std::invalid_argument for an axis without values and unless the
  // measure has one finite value or none per cell, a share's in 0..1.
  THeatMap(TSweepAxis x, TSweepAxis y, THeatMeasure measure, std::string note);

  QSize Size() const { return {Width, Height}; }
  // The cell of x value i0 and y value i1.
  QRect CellRect(std::size_t i0, std::size_t i1) const;
  // The values at the foot and the top of the colour scale.
  double Least() const { return Low; }
  double Greatest() const { return High; }
  QImage Paint() const;

 private:
  void CheckValues() const;
  // Where value lies on the colour scale, 0 at its foot and 1 at its top.
  double Position(double value) const;
  std::vector<double> Ticks() const;
  std::string ValueText(double value) const;
  std::int32_t NoteHeight() const;
  QPoint PanelOrigin() const;
  void PaintCellText(QPainter& painter, const QRect& cell, const std::optional<double>& value) const;
  void PaintScale(QPainter& painter, QPoint origin) const;

  TSweepAxis X;
  TSweepAxis Y;
  THeatMeasure Measure;
  std::string Note;
  double Low = 0.0;
  double High = 1.0;
  bool UprightColumns = false;  // the column values, when they are wider than a cell
  std::int32_t Cell = 0;
  std::int32_t LineHeight = 0;
  std::int32_t GridLeft = 0;
  std::int32_t GridTop = 0;
  std::int32_t ScaleLeft = 0;
  std::int32_t ScaleHeight = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// Where the curves put everything, and their painting.
class TCurves {
 public:
  // Raises std::invalid_argument for an axis without values, a measure without one
  // curve per combination, a value that is not finite or a last step below 1.
  TCurves(std::vector<TSweepAxis> axes, std::vector<TCurveMeasure> measures, std::int32_t lastStep);

  QSize Size() const { return {Width, Height}; }
  // The line sample beside value i of Axes[0] in the legend.
  QRect LegendSwatch(std::size_t value) const;
  // The chart in which combination's curve of measure is drawn.
  QRect PlotRect(std::size_t measure, std::size_t combination) const;
  // Where a point of measure at step with value lies in that chart.
  QPoint At(std::size_t measure, std::size_t combination, std::int32_t step, double value) const;
  // The colour of combination's line.
  QColor LineColour(std::size_t combination) const;
  QImage Paint() const;

 private:
  // A value axis: from Low at the foot to High at the top, in values, or on a
  // log axis in exponents of ten.
  struct TScale {
    bool Log = false;
    double Low = 0.0;
    double High = 1.0;
    std::vector<double> Ticks;  // as Low and High
    // 0 at the foot, 1 at the top; a value a log axis cannot show at the foot.
    double Position(double value) const;
    double TickPosition(double tick) const;
    std::string TickText(double tick) const;
  };
  // The axis of values up to largest, the least positive one leastPositive.
  static TScale MakeScale(TMeasureScale kind, double largest, double leastPositive);
  std::size_t Colours() const;
  std::size_t Panels() const;
  std::size_t BlockOf(std::size_t combination) const { return combination % Blocks; }
  const TScale& ScaleOf(std::size_t measure, std::size_t combination) const;
  // Above a chart, naming its value of Axes[1]; none with fewer axes.
  std::int32_t Caption() const;
  void PaintLegend(QPainter& painter) const;
  void PaintChart(QPainter& painter, std::size_t measure, std::size_t block,
                  std::size_t panel) const;
  void PaintCurve(QPainter& painter, std::size_t measure, std::size_t combination) const;

  std::vector<TSweepAxis> Axes;
  std::vector<TCurveMeasure> Measures;
  std::vector<TScale> Scales;  // by measure, then block
  TScale StepScale;
  std::size_t Blocks = 1;
  std::int32_t LineHeight = 0;
  std::int32_t LegendHeight = 0;
  std::int32_t HeadingHeight = 0;  // of a block; none without further axes
  std::int32_t RowTitleHeight = 0;
  std::int32_t ChartLeft = 0;  // of the chart's plot, in its cell
  std::int32_t CellWidth = 0;
  std::int32_t CellHeight = 0;
  std::int32_t BlockHeight = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

}  // namespace trevolin
