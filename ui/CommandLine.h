// The window program's command line: --seed repeats a run, --help, --help-all
// and --version inform. It is read before Qt opens a display, so that a bad
// option ends the program with one line wherever it runs; Qt's own options
// (-platform, -style, ...) are passed over here and left to QApplication.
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

// Whether args (the program's name first) ask for --help, --help-all or --version.
bool AsksForInformation(const QStringList& args);

// The help or version text that args ask for. The help's usage line names the
// program as the running application was started; --help-all adds Qt's options.
QString InformationText(const QStringList& args);

// The seed --seed gives, if any; raises ECommandLineError. args are the whole
// command line, Qt's options included.
std::optional<std::uint64_t> SeedOption(const QStringList& args);

}  // namespace trevolin
