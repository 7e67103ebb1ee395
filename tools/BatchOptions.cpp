/*
 * Parses arguments through one table: each row pairs an option's name and help with a callback
 * that checks the value and stores it in TBatchOptions. ParseOptions finds the row, works out
 * where the value comes from, runs the callback and notes the name. Rules that span two options
 * are checked after the last argument, so the options may come in either order. HelpText walks the
 * same table, so a new row is both parsed and listed. A value or combination refused by these
 * checks ends the parse with EBadOption.
 */
#include "BatchOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>

#include "Errors.h"
#include "NumberConversion.h"

namespace trevolin {

namespace {

constexpr std::int32_t kMaxAgents = 100000;
constexpr std::int32_t kMinSide = 10;  // one cell of the largest size
constexpr std::int32_t kMaxSide = 4096;
constexpr std::int32_t kMaxScale = 16;
// Column at which the help texts start; HelpText pads each option's head to it.
constexpr std::size_t kHelpIndent = 26;

// The whole number in text, in low..high.
std::int32_t WholeNumber(const std::string& option, const std::string& text, std::int32_t low,
                         std::int32_t high) {
  std::int32_t value = 0;
  try {
    // The conversion error is rethrown as EBadOption with the option's name in front, because
    // BatchMain turns that type into the one-line message and exit status 2.
    value = StrToInt(text);
  } catch (const EConvertError& e) {
    throw EBadOption(option + ": " + e.what());
  }
  // Both bounds are allowed values: with 0..100000, 0 and 100000 pass and 100001 is refused.
  if (value < low || value > high) {
    throw EBadOption(option + ": " + IntToStr(value) + " is not in " + IntToStr(low) + ".." +
                     IntToStr(high));
  }
  return value;
}

// The text itself, once it is known to convert as the world will convert it.
std::string Decimal(const std::string& option, const std::string& text) {
  try {
    // The converted number is dropped; only the exceptions matter here. The parameters keep the
    // text, so a bad number is reported now and not when the world is set up. The dot is passed
    // explicitly, which keeps the locale out of it.
    StrToDouble(text, '.');
  } catch (const EConvertError& e) {
    throw EBadOption(option + ": " + e.what());
  } catch (const EOverflow&) {
    throw EBadOption(option + ": '" + text + "' is beyond the range of a double");
  }
  return text;
}

// Covers the full unsigned 64-bit range, which the 32-bit WholeNumber cannot hold. from_chars
// skips no blanks and accepts no sign here, so " 5", "+5" and "-5" are refused.
std::uint64_t Seed(const std::string& text) {
  std::uint64_t seed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seed);
  // from_chars stops quietly at the first character that is no digit: "12x" yields 12 without an
  // error, and only stop != end reveals the rest. A number above the range comes back as an error
  // code.
  if (text.empty() || error != std::errc() || stop != end) {
    throw EBadOption("--seed: '" + text + "' is not a whole number 0..18446744073709551615");
  }
  return seed;
}

// The spelling must match exactly, including lower case.
TSteering Mode(const std::string& text) {
  if (text == "hill") return TSteering::HillClimb;
  if (text == "roulette") return TSteering::Roulette;
  if (text == "random") return TSteering::Random;
  throw EBadOption("--mode: '" + text + "' is not hill, roulette or random");
}

void Size(const std::string& text, TBatchParameters& parameters) {
  // Splits at the first 'x': "404x300" has it at index 3, giving "404" as the width and "300" as
  // the height. Each side is then range-checked on its own.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) throw EBadOption("--size: '" + text + "' is not WIDTHxHEIGHT");
  parameters.Width = WholeNumber("--size", text.substr(0, x), kMinSide, kMaxSide);
  parameters.Height = WholeNumber("--size", text.substr(x + 1), kMinSide, kMaxSide);
}

std::string FileName(const std::string& option, const std::string& text) {
  // An empty name means "not asked for" in TBatchOptions, so "--png=" would otherwise run without
  // a picture and without a word about it.
  if (text.empty()) throw EBadOption(option + " needs a name");
  return text;
}

// One row of the option table. Name includes the two dashes, and Apply gets an empty string when
// the option is a switch.
struct TOption {
  const char* Name;
  const char* Argument;  // empty for a switch
  const char* Help;
  std::function<void(TBatchOptions&, const std::string&)> Apply;
};

// The defaults and ranges in the help strings are plain text. The checks use the numbers in the
// callbacks, and the defaults of steps, scale and every come from the initialisers in
// TBatchOptions, so a change to one needs the matching change in the other. The order of the rows
// is the order of the help.
std::vector<TOption> Options() {
  return {
      {"--agents", "N", "number of agents (10), 0..100000",
       [](TBatchOptions& o, const std::string& v) {
         o.Parameters.Agents = WholeNumber("--agents", v, 0, kMaxAgents);
       }},
      {"--cell-size", "N", "edge of a cell in pixels (4), 1..10",
       [](TBatchOptions& o, const std::string& v) {
         o.Parameters.CellSize = WholeNumber("--cell-size", v, 1, 10);
       }},
      {"--threshold", "DEG", "angle threshold of the sensing sector (157), 0..180",
       [](TBatchOptions& o, const std::string& v) {
         o.Parameters.Threshold = WholeNumber("--threshold", v, 0, 180);
       }},
      {"--wiggle", "DEG", "wiggle threshold (0), 0..180",
       [](TBatchOptions& o, const std::string& v) {
         o.Parameters.Wiggle = WholeNumber("--wiggle", v, 0, 180);
       }},
      {"--mode", "hill|roulette|random",
       "steering: hill climbing, roulette wheel, or always a random turn, the\n"
       "baseline that shows what steering adds (hill)",
       [](TBatchOptions& o, const std::string& v) { o.Parameters.Mode = Mode(v); }},
      {"--diffuse", "X", "diffusion strength (0.04)",
       [](TBatchOptions& o, const std::string& v) { o.Parameters.Diffuse = Decimal("--diffuse", v); }},
      {"--noise", "X", "noise strength of the sensing (4)",
       [](TBatchOptions& o, const std::string& v) { o.Parameters.Noise = Decimal("--noise", v); }},
      {"--dscale", "X", "distance scaling of the growth (0.1)",
       [](TBatchOptions& o, const std::string& v) { o.Parameters.DScale = Decimal("--dscale", v); }},
      {"--size", "WxH", "drawing area in pixels (404x404), each side 10..4096",
       [](TBatchOptions& o, const std::string& v) { Size(v, o.Parameters); }},
      {"--steps", "N", "steps to run (1000)",
       [](TBatchOptions& o, const std::string& v) {
         o.Steps = WholeNumber("--steps", v, 0, INT32_MAX);
       }},
      {"--seed", "N", "seed of the random numbers (from the clock); a seed repeats its run",
       [](TBatchOptions& o, const std::string& v) { o.Seed = Seed(v); }},
      {"--png", "FILE", "the picture after the last step, cells and agents as the window shows them",
       [](TBatchOptions& o, const std::string& v) { o.PngFile = FileName("--png", v); }},
      {"--scale", "K", "enlarge every picture K times, without smoothing (1), 1..16",
       [](TBatchOptions& o, const std::string& v) {
         o.Scale = WholeNumber("--scale", v, 1, kMaxScale);
       }},
      {"--frames", "DIR", "a picture DIR/frame-000001.png, -000002.png, ... every --every steps",
       [](TBatchOptions& o, const std::string& v) { o.FramesDir = FileName("--frames", v); }},
      {"--every", "K", "steps between two frames (1)",
       [](TBatchOptions& o, const std::string& v) {
         o.Every = WholeNumber("--every", v, 1, INT32_MAX);
       }},
      {"--csv", "FILE", "a row of numbers per completed step, columns below",
       [](TBatchOptions& o, const std::string& v) { o.CsvFile = FileName("--csv", v); }},
      {"--help", "", "this text", [](TBatchOptions& o, const std::string&) { o.Help = true; }},
  };
}

// Only a full name matches, not an abbreviation. The result refers into table, which must
// therefore outlive it; ParseOptions keeps its table in a local for that reason.
const TOption& FindOption(const std::vector<TOption>& table, const std::string& name) {
  for (const TOption& option : table) {
    if (name == option.Name) return option;
  }
  throw EBadOption("unknown option '" + name + "'");
}

// Options that only make sense beside another one.
void CheckCompanions(const TBatchOptions& options, const std::vector<std::string>& given) {
  // Asks whether the option was typed, which its value cannot tell: "--every 1" leaves the same
  // value as the default.
  const auto was = [&given](const char* name) {
    return std::find(given.begin(), given.end(), name) != given.end();
  };
  if (was("--every") && options.FramesDir.empty()) throw EBadOption("--every needs --frames");
  if (was("--scale") && options.PngFile.empty() && options.FramesDir.empty()) {
    throw EBadOption("--scale needs --png or --frames");
  }
}

}  // namespace

// Arguments are applied from left to right, so a repeated option keeps its last value. "--help"
// only sets a flag and does not stop the parse: a bad option beside it still raises EBadOption.
TBatchOptions ParseOptions(const std::vector<std::string>& args) {
  const std::vector<TOption> table = Options();
  TBatchOptions options;
  std::vector<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    if (arg.rfind("--", 0) != 0) throw EBadOption("unexpected argument '" + arg + "'");
    const std::size_t equals = arg.find('=');
    // Without a '=', equals is npos and substr returns the whole argument.
    const TOption& option = FindOption(table, arg.substr(0, equals));
    std::string value;
    // A switch leaves the next argument alone, to be read as an option of its own.
    if (*option.Argument == '\0') {
      if (equals != std::string::npos) throw EBadOption(std::string(option.Name) + " takes no value");
    } else if (equals != std::string::npos) {
      // Only the first '=' separates: "--png=a=b.png" gives the name "a=b.png". "--png=" gives an
      // empty value, which is left to the callback to judge.
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Advancing i keeps the loop from reading the value as an option. The value is taken
      // whatever it looks like, so "--png --csv" names a picture "--csv".
      value = args[++i];
    } else {
      throw EBadOption(std::string(option.Name) + " needs a value " + option.Argument);
    }
    option.Apply(options, value);
    // Records the table's name, without any "=value" part, because CheckCompanions compares whole
    // names.
    given.emplace_back(option.Name);
  }
  CheckCompanions(options, given);
  return options;
}

std::string HelpText() {
  std::string text =
      "Usage: trevolin-batch [options]\n"
      "Runs a Trevolin world without a window and writes pictures and numbers of it.\n"
      "Defaults in brackets are the window's. Decimal numbers take a dot, whatever\n"
      "the locale. A value follows its option as the next argument or after '='.\n\n";
  // The range-for keeps the temporary vector alive until the loop ends.
  for (const TOption& option : Options()) {
    std::string head = std::string("  ") + option.Name;
    if (*option.Argument != '\0') head += std::string(" ") + option.Argument;
    // Pads the head to the help column, with at least one blank after it: "  --agents N" has 12
    // characters and grows to 26, while a head of 26 or more gets a single blank.
    head.resize(std::max<std::size_t>(head.size() + 1, kHelpIndent), ' ');
    text += head;
    // A help of several lines keeps to its column.
    for (const char* c = option.Help; *c != '\0'; ++c) {
      text += *c;
      if (*c == '\n') text += std::string(kHelpIndent, ' ');
    }
    text += '\n';
  }
  // The column list repeats TCsvRecord::kHeader in words, so the two need to change together.
  text +=
      "\nCSV columns: step, the step's GlobalMin and GlobalMax, visited_cells and\n"
      "visited_fraction (cells an agent has stood on), random_turns (agents whose\n"
      "sensed sum was too weak, so they turned at random) and onto_visited (agents\n"
      "that stepped onto an already visited cell).\n"
      "\nPrints the seed, the steps completed, the wall time and the steps per second.\n"
      "Exit status: 0 when every step ran, 1 when a step or a file failed (the\n"
      "files hold what came before), 2 for a bad option, 130 after Ctrl-C (SIGINT)\n"
      "and 143 after SIGTERM. Either signal lets the step under way finish, then\n"
      "closes the CSV with every completed step and writes the --png picture of the\n"
      "last one; a second Ctrl-C ends the program at once. Every picture is written\n"
      "under a temporary name and renamed into place, so it is whole or absent.\n";
  return text;
}

}  // namespace trevolin
