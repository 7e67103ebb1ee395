/*
 * Writes files through a buffer and a bare descriptor, and turns each failed system call it checks
 * into an EFileError. The constructor decides between the target itself and a temporary beside it,
 * Write and Flush fill that file, and Close renames it. Written differs from Target exactly while
 * a temporary is waiting for its rename, and Abandon relies on this to know whether there is
 * something to remove.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "FileError.h"

namespace trevolin {

namespace {

// Flushing at this size keeps the system calls few and the memory small.
constexpr std::size_t kFlushSize = 64 * 1024;

// A name no other writer uses, hidden beside the target so that the rename stays
// on one file system.
std::string TemporaryName(const std::filesystem::path& target) {
  // The process id keeps processes apart and the atomic count keeps threads apart: in process 41
  // the first name for out/a.png is out/.a.png.partial-41-0.
  static std::atomic<unsigned> count{0};
  const std::string name = "." + target.filename().string() + ".partial-" +
                           std::to_string(getpid()) + "-" + std::to_string(count++);
  return (target.parent_path() / name).string();
}

// A device or a pipe (/dev/stdout, /dev/full) is written directly: renaming over
// it would replace it. A link is followed, so that the file it names is replaced.
bool CanReplace(const std::filesystem::path& target) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(target, error);
  return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
}

std::filesystem::path FollowLink(const std::filesystem::path& target) {
  std::error_code error;
  if (!std::filesystem::is_symlink(target, error)) return target;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
  return error ? target : resolved;
}

}  // namespace

TOutputFile::TOutputFile(std::string path, TPlacement placement)
    : Target(std::move(path)), Written(Target), Placement(placement) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  if (Placement != TPlacement::InPlace && CanReplace(Target)) {
    const std::filesystem::path target = FollowLink(Target);
    Written = TemporaryName(target);
    // With O_EXCL the open fails if the temporary name is already taken, instead of writing into
    // that file.
    flags |= O_EXCL;
  } else {
    // A target that cannot be replaced loses its Whole or Durable here, so Close neither syncs nor
    // renames it.
    Placement = TPlacement::InPlace;
    flags |= O_TRUNC;
  }
  Descriptor = open(Written.c_str(), flags, 0666);
  if (Descriptor < 0) Fail();
}

TOutputFile::~TOutputFile() { Abandon(); }

void TOutputFile::Write(std::string_view bytes) {
  Buffer.append(bytes);
  if (Buffer.size() >= kFlushSize) Flush();
}

void TOutputFile::Close() {
  Flush();
  if (Placement == TPlacement::Durable && fsync(Descriptor) != 0) Fail();
  const int descriptor = Descriptor;
  // Cleared before the close, so that Abandon cannot close the same descriptor a second time.
  Descriptor = -1;
  if (close(descriptor) != 0) {
    // Abandon's unlink may change errno, which Fail reads for its message.
    const int reason = errno;
    Abandon();
    errno = reason;
    Fail();
  }
  if (Written != Target) {
    // If the rename fails, Written still names the temporary and the destructor removes it.
    if (std::rename(Written.c_str(), FollowLink(Target).c_str()) != 0) Fail();
    Written = Target;
  }
}

void TOutputFile::Flush() {
  std::size_t done = 0;
  while (done < Buffer.size()) {
    // A write may take only part of the bytes: of 70000 it may take 65536, and the next turn sends
    // the other 4464.
    const ssize_t count = ::write(Descriptor, Buffer.data() + done, Buffer.size() - done);
    if (count < 0) {
      if (errno == EINTR) continue;
      Fail();
    }
    done += static_cast<std::size_t>(count);
  }
  Buffer.clear();
}

void TOutputFile::Fail() const {
  throw EFileError("cannot write '" + Target + "': " + std::generic_category().message(errno));
}

void TOutputFile::Abandon() {
  if (Descriptor >= 0) close(Descriptor);
  Descriptor = -1;
  if (Written != Target) unlink(Written.c_str());
  Written = Target;
}

void WriteWholeFile(const std::string& path, std::string_view bytes, TPlacement placement) {
  TOutputFile file(path, placement);
  file.Write(bytes);
  file.Close();
}

std::string NumberForName(std::int64_t n) {
  std::string number = std::to_string(n);
  if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
  return number;
}

}  // namespace trevolin
