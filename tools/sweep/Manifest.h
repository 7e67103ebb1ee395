// manifest.csv: every file a sweep wrote into its folder, with its size and
// SHA-256, so that --resume and merge take no file that changed since.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace trevolin {

struct TFileEntry {
  std::uintmax_t Bytes = 0;
  std::string Sha256;  // in lowercase hex

  bool operator==(const TFileEntry&) const = default;
};

// By path in the folder, with '/' between its parts.
using TManifest = std::map<std::string, TFileEntry>;

constexpr const char* kManifestName = "manifest.csv";

// The size and SHA-256 of the file at path; raises EFileError.
TFileEntry FileEntry(const std::string& path);

// dir's manifest; empty when it has none. Raises EFileError naming the line
// that is no entry.
TManifest ReadManifest(const std::string& dir);

// The manifest of the files of dir named by names, as they are now; raises EFileError.
void WriteManifest(const std::string& dir, const std::vector<std::string>& names);

// What is wrong with dir's file name in a sentence: missing, or not as manifest
// lists it; none when it is whole. A file the manifest does not list is whole
// when it is there: a sweep stopped at once left it before its manifest.
std::optional<std::string> FileFault(const std::string& dir, const TManifest& manifest,
                                     const std::string& name);

}  // namespace trevolin
