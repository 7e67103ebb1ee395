/*
 * Hashes the bytes in one call to Qt, through a view, and returns 64 lowercase hex digits.
 */
#include "Sha256.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace trevolin {

std::string Sha256Hex(std::string_view bytes) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256);
  return digest.toHex().toStdString();
}

}  // namespace trevolin
