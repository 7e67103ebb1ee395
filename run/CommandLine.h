// The command lines of the tools: each option with its argument and its help, one
// reader that splits the arguments into options and values, and one layout of
// the option list in the help texts.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevolin {

// A command line that cannot run; the message names the option and fits one line.
class EBadOption : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An option of a program whose settings are a T.
template <class T>
struct TOptionOf {
  const char* Name;      // with its dashes
  const char* Argument;  // empty for a switch
  const char* Help;      // may span lines
  std::function<void(T&, const std::string&)> Apply;
};

// One option as the command line gives it.
struct TGivenOption {
  std::string Name;
  std::string Value;  // empty for a switch
};

// The options of args in their order, each value the next argument or after "=".
// argumentOf(name) gives the option's argument ("" for a switch) or raises
// EBadOption for an unknown one or one given twice. Arguments that are no option go to others, when
// given; else they are an error.
std::vector<TGivenOption> ReadArguments(
    const std::vector<std::string>& args,
    const std::function<std::string(const std::string&)>& argumentOf,
    std::vector<std::string>* others = nullptr);

// The line of the help text that lists one option.
std::string OptionHelpLine(const std::string& name, const std::string& argument,
                           const std::string& help);

// Reads args into settings through table; the options given, in order.
template <class T>
std::vector<TGivenOption> ApplyArguments(const std::vector<TOptionOf<T>>& table,
                                         const std::vector<std::string>& args, T& settings,
                                         std::vector<std::string>* others = nullptr) {
  const auto find = [&table](const std::string& name) -> const TOptionOf<T>& {
    for (const TOptionOf<T>& option : table) {
      if (name == option.Name) return option;
    }
    throw EBadOption("unknown option '" + name + "'");
  };
  const std::vector<TGivenOption> given =
      ReadArguments(args, [&find](const std::string& name) { return find(name).Argument; }, others);
  for (const TGivenOption& option : given) find(option.Name).Apply(settings, option.Value);
  return given;
}

template <class T>
std::string OptionsHelp(const std::vector<TOptionOf<T>>& table) {
  std::string text;
  for (const TOptionOf<T>& option : table) {
    text += OptionHelpLine(option.Name, option.Argument, option.Help);
  }
  return text;
}

}  // namespace trevolin
