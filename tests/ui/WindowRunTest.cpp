// What the window adds to the run: errors of half-typed numbers wait for the
// pause, a failed step is named in the title, the agent limit, the busy
// cursor, the copied command line run as a program, the measures window against
// the batch tool's CSV, films of the window and the batch tool, and the picture
// of a failed step, the window's and the batch tool's.
#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "CellForm.h"
#include "LayerPanel.h"
#include "MeasuresWindow.h"
#include "PanelPicture.h"
#include "VisitsPicture.h"
#include "VisitsWindow.h"

using trevolin::TForm1;

namespace {

constexpr int kPauseDeadlineMs = 10000;  // far beyond the typing pause
// How long a condition may take on a machine busy with other work and sanitizers.
constexpr int kDeadlineMs = 60000;

// The window, recording what its steps read of the parameter fields while asked
// to, with whether the busy cursor showed at each read.
class TReadingForm : public TForm1 {
 public:
  using TForm1::TForm1;

  // One read of a parameter field: which field, the text handed to the step, and whether the busy
  // cursor was up at that moment. The last tells a test if the cursor came before the step's work
  // rather than after it.
  struct TRead {
    QString Field;
    QString Text;
    bool Busy = false;
  };
  // Off until a test sets it, so that reads from before the moment of interest are not kept. A
  // test that switches it on has to do so before the first step it wants to judge.
  bool Recording = false;
  // Mutable because the text getters below are const overrides and yet have to append here. The
  // entries stand in the order in which the steps read the fields.
  mutable std::vector<TRead> Reads;

  // The base class fetches the text first and Read hands it on unchanged, so a step computes with
  // exactly what it would get from a plain TForm1. Only these three fields are recorded: ReadsOf
  // finds nothing for Edit_size or Edit_anzAg.
  std::string E_diffuseText() const override { return Read("E_diffuse", TForm1::E_diffuseText()); }
  std::string E_noiseText() const override { return Read("E_noise", TForm1::E_noiseText()); }
  std::string E_dScaleText() const override { return Read("E_dScale", TForm1::E_dScaleText()); }

  // The texts read of field, in order.
  QStringList ReadsOf(const QString& field) const {
    QStringList texts;
    for (const TRead& read : Reads) {
      if (read.Field == field) texts << read.Text;
    }
    return texts;
  }

 private:
  std::string Read(const char* field, std::string text) const {
    if (Recording) {
      // Qt returns null here while no override cursor is set, so the shape may be looked at only
      // after the null test.
      const QCursor* cursor = QApplication::overrideCursor();
      Reads.push_back({QString::fromLatin1(field), QString::fromStdString(text),
                       cursor != nullptr && cursor->shape() == Qt::BusyCursor});
    }
    return text;
  }
};

// A window whose reports are recorded and whose dialogs answer as told.
struct TForm {
  TReadingForm Form;
  QStringList Reports;
  QString PictureAnswer;
  trevolin::TFilmAnswer FilmAnswer;

  // The questions are answered from the members at the time a dialog would open, not at
  // construction: a test may set PictureAnswer or FilmAnswer at any point before it triggers the
  // action. Without a seed the window is built from nullopt and picks its own.
  explicit TForm(std::optional<std::uint64_t> seed = std::nullopt) : Form(seed) {
    Form.SetErrorReport([this](const QString& text) { Reports << text; });
    Form.SetFileNameQuestion([this](const QString&) { return PictureAnswer; });
    Form.SetFilmQuestion([this](const QString&) { return FilmAnswer; });
  }
  void Stop() {
    // The button toggles: clicked on a stopped window it starts the run again. The timer is
    // therefore asked first, which makes a second Stop harmless.
    if (Form.Timer1->isActive()) Form.B_stop->click();
  }
  void Step(int steps) {
    // Each click attempts one step and has finished it on return, so the world can be examined
    // straight afterwards. A step that fails is reported but does not raise StepCount, so steps
    // clicks may leave fewer than steps completed.
    for (int i = 0; i < steps; ++i) Form.B_oneStep->click();
  }
  void Activate() {
    Form.show();
    QApplication::setActiveWindow(&Form);
    QVERIFY(QTest::qWaitForWindowActive(&Form));
  }
  QLineEdit* Edit(const QString& name) { return Form.findChild<QLineEdit*>(name); }
  QByteArray SavedPicture(const QString& path) {
    // The answer must be in place before the trigger, as the action asks for its file name while
    // it runs. The result is the file's bytes; it is also empty when the file cannot be opened, so
    // a caller should rule that out before comparing.
    PictureAnswer = path;
    Form.SavePictureAction->trigger();
    return Content(path);
  }
  static QByteArray Content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

QString Message(const char* text) { return QString::fromLatin1(text) + QLatin1Char('.'); }

// trevolin-batch in-process; its status, and its error stream in err.
int Batch(const std::vector<std::string>& args, std::string* err = nullptr) {
  std::ostringstream out;
  std::ostringstream errors;
  // The arguments come without a program name. The tests rely on status 0 for success and 1 for a
  // run or a film that failed; the error text is handed over in either case.
  const int status = trevolin::BatchMain(args, out, errors, false);
  if (err != nullptr) *err = errors.str();
  return status;
}

std::string Std(const QString& text) { return text.toStdString(); }

// The frames of a film as ffmpeg decodes them, each as an image.
QList<QImage> FilmFrames(const QString& path, QSize size) {
  QProcess ffmpeg;
  // Raw video has neither headers nor gaps between frames, so the output can be cut into pictures
  // by length alone. The byte order bgra is how Format_ARGB32 lies in memory on a little-endian
  // machine.
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
  // A decoder that fails or takes longer than two minutes gives an empty list, which the callers
  // notice as a wrong number of frames.
  if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) return {};
  const QByteArray raw = ffmpeg.readAllStandardOutput();
  // The stream does not tell its dimensions, so the caller has to know them: 61 x 40 pixels of 4
  // bytes make 9760 bytes a frame. A wrong size would shift every frame after the first.
  const qsizetype frameBytes = qsizetype{size.width()} * size.height() * 4;
  QList<QImage> frames;
  // A remainder shorter than a whole frame is dropped, so a film cut off in the middle of a frame
  // counts only its complete ones.
  for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
    // This QImage only points into raw, which is gone when the function returns. The conversion
    // gives the stored image pixels of its own, and brings it to the format that Rgb uses, so that
    // the two can be compared.
    frames << QImage(reinterpret_cast<const uchar*>(raw.constData() + at), size.width(),
                     size.height(), QImage::Format_ARGB32)
                  .convertToFormat(QImage::Format_RGB32);
  }
  return frames;
}

QImage Rgb(const QString& png) { return QImage(png).convertToFormat(QImage::Format_RGB32); }

// Runs the rest of the test with PATH replaced, as a shell without ffmpeg has it.
class TPathSetting {
 public:
  // The old value is saved in the initializer list, before the body overwrites it. The change
  // holds for the whole process, so it reaches programs started from here as well as the batch
  // tool running in-process.
  explicit TPathSetting(const QByteArray& path) : Old(qgetenv("PATH")) { qputenv("PATH", path); }
  // Runs on every way out of the test, including the early return of a failed QCOMPARE. Without it
  // the later tests would look for ffmpeg on the replaced path.
  ~TPathSetting() { qputenv("PATH", Old); }

 private:
  QByteArray Old;
};

// The texts a chart shows: its title, its axes' titles and labels.
QStringList ShownTexts(const QChartView* view) {
  QStringList texts;
  // The scene holds lines, backgrounds and markers too; the cast keeps the text items only. Hidden
  // and empty ones are passed over, so the result is what a reader can see, in the scene's order
  // and not in reading order.
  for (const QGraphicsItem* item : view->scene()->items()) {
    const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
    if (text != nullptr && text->isVisible() && !text->toPlainText().isEmpty()) {
      texts << text->toPlainText();
    }
  }
  return texts;
}

// The labels of a logarithmic axis among texts: powers of ten as 1e+N.
int PowerLabels(const QStringList& texts) {
  // Anchored at both ends: "1e+05" counts, while "100000" and a title that merely contains such a
  // number do not.
  static const QRegularExpression power(QStringLiteral("^1e[+-][0-9]+$"));
  return static_cast<int>(texts.filter(power).size());
}

}  // namespace

// Each slot ending in _data fills the table for the slot of the same name, which QtTest then runs
// once per row. A test that needs a window builds its own TForm, so worlds, reports and recorded
// reads do not carry over from row to row.
class TWindowRunTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this before each row. It undoes the comma locale that one of the command line
  // rows sets, which would otherwise change how later tests read and write numbers.
  void init() { QLocale::setDefault(QLocale::c()); }

  void typingLosesNoKeyAndReportsAfterThePause_data();
  void typingLosesNoKeyAndReportsAfterThePause();
  void typedNumbersAreReadWhole_data();
  void typedNumbersAreReadWhole();
  void failedStepIsNamedUntilTheNextSetup_data();
  void failedStepIsNamedUntilTheNextSetup();
  void agentCountIsLimited_data();
  void agentCountIsLimited();
  void slowStepsShowTheBusyCursor_data();
  void slowStepsShowTheBusyCursor();
  void largeWorldsShowTheBusyCursorFromTheFirstStep_data();
  void largeWorldsShowTheBusyCursorFromTheFirstStep();
  void copiedCommandLineWritesTheSavedPicture_data();
  void copiedCommandLineWritesTheSavedPicture();
  void measuresFollowTheRun();
  void measuresExportTheBatchSeries_data();
  void measuresExportTheBatchSeries();
  void visitsFollowTheRunAsTheBatchDrawsThem();
  void measuresAreReadableAtTheirOpeningSize_data();
  void measuresAreReadableAtTheirOpeningSize();
  void batchFilmHoldsThePictures_data();
  void batchFilmHoldsThePictures();
  void mp4FilmPlaysEverywhere();
  void windowFilmHoldsThePanel();
  void filmFailuresAreReported_data();
  void filmFailuresAreReported();
  void failedStepPictureIsTheWindows_data();
  void failedStepPictureIsTheWindows();
};

void TWindowRunTest::typingLosesNoKeyAndReportsAfterThePause_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<bool>("leave");  // leaves the field instead of pausing
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("reports");
  const QStringList none;
  QTest::newRow("letters while the run goes on")
      << "E_noise" << "abc" << false << "abc"
      << QStringList{Message("'abc' is not a valid floating point value")};
  QTest::newRow("letters, then leaving the field")
      << "E_dScale" << "x1" << true << "x1"
      << QStringList{Message("'x1' is not a valid floating point value")};
  // The expected text differs from the keys: the field keeps a minus while it stands alone, but
  // "-1" becomes "1". That converts, so nothing is reported. The next row leaves the minus alone,
  // which is an error once the pause is over.
  QTest::newRow("a negative cell size on its way") << "Edit_size" << "-1" << false << "1" << none;
  QTest::newRow("a lone minus") << "Edit_size" << "-" << false << "-"
                                << QStringList{Message("'-' is not a valid integer value")};
  // The \b stands for the Backspace key: "1a" becomes "1" again before the pause ends, so the bad
  // text in between is never reported.
  QTest::newRow("corrected before the pause") << "E_noise" << "1a\b" << false << "1" << none;
}

void TWindowRunTest::typingLosesNoKeyAndReportsAfterThePause() {
  QFETCH(QString, field);
  QFETCH(QString, keys);
  QFETCH(bool, leave);
  QFETCH(QString, text);
  QFETCH(QStringList, reports);
  TForm f(5);
  f.Activate();
  QLineEdit* edit = f.Edit(field);
  edit->setFocus();
  // The first key then replaces the default text. Otherwise the keys would be added to it, and the
  // text compared below would not be the one in the row.
  edit->selectAll();
  QSignalSpy ticks(f.Form.Timer1, &QTimer::timeout);
  for (const QChar key : keys) {
    if (key == QLatin1Char('\b')) {
      QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
      QTest::keyClick(edit, key.toLatin1());
    }
    // The run's ticks go on between the keys; none of them reports.
    ticks.clear();
    // Two fresh ticks show that the run really goes on while the field holds half a number. The
    // wait has to stay shorter than the typing pause, or the unfinished text would rightly be
    // reported here.
    QTRY_VERIFY(ticks.count() >= 2);
    QCOMPARE(f.Reports, QStringList());
  }
  QCOMPARE(edit->text(), text);
  if (leave) {
    // The next tick steps with the text as it stands.
    f.Form.B_oneStep->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(f.Reports, reports, kDeadlineMs);
  }
  QTRY_VERIFY_WITH_TIMEOUT(!f.Form.AwaitsTypingPause(), kPauseDeadlineMs);
  // The first tick after the pause reads the text.
  QTRY_COMPARE_WITH_TIMEOUT(f.Reports, reports, kDeadlineMs);
  // Nothing more comes: the ticks that fail the same way are not news.
  ticks.clear();
  // For rows that expect no report the comparison above holds at once and proves little. These
  // twenty ticks give a late or repeated report the time to show itself.
  QTRY_VERIFY(ticks.count() >= 20);
  QCOMPARE(f.Reports, reports);
  QCOMPARE(edit->text(), text);
}

void TWindowRunTest::typedNumbersAreReadWhole_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("keyMs");  // between two keys
  QTest::addColumn<QString>("message");
  // This number and 1e308 both fit a double, so the message comes from the field growing out of
  // range and not from converting the text. Beginnings such as 9 or 1e30 convert as well: a step
  // that read too early would show only in the recorded reads.
  QTest::newRow("twenty digits, fast") << "E_diffuse" << "98765432109876543210" << 5
                                       << "Floating point overflow";
  QTest::newRow("1e308, slowly") << "E_diffuse" << "1e308" << 100 << "Floating point overflow";
  QTest::newRow("a bad text whose start converts")
      << "E_dScale" << "-0.5e-3x" << 50 << "'-0.5e-3x' is not a valid floating point value";
}

void TWindowRunTest::typedNumbersAreReadWhole() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(int, keyMs);
  QFETCH(QString, message);
  TForm f(5);
  QLineEdit* edit = f.Edit(field);
  QStringList textsAtReports;  // what the field held when each report came
  // Takes the place of the handler TForm installed, and still fills f.Reports. In addition it
  // notes what the field held at that moment, which tells a report about the whole text from one
  // about a part of it.
  f.Form.SetErrorReport([&](const QString& report) {
    f.Reports << report;
    textsAtReports << edit->text();
  });
  f.Activate();
  edit->setFocus();
  edit->selectAll();
  QTRY_VERIFY_WITH_TIMEOUT(f.Form.World.StepCount > 0, kDeadlineMs);
  // No events run between here and the first key, so a tick can read the field only once typing
  // has begun. Each recorded read must therefore show the finished text.
  f.Form.Recording = true;
  for (const QChar key : text) {
    QTest::keyClick(edit, key.toLatin1());
    // The ticks get their turn in this wait. At 100 ms a key, "1e308" takes half a second to type,
    // while the twenty digits at 5 ms take about a tenth. Each gap must be shorter than the typing
    // pause.
    QTest::qWait(keyMs);
  }
  QCOMPARE(edit->text(), text);
  QTRY_VERIFY_WITH_TIMEOUT(!f.Reports.isEmpty(), kDeadlineMs);
  // Failing tick after tick, the run reports once.
  QSignalSpy ticks(f.Form.Timer1, &QTimer::timeout);
  QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 20, kDeadlineMs);
  QCOMPARE(f.Reports, QStringList{message + QLatin1Char('.')});
  QCOMPARE(textsAtReports, QStringList{text});
  QCOMPARE(edit->text(), text);
  // No step read the field before the whole text stood in it.
  const QStringList reads = f.Form.ReadsOf(field);
  // Checked first because the comparison below builds its expected list from the size of reads:
  // with no reads at all, two empty lists would be equal.
  QVERIFY(!reads.isEmpty());
  QCOMPARE(reads, QStringList(reads.size(), text));
}

void TWindowRunTest::failedStepIsNamedUntilTheNextSetup_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("failing");  // the step that fails
  QTest::addColumn<QString>("message");
  // The first step still completes with this value and the second overflows, so this row also
  // covers a failure after a good step. The other rows fail in their first step.
  QTest::newRow("the field overflows in the second step")
      << "E_diffuse" << "1e308" << 2 << "Floating point overflow";
  QTest::newRow("the sensing overflows") << "E_noise" << "1e400" << 1 << "Floating point overflow";
  QTest::newRow("the growth of a negative scaling")
      << "E_dScale" << "-1" << 1 << "Invalid floating point operation";
  QTest::newRow("a text that does not convert")
      << "E_noise" << "4x" << 1 << "'4x' is not a valid floating point value";
}

void TWindowRunTest::failedStepIsNamedUntilTheNextSetup() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(int, failing);
  QFETCH(QString, message);
  TForm f(3);
  f.Stop();
  QLineEdit* edit = f.Edit(field);
  // Kept for the end of the test, where putting it back shows that a failed step can be repeated.
  const QString good = edit->text();
  edit->setText(text);
  // Runs the steps that still succeed: one when failing is 2, none when it is 1. The title must
  // not have changed by then.
  f.Step(failing - 1);
  QCOMPARE(f.Form.windowTitle(), QStringLiteral("Trevolin"));
  // Both clicks attempt the same step, as a failed one is not counted. Unlike the timer's ticks,
  // each click reports again, hence two equal reports, while the title keeps naming the same step.
  f.Step(2);
  QCOMPARE(f.Reports, QStringList(2, message + QLatin1Char('.')));
  const QString named =
      QStringLiteral("Trevolin - a step failed at step %1: %2").arg(failing).arg(message);
  QCOMPARE(f.Form.windowTitle(), named);
  // The setup clears the title but leaves the bad text in the field, so the new world fails at the
  // same step again.
  f.Form.B_setup->click();
  QCOMPARE(f.Form.windowTitle(), QStringLiteral("Trevolin"));
  f.Step(failing);
  QCOMPARE(f.Form.windowTitle(), named);
  // The text mended, the run goes on.
  edit->setText(good);
  // The step that failed now completes and gets the number it had failed under. With failing 2,
  // one step was done before the failure and the count is now 2.
  f.Step(1);
  QCOMPARE(f.Form.World.StepCount, failing);
  QCOMPARE(f.Form.windowTitle(), QStringLiteral("Trevolin"));
}

void TWindowRunTest::agentCountIsLimited_data() {
  QTest::addColumn<QString>("count");
  QTest::addColumn<int>("agents");  // of the world afterwards
  QTest::addColumn<QStringList>("reports");
  const auto tooMany = [](const char* count) {
    return QStringList{QStringLiteral("Too many agents: a world takes at most 100000, not %1.")
                           .arg(QLatin1String(count))};
  };
  QTest::newRow("the most") << "100000" << 100000 << QStringList();
  // A count over the limit is refused before the world is touched: the 10 agents from the window's
  // start remain.
  QTest::newRow("one more: the old world stays") << "100001" << 10 << tooMany("100001");
  QTest::newRow("the largest whole number") << "2147483647" << 10 << tooMany("2147483647");
  // One more than a 32-bit integer holds, so this fails as a conversion and not at the limit. The
  // outcome differs too: no agents are left, instead of the old world.
  QTest::newRow("beyond the whole numbers")
      << "2147483648" << 0 << QStringList{Message("'2147483648' is not a valid integer value")};
  QTest::newRow("negative: no agents") << "-5" << 0 << QStringList();
}

void TWindowRunTest::agentCountIsLimited() {
  QFETCH(QString, count);
  QFETCH(int, agents);
  QFETCH(QStringList, reports);
  TForm f(1);
  f.Stop();
  f.Form.Edit_anzAg->setText(count);
  f.Form.B_setup->click();
  QCOMPARE(f.Reports, reports);
  QCOMPARE(static_cast<int>(f.Form.World.Agents.size()), agents);
}

void TWindowRunTest::slowStepsShowTheBusyCursor_data() {
  QTest::addColumn<int>("slowMs");
  QTest::addColumn<bool>("busy");
  // With a limit of 0 ms each step counts as slow, however fast the machine. The other row relies
  // on a default step taking well under half a second.
  QTest::newRow("every step slow") << 0 << true;
  QTest::newRow("quick steps") << 500 << false;
}

void TWindowRunTest::slowStepsShowTheBusyCursor() {
  QFETCH(int, slowMs);
  QFETCH(bool, busy);
  TForm f(2);
  f.Form.SetSlowStep(std::chrono::milliseconds(slowMs));
  QTRY_VERIFY(f.Form.World.StepCount >= 3);
  const QCursor* cursor = QApplication::overrideCursor();
  QCOMPARE(cursor != nullptr && cursor->shape() == Qt::BusyCursor, busy);
  // Stopped, the window waits for the user.
  f.Stop();
  // Null means that no override cursor is left at all, so each one that was set has also been
  // taken back. A single step from the button must leave none behind either, even when it counted
  // as slow.
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  f.Step(1);
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TWindowRunTest::largeWorldsShowTheBusyCursorFromTheFirstStep_data() {
  QTest::addColumn<QString>("cellSize");
  QTest::addColumn<QString>("agents");
  QTest::addColumn<qint64>("slowWorld");  // cells x agents
  QTest::addColumn<bool>("busy");
  // Cell size 4: 101 x 101 cells.
  QTest::newRow("the size that is slow") << "4" << "30" << qint64{101 * 101 * 30} << true;
  // The limit itself counts as slow: 101 x 101 x 30 is 306030 and shows the cursor, while 29
  // agents make 295829 and do not.
  QTest::newRow("an agent less") << "4" << "29" << qint64{101 * 101 * 30} << false;
  // Without agents the product is 0 however many cells there are, which stays below even a limit
  // of 1.
  QTest::newRow("no agents") << "1" << "0" << qint64{1} << false;
}

void TWindowRunTest::largeWorldsShowTheBusyCursorFromTheFirstStep() {
  QFETCH(QString, cellSize);
  QFETCH(QString, agents);
  QFETCH(qint64, slowWorld);
  QFETCH(bool, busy);
  TForm f(2);
  f.Stop();
  // Whatever the steps take, only the world's size tells.
  f.Form.SetSlowStep(std::chrono::hours(1));
  f.Form.SetSlowWorld(slowWorld);
  // The two sizes take effect only with the setup below, which also has the world measured against
  // the new limit.
  f.Form.Edit_size->setText(cellSize);
  f.Form.Edit_anzAg->setText(agents);
  f.Form.B_setup->click();
  f.Form.Recording = true;
  f.Step(1);
  // A step reads this field exactly once. The check also makes sure that Reads is not empty before
  // its first entry is used.
  QCOMPARE(f.Form.ReadsOf(QStringLiteral("E_diffuse")).size(), 1);
  // Taken while the step was fetching its parameters, so the cursor was already up before the work
  // began, although no earlier step had been timed in this world.
  QCOMPARE(f.Form.Reads.front().Busy, busy);
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  // Running, the cursor stays between the steps.
  f.Form.B_stop->click();
  QTRY_VERIFY_WITH_TIMEOUT(f.Form.World.StepCount >= 3, kDeadlineMs);
  const QCursor* cursor = QApplication::overrideCursor();
  QCOMPARE(cursor != nullptr && cursor->shape() == Qt::BusyCursor, busy);
  f.Stop();
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  for (const TReadingForm::TRead& read : f.Form.Reads) QCOMPARE(read.Busy, busy);
  QVERIFY(f.Reports.isEmpty());
}

void TWindowRunTest::copiedCommandLineWritesTheSavedPicture_data() {
  QTest::addColumn<bool>("seeded");
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("cellSize");
  QTest::addColumn<int>("steps");
  QTest::newRow("seed from the clock, defaults") << false << "C" << "4" << 25;
  QTest::newRow("seeded, cell size 5, a comma locale") << true << "de_DE" << "5" << 12;
  QTest::newRow("seed from the clock, cell size 1, no step") << false << "C" << "1" << 0;
}

void TWindowRunTest::copiedCommandLineWritesTheSavedPicture() {
  QFETCH(bool, seeded);
  QFETCH(QString, locale);
  QFETCH(QString, cellSize);
  QFETCH(int, steps);
  QLocale::setDefault(QLocale(locale));
  QTemporaryDir folder;
  TForm f(seeded ? std::optional<std::uint64_t>(99) : std::nullopt);
  f.Stop();
  f.Form.Edit_size->setText(cellSize);
  f.Form.TrB_thresh->setValue(120);
  f.Form.SB_wiggle->setValue(7);
  // The field takes numbers as the default locale writes them: "2,5" in the de_DE row, "2.5" in
  // the others. The command line checked below must have the point in either case, as the batch
  // tool reads it that way.
  f.Form.E_noise->setText(QLocale().toString(2.5));
  f.Form.B_setup->click();
  // Edited after the setup, the sizes do not change the world on the panel.
  f.Form.Edit_size->setText(QStringLiteral("8"));
  f.Form.Edit_anzAg->setText(QStringLiteral("3"));
  f.Step(steps);
  const QByteArray saved = f.SavedPicture(folder.filePath(QStringLiteral("window.png")));
  QVERIFY(!saved.isEmpty());
  // Emptied so that text left by something else cannot pass for the copied command.
  QApplication::clipboard()->clear();
  f.Form.CopyCommandAction->trigger();
  const QString command = QApplication::clipboard()->text();
  QVERIFY2(command.startsWith(QStringLiteral("trevolin-batch ")), qPrintable(command));
  QVERIFY2(command.contains(QStringLiteral(" --noise 2.5 ")), qPrintable(command));
  QVERIFY(f.Reports.isEmpty());

  QProcess shell;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The tools' directory goes in front, so the shell finds this build's trevolin-batch by its bare
  // name. Only the child's environment is changed.
  environment.insert(QStringLiteral("PATH"), QStringLiteral(TREVOLIN_TOOLS_DIR ":") +
                                                 environment.value(QStringLiteral("PATH")));
  shell.setProcessEnvironment(environment);
  // The command names its picture without a folder, so the file lands in the working directory,
  // where it is looked for below.
  shell.setWorkingDirectory(folder.path());
  shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
  QVERIFY(shell.waitForFinished(120000));
  QCOMPARE(shell.exitCode(), 0);
  // Equal byte for byte, which also holds for the rows without a seed: the command has to carry
  // the seed the window had picked for itself.
  QCOMPARE(TForm::Content(folder.filePath(QStringLiteral("trevolin-step-%1.png").arg(steps))),
           saved);
}

void TWindowRunTest::measuresFollowTheRun() {
  TForm f(17);
  f.Stop();
  f.Form.MeasuresAction->trigger();
  trevolin::TMeasuresWindow* measures = f.Form.Measures();
  QVERIFY(measures != nullptr && measures->isVisible());
  f.Step(120);
  const trevolin::TMeasureLog& log = f.Form.MeasureLog();
  // It follows the run by itself: every step's measures of the run so far, and
  // those of an interval every 50 steps.
  QTRY_COMPARE(measures->Line("visited_fraction")->count(), 120);
  QCOMPARE(measures->Line("visited_fraction")->at(119),
           QPointF(120, log.Samples().back().VisitedFraction));
  QCOMPARE(measures->Line("run_reuse_share")->count(), 120);
  QVERIFY(measures->Line("field_spread")->count() > 0);
  // 120 steps complete the intervals that end at 50 and 100; the 20 steps after them belong to an
  // interval still open and give no sample.
  QCOMPARE(log.IntervalSamples().size(), std::size_t{2});
  const trevolin::TMeasures& second = log.IntervalSamples()[1];
  QCOMPARE(second.IntervalSteps, 50);
  for (const char* name : {"follow_share", "visits_gini", "trapped_agents", "trail_cells",
                           "field_range", "field_contrast"}) {
    const QLineSeries* line = measures->Line(name);
    QVERIFY2(line->count() == 2, name);
    const std::optional<double> value =
        trevolin::MeasureNumber(trevolin::SampleColumn(name).Read(second));
    QVERIFY2(value.has_value(), name);
    // The second interval's point lies at the step where the interval ended, 100, and not at its
    // place in the list.
    QCOMPARE(line->at(1), QPointF(100, *value));
  }
  // A setup starts it again.
  f.Form.B_setup->click();
  f.Step(2);
  QTRY_COMPARE(measures->Line("visited_fraction")->count(), 2);
  // Two steps are far from completing an interval, so a point here could only be left over from
  // the run before the setup.
  QCOMPARE(measures->Line("visits_gini")->count(), 0);
  QVERIFY(f.Reports.isEmpty());
}

void TWindowRunTest::measuresExportTheBatchSeries_data() {
  QTest::addColumn<int>("steps");
  QTest::newRow("before the first interval ends") << 30;
  QTest::newRow("whole intervals") << 100;
  QTest::newRow("a step after the last interval") << 120;
}

void TWindowRunTest::measuresExportTheBatchSeries() {
  QFETCH(int, steps);
  QTemporaryDir folder;
  TForm f(17);
  f.Stop();
  f.Form.MeasuresAction->trigger();
  trevolin::TMeasuresWindow* measures = f.Form.Measures();
  f.Step(steps);
  const QString exported = folder.filePath(QStringLiteral("window.csv"));
  measures->SetExportQuestion([&](const QString&) { return exported; });
  measures->ExportButton->click();
  const std::string batch = Std(folder.filePath(QStringLiteral("batch.csv")));
  // The batch tool gets the window's own interval length; with another one its rows would fall on
  // different steps and the files could not match.
  QCOMPARE(Batch({"--seed", "17", "--steps", std::to_string(steps), "--series", batch, "--every",
                  std::to_string(trevolin::TMeasureLog::kIntervalSteps)}),
           0);
  QCOMPARE(TForm::Content(exported), TForm::Content(QString::fromStdString(batch)));
  // The export leaves the log's interval as it was: the run goes on as the batch tool's.
  f.Step(60);
  measures->ExportButton->click();
  QCOMPARE(Batch({"--seed", "17", "--steps", std::to_string(steps + 60), "--series", batch,
                  "--every", std::to_string(trevolin::TMeasureLog::kIntervalSteps)}),
           0);
  QCOMPARE(TForm::Content(exported), TForm::Content(QString::fromStdString(batch)));
  QVERIFY(f.Reports.isEmpty());
}

void TWindowRunTest::visitsFollowTheRunAsTheBatchDrawsThem() {
  QTemporaryDir folder;
  TForm f(17);
  f.Stop();
  QVERIFY(f.Form.ZeichenPanel->actions().contains(f.Form.VisitsAction));
  QCOMPARE(f.Form.VisitsAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
  // No other action of the window answers the same keys.
  for (const QAction* action : f.Form.findChildren<QAction*>()) {
    if (action != f.Form.VisitsAction) QVERIFY(action->shortcut() != f.Form.VisitsAction->shortcut());
  }
  f.Form.VisitsAction->trigger();
  trevolin::TVisitsWindow* visits = f.Form.Visits();
  QVERIFY(visits != nullptr && visits->isVisible());
  f.Step(40);
  const QString png = folder.filePath(QStringLiteral("visits.png"));
  QCOMPARE(Batch({"--seed", "17", "--steps", "40", "--visits-png", Std(png)}), 0);
  // It follows the run by itself.
  QTRY_COMPARE_WITH_TIMEOUT(visits->Picture(), Rgb(png), kDeadlineMs);
  // A setup starts it again, from no visits at all.
  f.Form.B_setup->click();
  QTRY_COMPARE_WITH_TIMEOUT(visits->Picture(),
                            trevolin::PictureImage(trevolin::VisitsPicture(
                                f.Form.World.Cells, f.Form.World.CellSize)),
                            kDeadlineMs);
  for (int y = 0; y < 404; ++y) {
    for (int x = 0; x < 404; ++x) {
      // The comparison above draws its expectation from the world's own cells, so visits that
      // outlived the setup would appear on both sides. Checking each pixel for the unvisited
      // colour rules that out.
      QCOMPARE(visits->Picture().pixel(x, y), trevolin::kUnvisitedColour);
    }
  }
  QVERIFY(f.Reports.isEmpty());
}

void TWindowRunTest::measuresAreReadableAtTheirOpeningSize_data() {
  QTest::addColumn<QString>("diffuse");
  QTest::addColumn<int>("steps");    // at most; a failing step ends the run earlier
  QTest::addColumn<int>("decades");  // the spread axis covers at least these
  QTest::newRow("a short run") << "0.04" << 60 << 3;
  // The field grows sixfold a step, until it leaves the doubles.
  QTest::newRow("three hundred decades") << "5" << 2000 << 300;
}

void TWindowRunTest::measuresAreReadableAtTheirOpeningSize() {
  QFETCH(QString, diffuse);
  QFETCH(int, steps);
  QFETCH(int, decades);
  TForm f(17);
  f.Stop();
  f.Form.Edit_size->setText(QStringLiteral("10"));
  f.Form.E_diffuse->setText(diffuse);
  f.Form.B_setup->click();
  while (f.Reports.isEmpty() && f.Form.World.StepCount < steps) f.Step(1);
  // Opened only after the run, so the window has to draw steps that were logged before it existed.
  f.Form.MeasuresAction->trigger();
  trevolin::TMeasuresWindow* measures = f.Form.Measures();
  QVERIFY(QTest::qWaitForWindowExposed(measures));
  const auto* spreadAxis =
      qobject_cast<const QLogValueAxis*>(measures->Line("field_spread")->attachedAxes().back());
  QVERIFY(spreadAxis != nullptr);
  QVERIFY2(std::log10(spreadAxis->max() / spreadAxis->min()) >= decades,
           qPrintable(QStringLiteral("%1 .. %2").arg(spreadAxis->min()).arg(spreadAxis->max())));
  // The labelled powers of the axis's base within its range.
  const double logBase = std::log10(spreadAxis->base());
  // Counts the whole powers of the base between the axis's ends. With a base of 1e50 and a range
  // from 0.01 to 1e300, this gives 6 - 0 + 1 = 7 labels.
  const double labelled = std::floor(std::log10(spreadAxis->max()) / logBase) -
                          std::ceil(std::log10(spreadAxis->min()) / logBase) + 1;
  QVERIFY2(labelled >= 2 && labelled <= 12, qPrintable(QString::number(labelled)));
  QVERIFY(measures->width() >= measures->minimumSizeHint().width());
  QVERIFY(measures->height() >= measures->minimumSizeHint().height());
  const QList<QChartView*> views = measures->findChildren<QChartView*>();
  QCOMPARE(views.size(), 9);
  const auto spread = std::find_if(views.begin(), views.end(), [&](const QChartView* view) {
    // A view carries no name to look for, so it is recognised by the chart that its line belongs
    // to.
    return view->chart() == measures->Line("field_spread")->chart();
  });
  QVERIFY(spread != views.end());
  // The charts lay themselves out as the event loop runs: till the spread's labels show.
  QTRY_VERIFY_WITH_TIMEOUT(PowerLabels(ShownTexts(*spread)) >= 2, kDeadlineMs);
  QVERIFY(PowerLabels(ShownTexts(*spread)) <= 12);
  for (const QChartView* view : views) {
    const QStringList texts = ShownTexts(view);
    // The chart's title and the step axis's title and labels at least.
    QVERIFY2(texts.contains(view->chart()->title()), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(QStringLiteral("step")));
    // The title and "step" make two, so at least three more texts, such as tick labels, must be
    // there.
    QVERIFY2(texts.size() >= 5, qPrintable(texts.join(QLatin1Char('|'))));
    for (const QString& text : texts) {
      // Shortened text may end in three dots or in the single ellipsis character, so both are
      // looked for.
      QVERIFY2(!text.contains(QStringLiteral("...")) && !text.contains(QChar(0x2026)),
               qPrintable(view->chart()->title() + QStringLiteral(": ") + text));
    }
  }
}

void TWindowRunTest::batchFilmHoldsThePictures_data() {
  QTest::addColumn<int>("steps");
  QTest::addColumn<int>("every");
  QTest::newRow("every step") << 4 << 1;
  // Frames fall on steps 3 and 6, so 8 / 3 = 2 of them, and step 8 adds none. The last frame is
  // therefore compared with the picture of step 8 / 3 * 3 = 6.
  QTest::newRow("every third, the last step left out") << 8 << 3;
}

void TWindowRunTest::batchFilmHoldsThePictures() {
  QFETCH(int, steps);
  QFETCH(int, every);
  QTemporaryDir folder;
  const std::vector<std::string> world = {"--seed", "8", "--size", "61x40", "--cell-size", "3"};
  const auto run = [&](std::vector<std::string> args) {
    // The world's options go in front of every call, so that the film and the single pictures show
    // the same world.
    args.insert(args.begin(), world.begin(), world.end());
    return Batch(args);
  };
  const QString film = folder.filePath(QStringLiteral("film.mkv"));
  QCOMPARE(run({"--steps", std::to_string(steps), "--film", Std(film), "--every",
                std::to_string(every)}),
           0);
  const QList<QImage> frames = FilmFrames(film, QSize(61, 40));
  QCOMPARE(frames.size(), steps / every);
  const auto picture = [&](int step) {
    const QString png = folder.filePath(QStringLiteral("step-%1.png").arg(step));
    // A failed run gives a null image, which equals no frame of the film.
    return run({"--steps", std::to_string(step), "--png", Std(png)}) == 0 ? Rgb(png) : QImage();
  };
  QCOMPARE(frames.front(), picture(every));
  QCOMPARE(frames.back(), picture(steps / every * every));
  QVERIFY(!QFile::exists(film + QStringLiteral(".part")));
}

void TWindowRunTest::mp4FilmPlaysEverywhere() {
  QTemporaryDir folder;
  const QString film = folder.filePath(QStringLiteral("film.mp4"));
  QCOMPARE(Batch({"--seed", "2", "--size", "61x41", "--steps", "5", "--film", Std(film)}), 0);
  QProcess ffprobe;
  ffprobe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=codec_name,pix_fmt,width,height,nb_read_frames", "-of",
                 "default=noprint_wrappers=1", film});
  QVERIFY(ffprobe.waitForFinished(120000));
  QStringList facts = QString::fromLocal8Bit(ffprobe.readAllStandardOutput())
                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Sorted so that the comparison does not depend on the order in which ffprobe prints the
  // entries.
  facts.sort();
  // H.264 in yuv420p takes even sides: the odd ones get a pixel more.
  QCOMPARE(facts, QStringList({"codec_name=h264", "height=42", "nb_read_frames=5",
                               "pix_fmt=yuv420p", "width=62"}));
}

void TWindowRunTest::windowFilmHoldsThePanel() {
  QTemporaryDir folder;
  TForm f(21);
  f.Stop();
  f.Step(2);
  f.FilmAnswer = {folder.filePath(QStringLiteral("panel.mkv")), 2};
  f.Form.RecordFilmAction->trigger();
  QCOMPARE(f.Form.windowTitle(), QStringLiteral("Trevolin - recording panel.mkv"));
  QCOMPARE(f.Form.RecordFilmAction->text(), QStringLiteral("Stop recording"));
  // Frames go by the world's step count and not by the steps since recording began: with every
  // second step and a start at 2, the picture already standing at step 2 is not filmed.
  f.Step(7);  // steps 3..9: frames at 4, 6, 8
  f.Form.RecordFilmAction->trigger();
  QCOMPARE(f.Form.windowTitle(), QStringLiteral("Trevolin"));
  QCOMPARE(f.Form.RecordFilmAction->text(), QStringLiteral("Record film..."));
  QVERIFY(f.Reports.isEmpty());
  const QList<QImage> frames = FilmFrames(f.FilmAnswer.Path, QSize(404, 404));
  QCOMPARE(frames.size(), 3);
  const auto picture = [&](int step) {
    const QString png = folder.filePath(QStringLiteral("step-%1.png").arg(step));
    return Batch({"--seed", "21", "--steps", std::to_string(step), "--png", Std(png)}) == 0
               ? Rgb(png)
               : QImage();
  };
  QCOMPARE(frames.front(), picture(4));
  QCOMPARE(frames.back(), picture(8));
  // Closing the window finishes the film under way.
  f.FilmAnswer = {folder.filePath(QStringLiteral("closed.mkv")), 1};
  f.Form.RecordFilmAction->trigger();
  f.Step(2);
  // Closed without pressing Stop recording. That the file then decodes to both frames shows that
  // the encoder was ended properly and not cut off.
  f.Form.close();
  QCOMPARE(FilmFrames(f.FilmAnswer.Path, QSize(404, 404)).size(), 2);
  QVERIFY(f.Reports.isEmpty());
}

void TWindowRunTest::filmFailuresAreReported_data() {
  QTest::addColumn<QByteArray>("path");  // the PATH ffmpeg is looked for on
  QTest::addColumn<QString>("film");     // in the scratch folder, or absolute
  QTest::addColumn<QString>("reason");
  QTest::newRow("no ffmpeg") << QByteArray("/nonexistent") << "film.mp4"
                             << "the program ffmpeg was not found";
  QTest::newRow("a folder that is not there")
      << qgetenv("PATH") << "/no-such-folder/film.mkv" << "No such file or directory";
  // An ffmpeg that dies after the first bytes of the first frame.
  QTest::newRow("the encoder dies") << QByteArray(TREVOLIN_DYING_ENCODER_DIR) << "film.mp4"
                                    << "ffmpeg stopped: the encoder broke down";
}

void TWindowRunTest::filmFailuresAreReported() {
  QFETCH(QByteArray, path);
  QFETCH(QString, film);
  QFETCH(QString, reason);
  QTemporaryDir folder;
  // QDir leaves an absolute name as it is, so the row with a missing folder keeps its own path and
  // the others land in the scratch folder.
  const QString target = QDir(folder.path()).filePath(film);
  const QString message = QStringLiteral("cannot write '%1': %2").arg(target, reason);
  // Holds until the test returns, so the window and the batch call further down look for ffmpeg on
  // the same path.
  const TPathSetting setting(path);
  TForm f(4);
  f.Stop();
  f.FilmAnswer = {target, 1};
  f.Form.RecordFilmAction->trigger();
  // At once, or with the first frame.
  f.Step(2);
  // One report although two steps were made: after the failure the recording is over, and the
  // second step has nothing to complain about.
  QCOMPARE(f.Reports, QStringList{message + QLatin1Char('.')});
  QCOMPARE(f.Form.windowTitle(), QStringLiteral("Trevolin"));
  QCOMPARE(f.Form.RecordFilmAction->text(), QStringLiteral("Record film..."));
  // Losing the film does not stop the world; both steps were completed.
  QCOMPARE(f.Form.World.StepCount, 2);
  std::string err;
  QCOMPARE(Batch({"--steps", "2", "--film", Std(target)}, &err), 1);
  QCOMPARE(QString::fromStdString(err), "trevolin-batch: " + message + "\n");
  QVERIFY(!QFile::exists(target));
  QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
}

void TWindowRunTest::failedStepPictureIsTheWindows_data() {
  QTest::addColumn<QString>("diffuse");
  QTest::addColumn<QString>("dscale");
  QTest::addColumn<QString>("cellSize");
  QTest::addColumn<int>("threshold");
  QTest::addColumn<int>("failing");  // the step that fails, when known
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("agentsShown");  // the agent layer still holds agents
  QTest::newRow("Deposit: a negative scaling")
      << "0.04" << "-1" << "4" << 157 << 1 << "Invalid floating point operation" << true;
  QTest::newRow("Diffuse: overflow in the second step")
      << "1e308" << "0.1" << "4" << 157 << 2 << "Floating point overflow" << true;
  // A negative diffusion grows a striped field by half again each step, until
  // its shift to a minimum of 0 leaves the doubles (after some 1,300 steps).
  QTest::newRow("the levels: a shift beyond the doubles")
      << "-1.5" << "0.1" << "10" << 10 << 0 << "Floating point overflow" << false;
}

void TWindowRunTest::failedStepPictureIsTheWindows() {
  QFETCH(QString, diffuse);
  QFETCH(QString, dscale);
  QFETCH(QString, cellSize);
  QFETCH(int, threshold);
  QFETCH(int, failing);
  QFETCH(QString, message);
  QFETCH(bool, agentsShown);
  QTemporaryDir folder;
  TForm f(1);
  f.Stop();
  f.Form.TrB_thresh->setValue(threshold);
  f.Form.Edit_size->setText(cellSize);
  f.Form.E_diffuse->setText(diffuse);
  f.Form.E_dScale->setText(dscale);
  f.Form.B_setup->click();
  while (f.Reports.isEmpty() && f.Form.World.StepCount < 5000) f.Step(1);
  QCOMPARE(f.Reports, QStringList{message + QLatin1Char('.')});
  // StepCount holds completed steps, so the failed one is the next number. A row with 0 does not
  // fix the step.
  if (failing > 0) QCOMPARE(f.Form.World.StepCount + 1, failing);
  const QByteArray window = f.SavedPicture(folder.filePath(QStringLiteral("window.png")));
  const QImage shown = QImage::fromData(window);
  bool agents = false;
  for (int y = 0; y < shown.height(); ++y) {
    // Pure red marks the agents, and a single such pixel is enough. In the levels row none may
    // remain: there the failure comes after the agent layer was cleared.
    for (int x = 0; x < shown.width(); ++x) agents = agents || shown.pixel(x, y) == qRgb(255, 0, 0);
  }
  QCOMPARE(agents, agentsShown);
  const QString batch = folder.filePath(QStringLiteral("batch.png"));
  // 100000 steps are far more than any row survives, so the batch run also ends at its failure. It
  // returns 1 and still writes the picture, which must match the window's byte for byte.
  QCOMPARE(Batch({"--seed", "1", "--cell-size", Std(cellSize), "--threshold",
                  std::to_string(threshold), "--diffuse", Std(diffuse), "--dscale", Std(dscale),
                  "--steps", "100000", "--png", Std(batch)}),
           1);
  QCOMPARE(TForm::Content(batch), window);
}

QTEST_MAIN(TWindowRunTest)
#include "WindowRunTest.moc"
