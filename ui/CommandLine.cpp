#include "CommandLine.h"

#include <QCommandLineParser>

#include "RandomGenerator.h"

namespace trevolin {

namespace {

const QString kSeedName = QStringLiteral("seed");
const QString kHelpAllName = QStringLiteral("help-all");

// Qt's own options of a widget program, which QApplication reads.
struct TQtOption {
  const char* Name;
  const char* Value;  // nullptr for a switch
  const char* Help;
};

const TQtOption kQtOptions[] = {
    {"platform", "name", "the platform plugin: xcb, wayland, offscreen, ..."},
    {"platformpluginpath", "path", "where the platform plugins are"},
    {"platformtheme", "name", "the platform theme"},
    {"plugin", "plugin", "loads an input plugin"},
    {"qwindowgeometry", "geometry", "the main window's geometry, WxH+X+Y"},
    {"qwindowicon", "icon", "the main window's icon"},
    {"qwindowtitle", "title", "the main window's title"},
    {"geometry", "geometry", "as -qwindowgeometry, under X11"},
    {"title", "title", "as -qwindowtitle, under X11"},
    {"icon", "icon", "as -qwindowicon, under X11"},
    {"display", "display", "the X11 display to use"},
    {"name", "name", "the application's name under X11"},
    {"style", "style", "the widget style: fusion, windows, ..."},
    {"stylesheet", "file", "a style sheet for the widgets"},
    {"session", "session", "restores a session"},
    {"reverse", nullptr, "lays the widgets out right to left"},
    {"widgetcount", nullptr, "prints the number of widgets left at the end"},
    {"nograb", nullptr, "never grabs the mouse or the keyboard"},
    {"dograb", nullptr, "grabs them even under a debugger"},
    {"sync", nullptr, "runs X11 synchronously, for debugging"},
};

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
    for (const TQtOption& qt : kQtOptions) {
      const QString value = qt.Value == nullptr ? QString() : QString::fromLatin1(qt.Value);
      QtOptions.addOption(
          QCommandLineOption(QString::fromLatin1(qt.Name), QString::fromLatin1(qt.Help), value));
      Parser.addOption(Hidden(QCommandLineOption(QString::fromLatin1(qt.Name), QString(), value)));
    }
  }

  bool Parse(const QStringList& args) { return Parser.parse(args); }

  // Qt's options, listed as the help lists options.
  QString QtOptionsText() {
    QString text = QtOptions.helpText();
    text = text.mid(text.indexOf(QLatin1Char('\n'), text.indexOf(QStringLiteral("Options:"))));
    return QStringLiteral("\nQt's own options:") +
           text.replace(QStringLiteral("  --"), QStringLiteral("  -"));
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
