// The world's picture as the panel shows it, the agent layer over the cell layer,
// and its PNG file. Needs Qt Gui but no display, so that a tool without a window
// writes the same files as the window.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>

#include "Picture.h"
#include "RasterLayer.h"

namespace trevolin {

// The composed pixels of a width x height picture, as an image without a copy of
// its own: valid while composed lives unchanged.
QImage PictureView(const std::vector<std::uint32_t>& composed, int width, int height);

// A picture file that could not be written. The message names the file; the
// reason is the image writer's.
class EPictureFileError : public std::runtime_error {
 public:
  EPictureFileError(const std::string& path, std::string reason);
  const std::string& Reason() const { return FReason; }

 private:
  std::string FReason;
};

// The composed layers as an image of their own, in QImage::Format_RGB32. Both
// layers have the same size.
QImage PanelPicture(const TRasterLayer& cells, const TRasterLayer& agents);

// picture as an image of its own, in QImage::Format_RGB32.
QImage PictureImage(const TRgbPicture& picture);

// The PNG file of picture, stamped 100 dots per inch: Qt would otherwise take the
// screen's resolution where a program has one, and a file's bytes must not
// depend on that.
QByteArray PngBytes(const QImage& picture);

// Writes picture to path as a PNG file; raises EPictureFileError.
void WritePng(const QImage& picture, const std::string& path);

}  // namespace trevolin
