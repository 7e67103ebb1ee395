#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "FileError.h"

namespace trevolin {

TFolderLock::TFolderLock(const std::string& dir, TKind kind) {
  const std::string path = (std::filesystem::path(dir) / kLockFileName).string();
  // Opened for writing even for a shared lock where it can be: network file
  // systems emulate flock with byte-range locks, which need the matching access.
  Descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (Descriptor < 0 && kind == TKind::Shared) {
    Descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (Descriptor < 0) {
    throw EFileError("cannot write '" + path + "': " + std::generic_category().message(errno));
  }
  const int operation = (kind == TKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  int result = 0;
  while ((result = flock(Descriptor, operation)) != 0 && errno == EINTR) {
  }
  if (result == 0) return;
  const int reason = errno;
  close(Descriptor);
  if (reason == EWOULDBLOCK) throw EFolderInUse("'" + dir + "' is in use by another sweep");
  throw EFileError("cannot lock '" + path + "': " + std::generic_category().message(reason));
}

TFolderLock::~TFolderLock() {
  // Closing the file releases the lock.
  if (Descriptor >= 0) close(Descriptor);
}

TFolderLock::TFolderLock(TFolderLock&& other) noexcept : Descriptor(other.Descriptor) {
  other.Descriptor = -1;
}

}  // namespace trevolin
