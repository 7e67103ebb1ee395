/*
 * Builds the bytes of a world file and reads them back. The header holds the first line, the
 * version, the content's size and its SHA-256; the content is the options one a line, an empty
 * line and the state. Reading consumes the bytes from the front and checks the header before it
 * parses an option. The state stays opaque until LoadWorldFileState hands it to LoadWorldState,
 * whose EStateError becomes the same "is damaged" message.
 */
#include "WorldFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "CommandLine.h"
#include "Sha256.h"
#include "WorldState.h"

namespace trevolin {

namespace {

constexpr std::string_view kFirstLine = "Trevolin world\n";

// The world's options as arguments: every run option but the steps, and the seed.
std::vector<std::string> WorldArguments(const TBatchOptions& options, std::uint64_t seed) {
  std::vector<std::string> args;
  for (const TRunOption& option : RunOptions()) {
    if (SetsUpTheWorld(option.Option.Name)) args.push_back(std::string(option.Option.Name) + "=" + option.Text(options));
  }
  // The seed comes from the parameter, and Content refuses a file whose options hold none.
  args.push_back("--seed=" + std::to_string(seed));
  return args;
}

// Takes the line up to its end from bytes; none where no line ends.
std::optional<std::string_view> TakeLine(std::string_view& bytes) {
  const std::size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = bytes.substr(0, end);
  // The line end is dropped too, so bytes starts at the next line. The returned view points into
  // the caller's bytes.
  bytes.remove_prefix(end + 1);
  return line;
}

// The text after "key " in line; none for a line of another key.
std::optional<std::string> Value(std::optional<std::string_view> line, std::string_view key) {
  // The space after the key is required, so "bytes 120" gives "120" for the key "bytes", while
  // "bytes120" gives none.
  if (!line || line->size() <= key.size() || line->substr(0, key.size()) != key ||
      (*line)[key.size()] != ' ') {
    return std::nullopt;
  }
  return std::string(line->substr(key.size() + 1));
}

// Keeps a view and a reference, so the bytes and the name must outlive the reader. Rest is what
// has not been read yet, and each step depends on the ones before it having shortened it.
class TWorldFileReader {
 public:
  TWorldFileReader(std::string_view bytes, const std::string& name) : Rest(bytes), Name(name) {}

  TWorldFile Read() {
    if (Rest.substr(0, kFirstLine.size()) != kFirstLine) Fail("is not a Trevolin world file");
    Rest.remove_prefix(kFirstLine.size());
    const std::optional<std::string> version = Value(TakeLine(Rest), "version");
    if (!version || version->find_first_not_of("0123456789") != std::string::npos) Damaged();
    // Compared before the size and the sum, so that a file of another version gets its own
    // message.
    if (*version != std::to_string(kWorldFileVersion)) Fail("was written by another version");
    const std::optional<std::string> size = Value(TakeLine(Rest), "bytes");
    const std::optional<std::string> sum = Value(TakeLine(Rest), "sha256");
    // The three header lines are gone from Rest by now, so both checks cover exactly the content.
    // The size is compared as text, so "0120" does not match 120.
    if (!size || !sum || *size != std::to_string(Rest.size()) || *sum != Sha256Hex(Rest)) Damaged();
    return Content();
  }

 private:
  // The options, one a line, an empty line, then the state.
  TWorldFile Content() {
    std::vector<std::string> args;
    for (std::optional<std::string_view> line; (line = TakeLine(Rest)) && !line->empty();) {
      args.emplace_back(*line);
    }
    TWorldFile file;
    try {
      file.Options = ParseOptions(args);
    } catch (const EBadOption&) {
      Damaged();
    }
    if (!file.Options.Seed) Damaged();
    // Copied, since Rest only views the caller's bytes.
    file.State = std::string(Rest);
    file.Name = Name;
    return file;
  }

  [[noreturn]] void Damaged() const { Fail("is damaged"); }
  [[noreturn]] void Fail(const std::string& what) const {
    throw EWorldFileError("'" + Name + "' " + what);
  }

  std::string_view Rest;
  const std::string& Name;
};

}  // namespace

std::string WorldFileBytes(const TBatchOptions& options, std::uint64_t seed, std::string_view state) {
  // Built first, because the header in front of it needs its size and digest.
  std::string content;
  for (const std::string& arg : WorldArguments(options, seed)) content += arg + "\n";
  content += "\n";
  content += state;
  return std::string(kFirstLine) + "version " + std::to_string(kWorldFileVersion) + "\nbytes " +
         std::to_string(content.size()) + "\nsha256 " + Sha256Hex(content) + "\n" + content;
}

void LoadWorldFileState(const TWorldFile& file, TWorld& world, TRandomGenerator& random,
                        TMeasureRecorder& recorder) {
  try {
    LoadWorldState(file.State, world, random, recorder);
  } catch (const EStateError&) {
    throw EWorldFileError("'" + file.Name + "' is damaged");
  }
}

TWorldFile ReadWorldFileBytes(std::string_view bytes, const std::string& name) {
  return TWorldFileReader(bytes, name).Read();
}

TWorldFile ReadWorldFile(const std::string& path) {
  // Binary mode keeps line ends untranslated, which the size and the digest depend on.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFileError("cannot read '" + path + "': " + std::strerror(errno));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw EFileError("cannot read '" + path + "': " + std::strerror(errno));
  return ReadWorldFileBytes(bytes.str(), path);
}

}  // namespace trevolin
