#include "CommandLine.h"

#include <QCommandLineParser>

#include "RandomGenerator.h"

namespace trevolin {

namespace {

const QString kSeedName = QStringLiteral("seed");
const QString kHelpAllName = QStringLiteral("help-all");

// Qt's own options of a widget program, which QApplication reads: with a value,
// and switches.
const char* const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                       "qwindowgeometry", "qwindowicon", "qwindowtitle",
                                       "geometry", "title", "icon", "display", "name", "style",
                                       "stylesheet", "session"};
const char* const kQtSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The parser with the program's options and, hidden, Qt's; false from Parse
// when args hold an option it does not know or an option without its value.
class TParser {
 public:
  TParser() : Help(Parser.addHelpOption()), Version(Parser.addVersionOption()) {
    // Qt's options are words after one dash.
    Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    Parser.setApplicationDescription(QStringLiteral(
        "Trevolin: trails of walking agents on a chemical field, in a window.\n"
        "Qt's own options, such as -platform and -style, work as well (--help-all)."));
    Parser.addOption(QCommandLineOption(
        kSeedName,
        QStringLiteral("Seeds every setup of the window with N (0..18446744073709551615), so "
                       "that a run repeats: after K steps the world is the one "
                       "trevolin-batch --seed N --steps K makes."),
        QStringLiteral("N")));
    for (const char* name : kQtValueOptions) {
      QtOptions.addOption(QCommandLineOption(QString::fromLatin1(name),
                                             QStringLiteral("Qt's -%1").arg(QLatin1String(name)),
                                             QStringLiteral("value")));
      Parser.addOption(Hidden(QCommandLineOption(QString::fromLatin1(name), QString(),
                                                 QStringLiteral("value"))));
    }
    for (const char* name : kQtSwitches) {
      QtOptions.addOption(QCommandLineOption(QString::fromLatin1(name),
                                             QStringLiteral("Qt's -%1").arg(QLatin1String(name))));
      Parser.addOption(Hidden(QCommandLineOption(QString::fromLatin1(name))));
    }
  }

  bool Parse(const QStringList& args) { return Parser.parse(args); }

  // Qt's options, listed as the help lists options.
  QString QtOptionsText() {
    QString text = QtOptions.helpText();
    text = text.mid(text.indexOf(QStringLiteral("Options:")));
    return QStringLiteral("\nQt's ") + text.replace(QStringLiteral("  --"), QStringLiteral("  -"));
  }

  QCommandLineParser Parser;
  QCommandLineParser QtOptions;  // only to list them
  const QCommandLineOption Help;
  const QCommandLineOption Version;

 private:
  static QCommandLineOption Hidden(QCommandLineOption option) {
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
  }
};

}  // namespace

bool AsksForInformation(const QStringList& args) {
  TParser parser;
  parser.Parse(args);
  return parser.Parser.isSet(parser.Help) || parser.Parser.isSet(kHelpAllName) ||
         parser.Parser.isSet(parser.Version);
}

QString InformationText(const QStringList& args) {
  TParser parser;
  parser.Parse(args);
  if (parser.Parser.isSet(kHelpAllName)) return parser.Parser.helpText() + parser.QtOptionsText();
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
