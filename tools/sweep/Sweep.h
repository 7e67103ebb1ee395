// trevolin-sweep as a whole: reads the command line, runs the plan's runs on its
// workers into the sweep's folder, resumes an interrupted sweep, merges the
// folders of a sharded one, and reports. main only supplies the streams, so
// tests run the program in-process.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "FolderLock.h"
#include "SweepOptions.h"
#include "SweepPlan.h"
#include "SweepRecords.h"

namespace trevolin {

// Runs the program on args (its name left out) and returns its exit status: 0
// when every run ran, 1 when a file could not be written or a merge found a
// fault, 2 for bad input or a folder another sweep holds, 128 + the signal
// after SIGINT or SIGTERM. The progress
// bar goes to err when showProgress is set.
// Takes the folder options.Out for this process and makes it ready for plan's
// runs: a new sweep's, with its plan.txt, or with options.Resume the sweep it
// holds, whose completed runs whose files match its manifest go into records;
// each run whose files do not is named on err and runs again. Raises
// EBadOption for a folder that cannot be made, holds another sweep or none to
// resume, EFolderInUse when another sweep holds it, and EFileError.
// plan becomes the folder's plan: options' own, or with options.Resume the
// folder's plan grown by what options add.
TFolderLock OpenSweepFolder(const TSweepOptions& options, std::optional<TSweepPlan>& plan,
                            TRunRecords& records, std::ostream& err);
// Writes the tables of records into the folder, the files of the whole plan
// once it holds every run, and the manifest; raises EFileError.
void FinishSweepFolder(const TSweepOptions& options, const TSweepPlan& plan,
                       const TRunRecords& records);

int SweepMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              bool showProgress);

}  // namespace trevolin
