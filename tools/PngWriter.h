// Pictures of the world as PNG files: the agent layer over the cell layer, as the
// window shows them, enlarged without smoothing when asked. Qt's image writer
// needs no display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileError.h"
#include "RasterLayer.h"

namespace trevolin {

class TPngWriter {
 public:
  explicit TPngWriter(std::int32_t scale) : Scale(scale) {}
  // Writes the composed layers, Scale times enlarged, to path; raises EFileError.
  void Write(const std::string& path, const TRasterLayer& cells, const TRasterLayer& agents);

 private:
  std::int32_t Scale;
  std::vector<std::uint32_t> Composed;  // reused from picture to picture
};

}  // namespace trevolin
