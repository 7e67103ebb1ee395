// The contact sheet: blocks of thumbnails, laid out so that the sheet stays near
// square, and painted from the runs' pictures.
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "PictureStyle.h"
#include "SweepPictures.h"

namespace trevolin {
namespace {

const QColor kFailureRed(210, 0, 0);
const QColor kFailureText(255, 255, 255);
// The gap lies between neighbouring thumbnails only, so n of them need n - 1 gaps.
constexpr std::int32_t kThumbGap = 4;
constexpr std::int32_t kBlockGap = 24;
// A side QImage and QPainter handle without trouble.
constexpr std::int64_t kLargestSide = 20000;

// The picture fitted into a square of edge: enlarged, each pixel stays a sharp
// block; reduced, neighbouring pixels are averaged.
QImage Thumbnail(const QImage& picture, std::int32_t edge) {
  // A very long picture can round to a side of zero: 400 x 1 fitted into 40 gives 40 x 0, which is
  // raised to 40 x 1.
  const QSize size = picture.size().scaled(edge, edge, Qt::KeepAspectRatio).expandedTo({1, 1});
  // The proportions are kept, so comparing the widths is enough to tell reducing from enlarging.
  const Qt::TransformationMode mode =
      size.width() < picture.width() ? Qt::SmoothTransformation : Qt::FastTransformation;
  return picture.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, mode);
}

// text in the middle of rect, shortened with an ellipsis to its width; nothing
// where rect is lower than a line.
void DrawElided(QPainter& painter, const std::string& text, const QRect& rect) {
  const QFontMetrics metrics(painter.font());
  if (rect.height() < metrics.height()) return;
  painter.drawText(rect, Qt::AlignCenter,
                   metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, rect.width()));
}

}  // namespace

// The entries must be in the order that ThumbRect numbers the combinations.
QImage MakeContactSheet(const TSheetPlan& plan, std::int32_t thumbEdge) {
  return TContactSheet(plan.Axes, thumbEdge, plan.Caption).Paint(plan.Entries);
}

// Measures the labels first and arranges afterwards, because Arrange reads the sizes stored here.
// A thumbEdge of 0 asks for an automatic size; a positive one is used as it is. The first axis
// gives the columns of a grid, the second its rows, and each further axis multiplies the number of
// grids, called blocks. Axes of 3, 4, 2 and 5 values make grids of 3 by 4 in ten blocks.
TContactSheet::TContactSheet(std::vector<TSweepAxis> axes, std::int32_t thumbEdge,
                             std::string caption)
    : Axes(std::move(axes)), Caption(std::move(caption)) {
  // Qt needs a QGuiApplication for fonts, so this comes before the first text is measured.
  RequireGuiApplication();
  if (thumbEdge < 0) {
    throw std::invalid_argument("thumbnail edge " + std::to_string(thumbEdge) + " is negative");
  }
  for (const TSweepAxis& axis : Axes) {
    // An axis without values would bring the number of combinations down to zero.
    if (axis.Values.empty()) {
      throw std::invalid_argument("the varied parameter '" + axis.Name + "' has no values");
    }
  }
  LineHeight = TextHeight(LabelFont());
  if (!Caption.empty()) CaptionHeight = LineHeight + kLabelPad;
  if (!Axes.empty()) {
    HeaderHeight = GridHeaderHeight();
    ColumnNameWidth = ColumnTitleWidth(Axes[0]);
    WidestColumnValue = WidestText(LabelFont(), Axes[0].Values);
  }
  if (Axes.size() >= 2) RowLabelsWidth = RowLabelWidth(Axes[1]);
  if (Axes.size() >= 3) {
    const QFont heading = HeadingFont();
    HeadingHeight = TextHeight(heading) + kLabelPad;
    // The axes from the third on share one heading: n axes give n - 2 parts with n - 3 separators
    // between them. The loop below adds the widest "name = value" of each axis, so the width is
    // reckoned for the longest parts together.
    HeadingWidth =
        static_cast<std::int32_t>(Axes.size() - 3) * TextWidth(heading, kHeadingSeparator);
    for (std::size_t a = 2; a < Axes.size(); ++a) {
      Blocks *= Axes[a].Values.size();
      std::vector<std::string> parts;
      for (const std::string& value : Axes[a].Values) parts.push_back(Axes[a].Name + " = " + value);
      HeadingWidth += WidestText(heading, parts);
    }
  }
  std::int32_t edge = thumbEdge > 0 ? thumbEdge : kMaxAutoThumbEdge;
  Geometry = Arrange(edge);
  // The automatic edge shrinks a pixel at a time until both sides fit kMaxSide, or until it is 1.
  // Each try arranges the blocks anew, since another edge can favour another number of block
  // columns.
  while (thumbEdge == 0 && edge > 1 && (Geometry.Width > kMaxSide || Geometry.Height > kMaxSide)) {
    Geometry = Arrange(--edge);
  }
  // Applies to a given edge and an automatic one alike. It also keeps the 64-bit sizes small
  // enough for the casts to int in Size and BlockOrigin.
  if (Geometry.Width > kLargestSide || Geometry.Height > kLargestSide) {
    throw std::length_error("the contact sheet would be " + std::to_string(Geometry.Width) + " x " +
                            std::to_string(Geometry.Height) + " pixels, more than " +
                            std::to_string(kLargestSide) + " a side");
  }
}

// The blocks go into as many columns as make the sheet closest to a square.
TContactSheet::TGeometry TContactSheet::Arrange(std::int32_t edge) const {
  TGeometry g;
  g.Edge = edge;
  g.Pitch = edge + kThumbGap;
  // How far a column label may stick out beyond its thumbnail. Room is left for it on both sides
  // of the grid; on the left it shares the space of the row labels, hence the maximum and not the
  // sum.
  const std::int32_t overhang = Axes.empty() ? 0 : ColumnLabelOverhang(WidestColumnValue, edge);
  g.GridLeft = std::max(RowLabelsWidth, overhang);
  const auto columns = static_cast<std::int64_t>(Columns());
  const auto rows = static_cast<std::int64_t>(Rows());
  // A block is as wide as the widest of its grid, its heading and its column title, which starts
  // at GridLeft. Three columns of edge 100 have a pitch of 104 and take 3 * 104 - 4 = 308 pixels.
  g.BlockWidth = std::max({g.GridLeft + columns * g.Pitch - kThumbGap + overhang,
                           std::int64_t{HeadingWidth}, std::int64_t{g.GridLeft} + ColumnNameWidth});
  g.BlockHeight = GridTop() + rows * g.Pitch - kThumbGap;
  const auto blocks = static_cast<std::int64_t>(Blocks);
  std::int64_t bestSide = std::numeric_limits<std::int64_t>::max();
  for (std::int64_t blockColumns = 1; blockColumns <= blocks; ++blockColumns) {
    // Rounds up, so that a last row that is not full still counts: 7 blocks in 3 columns need (7 +
    // 2) / 3 = 3 rows.
    const std::int64_t blockRows = (blocks + blockColumns - 1) / blockColumns;
    const std::int64_t width =
        std::max<std::int64_t>(2 * kMargin + blockColumns * (g.BlockWidth + kBlockGap) - kBlockGap,
                               2 * kMargin + TextWidth(LabelFont(), Caption));
    const std::int64_t height =
        2 * kMargin + CaptionHeight + blockRows * (g.BlockHeight + kBlockGap) - kBlockGap;
    // The longer side is what gets minimised, and a tie keeps the fewer columns. Six blocks of 276
    // x 176 with gaps of 24 come to 276 x 1176 in one column and 576 x 576 in two, margins aside,
    // so two wins and the search ends there.
    if (std::max(width, height) < bestSide) {
      bestSide = std::max(width, height);
      g.BlockColumns = blockColumns;
      g.Width = width;
      g.Height = height;
    }
    if (width >= height) break;  // more columns only widen the sheet
  }
  return g;
}

QSize TContactSheet::Size() const {
  return QSize(static_cast<int>(Geometry.Width), static_cast<int>(Geometry.Height));
}

// A missing axis counts as one value here and in Rows, so a sheet without axes still has one
// thumbnail.
std::size_t TContactSheet::Columns() const { return Axes.empty() ? 1 : Axes[0].Values.size(); }

std::size_t TContactSheet::Rows() const { return Axes.size() < 2 ? 1 : Axes[1].Values.size(); }

std::size_t TContactSheet::Combinations() const { return Columns() * Rows() * Blocks; }

// Blocks fill the sheet row by row: with 3 block columns, block 4 stands in column 1 of row 1,
// counted from 0.
QPoint TContactSheet::BlockOrigin(std::size_t block) const {
  const auto column = static_cast<std::int64_t>(block) % Geometry.BlockColumns;
  const auto row = static_cast<std::int64_t>(block) / Geometry.BlockColumns;
  return QPoint(static_cast<int>(kMargin + column * (Geometry.BlockWidth + kBlockGap)),
                static_cast<int>(kMargin + CaptionHeight + row * (Geometry.BlockHeight + kBlockGap)));
}

QRect TContactSheet::ThumbRect(std::size_t combination) const {
  if (combination >= Combinations()) {
    throw std::out_of_range("combination " + std::to_string(combination) + " of " +
                            std::to_string(Combinations()));
  }
  // The block changes fastest from one combination to the next, then the row, and the column
  // slowest. With 4 rows and 2 blocks, combination 13 is block 1; 13 / 2 = 6 gives row 6 % 4 = 2
  // and column 6 / 4 = 1.
  const std::size_t block = combination % Blocks;
  const std::size_t row = combination / Blocks % Rows();
  const std::size_t column = combination / Blocks / Rows();
  const QPoint origin = BlockOrigin(block);
  return QRect(origin.x() + Geometry.GridLeft + static_cast<int>(column) * Geometry.Pitch,
               origin.y() + GridTop() + static_cast<int>(row) * Geometry.Pitch, Geometry.Edge,
               Geometry.Edge);
}

QImage TContactSheet::Paint(const std::vector<TSheetEntry>& entries) const {
  // Entries are matched to places by index alone, so one too few or too many would leave the rest
  // unplaceable.
  if (entries.size() != Combinations()) {
    throw std::invalid_argument("the contact sheet has " + std::to_string(entries.size()) +
                                " entries for " + std::to_string(Combinations()) + " combinations");
  }
  QImage sheet = BlankPicture(Size());
  QPainter painter(&sheet);
  painter.setFont(LabelFont());
  painter.setPen(kInk);
  DrawLine(painter, QRect(kMargin, kMargin, Size().width(), LineHeight),
           Qt::AlignLeft | Qt::AlignVCenter, Caption);
  for (std::size_t block = 0; block < Blocks; ++block) PaintLabels(painter, block);
  for (std::size_t i = 0; i < entries.size(); ++i) PaintThumb(painter, entries[i], ThumbRect(i));
  // The return value is formed before local destructors run, so the painter is ended explicitly to
  // let go of the image first.
  painter.end();
  return sheet;
}

// The heading over the block's labels, which say the values of its rows and columns.
void TContactSheet::PaintLabels(QPainter& painter, std::size_t block) const {
  if (Axes.empty()) return;
  const QPoint origin = BlockOrigin(block);
  if (Axes.size() >= 3) {
    painter.setFont(HeadingFont());
    painter.setPen(kInk);
    DrawLine(painter, QRect(origin.x(), origin.y(), HeadingWidth, HeadingHeight),
             Qt::AlignLeft | Qt::AlignTop, BlockHeading(Axes, block));
  }
  // The labels start from the same corner as the block's first thumbnail in ThumbRect and use the
  // same pitch, which keeps them aligned. A null row axis stands for a sheet with columns only.
  DrawGridLabels(painter, Axes[0], Axes.size() >= 2 ? &Axes[1] : nullptr,
                 origin + QPoint(Geometry.GridLeft, GridTop()), Geometry.Pitch, Geometry.Edge);
}

void TContactSheet::PaintThumb(QPainter& painter, const TSheetEntry& entry,
                               const QRect& square) const {
  const QImage picture(QString::fromStdString(entry.PicturePath));
  // A file that is absent or unreadable loads as a null image; its place turns grey and the rest
  // of the sheet is still painted.
  if (picture.isNull()) {
    painter.fillRect(square, kNoDataGrey);
    painter.setFont(LabelFont());
    painter.setPen(kInk);
    DrawElided(painter, "no picture", square.adjusted(2, 0, -2, 0));
  } else {
    const QImage thumb = Thumbnail(picture, square.width());
    // Centres the thumbnail: one of 100 x 50 in a square of 100 starts 25 pixels down.
    painter.drawImage(square.x() + (square.width() - thumb.width()) / 2,
                      square.y() + (square.height() - thumb.height()) / 2, thumb);
  }
  // Drawn last so that it lies over the picture, which a failed run may still have.
  if (entry.Status != "ok") PaintFailure(painter, entry.Status, square);
}

// A red frame, and the status in a red band along its foot where there is room.
void TContactSheet::PaintFailure(QPainter& painter, const std::string& status,
                                 const QRect& square) const {
  const std::int32_t edge = square.width();
  // The frame grows with the thumbnail within 1 to 3 pixels: an edge of 10 gives 1, 24 gives 2 and
  // 100 gives 3.
  const std::int32_t frame = std::clamp(edge / 12, 1, 3);
  painter.fillRect(QRect(square.x(), square.y(), edge, frame), kFailureRed);
  // QRect::bottom() is the last row inside the rectangle, hence the + 1: from y = 0 with edge 100
  // and frame 3 the strip starts at 97 and covers rows 97 to 99.
  painter.fillRect(QRect(square.x(), square.bottom() - frame + 1, edge, frame), kFailureRed);
  painter.fillRect(QRect(square.x(), square.y(), frame, edge), kFailureRed);
  painter.fillRect(QRect(square.right() - frame + 1, square.y(), frame, edge), kFailureRed);
  if (edge < 4 * LineHeight) return;  // the band would hide too much of the picture
  // The band takes in the lower frame strip and ends on the square's last row. The text gets only
  // the part above that strip, one pixel clear of the frame at either side.
  const QRect band(square.x(), square.bottom() - frame - LineHeight + 1, edge, LineHeight + frame);
  painter.fillRect(band, kFailureRed);
  painter.setFont(LabelFont());
  painter.setPen(kFailureText);
  DrawElided(painter, status,
             QRect(band.x() + frame + 1, band.y(), edge - 2 * frame - 2, LineHeight));
}

}  // namespace trevolin
