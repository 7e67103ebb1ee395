// The SHA-256 digest of bytes in lowercase hex, which world files carry as their
// checksum. The native programs take Qt's; the browser's build, which has no Qt,
// Node.js's (web/): a page has no world files to read or write.
#pragma once

#include <string>
#include <string_view>

namespace trevolin {

std::string Sha256Hex(std::string_view bytes);

}  // namespace trevolin
