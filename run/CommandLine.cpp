/*
 * Splits a command line into name and value pairs and lays out option lines for the help text.
 * ReadArguments asks argumentOf whether an option takes a value but applies nothing itself.
 * ApplyArguments therefore changes no setting until the whole line has been read without an
 * EBadOption.
 */
#include "CommandLine.h"

#include <algorithm>

namespace trevolin {

namespace {

constexpr std::size_t kHelpIndent = 26;

}  // namespace

std::vector<TGivenOption> ReadArguments(
    const std::vector<std::string>& args,
    const std::function<std::string(const std::string&)>& argumentOf,
    std::vector<std::string>* others) {
  std::vector<TGivenOption> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      if (others == nullptr) throw EBadOption("unexpected argument '" + arg + "'");
      others->push_back(arg);
      continue;
    }
    // Only the first '=' splits, so --a=b=c gives the value b=c; without one, the whole argument
    // is the name.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const std::string argument = argumentOf(name);
    // Of two values one would be dropped without a word.
    if (std::any_of(given.begin(), given.end(), [&name](const TGivenOption& g) { return g.Name == name; })) {
      throw EBadOption(name + " is given more than once");
    }
    std::string value;
    if (argument.empty()) {
      if (equals != std::string::npos) throw EBadOption(name + " takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken even if it starts with dashes, and advancing i keeps it from
      // being read again as an option.
      value = args[++i];
    } else {
      throw EBadOption(name + " needs a value " + argument);
    }
    given.push_back({name, value});
  }
  return given;
}

std::string OptionHelpLine(const std::string& name, const std::string& argument,
                           const std::string& help) {
  // A head of 12 characters gets 14 spaces; one of 26 or more would leave no gap, so it breaks the
  // line.
  std::string line = "  " + name;
  if (!argument.empty()) line += " " + argument;
  // A long head puts its help on the next line.
  line += line.size() < kHelpIndent ? std::string(kHelpIndent - line.size(), ' ')
                                    : "\n" + std::string(kHelpIndent, ' ');
  // A help of several lines keeps to its column.
  for (const char c : help) {
    line += c;
    if (c == '\n') line += std::string(kHelpIndent, ' ');
  }
  return line + "\n";
}

}  // namespace trevolin
