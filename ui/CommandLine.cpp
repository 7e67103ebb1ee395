#include "CommandLine.h"

#include <QCommandLineParser>

#include "RandomGenerator.h"

namespace trevolin {

namespace {

const QString kSeedName = QStringLiteral("seed");

// The parser with the program's options; false from Parse when args hold an
// option it does not know or an option without its value.
class TParser {
 public:
  TParser() : Help(Parser.addHelpOption()), Version(Parser.addVersionOption()) {
    Parser.setApplicationDescription(QStringLiteral(
        "Trevolin: trails of walking agents on a chemical field, in a window.\n"
        "Qt's own options, such as -platform and -style, work as well."));
    Parser.addOption(QCommandLineOption(
        kSeedName,
        QStringLiteral("Seeds every setup of the window with N (0..18446744073709551615), so "
                       "that a run repeats: after K steps the world is the one "
                       "trevolin-batch --seed N --steps K makes."),
        QStringLiteral("N")));
  }

  bool Parse(const QStringList& args) { return Parser.parse(args); }

  QCommandLineParser Parser;
  const QCommandLineOption Help;
  const QCommandLineOption Version;
};

}  // namespace

bool AsksForInformation(const QStringList& args) {
  TParser parser;
  parser.Parse(args);
  return parser.Parser.isSet(parser.Help) || parser.Parser.isSet(parser.Version);
}

QString InformationText(const QStringList& args) {
  TParser parser;
  parser.Parse(args);
  if (parser.Parser.isSet(parser.Help)) return parser.Parser.helpText();
  return QStringLiteral("trevolin %1\n").arg(QStringLiteral(TREVOLIN_VERSION));
}

std::optional<std::uint64_t> SeedOption(const QStringList& args) {
  TParser parser;
  if (!parser.Parse(args)) throw ECommandLineError(parser.Parser.errorText().toStdString());
  if (!parser.Parser.positionalArguments().isEmpty()) {
    throw ECommandLineError("unexpected argument '" +
                            parser.Parser.positionalArguments().first().toStdString() + "'");
  }
  if (!parser.Parser.isSet(kSeedName)) return std::nullopt;
  const QString text = parser.Parser.value(kSeedName);
  const std::optional<std::uint64_t> seed = SeedFromText(text.toStdString());
  if (!seed) {
    throw ECommandLineError("--seed: '" + text.toStdString() +
                            "' is not a whole number 0..18446744073709551615");
  }
  return seed;
}

}  // namespace trevolin
