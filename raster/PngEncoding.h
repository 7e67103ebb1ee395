// A picture's PNG file. The native programs encode with Qt's writer, stamped 100
// dots per inch (PanelPicture.cpp); the browser's build, which has no Qt, with
// stb's (web/). Both files hold the same pixels.
#pragma once

#include <string>

#include "Picture.h"

namespace trevolin {

std::string PngFileBytes(const TRgbPicture& picture);

}  // namespace trevolin
