/*
 * Runs the command-line mains inside the test process or as a child process, and reads back what
 * they leave on disk. RunBatch and RunSweep share one runner that hands string streams to the
 * main, so status and text come back together. FolderFiles collects a tree through ReadFile, and
 * SweepFiles filters that map so that two sweeps can be compared with plain equality. In and
 * Resolved build on the Folder that SetUp makes, so they give scratch paths only between SetUp and
 * TearDown.
 */
#include "BatchTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "BatchOptions.h"
#include "BatchRun.h"
#include "Sweep.h"
#include "RasterLayer.h"

namespace trevolin::test {

namespace {

using TMain = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&, bool);

TRunResult RunInProcess(TMain main, const std::vector<std::string>& args, bool showProgress) {
  std::ostringstream out;
  std::ostringstream err;
  TRunResult result;
  result.Status = main(args, out, err, showProgress);
  result.Out = out.str();
  result.Err = err.str();
  return result;
}

}  // namespace

TRunResult RunBatch(const std::vector<std::string>& args, bool showProgress) {
  return RunInProcess(BatchMain, args, showProgress);
}

TRunResult RunSweep(const std::vector<std::string>& args, bool showProgress) {
  return RunInProcess(SweepMain, args, showProgress);
}

std::map<std::string, std::string> FolderFiles(const std::filesystem::path& dir,
                                               const std::vector<std::string>& leaveOut) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = std::filesystem::relative(entry.path(), dir).string();
    // Directories are walked into but get no entry, so an empty one leaves no trace in the map.
    if (!entry.is_regular_file() ||
        std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end()) {
      continue;
    }
    files[name] = ReadFile(entry.path());
  }
  return files;
}

std::map<std::string, std::string> SweepFiles(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files = FolderFiles(dir, {"timings.csv"});
  // rfind from position 0 can match only at the start, which makes it a prefix test. The comma
  // ends the first field, so a longer name that begins with timings.csv is kept.
  const auto timed = [](const std::string& name) {
    return name.rfind("records/", 0) == 0 || name.rfind("timings.csv,", 0) == 0;
  };
  for (auto& [name, text] : files) {
    std::vector<std::string> lines = Lines(text);
    if (name == "manifest.csv") {
      std::erase_if(lines, timed);
    } else if (name.rfind("records/", 0) == 0 && lines.size() >= 2) {
      // The timing is the second line: a record of lines a, b, c becomes a, c. A record with fewer
      // than two lines stays as it is.
      lines.erase(lines.begin() + 1);
    } else {
      continue;
    }
    text.clear();
    for (const std::string& line : lines) text += line + "\n";
  }
  return files;
}

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& outPath) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of all, which must stay alive and unchanged until the spawn has
  // returned.
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // posix_spawn takes program as a path, without a search of PATH, and returns its error instead
  // of setting errno. The caller has to wait for the child.
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// World is a member after Host and Random and refers to both, so it is built once they are ready
// and before SetupWorld runs.
TReferenceWorld::TReferenceWorld(const std::vector<std::string>& args)
    : Host(ParseOptions(args).Parameters), Random(*ParseOptions(args).Seed) {
  World.SetupWorld();
}

std::vector<std::uint32_t> PictureOf(const TWorld& world) {
  std::vector<std::uint32_t> composed;
  // The casts are to references, so a layer of another type throws std::bad_cast.
  ComposeLayers(dynamic_cast<const TRasterLayer&>(*world.CellLayer),
                dynamic_cast<const TRasterLayer&>(*world.AgentLayer), composed);
  return composed;
}

void TScratchTest::SetUp() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "-" + test->name();
  // Parameterized tests have slashes in their names, as in Table/BatchStateTest, which would
  // otherwise name folders that don't exist.
  for (char& c : name) {
    if (c == '/') c = '-';
  }
  // mkdtemp makes a name no other test, here or beside this run, holds.
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("trevolin-tools-" + name + "-XXXXXX")).string();
  // mkdtemp overwrites the six X in place. Folder is set only after it succeeds, so TearDown has
  // nothing to remove after a failure.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern << ": " << std::strerror(errno);
  Folder = pattern;
}

void TScratchTest::TearDown() {
  if (!Folder.empty()) std::filesystem::remove_all(Folder);
}

std::string TScratchTest::In(const std::string& name) const { return (Folder / name).string(); }

std::string TScratchTest::Resolved(std::string text) const {
  // With the folder /tmp/x, "@kept.trv" becomes "/tmp/x/kept.trv".
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
    text.replace(at, 1, Folder.string() + "/");
  }
  return text;
}

std::vector<std::string> TScratchTest::Resolved(std::vector<std::string> texts) const {
  for (std::string& text : texts) text = Resolved(text);
  return texts;
}

}  // namespace trevolin::test
