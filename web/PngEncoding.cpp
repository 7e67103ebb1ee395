// The browser's PNG encoder: stb's, which needs nothing but the C library.
#include "PngEncoding.h"

#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace trevolin {

namespace {

void Append(void* bytes, void* data, int size) {
  static_cast<std::string*>(bytes)->append(static_cast<const char*>(data),
                                           static_cast<std::size_t>(size));
}

}  // namespace

std::string PngFileBytes(const TRgbPicture& picture) {
  // stb takes red, green and blue bytes in that order.
  std::string rgb;
  rgb.reserve(picture.Pixels.size() * 3);
  for (const TRgb pixel : picture.Pixels) {
    rgb.push_back(static_cast<char>(pixel >> 16));
    rgb.push_back(static_cast<char>(pixel >> 8));
    rgb.push_back(static_cast<char>(pixel));
  }
  std::string bytes;
  if (stbi_write_png_to_func(Append, &bytes, picture.Width, picture.Height, 3, rgb.data(),
                             picture.Width * 3) == 0) {
    throw std::runtime_error("cannot make a PNG picture");
  }
  return bytes;
}

}  // namespace trevolin
