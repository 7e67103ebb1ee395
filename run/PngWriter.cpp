/*
 * Encodes pictures as PNG and hands the bytes to WriteWholeFile; layers are first composed into
 * one picture, which then takes the same path as a ready one.
 */
#include "PngWriter.h"

#include "PngEncoding.h"

namespace trevolin {

void WritePng(const std::string& path, const TRgbPicture& picture, TPlacement placement) {
  WriteWholeFile(path, PngFileBytes(picture), placement);
}

TRgbPicture Enlarged(const TRgbPicture& picture, std::int32_t scale) {
  TRgbPicture large({picture.Width * scale, picture.Height * scale}, 0);
  for (std::int32_t y = 0; y < large.Height; ++y) {
    // Integer division repeats each source pixel: at scale 3, rows 0 to 2 read source row 0. The
    // scale must be at least 1.
    const TRgb* source = picture.Row(y / scale);
    TRgb* row = large.Row(y);
    for (std::int32_t x = 0; x < large.Width; ++x) row[x] = source[x / scale];
  }
  return large;
}

void TPngWriter::Write(const std::string& path, const TRasterLayer& cells,
                       const TRasterLayer& agents) {
  ComposeLayers(cells, agents, Composed);
  Write(path, Composed);
}

void TPngWriter::Write(const std::string& path, const TRgbPicture& picture) {
  WritePng(path, Scale == 1 ? picture : Enlarged(picture, Scale), Placement);
}

}  // namespace trevolin
