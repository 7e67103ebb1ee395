/*
 * Turns 32-bit pixels into Qt images and PNG files. PictureView only wraps a buffer, so
 * PanelPicture and PictureImage copy the view before they return it, while PngFileBytes encodes
 * straight from it. PngFileBytes and WritePng both go through PngBytes, which gives their files
 * the same resolution stamp.
 */
#include "PanelPicture.h"

#include <utility>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QString>

#include "PngEncoding.h"

namespace trevolin {

EPictureFileError::EPictureFileError(const std::string& path, std::string reason)
    : std::runtime_error("cannot write '" + path + "'"), FReason(std::move(reason)) {}

QImage PictureView(const std::vector<std::uint32_t>& composed, int width, int height) {
  return QImage(reinterpret_cast<const uchar*>(composed.data()), width, height,
                static_cast<qsizetype>(width) * 4, QImage::Format_RGB32);
}

QImage PanelPicture(const TRasterLayer& cells, const TRasterLayer& agents) {
  std::vector<std::uint32_t> composed;
  ComposeLayers(cells, agents, composed);
  // composed ends with this function, so the view on it has to be copied first.
  return PictureView(composed, cells.Width(), cells.Height()).copy();
}

QImage PictureImage(const TRgbPicture& picture) {
  return PictureView(picture.Pixels, picture.Width, picture.Height).copy();
}

QByteArray PngBytes(const QImage& picture) {
  constexpr int kDotsPerMeter = 3937;  // 100 dots per inch
  QImage stamped = picture;
  stamped.setDotsPerMeterX(kDotsPerMeter);
  stamped.setDotsPerMeterY(kDotsPerMeter);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(stamped)) {
    throw std::runtime_error("cannot make a PNG picture: " + writer.errorString().toStdString());
  }
  return bytes;
}

std::string PngFileBytes(const TRgbPicture& picture) {
  const QByteArray bytes = PngBytes(PictureView(picture.Pixels, picture.Width, picture.Height));
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void WritePng(const QImage& picture, const std::string& path) {
  // Encoded before the file is opened, so a failure to encode leaves a file already at path as it
  // was.
  const QByteArray bytes = PngBytes(picture);
  QFile file(QString::fromStdString(path));
  const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                       file.flush();
  if (!written) throw EPictureFileError(path, file.errorString().toStdString());
  file.close();
  // Closing can fail after every write has succeeded, so the error is looked at once more.
  if (file.error() != QFileDevice::NoError) {
    throw EPictureFileError(path, file.errorString().toStdString());
  }
}

}  // namespace trevolin
