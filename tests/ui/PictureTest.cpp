// The panel's picture kept from the window: saved and copied as the panel shows
// it, the same file as trevolin-batch writes, failures reported; and seeded
// windows that repeat the batch tool's world step for step.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sstream>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "CellForm.h"
#include "LayerPanel.h"
#include "VisitsWindow.h"

using trevolin::TForm1;

namespace {

// How long a condition may take to come true on a machine busy with other work,
// sanitizers and tests beside this one: far longer than Qt's own 5 seconds.
constexpr int kDeadlineMs = 60000;

// A seeded window whose reports are recorded and whose save dialog answers
// with a fixed path.
struct TSeededForm {
  TForm1 Form;
  QStringList Reports;
  QStringList Suggested;  // the names the save dialog was opened on
  QString Answer;

  explicit TSeededForm(std::uint64_t seed) : Form(seed) {
    Form.SetErrorReport([this](const QString& text) { Reports << text; });
    Form.SetFileNameQuestion([this](const QString& suggested) {
      Suggested << suggested;
      return Answer;
    });
  }
  void Stop() {
    Form.B_stop->click();
    QVERIFY(!Form.Timer1->isActive());
  }
  void Step(int steps) {
    for (int i = 0; i < steps; ++i) Form.B_oneStep->click();
  }
  // What the panel shows inside its border.
  QImage Shown() {
    return Form.ZeichenPanel->grab(Form.ZeichenPanel->contentsRect())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
};

// The picture trevolin-batch writes after steps steps of the seed's world at the
// window's defaults.
QString BatchPicture(const QTemporaryDir& folder, std::uint64_t seed, int steps) {
  const QString path = folder.filePath(QStringLiteral("batch-%1-%2.png").arg(seed).arg(steps));
  std::ostringstream out;
  std::ostringstream err;
  const int status = trevolin::BatchMain({"--seed", std::to_string(seed), "--steps",
                                          std::to_string(steps), "--png", path.toStdString()},
                                         out, err, false);
  if (status != 0) qWarning("trevolin-batch: %s", err.str().c_str());
  return status == 0 ? path : QString();
}

QByteArray Content(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The part of a whole-layer picture that the panel shows inside its border.
QImage VisiblePart(const QImage& picture, const QSize& inside) {
  return picture.copy(QRect(QPoint(0, 0), inside)).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class TPictureTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QLocale::setDefault(QLocale::c()); }

  void seededWindowRepeatsTheBatchWorld_data();
  void seededWindowRepeatsTheBatchWorld();
  void savedPictureIsTheBatchFile();
  void savingHoldsTheRun();
  void saveFailuresAreReported_data();
  void saveFailuresAreReported();
  void copiedPictureIsTheShownOne();
  void panelOffersTheCommands();
  void controlSSaves();
};

void TPictureTest::seededWindowRepeatsTheBatchWorld_data() {
  QTest::addColumn<quint64>("seed");
  QTest::addColumn<int>("steps");
  QTest::newRow("seed 1, at setup") << quint64{1} << 0;
  QTest::newRow("seed 42, 1 step") << quint64{42} << 1;
  QTest::newRow("seed 20261215, 60 steps") << quint64{20261215} << 60;
  QTest::newRow("largest seed, 25 steps") << quint64{18446744073709551615ULL} << 25;
}

void TPictureTest::seededWindowRepeatsTheBatchWorld() {
  QFETCH(quint64, seed);
  QFETCH(int, steps);
  QTemporaryDir folder;
  const QString batch = BatchPicture(folder, seed, steps);
  QVERIFY(!batch.isEmpty());
  const QSize inside = TSeededForm(seed).Form.ZeichenPanel->contentsRect().size();
  const QImage expected = VisiblePart(QImage(batch), inside);
  TSeededForm f(seed);
  f.Stop();
  f.Step(steps);
  QCOMPARE(f.Shown(), expected);
  // Every setup of the window starts the seed's sequence again.
  f.Form.B_setup->click();
  f.Step(steps);
  QCOMPARE(f.Shown(), expected);
  QVERIFY(f.Reports.isEmpty());
}

void TPictureTest::savedPictureIsTheBatchFile() {
  QTemporaryDir folder;
  const QString batch = BatchPicture(folder, 7, 30);
  QVERIFY(!batch.isEmpty());
  TSeededForm f(7);
  f.Stop();
  f.Step(30);
  f.Answer = folder.filePath(QStringLiteral("window.png"));
  f.Form.SavePictureAction->trigger();
  QCOMPARE(f.Suggested, QStringList{QStringLiteral("trevolin-step-30.png")});
  QVERIFY(f.Reports.isEmpty());
  QCOMPARE(Content(f.Answer), Content(batch));
}

void TPictureTest::savingHoldsTheRun() {
  QTemporaryDir folder;
  TSeededForm f(3);
  QTRY_VERIFY_WITH_TIMEOUT(f.Form.World.StepCount >= 5, kDeadlineMs);
  int stepsWhileAsked = -1;
  QImage shownWhenAsked;
  f.Form.SetFileNameQuestion([&](const QString&) {
    shownWhenAsked = f.Shown();
    const int steps = f.Form.World.StepCount;
    QSignalSpy ticks(f.Form.Timer1, &QTimer::timeout);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 20, kDeadlineMs); }();
    stepsWhileAsked = f.Form.World.StepCount - steps;
    return folder.filePath(QStringLiteral("held.png"));
  });
  f.Form.SavePictureAction->trigger();
  QCOMPARE(stepsWhileAsked, 0);
  QCOMPARE(VisiblePart(QImage(folder.filePath(QStringLiteral("held.png"))), shownWhenAsked.size()),
           shownWhenAsked);
  // Afterwards the run goes on.
  const int resumed = f.Form.World.StepCount;
  QTRY_VERIFY_WITH_TIMEOUT(f.Form.World.StepCount > resumed, kDeadlineMs);
  QVERIFY(f.Reports.isEmpty());
}

void TPictureTest::saveFailuresAreReported_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QStringList>("reports");
  QTest::newRow("cancelled") << QString() << QStringList();
  QTest::newRow("no such folder") << "/no-such-folder/picture.png"
                                  << QStringList{"cannot write '/no-such-folder/picture.png'."};
  QTest::newRow("a folder") << "/" << QStringList{"cannot write '/'."};
}

void TPictureTest::saveFailuresAreReported() {
  QFETCH(QString, answer);
  QFETCH(QStringList, reports);
  TSeededForm f(5);
  f.Stop();
  f.Answer = answer;
  f.Form.SavePicture();
  QCOMPARE(f.Reports, reports);
  QCOMPARE(f.Suggested, QStringList{QStringLiteral("trevolin-step-0.png")});
}

void TPictureTest::copiedPictureIsTheShownOne() {
  TSeededForm f(11);
  f.Stop();
  f.Step(12);
  QApplication::clipboard()->clear();
  f.Form.CopyPictureAction->trigger();
  const QImage copied = QApplication::clipboard()->image();
  QCOMPARE(copied.size(), QSize(404, 404));  // the whole layers, border strip included
  const QImage shown = f.Shown();
  QCOMPARE(VisiblePart(copied, shown.size()), shown);
}

void TPictureTest::panelOffersTheCommands() {
  TSeededForm f(1);
  QCOMPARE(f.Form.ZeichenPanel->contextMenuPolicy(), Qt::ActionsContextMenu);
  QStringList texts;
  for (const QAction* action : f.Form.ZeichenPanel->actions()) texts << action->text();
  QCOMPARE(texts, QStringList({"Save picture...", "Copy picture", "Copy command line",
                                "Record film...", "Measures", "Visits"}));
}

void TPictureTest::controlSSaves() {
  TSeededForm f(1);
  f.Stop();
  f.Form.show();
  QApplication::setActiveWindow(&f.Form);
  QVERIFY(QTest::qWaitForWindowActive(&f.Form, kDeadlineMs));
  f.Form.E_noise->setFocus();
  QTest::keyClick(f.Form.E_noise, Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(f.Suggested, QStringList{QStringLiteral("trevolin-step-0.png")});
  QCOMPARE(f.Form.E_noise->text(), QStringLiteral("4"));
  // Ctrl+M opens the measures.
  QTest::keyClick(f.Form.E_noise, Qt::Key_M, Qt::ControlModifier);
  QVERIFY(f.Form.Measures() != nullptr && f.Form.Measures()->isVisible());
  QCOMPARE(f.Form.E_noise->text(), QStringLiteral("4"));
  // Ctrl+I the visits.
  QApplication::setActiveWindow(&f.Form);
  QVERIFY(QTest::qWaitForWindowActive(&f.Form, kDeadlineMs));
  QTest::keyClick(f.Form.E_noise, Qt::Key_I, Qt::ControlModifier);
  QVERIFY(f.Form.Visits() != nullptr && f.Form.Visits()->isVisible());
  QCOMPARE(f.Form.E_noise->text(), QStringLiteral("4"));
}

QTEST_MAIN(TPictureTest)
#include "PictureTest.moc"
