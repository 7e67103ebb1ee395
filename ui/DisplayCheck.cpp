#include "DisplayCheck.h"

#include <xcb/xcb.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>

namespace trevolin {

namespace {

// The platform Qt opens when neither the command line nor the environment names one.
const char* const kDefaultPlatform = "xcb";

const QString kOffscreenAdvice =
    QStringLiteral("or add -platform offscreen to run without showing the window");

// The value after a Qt option such as -platform, which Qt also takes with two dashes.
std::optional<QString> QtOption(const QStringList& args, const QString& name) {
  for (qsizetype i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == QLatin1Char('-') + name || args[i] == QStringLiteral("--") + name) {
      return args[i + 1];
    }
  }
  return std::nullopt;
}

QString OptionOrEnvironment(const QStringList& args, const QString& option,
                            const char* variable) {
  if (const std::optional<QString> value = QtOption(args, option)) return *value;
  return qEnvironmentVariable(variable);
}

// The platforms asked for, in the order Qt tries them; a name may carry options
// after a colon ("xcb:...").
QStringList RequestedPlatforms(const QStringList& args) {
  QString requested = OptionOrEnvironment(args, QStringLiteral("platform"), "QT_QPA_PLATFORM");
  if (requested.isEmpty()) requested = QString::fromLatin1(kDefaultPlatform);
  QStringList names;
  for (const QString& entry : requested.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    names << entry.section(QLatin1Char(':'), 0, 0);
  }
  return names;
}

// The folders Qt looks for platform plugins in.
QStringList PluginFolders(const QStringList& args) {
  QStringList folders{qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH")};
  if (const std::optional<QString> folder = QtOption(args, QStringLiteral("platformpluginpath"))) {
    folders << *folder;
  }
  for (const QString& folder :
       qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
    folders << folder + QStringLiteral("/platforms");
  }
  folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
  folders.removeAll(QString());
  return folders;
}

// The platform names the installed plugins offer, read from their metadata
// without loading them.
QStringList AvailablePlatforms(const QStringList& args) {
  QStringList names;
  for (const QString& folder : PluginFolders(args)) {
    const QDir dir(folder);
    for (const QString& file : dir.entryList(QDir::Files)) {
      const QPluginLoader plugin(dir.filePath(file));
      const QJsonArray keys =
          plugin.metaData().value(QStringLiteral("MetaData")).toObject().value(
              QStringLiteral("Keys")).toArray();
      for (const QJsonValue& key : keys) names << key.toString().toLower();
    }
  }
  names.removeDuplicates();
  names.sort();
  return names;
}

// Why the X display cannot be opened, if it cannot.
std::optional<QString> XDisplayProblem(const QStringList& args) {
  const QString display = OptionOrEnvironment(args, QStringLiteral("display"), "DISPLAY");
  if (display.isEmpty()) {
    return QStringLiteral("no display to open the window on: DISPLAY is not set; start the "
                          "program in a desktop session or under an X server, ") +
           kOffscreenAdvice;
  }
  xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  const bool opened = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (opened) return std::nullopt;
  return QStringLiteral("cannot open the X display '%1': no X server answers there; start one, "
                        "set DISPLAY to a running one, ")
             .arg(display) +
         kOffscreenAdvice;
}

std::optional<QString> PlatformProblem(const QString& platform, const QStringList& available,
                                       const QStringList& args) {
  // Where no plugin is found here, Qt may still find one (qt.conf, the program's
  // folder): only Qt can tell.
  if (!available.isEmpty() && !available.contains(platform.toLower())) {
    return QStringLiteral("the window platform '%1' is not installed; give one of %2 with -platform")
        .arg(platform, available.join(QStringLiteral(", ")));
  }
  if (platform.toLower() == QLatin1String("xcb")) return XDisplayProblem(args);
  return std::nullopt;
}

}  // namespace

std::optional<QString> DisplayProblem(const QStringList& args) {
  const QStringList available = AvailablePlatforms(args);
  std::optional<QString> first;
  // Qt goes on to the next platform of a list when one cannot start.
  for (const QString& platform : RequestedPlatforms(args)) {
    const std::optional<QString> problem = PlatformProblem(platform, available, args);
    if (!problem) return std::nullopt;
    if (!first) first = problem;
  }
  return first;
}

}  // namespace trevolin
