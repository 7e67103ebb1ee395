// The window program's command line: the seed it reads, and as a program the
// statuses and texts of --help, --version, bad options and a missing display.
#include <QProcess>
#include <QtTest>

#include "CommandLine.h"

namespace {

// Status stays -1 when the program could not be started, was killed at the deadline or crashed.
// The tests expect 0, 1 or 2, so none of these cases can pass for a regular exit.
struct TProgramRun {
  int Status = -1;
  QString Out;
  QString Err;
};

// The environment with the given variables set, and those given as empty removed.
QProcessEnvironment Environment(const QMap<QString, QString>& variables) {
  // The rest of the caller's environment is kept. WAYLAND_DISPLAY goes unless variables names it,
  // so that a Wayland session on the machine running the tests cannot influence which platform the
  // program picks.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  for (auto it = variables.begin(); it != variables.end(); ++it) {
    // Inserting an empty value would leave the variable defined but empty. Removing it makes the
    // program see it as not set, which the rows about a missing DISPLAY rely on.
    if (it.value().isEmpty()) {
      environment.remove(it.key());
    } else {
      environment.insert(it.key(), it.value());
    }
  }
  return environment;
}

// The program with args in environment, to its end.
TProgramRun RunProgram(const QStringList& args, const QProcessEnvironment& environment) {
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(TREVOLIN_PROGRAM), args);
  // A window that opens does not end by itself: the runs here must not open one.
  // The deadline leaves room for a machine busy with other work and sanitizers.
  if (!program.waitForFinished(120000)) {
    program.kill();
    // kill() only requests the end; this second wait lets the process really finish before its
    // QProcess is destroyed. Output gathered so far is dropped.
    program.waitForFinished();
    return {};
  }
  // exitCode() means something only after a normal exit, so a crash is mapped to -1.
  return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
          QString::fromLocal8Bit(program.readAllStandardOutput()),
          QString::fromLocal8Bit(program.readAllStandardError())};
}

// The program with args: on the offscreen platform, or on X without a display.
TProgramRun RunProgram(const QStringList& args, bool display) {
  // The offscreen platform needs no display server, so this case also works on a machine without a
  // desktop.
  if (display) return RunProgram(args, Environment({{"QT_QPA_PLATFORM", "offscreen"}}));
  return RunProgram(args, Environment({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}}));
}

// The lines of text that are not Qt's own notes about the platform.
QStringList OwnLines(const QString& text) {
  QStringList lines;
  // Skipping empty parts drops the piece after the final newline, so "a\n" gives one line, not
  // two.
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (!line.startsWith(QStringLiteral("QStandardPaths:"))) lines << line;
  }
  return lines;
}

}  // namespace

// Qt Test pairs slots by name: it calls x_data() to fill the table, then x() once for each row.
// Renaming one of a pair means renaming the other.
class TCommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void seedOption_data();
  void seedOption();
  void badSeedOption_data();
  void badSeedOption();
  void informationOptions_data();
  void informationOptions();
  void badOptionsEndTheProgram_data();
  void badOptionsEndTheProgram();
  void noDisplayEndsTheProgramWithALine_data();
  void noDisplayEndsTheProgramWithALine();
};

void TCommandLineTest::seedOption_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<bool>("seeded");
  QTest::addColumn<quint64>("seed");
  // The seed here is only a filler for the column: seedOption() does not compare it when seeded is
  // false.
  QTest::newRow("none") << QStringList{"trevolin"} << false << quint64{0};
  QTest::newRow("--seed 42") << QStringList{"trevolin", "--seed", "42"} << true << quint64{42};
  // A given zero must stay distinct from no seed at all: the optional has to hold 0, not be empty.
  QTest::newRow("--seed=0") << QStringList{"trevolin", "--seed=0"} << true << quint64{0};
  QTest::newRow("largest") << QStringList{"trevolin", "--seed", "18446744073709551615"} << true
                           << quint64{18446744073709551615ULL};
}

void TCommandLineTest::seedOption() {
  QFETCH(QStringList, args);
  QFETCH(bool, seeded);
  QFETCH(quint64, seed);
  const std::optional<std::uint64_t> read = trevolin::SeedOption(args);
  // A failed QCOMPARE returns from the test, so the next line never dereferences an empty
  // optional.
  QCOMPARE(read.has_value(), seeded);
  if (seeded) QCOMPARE(*read, seed);
}

void TCommandLineTest::badSeedOption_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("message");
  // Starts with the quote that closes the bad value: "--seed: 'x" + range reads "--seed: 'x' is
  // not a whole number 0..18446744073709551615".
  const QString range = QStringLiteral("' is not a whole number 0..18446744073709551615");
  QTest::newRow("letters") << QStringList{"trevolin", "--seed", "x"} << "--seed: 'x" + range;
  QTest::newRow("negative") << QStringList{"trevolin", "--seed", "-1"} << "--seed: '-1" + range;
  // One more than the largest 64-bit value; a reader that wrapped around would take it for 0.
  QTest::newRow("too large") << QStringList{"trevolin", "--seed", "18446744073709551616"}
                             << "--seed: '18446744073709551616" + range;
  // An empty value after the equals sign is a bad number, unlike the "no value" row, where the
  // value is missing and the message differs.
  QTest::newRow("empty") << QStringList{"trevolin", "--seed="} << "--seed: '" + range;
  QTest::newRow("plus sign") << QStringList{"trevolin", "--seed", "+3"} << "--seed: '+3" + range;
  QTest::newRow("no value") << QStringList{"trevolin", "--seed"}
                            << "Missing value after '--seed'.";
  QTest::newRow("unknown") << QStringList{"trevolin", "--speed", "3"} << "Unknown option 'speed'.";
  QTest::newRow("argument") << QStringList{"trevolin", "world"} << "unexpected argument 'world'";
}

void TCommandLineTest::badSeedOption() {
  QFETCH(QStringList, args);
  QFETCH(QString, message);
  try {
    trevolin::SeedOption(args);
    // QFAIL records the failure and returns; it is reached only if SeedOption() did not throw.
    QFAIL("no error raised");
  } catch (const trevolin::ECommandLineError& error) {
    QCOMPARE(QString::fromStdString(error.what()), message);
  }
}

void TCommandLineTest::informationOptions_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("start");  // how the output begins
  QTest::addColumn<QString>("part");   // and something it must hold
  QTest::newRow("--help") << QStringList{"--help"} << "Usage: " << "--seed <N>";
  QTest::newRow("-h") << QStringList{"-h"} << "Usage: " << "--version";
  QTest::newRow("--version") << QStringList{"--version"} << "trevolin " << "trevolin ";
  QTest::newRow("-v") << QStringList{"-v"} << "trevolin " << "trevolin ";
  QTest::newRow("--help-all") << QStringList{"--help-all"} << "Usage: " << "-platform <name>";
  // Qt's own options around them change nothing.
  QTest::newRow("with -platform and -style")
      << QStringList{"-platform", "offscreen", "-style", "fusion", "--help"} << "Usage: "
      << "--seed <N>";
}

void TCommandLineTest::informationOptions() {
  QFETCH(QStringList, args);
  QFETCH(QString, start);
  QFETCH(QString, part);
  // Each option is run with and without a display, as the answer must not depend on being able to
  // open a window.
  for (const bool display : {true, false}) {
    const TProgramRun run = RunProgram(args, display);
    QCOMPARE(run.Status, 0);
    QVERIFY2(run.Out.startsWith(start), qPrintable(run.Out));
    QVERIFY(run.Out.contains(part));
    QCOMPARE(OwnLines(run.Err), QStringList());
  }
}

void TCommandLineTest::badOptionsEndTheProgram_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("message");
  // The full stop belongs to the inner message; the program puts "trevolin: " before it and " (see
  // --help)" after it.
  QTest::newRow("unknown") << QStringList{"--bogus"}
                           << "trevolin: Unknown option 'bogus'. (see --help)";
  QTest::newRow("bad seed, with Qt's options")
      << QStringList{"-platform", "offscreen", "-style", "fusion", "--seed", "x"}
      << "trevolin: --seed: 'x' is not a whole number 0..18446744073709551615 (see --help)";
  QTest::newRow("a stray argument") << QStringList{"world"}
                                    << "trevolin: unexpected argument 'world' (see --help)";
}

void TCommandLineTest::badOptionsEndTheProgram() {
  QFETCH(QStringList, args);
  QFETCH(QString, message);
  for (const bool display : {true, false}) {
    const TProgramRun run = RunProgram(args, display);
    // Status 2 is expected even without a display, where a valid command line would end with 1:
    // bad options take precedence.
    QCOMPARE(run.Status, 2);
    QCOMPARE(OwnLines(run.Err), QStringList{message});
    QCOMPARE(run.Out, QString());
  }
}

void TCommandLineTest::noDisplayEndsTheProgramWithALine_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM; empty: not set
  QTest::addColumn<QString>("display");   // DISPLAY; empty: not set
  QTest::addColumn<QString>("pattern");  // of the one line on the error stream
  const QString offscreen =
      QStringLiteral(", or add -platform offscreen to run without showing the window");
  const QString unset =
      "trevolin: no display to open the window on: DISPLAY is not set; start the program in a "
      "desktop session or under an X server" +
      offscreen;
  const QString absent = QStringLiteral(
      "trevolin: cannot open the X display '%1': no X server answers there; start one, set "
      "DISPLAY to a running one");
  // The platforms installed beside offscreen and xcb depend on the Qt packages.
  const QString bogus = QStringLiteral(
      "trevolin: the window platform 'bogus' is not installed; give one of ([a-z]+, )*offscreen, "
      "([a-z]+, )*xcb(, [a-z]+)* with -platform");
  // Escapes a fixed text, so that the pattern column always holds a regular expression and
  // punctuation in the text matches only itself.
  const auto exactly = [](const QString& line) { return QRegularExpression::escape(line); };
  QTest::newRow("no DISPLAY") << QStringList() << "" << "" << exactly(unset);
  QTest::newRow("no DISPLAY, xcb asked for") << QStringList() << "xcb" << "" << exactly(unset);
  QTest::newRow("a DISPLAY that is not there")
      << QStringList() << "" << ":987" << exactly(absent.arg(":987") + offscreen);
  // The message must name :986, not :0: the option wins over DISPLAY.
  QTest::newRow("-display names one that is not there")
      << QStringList{"-display", ":986"} << "" << ":0" << exactly(absent.arg(":986") + offscreen);
  // Here too the option must win: with offscreen from the environment the program would find a
  // usable platform.
  QTest::newRow("-platform bogus") << QStringList{"-platform", "bogus"} << "offscreen" << ""
                                   << bogus;
  QTest::newRow("QT_QPA_PLATFORM=bogus") << QStringList() << "bogus" << ":0" << bogus;
  // DISPLAY is not set either, yet the line expected is the one about bogus, the first name in the
  // list.
  QTest::newRow("a list without a usable one") << QStringList() << "bogus;xcb" << "" << bogus;
}

void TCommandLineTest::noDisplayEndsTheProgramWithALine() {
  QFETCH(QStringList, args);
  QFETCH(QString, platform);
  QFETCH(QString, display);
  QFETCH(QString, pattern);
  const TProgramRun run = RunProgram(
      args, Environment({{"QT_QPA_PLATFORM", platform}, {"DISPLAY", display}}));
  QCOMPARE(run.Status, 1);
  // Not filtered through OwnLines(), so a note from Qt would count as a second line and fail the
  // test.
  const QStringList lines = run.Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Must come before lines.front(), which needs a list that is not empty.
  QCOMPARE(lines.size(), 1);
  // Anchoring makes the pattern cover the whole line; otherwise extra text around a match would go
  // unnoticed.
  const QRegularExpression line(QRegularExpression::anchoredPattern(pattern));
  QVERIFY2(line.match(lines.front()).hasMatch(), qPrintable(lines.front()));
  QCOMPARE(run.Out, QString());
}

QTEST_MAIN(TCommandLineTest)
#include "CommandLineTest.moc"
