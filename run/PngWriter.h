// Pictures as PNG files, each written whole: the world's, the agent layer over the
// cell layer as the window shows them, enlarged without smoothing when asked, and
// the picture of the visits.
#pragma once

#include <cstdint>
#include <string>

#include "FileError.h"
#include "OutputFile.h"
#include "Picture.h"
#include "RasterLayer.h"

namespace trevolin {

// Writes picture to path as a PNG file, whole; raises EFileError.
void WritePng(const std::string& path, const TRgbPicture& picture, TPlacement placement);

// picture with every pixel a square of scale x scale pixels.
TRgbPicture Enlarged(const TRgbPicture& picture, std::int32_t scale);

class TPngWriter {
 public:
  TPngWriter(std::int32_t scale, TPlacement placement) : Scale(scale), Placement(placement) {}
  // Writes the composed layers, Scale times enlarged, to path; raises EFileError.
  void Write(const std::string& path, const TRasterLayer& cells, const TRasterLayer& agents);
  // Writes picture, Scale times enlarged, to path; raises EFileError.
  void Write(const std::string& path, const TRgbPicture& picture);

 private:
  std::int32_t Scale;
  TPlacement Placement;
  TRgbPicture Composed;  // reused from picture to picture
};

}  // namespace trevolin
