// SHA-256 in the browser's build: Node.js's, for the world files of the Node
// entry (batch.mjs). A page reads and writes no world files; a browser's own
// digest cannot be waited for inside a step, so there the files are refused.
#include <emscripten.h>

#include <stdexcept>

#include "Sha256.h"

EM_JS(int, NodeSha256Hex, (const char* bytes, int size, char* hex), {
  if (typeof process === 'undefined' || !process.versions || !process.versions.node) return 0;
  const digest = require('crypto').createHash('sha256').update(HEAPU8.subarray(bytes, bytes + size)).digest('hex');
  stringToUTF8(digest, hex, 65);
  return 1;
});

namespace trevolin {

std::string Sha256Hex(std::string_view bytes) {
  char hex[65];
  if (NodeSha256Hex(bytes.data(), static_cast<int>(bytes.size()), hex) == 0) {
    throw std::runtime_error("world files are read and written by Node.js only, not in a browser");
  }
  return hex;
}

}  // namespace trevolin
