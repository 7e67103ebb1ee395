// trevolin-batch as a whole: reads the command line, builds the world, steps it,
// records and pictures it, and reports on the way. main only supplies the
// streams, so tests run the program in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace trevolin {

// Runs the program on args (its name left out) and returns its exit status: 0
// when every step ran, 1 when a step or a file failed, 2 for a bad option. The
// progress bar goes to err when showProgress is set.
int BatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              bool showProgress);

}  // namespace trevolin
