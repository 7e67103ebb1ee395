/*
 * Provides what the pictures share: fonts, the measuring and drawing of text, the labels around a
 * grid, a blank image to start from and a PNG file to end with. A caller has the application
 * running first, since fonts and their metrics need one, then measures text to lay out the
 * picture, and then draws. DrawGridLabels places its header and row labels with the same height
 * and width functions that a caller uses to reserve room, so a change to one of them moves layout
 * and drawing together.
 */
#include "PictureStyle.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>

#include "PanelPicture.h"
#include "SweepPictures.h"

namespace trevolin {
namespace {

std::string ColumnAxisTitle(const std::string& name) { return name + " \u2192"; }

std::string RowAxisTitle(const std::string& name) { return name + " \u2193"; }

// Every how many'th label of extent pixels fits beside the next one, pitch pixels on.
std::size_t LabelStride(std::int32_t pitch, std::int32_t extent) {
  // Rounds up, so that labels never touch: an extent of 25 at a pitch of 10 gives 3, every third
  // label.
  return static_cast<std::size_t>(std::max(1, (extent + pitch - 1) / pitch));
}

// Qt's notes while it sets up its platform are about windows, which the pictures
// never show (the XDG_RUNTIME_DIR one when that is unset, as under cron or ssh):
// only its critical and fatal messages reach standard error.
void OnlyGraveMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << message.toStdString() << '\n';
}

}  // namespace

std::unique_ptr<QGuiApplication> StartPictureApplication(const char* programName) {
  // Null means that an application already runs and belongs to someone else; otherwise the caller
  // owns the result and must keep it while it draws.
  if (QCoreApplication::instance() != nullptr) return nullptr;
  // The lettering needs an application, and no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application sees the program's name alone: no argument is taken for
  // Qt's own (-platform, -reverse...).
  static int argc = 1;
  // QGuiApplication keeps using argc and argv for as long as it lives, so they and the name behind
  // them are static; locals would be gone on return. A later call keeps the first call's name.
  static std::string name = programName;
  static char* argv[] = {name.data(), nullptr};
  const QtMessageHandler previous = qInstallMessageHandler(OnlyGraveMessages);
  auto application = std::make_unique<QGuiApplication>(argc, argv);
  qInstallMessageHandler(previous);
  return application;
}

QImage BlankPicture(QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  // A new QImage has undefined pixels until it is filled.
  picture.fill(kPaper);
  return picture;
}

void RequireGuiApplication() {
  // The cast gives null both without an application and with a plain QCoreApplication, which
  // cannot serve fonts.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    throw std::logic_error("drawing the sweep's pictures needs a QGuiApplication");
  }
}

QFont LabelFont() {
  QFont font("DejaVu Sans");
  font.setPixelSize(12);
  return font;
}

QFont HeadingFont() {
  QFont font("DejaVu Sans");
  font.setPixelSize(13);
  font.setBold(true);
  return font;
}

std::int32_t TextWidth(const QFont& font, const std::string& text) {
  return QFontMetrics(font).horizontalAdvance(QString::fromStdString(text));
}

std::int32_t WidestText(const QFont& font, const std::vector<std::string>& texts) {
  std::int32_t widest = 0;
  for (const std::string& text : texts) widest = std::max(widest, TextWidth(font, text));
  return widest;
}

std::int32_t TextHeight(const QFont& font) { return QFontMetrics(font).height(); }

std::string BlockHeading(const std::vector<TSweepAxis>& axes, std::size_t block) {
  std::string heading;
  // Takes the block number apart from the last axis back to the third, the last running fastest.
  // With 2 values on the third axis and 3 on the fourth, block 4 has index 4 % 3 = 1 on the fourth
  // and 4 / 3 = 1 on the third. With two axes or fewer the heading stays empty.
  for (std::size_t a = axes.size(); a-- > 2;) {
    const std::size_t count = axes[a].Values.size();
    const std::string part = axes[a].Name + " = " + axes[a].Values[block % count];
    heading = heading.empty() ? part : part + kHeadingSeparator + heading;
    block /= count;
  }
  return heading;
}

void DrawLine(QPainter& painter, const QRect& rect, int align, const std::string& text) {
  painter.drawText(rect, align | Qt::TextDontClip, QString::fromStdString(text));
}

std::int32_t GridHeaderHeight() { return 2 * TextHeight(LabelFont()) + 2; }

std::int32_t UprightGridHeaderHeight(const TSweepAxis& columns) {
  return TextHeight(LabelFont()) + 2 + WidestText(LabelFont(), columns.Values) + kLabelPad;
}

std::int32_t RowLabelWidth(const TSweepAxis& rows) {
  const QFont font = LabelFont();
  return std::max(TextWidth(font, RowAxisTitle(rows.Name)), WidestText(font, rows.Values)) +
         kLabelPad;
}

std::int32_t ColumnTitleWidth(const TSweepAxis& columns) {
  return TextWidth(LabelFont(), ColumnAxisTitle(columns.Name));
}

std::int32_t ColumnLabelOverhang(std::int32_t widestValue, std::int32_t cell) {
  // Half of what sticks out, with a pixel spare on each side, rounded up: a value 61 wide over a
  // cell of 48 needs 16 / 2 = 8.
  return std::max(0, (widestValue + 2 - cell + 1) / 2);
}

void DrawGridLabels(QPainter& painter, const TSweepAxis& columns, const TSweepAxis* rows,
                    QPoint gridTopLeft, std::int32_t pitch, std::int32_t cell,
                    bool uprightColumns) {
  const QFont font = LabelFont();
  const std::int32_t line = TextHeight(font);
  const std::int32_t titleTop =
      gridTopLeft.y() - (uprightColumns ? UprightGridHeaderHeight(columns) : GridHeaderHeight());
  painter.setFont(font);
  painter.setPen(kInk);
  DrawLine(painter, QRect(gridTopLeft.x(), titleTop, ColumnTitleWidth(columns), line),
           Qt::AlignLeft | Qt::AlignVCenter, ColumnAxisTitle(columns.Name));
  const std::int32_t widestColumn = WidestText(font, columns.Values);
  for (std::size_t i = 0; uprightColumns && i < columns.Values.size(); ++i) {
    const std::int32_t centre = gridTopLeft.x() + static_cast<std::int32_t>(i) * pitch + cell / 2;
    painter.save();
    // After the turn x runs up the page, so the label starts just above the grid and grows away
    // from it, centred on its column.
    painter.translate(centre, gridTopLeft.y() - kLabelPad / 2);
    painter.rotate(-90);
    DrawLine(painter, QRect(0, -line / 2, widestColumn, line), Qt::AlignLeft | Qt::AlignVCenter,
             columns.Values[i]);
    painter.restore();
  }
  const std::size_t columnStride = LabelStride(pitch, widestColumn + kLabelPad);
  for (std::size_t i = 0; !uprightColumns && i < columns.Values.size(); i += columnStride) {
    const std::int32_t centre = gridTopLeft.x() + static_cast<std::int32_t>(i) * pitch + cell / 2;
    DrawLine(painter, QRect(centre - widestColumn / 2 - 1, titleTop + line, widestColumn + 2, line),
             Qt::AlignHCenter | Qt::AlignVCenter, columns.Values[i]);
  }
  if (rows == nullptr) return;
  const std::int32_t rowLabelRight = gridTopLeft.x() - kLabelPad;
  const std::int32_t width = RowLabelWidth(*rows) - kLabelPad;
  DrawLine(painter, QRect(rowLabelRight - width, titleTop, width, line),
           Qt::AlignRight | Qt::AlignVCenter, RowAxisTitle(rows->Name));
  // Rows closer together than a line of text get only every second label, or fewer.
  const std::size_t rowStride = LabelStride(pitch, line);
  for (std::size_t i = 0; i < rows->Values.size(); i += rowStride) {
    const std::int32_t centre = gridTopLeft.y() + static_cast<std::int32_t>(i) * pitch + cell / 2;
    DrawLine(painter, QRect(rowLabelRight - width, centre - line / 2, width, line),
             Qt::AlignRight | Qt::AlignVCenter, rows->Values[i]);
  }
}

void WritePng(const std::string& path, const QImage& image, TPlacement placement) {
  const QByteArray bytes = PngBytes(image);
  // The view points into bytes, which must therefore live until the write is done.
  WriteWholeFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 placement);
}

}  // namespace trevolin
