// Shared by the tests of trevolin-batch and trevolin-sweep: a scratch folder per
// test, the programs run in-process with their outputs caught, files and
// folders read back whole.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BatchHost.h"
#include "RandomGenerator.h"
#include "World.h"

namespace trevolin::test {

// What one run of the program left: its exit status and its two streams.
struct TRunResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// BatchMain on args, with or without the progress bar.
TRunResult RunBatch(const std::vector<std::string>& args, bool showProgress = false);

// SweepMain on args, with or without the progress bar.
TRunResult RunSweep(const std::vector<std::string>& args, bool showProgress = false);

// Starts program on args with its standard output into outPath; its process id,
// or -1 when it could not be started.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& outPath);

// The whole content of a file; empty when there is none.
std::string ReadFile(const std::filesystem::path& path);

// Every file under dir by its path relative to dir, with its content; the
// names in leaveOut are left out.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& dir,
                                               const std::vector<std::string>& leaveOut = {});

// Every file of a sweep's folder as FolderFiles gives them, the wall times left
// out, which differ from sweep to sweep: timings.csv, the timing line of each
// record and the manifest's lines of those files.
std::map<std::string, std::string> SweepFiles(const std::filesystem::path& dir);

// The lines of text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// args followed by more.
inline std::vector<std::string> With(std::vector<std::string> args,
                                     const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The world a run of args steps through, built beside it from the same options.
class TReferenceWorld {
  TBatchHost Host;
  TRandomGenerator Random;

 public:
  explicit TReferenceWorld(const std::vector<std::string>& args);
  TWorld World{Host, Random};
};

// The layers of world composed, as a run's pictures show them.
std::vector<std::uint32_t> PictureOf(const TWorld& world);

// A fresh, empty folder for each test, removed afterwards.
class TScratchTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A path in the folder, as text for the command line.
  std::string In(const std::string& name) const;
  // text with every @ standing for the folder, a path in it following.
  std::string Resolved(std::string text) const;
  std::vector<std::string> Resolved(std::vector<std::string> texts) const;

  std::filesystem::path Folder;
};

}  // namespace trevolin::test
