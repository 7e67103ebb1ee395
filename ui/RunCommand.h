// The trevolin-batch command that makes the world on the panel: every option of
// the run with the values the window holds, the setup's seed and the steps done,
// and --png with the name "Save picture..." suggests, so that pasted into a
// shell it writes the picture the window saves.
#pragma once

#include <cstdint>

#include <QString>

namespace trevolin {

class TForm1;

// The command, one line, each value quoted for a POSIX shell where it needs it.
QString BatchCommand(const TForm1& form);

// text as one word of a POSIX shell: as it is when it holds only characters a
// shell takes literally, else in single quotes.
QString ShellWord(const QString& text);

}  // namespace trevolin
