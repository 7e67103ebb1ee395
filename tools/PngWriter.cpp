#include "PngWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>

namespace trevolin {

namespace {

// 100 dots per inch, Qt's own for a program without a screen; with one it follows
// the screen, and a picture's bytes must not depend on that.
constexpr int kDotsPerMeter = 3937;

}  // namespace

void WritePng(const std::string& path, const QImage& image, TPlacement placement) {
  QImage stamped = image;
  stamped.setDotsPerMeterX(kDotsPerMeter);
  stamped.setDotsPerMeterY(kDotsPerMeter);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(stamped)) {
    throw EFileError("cannot write '" + path + "': " + writer.errorString().toStdString());
  }
  WriteWholeFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 placement);
}

void TPngWriter::Write(const std::string& path, const TRasterLayer& cells,
                       const TRasterLayer& agents) {
  ComposeLayers(cells, agents, Composed);
  const QImage picture(reinterpret_cast<const uchar*>(Composed.data()), cells.Width(),
                       cells.Height(), static_cast<qsizetype>(cells.Width()) * 4,
                       QImage::Format_RGB32);
  WritePng(path,
           Scale == 1 ? picture
                      : picture.scaled(picture.width() * Scale, picture.height() * Scale,
                                       Qt::IgnoreAspectRatio, Qt::FastTransformation),
           Placement);
}

}  // namespace trevolin
