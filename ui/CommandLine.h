// The window program's command line: --seed repeats a run, --help and --version
// inform. Qt's own options (-platform, -style, ...) are QApplication's, which
// takes them out of the arguments before the window's options are read.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

#include <QStringList>

namespace trevolin {

// An option the program does not know, or a bad value; the message is one line.
class ECommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether args (the program's name first) ask for --help or --version. Options
// unknown here are left alone, as they may be Qt's.
bool AsksForInformation(const QStringList& args);

// The help or version text that args ask for. The help's usage line names the
// program as the running application was started.
QString InformationText(const QStringList& args);

// The seed --seed gives, if any; raises ECommandLineError. args are what is left
// after QApplication took its own options.
std::optional<std::uint64_t> SeedOption(const QStringList& args);

}  // namespace trevolin
