/*
 * Records the size and SHA-256 of a folder's files and later tells whether a file still matches.
 * WriteManifest hashes the named files as they stand, ReadManifest turns the lines back into a
 * map, and FileFault hashes a file again to compare it with its entry. Files must therefore be
 * complete before WriteManifest runs, since a later change to one makes FileFault report it.
 */
#include "Manifest.h"

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "FileError.h"
#include "OutputFile.h"
#include "SweepRecords.h"

namespace trevolin {

namespace {

constexpr const char* kHeader = "file,bytes,sha256";
constexpr std::size_t kHexDigits = 64;

std::string InDir(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

bool IsSha256(const std::string& text) {
  // Capital hex digits are refused: hashes are compared as text, and FileEntry produces lowercase.
  return text.size() == kHexDigits && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The entry of a manifest line; none for a line that is no entry.
std::optional<std::pair<std::string, TFileEntry>> EntryOf(const std::string& line) {
  const std::vector<std::string> fields = CsvFields(line);
  if (fields.size() != 3 || fields[0].empty() || !IsSha256(fields[2])) return std::nullopt;
  TFileEntry entry{0, fields[2]};
  const std::string& bytes = fields[1];
  const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), entry.Bytes);
  // from_chars stops at the first character that is no digit without an error, so "12x" would pass
  // as 12 if the end were not checked. A number too large for the type is reported in error.
  if (bytes.empty() || error != std::errc() || end != bytes.data() + bytes.size()) return std::nullopt;
  return std::make_pair(fields[0], entry);
}

}  // namespace

TFileEntry FileEntry(const std::string& path) {
  QFile file(QString::fromStdString(path));
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
    throw EFileError("cannot read '" + path + "'");
  }
  return {static_cast<std::uintmax_t>(file.size()), hash.result().toHex().toStdString()};
}

TManifest ReadManifest(const std::string& dir) {
  const std::string path = InDir(dir, kManifestName);
  TManifest manifest;
  if (!std::filesystem::exists(path)) return manifest;
  std::ifstream file(path, std::ios::binary);
  std::string line;
  std::size_t number = 1;
  // An empty manifest fails here as well; only a missing one counts as having no entries.
  if (!std::getline(file, line) || line != kHeader) {
    throw EFileError("'" + path + "' line 1 is not '" + kHeader + "'");
  }
  while (std::getline(file, line)) {
    ++number;
    const auto entry = EntryOf(line);
    // insert refuses a name already in the map, so a file listed twice is an error even if both
    // lines agree.
    if (!entry || !manifest.insert(*entry).second) {
      throw EFileError("'" + path + "' line " + std::to_string(number) +
                       " is not a file's path, size and SHA-256 of its own");
    }
  }
  // The loop ends in the same way at the end of the file and on a read error; without this check a
  // partly read manifest would pass as whole.
  if (file.bad()) throw EFileError("cannot read '" + path + "'");
  return manifest;
}

void WriteManifest(const std::string& dir, const std::vector<std::string>& names) {
  std::vector<std::string> sorted = names;
  // Sorted, so that the text does not depend on the order in which the caller names the files.
  std::sort(sorted.begin(), sorted.end());
  std::string text = std::string(kHeader) + "\n";
  for (const std::string& name : sorted) {
    const TFileEntry entry = FileEntry(InDir(dir, name));
    text += CsvField(name) + "," + std::to_string(entry.Bytes) + "," + entry.Sha256 + "\n";
  }
  // Written only after every file has been hashed: if one cannot be read, FileEntry throws first
  // and an earlier manifest stays as it was.
  WriteWholeFile(InDir(dir, kManifestName), text, TPlacement::Durable);
}

std::optional<std::string> FileFault(const std::string& dir, const TManifest& manifest,
                                     const std::string& name) {
  const std::string path = InDir(dir, name);
  if (!std::filesystem::exists(path)) return "'" + path + "' is missing";
  const auto listed = manifest.find(name);
  if (listed == manifest.end() || FileEntry(path) == listed->second) return std::nullopt;
  return "'" + path + "' is not the file '" + InDir(dir, kManifestName) + "' lists";
}

}  // namespace trevolin
