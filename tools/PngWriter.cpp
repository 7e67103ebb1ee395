#include "PngWriter.h"

#include <QImage>
#include <QImageWriter>
#include <QString>

namespace trevolin {

void TPngWriter::Write(const std::string& path, const TRasterLayer& cells,
                       const TRasterLayer& agents) {
  ComposeLayers(cells, agents, Composed);
  const QImage picture(reinterpret_cast<const uchar*>(Composed.data()), cells.Width(),
                       cells.Height(), static_cast<qsizetype>(cells.Width()) * 4,
                       QImage::Format_RGB32);
  QImageWriter writer(QString::fromStdString(path), "png");
  const bool written =
      Scale == 1 ? writer.write(picture)
                 : writer.write(picture.scaled(picture.width() * Scale, picture.height() * Scale,
                                               Qt::IgnoreAspectRatio, Qt::FastTransformation));
  if (!written) {
    throw EFileError("cannot write '" + path + "': " + writer.errorString().toStdString());
  }
}

}  // namespace trevolin
