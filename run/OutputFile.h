// Output files checked to the end: every write, the last flush and the close, so
// that a full disk is reported and never taken for success. A whole file is
// written under a temporary name beside its target and renamed into place when
// complete, so that it is either whole or absent, whenever the program stops.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trevolin {

enum class TPlacement {
  InPlace,  // written at its name as it grows: a record a person may follow
  Whole,    // renamed into place when complete
  Durable,  // as Whole, and on the disk before the rename, so that a lost machine keeps it too
};

class TOutputFile {
 public:
  // Creates the file (its temporary, for a whole one); raises EFileError.
  TOutputFile(std::string path, TPlacement placement);
  // A file never closed is abandoned: a temporary one is removed.
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Buffers bytes; the buffer goes to the file only between two calls, so a file
  // in place holds whole pieces up to its last flush. Raises EFileError.
  void Write(std::string_view bytes);
  // Writes what is buffered, closes the file and moves it into place; raises EFileError.
  void Close();

 private:
  void Flush();
  // The error of the file under its target's name, with the reason errno gives.
  [[noreturn]] void Fail() const;
  void Abandon();

  std::string Target;
  std::string Written;  // the temporary name of a whole file, else the target
  TPlacement Placement;
  int Descriptor = -1;
  std::string Buffer;
};

// The file at path holding bytes and nothing else, written whole; raises EFileError.
void WriteWholeFile(const std::string& path, std::string_view bytes, TPlacement placement);

// n with zeros in front to six digits at least, so that numbered files' names
// sort in their numbers' order.
std::string NumberForName(std::int64_t n);

}  // namespace trevolin
