// A sweep's folder belongs to one sweep at a time: a sweep, a --resume and a
// merge hold an exclusive lock on their folder, and a merge a shared one on each
// shard it reads, for as long as they run. The lock is flock on a file in the
// folder, so the kernel releases it when the process ends, however it ends.
#pragma once

#include <stdexcept>
#include <string>

namespace trevolin {

// Another process holds the folder; the message names it.
class EFolderInUse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TFolderLock {
 public:
  enum class TKind { Exclusive, Shared };

  // Locks the folder dir, which must exist, creating its lock file when it has
  // none; raises EFolderInUse when another process holds a lock that excludes
  // this one, and EFileError when the lock file cannot be made.
  TFolderLock(const std::string& dir, TKind kind);
  ~TFolderLock();
  TFolderLock(TFolderLock&& other) noexcept;
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  TFolderLock& operator=(TFolderLock&&) = delete;

 private:
  int Descriptor = -1;
};

// The name of the lock file in a sweep's folder.
inline constexpr const char* kLockFileName = ".sweep.lock";

}  // namespace trevolin
