// The window on the offscreen platform: its controls at start, the step buttons
// and the timer, the edit fields' corrections, how errors reach the user, the
// locale's defaults and the picture on the panel.
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "CellForm.h"
#include "LayerPanel.h"

using trevolin::TForm1;

namespace {

// How long a condition may take to come true on a machine busy with other work,
// sanitizers and tests beside this one: far longer than Qt's own 5 seconds.
constexpr int kDeadlineMs = 60000;

// A window whose error reports are recorded instead of shown.
struct TFormUnderTest {
  TForm1 Form;
  QStringList Reports;

  TFormUnderTest() {
    Form.SetErrorReport([this](const QString& text) { Reports << text; });
  }
  void StopTimer() {
    Form.B_stop->click();
    QVERIFY(!Form.Timer1->isActive());
  }
  // Stopped, shown and active, so that keys reach the focused control.
  void StopAndActivate() {
    StopTimer();
    Form.show();
    QApplication::setActiveWindow(&Form);
    QVERIFY(QTest::qWaitForWindowActive(&Form, kDeadlineMs));
  }
  QLineEdit* Edit(const QString& name) { return Form.findChild<QLineEdit*>(name); }
  // Types into a field as the user does: the keys replace the selected text, and
  // a backspace deletes it.
  void Type(QLineEdit* edit, const QString& keys) {
    edit->selectAll();
    for (const QChar key : keys) {
      if (key == QLatin1Char('\b')) {
        QTest::keyClick(edit, Qt::Key_Backspace);
      } else {
        QTest::keyClick(edit, key.toLatin1());
      }
    }
  }
};

QString CaptionOf(const QObject* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (const auto* frame = qobject_cast<const QGroupBox*>(control)) return frame->title();
  return {};
}

QString Message(const char* text) { return QString::fromLatin1(text) + QLatin1Char('.'); }

// The frame as it paints itself, without the controls in it.
QImage FrameAlone(QWidget* frame) {
  QImage image(frame->size(), QImage::Format_RGB32);
  frame->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  return image;
}

// The first row, from the top, where column x leaves the background colour.
int FirstMarkedRow(const QImage& image, int x) {
  int y = 0;
  while (y < image.height() && image.pixel(x, y) == image.pixel(x, 0)) ++y;
  return y;
}

// The rows where two pictures of the same size differ: first and last.
std::pair<int, int> DifferingRows(const QImage& a, const QImage& b) {
  int first = a.height();
  int last = -1;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      first = std::min(first, y);
      last = y;
    }
  }
  return {first, last};
}

QColor PanelPixel(const QImage& panel, const QPoint& origin, int x, int y) {
  return panel.pixelColor(origin + QPoint(x, y));
}

}  // namespace

class TCellFormTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { StyleName = QApplication::style()->name(); }
  void init() { QLocale::setDefault(QLocale::c()); }
  void cleanup() {
    QLocale::setDefault(QLocale::c());
    if (QApplication::style()->name() != StyleName) {
      QApplication::setStyle(QStyleFactory::create(StyleName));
    }
  }

  void controlsAsStored_data();
  void controlsAsStored();
  void startState();
  void captionsFitTheirPlaces();
  void tabKeyVisitsTheControlsInOrder();
  void framesHoldTheirControls_data();
  void framesHoldTheirControls();
  void wiggleCaptionShowsEveryPosition();
  void barKeysMoveTheWayTheyPoint_data();
  void barKeysMoveTheWayTheyPoint();
  void barsMarkTheirFocus_data();
  void barsMarkTheirFocus();
  void buttonKeysClick_data();
  void buttonKeysClick();
  void toolTipsSayWhatIsSet_data();
  void toolTipsSayWhatIsSet();
  void toolTipLinesHaveAReadableWidth();
  void oneStepAndStartStop();
  void newSetupWhileRunning();
  void cellSizeIsClampedWhileTyping_data();
  void cellSizeIsClampedWhileTyping();
  void emptyParameterFieldBecomesZero_data();
  void emptyParameterFieldBecomesZero();
  void badParameterIsReportedOnceWhileRunning();
  void clicksReportTheirOwnErrors();
  void reportsNeverNest();
  void badCellSizeLeavesNoWorld();
  void decimalDefaultsFollowTheLocale_data();
  void decimalDefaultsFollowTheLocale();
  void errorReportIsACriticalBox();
  void panelShowsAgentsOverCells();

 private:
  QString StyleName;  // the application's own, restored after each case
};

void TCellFormTest::controlsAsStored_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("geometry");  // a label's size follows its caption: width -1
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("widened");  // the width may grow beyond the stored one
  const auto row = [](const char* name, const char* kind, const char* parent, QRect geometry,
                      const char* caption, bool widened = false) {
    QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(parent) << geometry
                        << QString::fromLatin1(caption) << widened;
  };
  const auto label = [](int left, int top) { return QRect(left, top, -1, -1); };
  row("ZeichenPanel", "trevolin::TLayerPanel", "Form1", {8, 9, 404, 404}, "");
  row("RadioGroup1", "trevolin::TGroupBox", "Form1", {440, 184, 257, 49}, "sniff chemicals with");
  row("rb_rulette", "QRadioButton", "Form1", {448, 208, 81, 17}, "rulette wheel");
  row("GroupBox1", "trevolin::TGroupBox", "Form1", {440, 8, 257, 113}, "setup settings");
  row("B_setup", "QPushButton", "GroupBox1", {6, 16, 75, 25}, "new Setup");
  row("B_stop", "QPushButton", "GroupBox1", {86, 16, 75, 25}, "start / stop");
  row("B_oneStep", "QPushButton", "GroupBox1", {166, 16, 75, 25}, "one step");
  row("Edit_anzAg", "QLineEdit", "GroupBox1", {8, 56, 41, 20}, "10");
  row("Lbl_TextAnzahl", "QLabel", "GroupBox1", label(54, 60), ": number of agents for setup");
  row("Edit_size", "QLineEdit", "GroupBox1", {8, 80, 41, 20}, "4");
  row("Label2", "QLabel", "GroupBox1", label(54, 84), ": cell size -> number of cells ");
  row("rb_hill", "QRadioButton", "Form1", {576, 208, 81, 17}, "hill climbing");
  row("GroupBox2", "trevolin::TGroupBox", "Form1", {440, 136, 257, 41}, "timesteps");
  row("lbl_Steps", "QLabel", "GroupBox2", label(72, 18), "lbl_Steps");
  row("Timer1", "QTimer", "Form1", {}, "");
  // Wide enough for the wiggle caption's widest text.
  row("GroupBox3", "trevolin::TGroupBox", "Form1", {440, 240, 257, 169}, "interaction parameters",
      true);
  row("TrB_thresh", "trevolin::TDegreeBar", "GroupBox3", {8, 48, 113, 17}, "");
  row("Label1", "QLabel", "GroupBox3", label(8, 29), "angle threshold :");
  row("Lbl_B", "QLabel", "GroupBox3", label(90, 29), "157 Grad");
  row("SB_wiggle", "trevolin::TDegreeBar", "GroupBox3", {136, 48, 113, 17}, "");
  row("Label3", "QLabel", "GroupBox3", label(136, 29), "wiggle threshold :");
  row("Lbl_wiggle", "QLabel", "GroupBox3", label(226, 29), "0 Grad");
  row("E_diffuse", "QLineEdit", "GroupBox3", {8, 88, 41, 20}, "0.04");
  row("Label5", "QLabel", "GroupBox3", label(56, 92), ": diffusion strength");
  row("E_noise", "QLineEdit", "GroupBox3", {8, 114, 41, 20}, "4");
  row("Label6", "QLabel", "GroupBox3", label(56, 118), ": noise strength");
  row("E_dScale", "QLineEdit", "GroupBox3", {8, 140, 41, 20}, "0.1");
  row("Label4", "QLabel", "GroupBox3", label(56, 144), ": distance scaling");
}

void TCellFormTest::controlsAsStored() {
  QFETCH(QString, kind);
  QFETCH(QString, parent);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  QFETCH(bool, widened);
  TFormUnderTest f;
  const auto* control = f.Form.findChild<QObject*>(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(control != nullptr);
  QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
  QCOMPARE(control->parent()->objectName(), parent);
  QCOMPARE(CaptionOf(control), caption);
  const auto* widget = qobject_cast<const QWidget*>(control);
  if (widget == nullptr) return;
  QCOMPARE(widget->pos(), geometry.topLeft());
  if (widened) {
    QCOMPARE(widget->height(), geometry.height());
    QVERIFY(widget->width() >= geometry.width());
  } else if (geometry.width() >= 0) {
    QCOMPARE(widget->size(), geometry.size());
  } else {
    QCOMPARE(widget->size(), widget->sizeHint());  // sized to its caption
  }
}

void TCellFormTest::startState() {
  TFormUnderTest f;
  QCOMPARE(f.Form.windowTitle(), QStringLiteral("Trevolin"));
  QCOMPARE(f.Form.size(), QSize(734, 455));
  QCOMPARE(f.Form.font().family(), QStringLiteral("Tahoma"));
  QCOMPARE(f.Form.font().pixelSize(), 10);
  QCOMPARE(f.Form.Lbl_B->text(), QStringLiteral("157 Grad"));
  QCOMPARE(f.Form.Lbl_wiggle->text(), QStringLiteral("0 Grad"));
  QCOMPARE(f.Form.lbl_Steps->text(), QStringLiteral("lbl_Steps"));
  QVERIFY(!f.Form.rb_rulette->isEnabled());
  QVERIFY(!f.Form.rb_rulette->isChecked());
  QVERIFY(f.Form.rb_hill->isChecked());
  QVERIFY(f.Form.Timer1->isActive());
  QCOMPARE(f.Form.Timer1->interval(), 1);
  QCOMPARE(f.Form.Timer1->timerType(), Qt::PreciseTimer);
  for (const QScrollBar* bar : {f.Form.TrB_thresh, f.Form.SB_wiggle}) {
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 180);
    QCOMPARE(bar->singleStep(), 1);
    QCOMPARE(bar->pageStep(), 5);
  }
  QCOMPARE(f.Form.TrB_thresh->value(), 157);
  QCOMPARE(f.Form.SB_wiggle->value(), 0);
  // The world was built at start from the defaults.
  QVERIFY(f.Form.World.Exists());
  QCOMPARE(f.Form.World.Cols, 101);
  QCOMPARE(f.Form.World.Agents.size(), std::size_t{10});
  QCOMPARE(f.Form.World.StepCount, 0);
  QVERIFY(f.Reports.isEmpty());
  // The labels follow their bars.
  f.Form.TrB_thresh->setValue(180);
  QCOMPARE(f.Form.Lbl_B->text(), QStringLiteral("180 Grad"));
  f.Form.SB_wiggle->setValue(12);
  QCOMPARE(f.Form.Lbl_wiggle->text(), QStringLiteral("12 Grad"));
}

void TCellFormTest::captionsFitTheirPlaces() {
  // Side by side in a row, the labels do not overlap, with Tahoma or its stand-in.
  TFormUnderTest f;
  f.Form.TrB_thresh->setValue(180);
  QVERIFY(f.Form.Label1->geometry().right() < f.Form.Lbl_B->x());
  QVERIFY(f.Form.Lbl_B->geometry().right() < f.Form.Label3->x());
  QVERIFY(f.Form.Label3->geometry().right() < f.Form.Lbl_wiggle->x());
  for (const QLabel* label : {f.Form.Lbl_TextAnzahl, f.Form.Label2}) {
    QVERIFY(label->geometry().right() < f.Form.GroupBox1->width());
  }
}

void TCellFormTest::tabKeyVisitsTheControlsInOrder() {
  TFormUnderTest f;
  f.StopAndActivate();
  f.Form.B_setup->setFocus();
  QStringList visited;
  for (int i = 0; i < 11; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  QCOMPARE(visited, QStringList({"B_stop", "B_oneStep", "Edit_anzAg", "Edit_size", "rb_hill",
                                 "TrB_thresh", "SB_wiggle", "E_diffuse", "E_noise", "E_dScale",
                                 "B_setup"}));
}

void TCellFormTest::framesHoldTheirControls_data() {
  QTest::addColumn<QString>("style");
  QTest::addColumn<QString>("frame");
  for (const char* style : {"Fusion", "Windows"}) {
    for (const char* frame : {"GroupBox1", "GroupBox2", "RadioGroup1", "GroupBox3"}) {
      QTest::addRow("%s %s", style, frame) << QString::fromLatin1(style)
                                           << QString::fromLatin1(frame);
    }
  }
}

void TCellFormTest::framesHoldTheirControls() {
  QFETCH(QString, style);
  QFETCH(QString, frame);
  QApplication::setStyle(QStyleFactory::create(style));
  TFormUnderTest f;
  f.StopTimer();
  // The degree captions at their widest.
  f.Form.TrB_thresh->setValue(180);
  f.Form.SB_wiggle->setValue(180);
  auto* box = f.Form.findChild<QGroupBox*>(frame);
  const QImage titled = FrameAlone(box);
  // Right of the caption, the first marked row is the frame's top line.
  const int line = FirstMarkedRow(titled, box->width() - 10);
  QVERIFY(line > 0 && line < 10);
  // The caption lies across that line.
  const QString title = box->title();
  box->setTitle(QString());
  const auto [captionTop, captionBottom] = DifferingRows(titled, FrameAlone(box));
  box->setTitle(title);
  QVERIFY2(captionTop <= line && line <= captionBottom,
           qPrintable(QStringLiteral("caption rows %1..%2, line %3")
                          .arg(captionTop).arg(captionBottom).arg(line)));
  // Every control over the frame lies inside its two-pixel etched line.
  const QRect inside(2, line + 2, box->width() - 4, box->height() - line - 4);
  int controls = 0;
  for (QWidget* control : f.Form.findChildren<QWidget*>()) {
    // Its own controls, and those of the window placed over it (the radio buttons).
    const bool inBox = control->parentWidget() == box;
    const QRect place = inBox ? control->geometry() : control->geometry().translated(-box->pos());
    const bool overBox = control->parentWidget() == &f.Form &&
                         qobject_cast<QGroupBox*>(control) == nullptr &&
                         place.intersects(box->rect());
    if (!inBox && !overBox) continue;
    ++controls;
    QVERIFY2(inside.contains(place),
             qPrintable(QStringLiteral("%1 at (%2, %3) %4 x %5 in %6 x %7 below row %8")
                            .arg(control->objectName()).arg(place.x()).arg(place.y())
                            .arg(place.width()).arg(place.height()).arg(box->width())
                            .arg(box->height()).arg(line)));
  }
  QVERIFY(controls >= 1);
}

void TCellFormTest::wiggleCaptionShowsEveryPosition() {
  TFormUnderTest f;
  f.StopTimer();
  const int frameInside = f.Form.GroupBox3->width() - 2;
  for (int position = 0; position <= 180; ++position) {
    f.Form.SB_wiggle->setValue(position);
    const QRect caption = f.Form.Lbl_wiggle->geometry();
    QVERIFY2(caption.right() < frameInside && f.Form.Label3->geometry().right() < caption.left(),
             qPrintable(f.Form.Lbl_wiggle->text()));
    QCOMPARE(caption.size(), f.Form.Lbl_wiggle->sizeHint());
  }
}

void TCellFormTest::barKeysMoveTheWayTheyPoint_data() {
  QTest::addColumn<QString>("bar");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("position");
  struct TKeyCase {
    const char* Name;
    int Key;
    int Start;
    int Position;
  };
  const TKeyCase cases[] = {
      {"Right", Qt::Key_Right, 157, 158},       {"Down", Qt::Key_Down, 157, 158},
      {"Left", Qt::Key_Left, 157, 156},         {"Up", Qt::Key_Up, 157, 156},
      {"PageDown", Qt::Key_PageDown, 157, 162}, {"PageUp", Qt::Key_PageUp, 157, 152},
      {"Home", Qt::Key_Home, 157, 0},           {"End", Qt::Key_End, 157, 180},
      {"Right at the end", Qt::Key_Right, 180, 180},
      {"PageDown near the end", Qt::Key_PageDown, 178, 180},
      {"Left at the start", Qt::Key_Left, 0, 0},
      {"PageUp near the start", Qt::Key_PageUp, 3, 0},
  };
  for (const char* bar : {"TrB_thresh", "SB_wiggle"}) {
    for (const TKeyCase& c : cases) {
      QTest::addRow("%s %s", bar, c.Name) << QString::fromLatin1(bar) << c.Start << c.Key
                                          << c.Position;
    }
  }
}

void TCellFormTest::barKeysMoveTheWayTheyPoint() {
  QFETCH(QString, bar);
  QFETCH(int, start);
  QFETCH(int, key);
  QFETCH(int, position);
  TFormUnderTest f;
  f.StopTimer();
  auto* control = f.Form.findChild<QScrollBar*>(bar);
  const QLabel* caption = control == f.Form.TrB_thresh ? f.Form.Lbl_B : f.Form.Lbl_wiggle;
  control->setValue(start);
  QTest::keyClick(control, static_cast<Qt::Key>(key));
  QCOMPARE(control->value(), position);
  // The change handler ran as for a move by mouse.
  QCOMPARE(caption->text(), QStringLiteral("%1 Grad").arg(position));
}

void TCellFormTest::barsMarkTheirFocus_data() {
  QTest::addColumn<QString>("bar");
  QTest::newRow("TrB_thresh") << "TrB_thresh";
  QTest::newRow("SB_wiggle") << "SB_wiggle";
}

void TCellFormTest::barsMarkTheirFocus() {
  QFETCH(QString, bar);
  TFormUnderTest f;
  f.StopAndActivate();
  auto* control = f.Form.findChild<QScrollBar*>(bar);
  f.Form.E_noise->setFocus();
  const QImage unfocused = control->grab().toImage();
  control->setFocus();
  QVERIFY(control->hasFocus());
  QVERIFY(control->grab().toImage() != unfocused);
}

void TCellFormTest::buttonKeysClick_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("key");
  for (const char* button : {"B_setup", "B_stop", "B_oneStep"}) {
    QTest::addRow("%s Return", button) << QString::fromLatin1(button) << int{Qt::Key_Return};
    QTest::addRow("%s Enter", button) << QString::fromLatin1(button) << int{Qt::Key_Enter};
    QTest::addRow("%s Space", button) << QString::fromLatin1(button) << int{Qt::Key_Space};
  }
}

void TCellFormTest::buttonKeysClick() {
  QFETCH(QString, button);
  QFETCH(int, key);
  TFormUnderTest f;
  f.StopAndActivate();
  auto* control = f.Form.findChild<QPushButton*>(button);
  control->setFocus();
  QSignalSpy clicks(control, &QPushButton::clicked);
  QTest::keyClick(control, static_cast<Qt::Key>(key));
  QCOMPARE(clicks.count(), 1);
  QVERIFY(f.Reports.isEmpty());
}

void TCellFormTest::toolTipsSayWhatIsSet_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("fragment");  // what, its range or unit, and when it is read
  QTest::newRow("B_setup") << "B_setup" << "number of agents and the cell size";
  QTest::newRow("B_stop") << "B_stop" << "every millisecond";
  QTest::newRow("B_oneStep") << "B_oneStep" << "one step";
  QTest::newRow("Edit_anzAg") << "Edit_anzAg" << "Read at the next \"new Setup\"";
  QTest::newRow("Edit_size") << "Edit_size" << "in pixels, a whole number 1..10";
  QTest::newRow("rb_rulette") << "rb_rulette" << "roulette wheel";
  QTest::newRow("rb_hill") << "rb_hill" << "hill climbing";
  QTest::newRow("TrB_thresh") << "TrB_thresh"
                              << "half-width of the sensing sector either side of an agent's "
                                 "heading, in degrees 0..180. Read at the next step.";
  QTest::newRow("SB_wiggle") << "SB_wiggle" << "degrees either way, 0..180. Read at the next step.";
  QTest::newRow("E_diffuse") << "E_diffuse" << "written with '.'; read at the next step.";
  QTest::newRow("E_noise") << "E_noise" << "written with '.'; read at the next step.";
  QTest::newRow("E_dScale") << "E_dScale" << "written with '.'; read at the next step.";
  QTest::newRow("ZeichenPanel") << "ZeichenPanel" << "save or copy the picture";
}

void TCellFormTest::toolTipsSayWhatIsSet() {
  QFETCH(QString, control);
  QFETCH(QString, fragment);
  TFormUnderTest f;
  const auto* widget = f.Form.findChild<QWidget*>(control);
  QVERIFY(widget != nullptr);
  // Read as one paragraph, whatever its line breaks.
  const QString tip = QString(widget->toolTip()).replace(QLatin1Char('\n'), QLatin1Char(' '));
  QVERIFY2(tip.contains(fragment), qPrintable(tip));
}

void TCellFormTest::toolTipLinesHaveAReadableWidth() {
  TFormUnderTest f;
  const QFontMetrics metrics(QToolTip::font());
  // About 75 characters of the tooltip's font: a line the eye follows back.
  const int widest = 75 * metrics.averageCharWidth();
  int tips = 0;
  for (const QWidget* widget : f.Form.findChildren<QWidget*>()) {
    if (widget->toolTip().isEmpty()) continue;
    ++tips;
    for (const QString& line : widget->toolTip().split(QLatin1Char('\n'))) {
      QVERIFY2(metrics.horizontalAdvance(line) <= widest,
               qPrintable(widget->objectName() + QStringLiteral(": ") + line));
    }
  }
  QCOMPARE(tips, 13);
}

void TCellFormTest::oneStepAndStartStop() {
  TFormUnderTest f;
  f.StopTimer();
  f.Form.B_oneStep->click();
  QCOMPARE(f.Form.lbl_Steps->text(), QStringLiteral("1"));
  f.Form.B_oneStep->click();
  QCOMPARE(f.Form.lbl_Steps->text(), QStringLiteral("2"));
  QCOMPARE(f.Form.World.StepCount, 2);
  // Ticks of a stopped timer do not come, while a timer of the same interval
  // ticks many times.
  QTimer reference;
  reference.setTimerType(Qt::PreciseTimer);
  reference.setInterval(f.Form.Timer1->interval());
  QSignalSpy referenceTicks(&reference, &QTimer::timeout);
  reference.start();
  QTRY_VERIFY_WITH_TIMEOUT(referenceTicks.count() >= 20, kDeadlineMs);
  QCOMPARE(f.Form.World.StepCount, 2);
  f.Form.B_stop->click();
  QVERIFY(f.Form.Timer1->isActive());
  f.Form.B_stop->click();
  f.Form.B_stop->click();
  QVERIFY(f.Form.Timer1->isActive());
  QCOMPARE(f.Form.B_stop->text(), QStringLiteral("start / stop"));
  QTRY_VERIFY_WITH_TIMEOUT(f.Form.World.StepCount >= 5, kDeadlineMs);
  QCOMPARE(f.Form.lbl_Steps->text(), QString::number(f.Form.World.StepCount));
  // One step while running steps once more.
  const int before = f.Form.World.StepCount;
  f.Form.B_oneStep->click();
  QCOMPARE(f.Form.World.StepCount, before + 1);
  QVERIFY(f.Reports.isEmpty());
}

void TCellFormTest::newSetupWhileRunning() {
  TFormUnderTest f;
  QTRY_VERIFY_WITH_TIMEOUT(f.Form.World.StepCount >= 3, kDeadlineMs);
  const QString oldCount = f.Form.lbl_Steps->text();
  QCOMPARE(oldCount, QString::number(f.Form.World.StepCount));
  f.Form.Edit_anzAg->setText(QStringLiteral("3"));
  f.Form.B_setup->click();
  QVERIFY(f.Form.Timer1->isActive());
  QCOMPARE(f.Form.World.StepCount, 0);
  QCOMPARE(f.Form.World.Agents.size(), std::size_t{3});
  QCOMPARE(f.Form.lbl_Steps->text(), oldCount);  // the old count stays until the next step
  f.Form.Timer1Timer();
  QCOMPARE(f.Form.lbl_Steps->text(), QStringLiteral("1"));
  QTRY_VERIFY_WITH_TIMEOUT(f.Form.World.StepCount >= 3, kDeadlineMs);
  QVERIFY(f.Reports.isEmpty());
}

void TCellFormTest::cellSizeIsClampedWhileTyping_data() {
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("reports");
  const QString notInteger = Message("'-' is not a valid integer value");
  QTest::newRow("7 stays") << "7" << "7" << QStringList();
  QTest::newRow("12 gives 10") << "12" << "10" << QStringList();
  QTest::newRow("100 gives 10") << "100" << "10" << QStringList();
  QTest::newRow("0 gives 1") << "0" << "1" << QStringList();
  QTest::newRow("lone minus") << "-" << "-" << QStringList{notInteger};
  QTest::newRow("-3 gives 1") << "-3" << "1" << QStringList();
  QTest::newRow("empty") << "\b" << ""
                         << QStringList{Message("'' is not a valid integer value")};
}

void TCellFormTest::cellSizeIsClampedWhileTyping() {
  QFETCH(QString, keys);
  QFETCH(QString, text);
  QFETCH(QStringList, reports);
  TFormUnderTest f;
  f.StopTimer();
  f.Type(f.Form.Edit_size, keys);
  QCOMPARE(f.Form.Edit_size->text(), text);
  // A text that does not convert is reported once the keys rest.
  QVERIFY(f.Form.AwaitsTypingPause());
  QCOMPARE(f.Reports, QStringList());
  QTRY_VERIFY_WITH_TIMEOUT(!f.Form.AwaitsTypingPause(), 10000);
  QCOMPARE(f.Reports, reports);
  // The world takes the cell size only at the next setup.
  QCOMPARE(f.Form.World.CellSize, 4);
}

void TCellFormTest::emptyParameterFieldBecomesZero_data() {
  QTest::addColumn<QString>("field");
  for (const char* field : {"E_diffuse", "E_noise", "E_dScale"}) {
    QTest::newRow(field) << QString::fromLatin1(field);
  }
}

void TCellFormTest::emptyParameterFieldBecomesZero() {
  QFETCH(QString, field);
  TFormUnderTest f;
  f.StopTimer();
  QLineEdit* edit = f.Edit(field);
  f.Type(edit, QStringLiteral("\b"));
  QCOMPARE(edit->text(), QStringLiteral("0"));
  edit->setText(QString());
  QCOMPARE(edit->text(), QStringLiteral("0"));
  // Blanks are a text: they stay, and fail only when a step reads them.
  edit->setText(QStringLiteral("  "));
  QCOMPARE(edit->text(), QStringLiteral("  "));
  QVERIFY(f.Reports.isEmpty());
  f.Form.B_oneStep->click();
  QCOMPARE(f.Reports, QStringList{Message("'  ' is not a valid floating point value")});
}

void TCellFormTest::badParameterIsReportedOnceWhileRunning() {
  TFormUnderTest f;
  QSignalSpy ticks(f.Form.Timer1, &QTimer::timeout);
  f.Form.E_noise->setText(QStringLiteral("abc"));
  QTRY_COMPARE_WITH_TIMEOUT(f.Reports.size(), 1, kDeadlineMs);
  const int stalled = f.Form.World.StepCount;
  ticks.clear();
  QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 20, kDeadlineMs);
  QCOMPARE(f.Reports, QStringList{Message("'abc' is not a valid floating point value")});
  QCOMPARE(f.Form.World.StepCount, stalled);
  QCOMPARE(f.Form.lbl_Steps->text(), stalled == 0 ? QStringLiteral("lbl_Steps")
                                                  : QString::number(stalled));
  // Corrected, the run goes on by itself.
  f.Form.E_noise->setText(QStringLiteral("4"));
  QTRY_VERIFY_WITH_TIMEOUT(f.Form.World.StepCount >= stalled + 3, kDeadlineMs);
  // After a completed step the same fault is news again.
  f.Form.E_noise->setText(QStringLiteral("abc"));
  QTRY_COMPARE_WITH_TIMEOUT(f.Reports.size(), 2, kDeadlineMs);
  QCOMPARE(f.Reports.last(), Message("'abc' is not a valid floating point value"));
}

void TCellFormTest::clicksReportTheirOwnErrors() {
  TFormUnderTest f;
  QSignalSpy ticks(f.Form.Timer1, &QTimer::timeout);
  f.Form.E_diffuse->setText(QStringLiteral("x"));
  QTRY_COMPARE_WITH_TIMEOUT(f.Reports.size(), 1, kDeadlineMs);
  f.Form.B_oneStep->click();
  f.Form.B_oneStep->click();
  QCOMPARE(f.Reports.size(), 3);
  // Clicks leave the ticks' memory alone: they go on failing unreported.
  ticks.clear();
  QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 20, kDeadlineMs);
  QCOMPARE(f.Reports,
           QStringList(3, Message("'x' is not a valid floating point value")));
}

void TCellFormTest::reportsNeverNest() {
  TFormUnderTest f;
  int depth = 0;
  int deepest = 0;
  int stepsDuringReport = -1;
  // A report that stays open while the timer ticks on, as a message box does. A
  // click opens it: Qt holds back a timer inside its own tick, but not a running
  // timer during a click.
  f.Form.SetErrorReport([&](const QString&) {
    deepest = std::max(deepest, ++depth);
    QSignalSpy ticks(f.Form.Timer1, &QTimer::timeout);
    const int steps = f.Form.World.StepCount;
    f.Form.E_noise->setText(QStringLiteral("4"));  // would step again, were it let
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 20, kDeadlineMs);
    stepsDuringReport = f.Form.World.StepCount - steps;
    --depth;
  });
  f.Form.E_noise->setText(QStringLiteral("abc"));
  f.Form.B_oneStep->click();
  QCOMPARE(stepsDuringReport, 0);
  QCOMPARE(deepest, 1);
  // Closed, the report lets the run go on.
  const int resumed = f.Form.World.StepCount;
  QTRY_VERIFY_WITH_TIMEOUT(f.Form.World.StepCount > resumed, kDeadlineMs);
}

void TCellFormTest::badCellSizeLeavesNoWorld() {
  auto f = std::make_unique<TFormUnderTest>();
  f->StopTimer();
  f->Form.Edit_size->setText(QStringLiteral("x"));
  f->Form.B_setup->click();
  const QString notInteger = Message("'x' is not a valid integer value");
  QCOMPARE(f->Reports, QStringList(2, notInteger));
  QVERIFY(!f->Form.World.Exists());
  // Without a world, steps do nothing and fail nothing.
  f->Form.B_oneStep->click();
  f->Form.B_stop->click();
  QSignalSpy ticks(f->Form.Timer1, &QTimer::timeout);
  QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, kDeadlineMs);
  QCOMPARE(f->Reports.size(), 2);
  QCOMPARE(f->Form.lbl_Steps->text(), QStringLiteral("lbl_Steps"));
  QVERIFY(!f->Form.ZeichenPanel->grab().isNull());
  // A later setup builds a world again.
  f->Form.Edit_size->setText(QStringLiteral("8"));
  f->Form.B_setup->click();
  QVERIFY(f->Form.World.Exists());
  QCOMPARE(f->Form.World.Cols, 50);
  QTRY_VERIFY_WITH_TIMEOUT(f->Form.World.StepCount >= 1, kDeadlineMs);
  // And a window closed without a world goes cleanly.
  f->Form.Edit_size->setText(QStringLiteral("x"));
  f->Form.B_setup->click();
  QVERIFY(!f->Form.World.Exists());
  f.reset();
}

void TCellFormTest::decimalDefaultsFollowTheLocale_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("diffuse");
  QTest::addColumn<QString>("scale");
  QTest::addColumn<QString>("foreign");  // the other locale's way of writing a decimal
  QTest::newRow("comma") << QLocale(QLocale::German, QLocale::Germany) << "0,04" << "0,1"
                         << "0.04";
  QTest::newRow("dot") << QLocale(QLocale::English, QLocale::UnitedStates) << "0.04" << "0.1"
                       << "0,04";
}

void TCellFormTest::decimalDefaultsFollowTheLocale() {
  QFETCH(QLocale, locale);
  QFETCH(QString, diffuse);
  QFETCH(QString, scale);
  QFETCH(QString, foreign);
  QLocale::setDefault(locale);
  TFormUnderTest f;
  f.StopTimer();
  QCOMPARE(f.Form.E_diffuse->text(), diffuse);
  QCOMPARE(f.Form.E_noise->text(), QStringLiteral("4"));
  QCOMPARE(f.Form.E_dScale->text(), scale);
  // The defaults convert: the step completes.
  f.Form.B_oneStep->click();
  QVERIFY(f.Reports.isEmpty());
  QCOMPARE(f.Form.lbl_Steps->text(), QStringLiteral("1"));
  // The texts are read with the locale's separator.
  f.Form.E_diffuse->setText(foreign);
  f.Form.B_oneStep->click();
  QCOMPARE(f.Reports,
           QStringList{QStringLiteral("'%1' is not a valid floating point value.").arg(foreign)});
}

void TCellFormTest::errorReportIsACriticalBox() {
  TForm1 form;
  form.B_stop->click();
  form.E_diffuse->setText(QStringLiteral("x"));
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  // Reads the box once it is open and closes it with its OK button.
  QTimer closer;
  connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    closer.stop();
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = box->standardButtons();
    box->button(QMessageBox::Ok)->click();
  });
  closer.start(5);
  form.B_oneStep->click();
  QCOMPARE(title, QStringLiteral("Trevolin"));
  QCOMPARE(text, Message("'x' is not a valid floating point value"));
  QCOMPARE(icon, QMessageBox::Critical);
  QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TCellFormTest::panelShowsAgentsOverCells() {
  TFormUnderTest f;
  f.StopTimer();
  f.Form.Edit_anzAg->setText(QStringLiteral("1"));
  // The panel's border hides the layers' last pixels on the right and at the
  // bottom; the agent is placed anew until its disc is in sight.
  const QRect visible(QPoint(0, 0), f.Form.ZeichenPanel->contentsRect().size());
  do {
    f.Form.B_setup->click();
  } while (!visible.contains(QRect(f.Form.World.Agents.at(0).PosX - 2,
                                   f.Form.World.Agents.at(0).PosY - 2, 4, 4)));
  const trevolin::TAgent agent = f.Form.World.Agents.at(0);
  const QPoint origin = f.Form.ZeichenPanel->contentsRect().topLeft();
  const QImage atSetup = f.Form.ZeichenPanel->grab().toImage();
  // The heading stroke starts at the agent's centre; the cells are white.
  QCOMPARE(PanelPixel(atSetup, origin, agent.PosX, agent.PosY), QColor(0, 128, 0));
  const int farX = (agent.PosX + 200) % 400;
  QCOMPARE(PanelPixel(atSetup, origin, farX, agent.PosY), QColor(Qt::white));
  f.Form.B_oneStep->click();
  QVERIFY(f.Reports.isEmpty());
  // The step paints the agent where it stood, on its cell, now lime: the corners
  // of the cell's square lie outside the disc, so the cell shows through there.
  const QImage afterStep = f.Form.ZeichenPanel->grab().toImage();
  int limeCorners = 0;
  for (const int dx : {-2, 1}) {
    for (const int dy : {-2, 1}) {
      limeCorners +=
          PanelPixel(afterStep, origin, agent.PosX + dx, agent.PosY + dy) == QColor(0, 255, 0);
    }
  }
  QVERIFY(limeCorners >= 3);  // the stroke may cross one corner
  QCOMPARE(PanelPixel(afterStep, origin, agent.PosX, agent.PosY), QColor(0, 128, 0));
  // The field is grey elsewhere: darkest far from the agent on the torus.
  QVERIFY(PanelPixel(afterStep, origin, farX, agent.PosY).red() < 255);
}

QTEST_MAIN(TCellFormTest)
#include "CellFormTest.moc"
