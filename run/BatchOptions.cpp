/*
 * Turns the arguments of trevolin-batch into a TBatchOptions. Options joins the run options and
 * the output options into one table, whose entries carry a name, a hint for the value, a help text
 * and a setter. ParseOptions applies the arguments through that table and then checks which
 * options were given together; HelpText prints the same table, so a new entry is both read and
 * documented. The setters check their values with small helpers, which report a bad one as
 * EBadOption under the option's name.
 */
#include "BatchOptions.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

#include "Errors.h"
#include "NumberConversion.h"
#include "RandomGenerator.h"

namespace trevolin {

namespace {

constexpr std::int32_t kMinSide = 10;  // one cell of the largest size
// The help texts spell out the limits as plain text, so a change to one of these constants needs a
// change there too.
constexpr std::int32_t kMaxSide = 4096;
constexpr std::int32_t kMaxScale = 16;

// The conversions pass over blanks around a number; on a command line they are
// stray characters like any other.
bool HasBlank(const std::string& text) {
  return text.find_first_of(" \t\n\v\f\r") != std::string::npos;
}

// The text itself, once it is known to convert as the world will convert it.
std::string Decimal(const std::string& option, const std::string& text) {
  try {
    // Raised only to be caught below, so that a blank is reported in the same words as any other
    // text that is no number.
    if (HasBlank(text)) throw EConvertError::NotFloat(text);
    // The number itself is dropped: only whether the conversion succeeds counts here.
    StrToDouble(text, '.');
  } catch (const EConvertError& e) {
    throw EBadOption(option + ": " + e.what());
  } catch (const EOverflow&) {
    // A number that is well formed but too large gets a message of its own, since the text is not
    // at fault in its form.
    throw EBadOption(option + ": '" + text + "' is beyond the range of a double");
  }
  return text;
}

void Size(const std::string& text, TBatchParameters& parameters) {
  // Cut at the first small x: 640x480 gives 640 and 480. Whatever follows it, a second x included,
  // goes to WholeNumber as the height.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) throw EBadOption("--size: '" + text + "' is not WIDTHxHEIGHT");
  parameters.Width = WholeNumber("--size", text.substr(0, x), kMinSide, kMaxSide);
  parameters.Height = WholeNumber("--size", text.substr(x + 1), kMinSide, kMaxSide);
}

std::string FileName(const std::string& option, const std::string& text) {
  // An empty name must not get through, because an empty field is how CheckCompanions tells that
  // an output or --state-in was not asked for.
  if (text.empty()) throw EBadOption(option + " needs a name");
  return text;
}

// The options trevolin-batch has beside the run options.
std::vector<TBatchOption> OutputOptions() {
  // An option's name stands twice in its entry, once to be matched and once for the setter's error
  // messages, and the two must agree.
  return {
      {"--seed", "N", "seed of the random numbers (from the clock); a seed repeats its run",
       [](TBatchOptions& o, const std::string& v) { o.Seed = SeedNumber("--seed", v); }},
      {"--png", "FILE", "the picture after the last step, cells and agents as the window shows them",
       [](TBatchOptions& o, const std::string& v) { o.PngFile = FileName("--png", v); }},
      {"--visits-png", "FILE",
       "the picture of the visits after the last completed step:\n"
       "each cell coloured by how often an agent stood on it, on\n"
       "a logarithmic scale, beside a legend of the counts",
       [](TBatchOptions& o, const std::string& v) {
         o.VisitsPngFile = FileName("--visits-png", v);
       }},
      {"--scale", "K", "enlarge every picture K times, without smoothing (1), 1..16",
       [](TBatchOptions& o, const std::string& v) {
         o.Scale = WholeNumber("--scale", v, 1, kMaxScale);
       }},
      {"--frames", "DIR", "a picture DIR/frame-000001.png, -000002.png, ... every --every steps",
       [](TBatchOptions& o, const std::string& v) { o.FramesDir = FileName("--frames", v); }},
      {"--film", "FILE",
       "a film of the pictures every --every steps, by ffmpeg: MP4\n"
       "(H.264, yuv420p) or, for FILE.mkv, lossless FFV1",
       [](TBatchOptions& o, const std::string& v) { o.FilmFile = FileName("--film", v); }},
      {"--every", "K", "steps between two frames of --frames and --film and two\n"
                       "samples of --series (1); the last step is always sampled",
       [](TBatchOptions& o, const std::string& v) {
         // Starts at 1, as 0 steps would be no interval.
         o.Every = WholeNumber("--every", v, 1, INT32_MAX);
       }},
      {"--csv", "FILE", "a row of numbers per completed step, columns below",
       [](TBatchOptions& o, const std::string& v) { o.CsvFile = FileName("--csv", v); }},
      {"--series", "FILE", "the measures every --every steps and after the last\n"
                           "completed step, a row per sample, columns below",
       [](TBatchOptions& o, const std::string& v) { o.SeriesFile = FileName("--series", v); }},
      {"--trail-follows", "M", "least moves following another agent onto a cell in a\n"
                                "sample's interval that make it a trail cell (3), 1..65535",
       [](TBatchOptions& o, const std::string& v) {
         // The value is within 1..65535 by now, so the cast to unsigned cannot change it.
         o.TrailFollows = static_cast<std::uint32_t>(WholeNumber("--trail-follows", v, 1, UINT16_MAX));
       }},
      {"--state-out", "FILE", "the world's state after the last completed step, for\n"
                              "--state-in or trevolin.load",
       [](TBatchOptions& o, const std::string& v) { o.StateOut = FileName("--state-out", v); }},
      {"--state-in", "FILE", "starts from the world FILE keeps instead of a setup;\n"
                             "its options and seed are the run's, --steps counts on\n"
                             "from its step",
       [](TBatchOptions& o, const std::string& v) { o.StateIn = FileName("--state-in", v); }},
      {"--help", "", "this text", [](TBatchOptions& o, const std::string&) { o.Help = true; }},
      {"--version", "", "prints the program's name and version",
       [](TBatchOptions& o, const std::string&) { o.Version = true; }},
  };
}

std::vector<TBatchOption> Options() {
  std::vector<TBatchOption> table;
  // Copied, because RunOptions hands out its one shared table.
  for (const TRunOption& option : RunOptions()) table.push_back(option.Option);
  // OutputOptions returns a fresh table that lives until the loop ends, so its entries can be
  // moved out.
  for (TBatchOption& option : OutputOptions()) table.push_back(std::move(option));
  return table;
}

// Options that only make sense beside another one.
void CheckCompanions(const TBatchOptions& options, const std::vector<std::string>& given) {
  // Asks the names given rather than the fields: an option written with its default value leaves
  // its field looking as if it had not been given.
  const auto was = [&given](const char* name) {
    return std::find(given.begin(), given.end(), name) != given.end();
  };
  // --every 5 with only --png is refused, since that picture is made once, after the last step;
  // any one of the three outputs named here is enough.
  if (was("--every") && options.FramesDir.empty() && options.FilmFile.empty() &&
      options.SeriesFile.empty()) {
    throw EBadOption("--every needs --frames, --film or --series");
  }
  // A film does not count here: --scale with --film alone is refused.
  if (was("--scale") && options.PngFile.empty() && options.VisitsPngFile.empty() &&
      options.FramesDir.empty()) {
    throw EBadOption("--scale needs --png, --visits-png or --frames");
  }
  // Without a state file the world is set up from the options, and the rest of the checks do not
  // apply.
  if (options.StateIn.empty()) return;
  for (const std::string& name : given) {
    // With --state-in, --agents 20 is refused even if the kept world has 20 agents, while --steps
    // 500 passes.
    if (SetsUpTheWorld(name)) throw EBadOption(name + ": the world and its options come from --state-in");
  }
}

}  // namespace

// The words must match exactly, small letters included, and are the ones ModeText returns, so that
// a mode turned into text can be read back.
TSteering SteeringOf(const std::string& text) {
  if (text == "hill") return TSteering::HillClimb;
  if (text == "roulette") return TSteering::Roulette;
  if (text == "random") return TSteering::Random;
  throw EBadOption("--mode: '" + text + "' is not hill, roulette or random");
}

std::string ModeText(TSteering mode) {
  switch (mode) {
    case TSteering::HillClimb:
      return "hill";
    case TSteering::Roulette:
      return "roulette";
    // Leaves the switch for the return below it, so that the function ends in a return whatever
    // the value of mode.
    case TSteering::Random:
      break;
  }
  return "random";
}

std::int32_t WholeNumber(const std::string& option, const std::string& text, std::int32_t low,
                         std::int32_t high) {
  std::int32_t value = 0;
  try {
    // Caught a few lines down, like a failure of StrToInt itself, so both get the option's name in
    // front.
    if (HasBlank(text)) throw EConvertError::NotInteger(text);
    value = StrToInt(text);
  } catch (const EConvertError& e) {
    throw EBadOption(option + ": " + e.what());
  }
  // Both limits are allowed values. --cell-size 11 is answered with "--cell-size: 11 is not in
  // 1..10".
  if (value < low || value > high) {
    throw EBadOption(option + ": " + IntToStr(value) + " is not in " + IntToStr(low) + ".." +
                     IntToStr(high));
  }
  return value;
}

// Separate from WholeNumber, whose 32-bit result could not hold the whole range of a seed.
std::uint64_t SeedNumber(const std::string& option, const std::string& text) {
  const std::optional<std::uint64_t> seed = SeedFromText(text);
  // SeedFromText reports a bad text by an empty result instead of an exception, so the message is
  // made here.
  if (!seed) {
    throw EBadOption(option + ": '" + text + "' is not a whole number 0..18446744073709551615");
  }
  return *seed;
}

const std::vector<TRunOption>& RunOptions() {
  // Built once, at the first call, and kept until the program ends, so callers may hold on to the
  // reference. Each entry pairs its setter with a function that gives the current value as text,
  // in a form the setter accepts again: a drawing area of 404 by 404 comes back as 404x404. The
  // TValueKind between them says whether that text is a whole number, a decimal or a word.
  static const std::vector<TRunOption> options = {
      {{"--agents", "N", "number of agents (10), 0..100000",
        [](TBatchOptions& o, const std::string& v) {
          o.Parameters.Agents = WholeNumber("--agents", v, 0, kMaxAgents);
        }},
       TValueKind::Whole,
       [](const TBatchOptions& o) { return IntToStr(o.Parameters.Agents); }},
      {{"--cell-size", "N", "edge of a cell in pixels (4), 1..10",
        [](TBatchOptions& o, const std::string& v) {
          // The largest size equals kMinSide, so that even the smallest drawing area has room for
          // one cell; raise both together.
          o.Parameters.CellSize = WholeNumber("--cell-size", v, 1, 10);
        }},
       TValueKind::Whole,
       [](const TBatchOptions& o) { return IntToStr(o.Parameters.CellSize); }},
      {{"--threshold", "DEG", "angle threshold of the sensing sector (157), 0..180",
        [](TBatchOptions& o, const std::string& v) {
          o.Parameters.Threshold = WholeNumber("--threshold", v, 0, 180);
        }},
       TValueKind::Whole,
       [](const TBatchOptions& o) { return IntToStr(o.Parameters.Threshold); }},
      {{"--wiggle", "DEG", "wiggle threshold (0), 0..180",
        [](TBatchOptions& o, const std::string& v) {
          o.Parameters.Wiggle = WholeNumber("--wiggle", v, 0, 180);
        }},
       TValueKind::Whole,
       [](const TBatchOptions& o) { return IntToStr(o.Parameters.Wiggle); }},
      {{"--mode", "hill|roulette|random",
        "steering: hill climbing, roulette wheel, or always\n"
        "a random turn, the baseline that shows what steering\n"
        "adds (hill)",
        [](TBatchOptions& o, const std::string& v) { o.Parameters.Mode = SteeringOf(v); }},
       TValueKind::Word,
       [](const TBatchOptions& o) { return ModeText(o.Parameters.Mode); }},
      {{"--diffuse", "X", "diffusion strength (0.04)",
        [](TBatchOptions& o, const std::string& v) {
          // Kept as the text that was typed, not as a double, so the function below gives it back
          // unchanged and the world does the conversion. The two other decimals work the same way.
          o.Parameters.Diffuse = Decimal("--diffuse", v);
        }},
       TValueKind::Decimal,
       [](const TBatchOptions& o) { return o.Parameters.Diffuse; }},
      {{"--noise", "X", "noise strength of the sensing (4)",
        [](TBatchOptions& o, const std::string& v) { o.Parameters.Noise = Decimal("--noise", v); }},
       TValueKind::Decimal,
       [](const TBatchOptions& o) { return o.Parameters.Noise; }},
      {{"--dscale", "X", "distance scaling of the growth (0.1)",
        [](TBatchOptions& o, const std::string& v) { o.Parameters.DScale = Decimal("--dscale", v); }},
       TValueKind::Decimal,
       [](const TBatchOptions& o) { return o.Parameters.DScale; }},
      {{"--size", "WxH", "drawing area in pixels (404x404), each side 10..4096",
        [](TBatchOptions& o, const std::string& v) { Size(v, o.Parameters); }},
       TValueKind::Word,
       [](const TBatchOptions& o) {
         return IntToStr(o.Parameters.Width) + "x" + IntToStr(o.Parameters.Height);
       }},
      {{"--steps", "N", "steps to run (1000)",
        [](TBatchOptions& o, const std::string& v) {
          // Unlike the interval of --every, 0 is allowed here.
          o.Steps = WholeNumber("--steps", v, 0, INT32_MAX);
        }},
       TValueKind::Whole,
       [](const TBatchOptions& o) { return IntToStr(o.Steps); }},
  };
  return options;
}

bool SetsUpTheWorld(const std::string& option) {
  // Asked for by name, as --seed is among the output options and the loop below would not find it.
  if (option == "--seed") return true;
  for (const TRunOption& run : RunOptions()) {
    // Every run option but --steps shapes the world, so one added to RunOptions is refused beside
    // --state-in without a change here. --steps is left out because a run that goes on from a kept
    // state still has to be told how far.
    if (option == run.Option.Name) return option != "--steps";
  }
  return false;
}

TBatchOptions ParseOptions(const std::vector<std::string>& args) {
  TBatchOptions options;
  std::vector<std::string> given;
  // The setters fill options during this call; the names it returns are kept only for the checks
  // that follow.
  for (const TGivenOption& option : ApplyArguments(Options(), args, options)) {
    given.push_back(option.Name);
  }
  // Comes after all arguments have been applied, so their order does not matter: --every 5 may
  // stand before or after the --series it needs.
  CheckCompanions(options, given);
  return options;
}

std::string HelpText() {
  std::string text =
      "Usage: trevolin-batch [options]\n"
      "Runs a Trevolin world without a window and writes pictures and numbers of it.\n"
      "Defaults in brackets are the window's. Decimal numbers take a dot, whatever\n"
      "the locale, and no number takes blanks. A value follows its option as the\n"
      "next argument or after '='.\n\n";
  // Only this part follows the table by itself.
  text += OptionsHelp(Options());
  // Fixed text that nothing here ties to the code it describes: a change to the columns, the exit
  // statuses, the signals or the way files are written has to be repeated in it by hand.
  text +=
      "\nCSV columns: step, the step's GlobalMin and GlobalMax, visited_cells and\n"
      "visited_fraction (cells an agent has stood on), random_turns (agents whose\n"
      "sensed sum was too weak, so they turned at random) and onto_visited (agents\n"
      "that stepped onto an already visited cell).\n"
      "\nSeries columns: step, visited_cells, visited_fraction, agent_steps (moves of\n"
      "all agents since the previous sample), onto_visited (of them onto a visited\n"
      "cell), reuse_share (onto_visited per agent step), run_reuse_share (the same\n"
      "over the run so far), random_turns (since the previous sample),\n"
      "run_random_turns (over the run so far) and field_spread (GlobalMax -\n"
      "GlobalMin). A run that stops early ends its series with its last completed\n"
      "step. The shares are empty while no agent has moved.\n"
      "\nPrints the seed, the steps completed, the wall time and the steps per second.\n"
      "Exit status: 0 when every step ran, 1 when a step or a file failed (the\n"
      "files hold what came before), 2 for a bad option, 130 after Ctrl-C (SIGINT)\n"
      "and 143 after SIGTERM. Either signal lets the step under way finish, then\n"
      "closes the CSV with every completed step and writes the --png and\n"
      "--visits-png pictures of the last one; a second Ctrl-C ends the program at\n"
      "once. Every picture is written under a temporary name and renamed into\n"
      "place, so it is whole or absent.\n"
      "Only the steps whose picture is written are painted, the last one for --png\n"
      "and the frame steps for --frames and --film; after a signal the --png picture\n"
      "shows the world as it then stands, and after a step that fails it is what the\n"
      "window shows after that step (the run is made again for it, its last two\n"
      "steps painted). After a step that fails the --visits-png picture counts the\n"
      "visits as that step left them, as the run's measures do. A film is written\n"
      "under a temporary name and renamed into place when ffmpeg has finished it,\n"
      "at 25 frames a second.\n";
  return text;
}

}  // namespace trevolin
