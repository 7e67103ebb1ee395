/*
 * Wraps composed layer pixels as a Qt image without copying them, makes an independent image where
 * the buffer is temporary, and turns a failed PNG write into an exception.
 */
#include "PanelPicture.h"

#include <utility>

#include <QImageWriter>
#include <QString>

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
  // The copy owns its pixels; without it the image would point into composed, which is freed on
  // return.
  return PictureView(composed, cells.Width(), cells.Height()).copy();
}

void WritePng(const QImage& picture, const std::string& path) {
  QImageWriter writer(QString::fromStdString(path), "png");
  if (!writer.write(picture)) throw EPictureFileError(path, writer.errorString().toStdString());
}

}  // namespace trevolin
