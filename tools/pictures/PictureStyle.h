// The look the sweep's pictures share: their fonts and colours, and the labels of
// a grid of cells (axis names and values, thinned out where they would overlap).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

#include "SweepPictures.h"

namespace trevolin {

inline const QColor kPaper(255, 255, 255);
inline const QColor kInk(32, 32, 32);
inline const QColor kNoDataGrey(200, 200, 200);

// Room around a picture's content and between a label and what it names.
constexpr std::int32_t kMargin = 12;
constexpr std::int32_t kLabelPad = 6;

// A white picture of size. Its resolution is fixed at the 100 dots per inch Qt
// gives pictures without an application, so that no screen's goes into the files.
QImage BlankPicture(QSize size);

// Measuring text needs a QGuiApplication; raises std::logic_error without one.
void RequireGuiApplication();

QFont LabelFont();    // values and axis names
QFont HeadingFont();  // titles and block headings

std::int32_t TextWidth(const QFont& font, const std::string& text);
std::int32_t WidestText(const QFont& font, const std::vector<std::string>& texts);
std::int32_t TextHeight(const QFont& font);

// Between the parts of a block's heading.
inline const char* const kHeadingSeparator = ", ";
// The heading of block, one combination of the values of the axes after the first
// two (the last varying fastest): "name = value" of each.
std::string BlockHeading(const std::vector<TSweepAxis>& axes, std::size_t block);

// One line of text in rect, aligned by align, never cut off.
void DrawLine(QPainter& painter, const QRect& rect, int align, const std::string& text);

// The labels of a grid whose cells of edge cell lie pitch pixels apart. Over it
// the lines of the axis names and of the column values; at its left the row values,
// right-aligned, under the row axis's name. Values that would overlap are thinned
// out, unless the column values stand upright: then every one is shown, turned a
// quarter, and the cells must be at least a line high for every row value to show.
std::int32_t GridHeaderHeight();
std::int32_t UprightGridHeaderHeight(const TSweepAxis& columns);
std::int32_t RowLabelWidth(const TSweepAxis& rows);
std::int32_t ColumnTitleWidth(const TSweepAxis& columns);
// How far the column values, widestValue pixels wide, reach beyond their cells.
std::int32_t ColumnLabelOverhang(std::int32_t widestValue, std::int32_t cell);
// rows may be null: one row, without labels.
void DrawGridLabels(QPainter& painter, const TSweepAxis& columns, const TSweepAxis* rows,
                    QPoint gridTopLeft, std::int32_t pitch, std::int32_t cell,
                    bool uprightColumns = false);

}  // namespace trevolin
