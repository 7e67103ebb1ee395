// A world kept in a file: the options it was set up from and its state between
// two steps. A first line, a version and a SHA-256 of the content refuse a
// foreign, a damaged or a cut file, and one of another version, each with its
// own message.
#pragma once

#include <string>
#include <string_view>

#include "BatchOptions.h"
#include "FileError.h"

namespace trevolin {

// The version of the state's layout; a file of another version is refused.
inline constexpr int kWorldFileVersion = 1;

// A world file that cannot be read as one; the message names the file.
class EWorldFileError : public EFileError {
 public:
  using EFileError::EFileError;
};

struct TWorldFile {
  TBatchOptions Options;  // the world's options and its seed
  std::string State;      // as SaveWorldState writes it
  std::string Name;       // where it was read from, for the messages
};

class TWorld;
class TRandomGenerator;
class TMeasureRecorder;

// Makes world, random and recorder the file's state; raises EWorldFileError.
void LoadWorldFileState(const TWorldFile& file, TWorld& world, TRandomGenerator& random,
                        TMeasureRecorder& recorder);

// The bytes of a world file of the world's options, its seed among them, and its state.
std::string WorldFileBytes(const TBatchOptions& options, std::uint64_t seed, std::string_view state);

// The world file whose bytes are bytes, read from name; raises EWorldFileError.
TWorldFile ReadWorldFileBytes(std::string_view bytes, const std::string& name);

// The same from the file at path; raises EFileError when it cannot be read.
TWorldFile ReadWorldFile(const std::string& path);

}  // namespace trevolin
