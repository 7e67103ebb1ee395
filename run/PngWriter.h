// Pictures as PNG files, each written whole: the world's, the agent layer over the
// cell layer as the window shows them, enlarged without smoothing when asked, and
// any other image the tools make. Qt's image writer needs no display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileError.h"
#include "OutputFile.h"
#include "RasterLayer.h"

class QImage;

namespace trevolin {

// Writes image to path as a PNG file, whole; raises EFileError.
void WritePng(const std::string& path, const QImage& image, TPlacement placement);

class TPngWriter {
 public:
  TPngWriter(std::int32_t scale, TPlacement placement) : Scale(scale), Placement(placement) {}
  // Writes the composed layers, Scale times enlarged, to path; raises EFileError.
  void Write(const std::string& path, const TRasterLayer& cells, const TRasterLayer& agents);
  // Writes picture, Scale times enlarged, to path; raises EFileError.
  void Write(const std::string& path, const QImage& picture);

 private:
  std::int32_t Scale;
  TPlacement Placement;
  std::vector<std::uint32_t> Composed;  // reused from picture to picture
};

}  // namespace trevolin
