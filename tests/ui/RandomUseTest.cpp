// The window under thousands of seeded random actions while the timer runs:
// clicks, typing and deleting in every field, moving the bars. After every action
// no report is open inside another, every report carries one of the program's
// messages, and the world keeps its invariants.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <vector>

#include "CellForm.h"
#include "RandomGenerator.h"

using trevolin::TForm1;
using trevolin::TRandomGenerator;

namespace {

constexpr int kActions = 3000;

// Texts people type into number fields: digits, signs, both separators,
// exponents, blanks, letters, and very long and very large numbers.
const char* const kTokens[] = {"0",  "1",   "4",     "7",   "10",  "12",   "-",      "+",
                               "-3", ",",   ".",     "0,5", "0.5", "e",    "E",      "e5",
                               "1e400", " ", "abc",  "x",   "nan", "inf",  "999999999999",
                               "0,04", "0.04", "2e307", "-0,1", "1e-400"};

// Agent counts stay small: each agent costs a pass over the whole grid per step.
const char* const kAgentTokens[] = {"0", "1", "3", "10", "25", "-2", "", " ", "a", "+5", "1.5"};

class TMonkey {
 public:
  TMonkey() : Random(20261215) {
    Form.SetErrorReport([this](const QString& text) { Report(text); });
    LabelBeforeSteps = Form.lbl_Steps->text();
  }

  void Act() {
    const int choice = Random.Random(100);
    if (choice < 3) {
      ClickSetup();
    } else if (choice < 6) {
      Form.B_stop->click();
    } else if (choice < 16) {
      ClickOneStep();
    } else if (choice < 30) {
      MoveBar(Random.Random(2) == 0 ? Form.TrB_thresh : Form.SB_wiggle);
    } else if (choice < 55) {
      MendSomewhere();
    } else {
      TypeSomewhere();
    }
    if (Random.Random(8) == 0) QTest::qWait(1);
    QCoreApplication::processEvents();
  }

  void CheckInvariants() {
    QCOMPARE(Depth, 0);
    QVERIFY2(Deepest <= 1, "a report opened inside another");
    QVERIFY(Form.Edit_size->text().isEmpty() || Form.Edit_size->text() == QStringLiteral("-") ||
            Form.Edit_size->text() != QStringLiteral("0"));
    for (QLineEdit* field : {Form.E_diffuse, Form.E_noise, Form.E_dScale}) QVERIFY(!field->text().isEmpty());
    const trevolin::TWorld& world = Form.World;
    const QString expectedLabel = world.StepCount > 0 ? QString::number(world.StepCount) : LabelBeforeSteps;
    QCOMPARE(Form.lbl_Steps->text(), expectedLabel);
    if (!world.Exists()) return;
    for (const trevolin::TAgent& agent : world.Agents) {
      QVERIFY(agent.GridX >= 0 && agent.GridX < world.Cols);
      QVERIFY(agent.GridY >= 0 && agent.GridY < world.Rows);
      QCOMPARE(agent.PosX, agent.GridX * world.CellSize + world.HalfCell);
      QVERIFY(agent.Heading >= 0 && agent.Heading <= 360);
    }
    for (const trevolin::TCell& cell : world.Cells.Flat()) {
      QVERIFY(std::isfinite(cell.Value));
      QVERIFY(cell.Level >= 0 && cell.Level <= 255);
    }
  }

  int Reports = 0;
  int CompletedClicks = 0;
  TForm1 Form;

 private:
  // Stands open for a while, as a message box does, so that ticks arrive meanwhile.
  void Report(const QString& text) {
    static const QRegularExpression message(QStringLiteral(
        "^('.*' is not a valid (integer|floating point) value|Invalid floating point operation|"
        "Floating point division by zero|Floating point overflow)\\.$"),
        QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(message.match(text).hasMatch(), qPrintable(text));
    ++Reports;
    Deepest = std::max(Deepest, ++Depth);
    QTest::qWait(2);
    --Depth;
  }

  void ClickSetup() {
    // The label keeps its text from before the setup until the next step completes.
    if (Form.World.StepCount > 0) LabelBeforeSteps = Form.lbl_Steps->text();
    Form.B_setup->click();
  }

  // A step from the button that reports nothing has completed: the field is then
  // shifted to a minimum of 0.
  void ClickOneStep() {
    const int reportsBefore = Reports;
    const bool hadWorld = Form.World.Exists();
    if (hadWorld && Form.World.StepCount > 0) LabelBeforeSteps = Form.lbl_Steps->text();
    Form.B_oneStep->click();
    if (!hadWorld || Reports != reportsBefore) return;
    ++CompletedClicks;
    for (const trevolin::TCell& cell : Form.World.Cells.Flat()) QVERIFY(cell.Value >= 0.0);
  }

  void MoveBar(QScrollBar* bar) {
    if (Random.Random(2) == 0) {
      bar->setValue(Random.Random(181));
    } else {
      bar->triggerAction(Random.Random(2) == 0 ? QAbstractSlider::SliderSingleStepAdd
                                                : QAbstractSlider::SliderPageStepSub);
    }
  }

  template <std::size_t N>
  QString Token(const char* const (&tokens)[N]) {
    return QString::fromLatin1(tokens[Random.Random(static_cast<std::int32_t>(N))]);
  }

  // The user puts a number that converts back into a field.
  void MendSomewhere() {
    static const std::vector<std::pair<QLineEdit* TForm1::*, std::vector<const char*>>> mends = {
        {&TForm1::Edit_size, {"2", "4", "4", "5", "8", "10"}},
        {&TForm1::Edit_anzAg, {"10", "3", "0"}},
        {&TForm1::E_diffuse, {"0.04", "0.04", "0", "0.2"}},
        {&TForm1::E_noise, {"4", "4", "0", "50"}},
        {&TForm1::E_dScale, {"0.1", "0.1", "1"}},
    };
    const auto& [field, texts] = mends[static_cast<std::size_t>(Random.Random(5))];
    const char* text = texts[static_cast<std::size_t>(Random.Random(static_cast<std::int32_t>(texts.size())))];
    (Form.*field)->selectAll();
    QTest::keyClicks(Form.*field, QString::fromLatin1(text));
  }

  void TypeSomewhere() {
    QLineEdit* const fields[] = {Form.Edit_anzAg, Form.Edit_size, Form.E_diffuse, Form.E_noise,
                                 Form.E_dScale};
    QLineEdit* field = fields[Random.Random(5)];
    const bool agents = field == Form.Edit_anzAg;
    switch (Random.Random(4)) {
      case 0:  // replace everything
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, agents ? Token(kAgentTokens) : Token(kTokens));
        break;
      case 1:  // delete the last character
        field->end(false);
        QTest::keyClick(field, Qt::Key_Backspace);
        break;
      case 2:  // a very long number
        field->selectAll();
        QTest::keyClicks(field, agents ? QStringLiteral("7") : QString(300, QLatin1Char('9')));
        break;
      default:  // append
        field->end(false);
        QTest::keyClicks(field, agents ? QString() : Token(kTokens));
        break;
    }
  }

  TRandomGenerator Random;
  QString LabelBeforeSteps;
  int Depth = 0;
  int Deepest = 0;
};

}  // namespace

class TRandomUseTest : public QObject {
  Q_OBJECT

 private slots:
  void thousandsOfActionsKeepTheWorldSound() {
    TMonkey monkey;
    for (int action = 0; action < kActions; ++action) {
      monkey.Act();
      monkey.CheckInvariants();
      if (QTest::currentTestFailed()) QFAIL(qPrintable(QStringLiteral("after action %1").arg(action)));
    }
    // The run exercised both sides: steps that completed and errors that were reported.
    QVERIFY(monkey.CompletedClicks > 0);
    QVERIFY(monkey.Reports > 0);
  }
};

QTEST_MAIN(TRandomUseTest)
#include "RandomUseTest.moc"
