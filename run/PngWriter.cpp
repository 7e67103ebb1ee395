#include "PngWriter.h"

#include <QByteArray>
#include <QImage>

#include "PanelPicture.h"

namespace trevolin {

void WritePng(const std::string& path, const QImage& image, TPlacement placement) {
  const QByteArray bytes = PngBytes(image);
  WriteWholeFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 placement);
}

void TPngWriter::Write(const std::string& path, const TRasterLayer& cells,
                       const TRasterLayer& agents) {
  ComposeLayers(cells, agents, Composed);
  Write(path, PictureView(Composed, cells.Width(), cells.Height()));
}

void TPngWriter::Write(const std::string& path, const QImage& picture) {
  WritePng(path,
           Scale == 1 ? picture
                      : picture.scaled(picture.width() * Scale, picture.height() * Scale,
                                       Qt::IgnoreAspectRatio, Qt::FastTransformation),
           Placement);
}

}  // namespace trevolin
