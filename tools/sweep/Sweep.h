// trevolin-sweep as a whole: reads the command line, runs the plan's runs on its
// workers into the sweep's folder, resumes an interrupted sweep, merges the
// folders of a sharded one, and reports. main only supplies the streams, so
// tests run the program in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace trevolin {

// Runs the program on args (its name left out) and returns its exit status: 0
// when every run ran, 1 when a file could not be written or a merge found a
// fault, 2 for bad input or a folder another sweep holds, 128 + the signal
// after SIGINT or SIGTERM. The progress
// bar goes to err when showProgress is set.
int SweepMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              bool showProgress);

}  // namespace trevolin
