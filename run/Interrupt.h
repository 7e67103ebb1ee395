// Ctrl-C and kill stop the tools cleanly: the first SIGINT or SIGTERM only raises
// a flag that the runs look at between two steps, so that the files can be
// finished; a second one ends the program at once.
#pragma once

namespace trevolin {

// Installs the handlers of SIGINT and SIGTERM, and ignores SIGXFSZ, so that a
// file-size limit is reported as a file that cannot be written.
void CatchInterrupts();

// The signal that asked the program to stop, 0 while none has.
int InterruptSignal();

// The exit status of a program stopped by signal: 130 for SIGINT, 143 for SIGTERM.
inline int InterruptedStatus(int signal) { return 128 + signal; }

}  // namespace trevolin
