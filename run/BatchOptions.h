// The command line of trevolin-batch: its options with their defaults and
// checks, and the help text that lists them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Measures.h"

#include "BatchHost.h"
#include "CommandLine.h"

namespace trevolin {

struct TBatchOptions {
  TBatchParameters Parameters;
  std::int32_t Steps = 1000;
  std::optional<std::uint64_t> Seed;  // none: from the clock
  std::string PngFile;                // empty: no picture
  std::string VisitsPngFile;          // empty: no picture of the visits
  std::int32_t Scale = 1;             // enlargement of every picture written
  std::string FramesDir;              // empty: no frames
  std::string FilmFile;               // empty: no film
  std::int32_t Every = 1;             // steps between two frames, of the folder and the film,
                                      // and two samples
  std::string CsvFile;                // empty: no record
  std::string SeriesFile;             // empty: no series
  // Least moves following another agent onto a cell in an interval that make it
  // a trail cell.
  std::uint32_t TrailFollows = kTrailLeastFollows;
  std::string StateOut;  // empty: the world's state is not kept
  std::string StateIn;   // empty: the world is set up from the options
  bool Help = false;
  bool Version = false;
};

using TBatchOption = TOptionOf<TBatchOptions>;

// What the values of a run option are: a sweep takes ranges of numbers and lists
// of every kind.
enum class TValueKind { Whole, Decimal, Word };

// An option that sets the world or the run: the options a sweep varies.
struct TRunOption {
  TBatchOption Option;
  TValueKind Kind;
  // The value the options hold, as the option takes it.
  std::function<std::string(const TBatchOptions&)> Text;
};

// The whole number in text, in low..high; raises EBadOption naming option.
std::int32_t WholeNumber(const std::string& option, const std::string& text, std::int32_t low,
                         std::int32_t high);

// A seed of the random numbers, 0..2^64-1; raises EBadOption naming option.
std::uint64_t SeedNumber(const std::string& option, const std::string& text);

// The steering --mode names: hill, roulette or random; raises EBadOption.
TSteering SteeringOf(const std::string& text);
std::string ModeText(TSteering mode);

// The run options in the order both programs list them.
const std::vector<TRunOption>& RunOptions();

// Whether option sets up the world: the run options but the steps, and the seed.
// A world from a file takes them from it.
bool SetsUpTheWorld(const std::string& option);

// The options of args (the program's name left out). Each option takes its value
// as the next argument or after "=".
TBatchOptions ParseOptions(const std::vector<std::string>& args);

std::string HelpText();

}  // namespace trevolin
