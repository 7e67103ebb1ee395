/*
 * Builds the main window in code and runs the simulated world behind it. Ticks of Timer1 and the
 * one-step button both go through StepWorld, which times the step, keeps the busy cursor right and
 * hands the finished step to the log and to a film being recorded. Exceptions become text in
 * Attempt, and Report shows them. Boxes and dialogs run their own event loop, so ModalOpen is set
 * around them and ticks do nothing meanwhile. Controls get their defaults before BindHandlers
 * connects them, and FormCreate builds the first world last of all.
 */
#include "CellForm.h"

#include <algorithm>
#include <exception>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>

#include "ControlRules.h"
#include "DegreeBar.h"
#include "FilmRecording.h"
#include "GroupBox.h"
#include "LayerPanel.h"
#include "PanelPicture.h"
#include "RasterLayer.h"
#include "RunCommand.h"
#include "ToolTipText.h"
#include "TypingPause.h"
#include "VisitsWindow.h"

namespace trevolin {

namespace {

// The outer size, window frame included; FitOuterSize takes the frame off to get the size Qt is
// given.
constexpr int kWindowWidth = 734;
constexpr int kWindowHeight = 455;

// The parent owns the control and deletes it, and left and top count from the parent's corner, not
// the window's.
template <typename TControl>
TControl* Create(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* control = new TControl(parent);
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(left, top, width, height);
  return control;
}

TGroupBox* CreateFrame(QWidget* parent, const char* name, int left, int top, int width,
                       int height, const char* title) {
  auto* frame = Create<TGroupBox>(parent, name, left, top, width, height);
  frame->setTitle(QString::fromLatin1(title));
  return frame;
}

QPushButton* CreateButton(QWidget* parent, const char* name, int left, const char* caption) {
  auto* button = Create<QPushButton>(parent, name, left, 16, 75, 25);
  button->setText(QString::fromLatin1(caption));
  // Return and Enter click the focused button, as Space does: outside a dialog
  // Qt's buttons take Return only when they are auto-default.
  button->setAutoDefault(true);
  return button;
}

// Both radio buttons are children of the form, not of the frame drawn around them, so left and the
// fixed top are window coordinates. Sharing a parent also makes them exclude each other.
QRadioButton* CreateRadioButton(QWidget* parent, const char* name, int left,
                                const char* caption) {
  auto* button = Create<QRadioButton>(parent, name, left, 208, 81, 17);
  button->setText(QString::fromLatin1(caption));
  return button;
}

// The text is set before any handler is connected, so a default runs no correction.
QLineEdit* CreateEdit(QWidget* parent, const char* name, int top, const QString& text) {
  auto* edit = Create<QLineEdit>(parent, name, 8, top, 41, 20);
  edit->setText(text);
  return edit;
}

// Labels size themselves to their caption, whatever the font.
void SetCaption(QLabel* label, const QString& caption) {
  label->setText(caption);
  label->adjustSize();
}

QLabel* CreateLabel(QWidget* parent, const char* name, int left, int top, const char* caption) {
  // The size of zero is a placeholder; SetCaption gives the label its real one.
  auto* label = Create<QLabel>(parent, name, left, top, 0, 0);
  SetCaption(label, QString::fromLatin1(caption));
  return label;
}

// A horizontal bar over whole degrees 0..180.
TDegreeBar* CreateDegreeBar(QWidget* parent, const char* name, int left, int position) {
  auto* bar = Create<TDegreeBar>(parent, name, left, 48, 113, 17);
  // The range must come before the value: Qt's default maximum of 99 would cut a position of 157
  // down to it.
  bar->setRange(0, kDegreesMax);
  bar->setSingleStep(1);
  bar->setPageStep(5);
  bar->setValue(position);
  return bar;
}

// Tahoma, 10 pixels high. Where Tahoma is missing, DejaVu Sans Condensed comes
// closest to its widths, so that the captions fit their places.
QFont WindowFont() {
  QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"));
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(10);
  return font;
}

// Widens frame where the font needs it, so that caption, placed for a bar's
// position in degrees, shows every position whole inside the frame's line.
void FitDegreeCaption(QGroupBox* frame, const QLabel* caption) {
  constexpr int kFrameLine = 2;  // the etched line's width
  int widest = 0;
  // Every position is measured, since in a proportional font the largest number need not be the
  // widest.
  for (int position = 0; position <= kDegreesMax; ++position) {
    widest = std::max(widest, caption->fontMetrics()
                                  .boundingRect(0, 0, 2000, 2000, Qt::AlignLeft,
                                                QString::fromStdString(GradCaption(position)))
                                  .width());
  }
  // The caption is a child of the frame, so its x already counts from the frame's left edge. The
  // frame is never made narrower.
  frame->resize(std::max(frame->width(), caption->x() + widest + kFrameLine), frame->height());
}

// The separator the core parses decimal texts with. A separator outside ASCII
// cannot be handed to it, so such locales get the point.
char LocaleDecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  // Must match what the decimal fields are filled and read with, so LocaleDecimal, the tool tips
  // and DecimalSeparator all ask here.
  return point.size() == 1 && point[0].unicode() < 0x80 ? point[0].toLatin1() : '.';
}

// A decimal default, stored with a comma, in the form the user's locale reads.
QString LocaleDecimal(const char* commaText) {
  // In a locale with a point, "0,04" becomes "0.04".
  return QString::fromLatin1(commaText).replace(QLatin1Char(','),
                                                QLatin1Char(LocaleDecimalSeparator()));
}

// setText fires textChanged and so leads back here; the nesting ends as soon as
// CorrectedDecimalText has nothing to change.
void ZeroWhenEmpty(QLineEdit* edit) {
  if (const auto corrected = CorrectedDecimalText(edit->text().toStdString())) {
    edit->setText(QString::fromStdString(*corrected));
  }
}

// The save-file dialog for a PNG picture, opening on the suggested name.
QString AskPictureFileName(QWidget* parent, const QString& suggested) {
  return QFileDialog::getSaveFileName(parent, QStringLiteral("Save picture"), suggested,
                                      QStringLiteral("PNG pictures (*.png)"));
}

// The save-file dialog for a film, then the steps between two frames; an empty
// path when the user cancels either.
TFilmAnswer AskFilm(QWidget* parent, const QString& suggested) {
  TFilmAnswer answer;
  answer.Path = QFileDialog::getSaveFileName(
      parent, QStringLiteral("Record film"), suggested,
      QStringLiteral("MP4 films, H.264 (*.mp4);;Lossless films, FFV1 (*.mkv)"));
  // A cancelled file dialog ends the matter before the second question is asked.
  if (answer.Path.isEmpty()) return answer;
  bool ok = false;
  answer.Every = QInputDialog::getInt(parent, QStringLiteral("Record film"),
                                      QStringLiteral("A frame every how many steps?"), 1, 1,
                                      1000000, 1, &ok);
  // The empty path is the one sign of cancelling that RecordOrStopFilm looks for, so it has to
  // cover this question too.
  if (!ok) answer.Path.clear();
  return answer;
}

// The modal critical message box titled "Trevolin" with an OK button.
void ShowErrorBox(QWidget* parent, const QString& text) {
  // exec returns when the box is closed and lets events through until then, so callers go through
  // Report, which sets ModalOpen.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Trevolin"), text, QMessageBox::Ok,
                  parent);
  box.exec();
}

}  // namespace

// Step 120 gives trevolin-step-120.png.
QString PictureFileName(std::int32_t step) {
  return QStringLiteral("trevolin-step-%1.png").arg(step);
}

// World is given the form while no control exists yet, so nothing may build the world before
// CreateControls has run. The order below matters further on: tab order, tool tips and actions
// need the controls, BindHandlers comes after the defaults are set, and FormCreate reads the
// finished form.
TForm1::TForm1(std::optional<std::uint64_t> seed)
    : Random(seed),
      World(*this, Random),
      FixedSeed(seed),
      ErrorReport([this](const QString& text) { ShowErrorBox(this, text); }),
      FileNameQuestion([this](const QString& suggested) {
        return AskPictureFileName(this, suggested);
      }),
      FilmQuestion([this](const QString& suggested) { return AskFilm(this, suggested); }),
      TypingPause(new TTypingPause(
          [this](const QString& message) {
            // Refuses while another box or dialog is open, so that two never stack up; the result
            // tells whether the message was shown.
            if (ModalOpen) return false;
            Report(message);
            return true;
          },
          this)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Trevolin"));
  move(0, 0);
  resize(kWindowWidth, kWindowHeight);
  setFont(WindowFont());
  CreateControls();
  SetTabOrder();
  SetToolTips();
  CreatePictureActions();
  CreateRunActions();
  BindHandlers();
  // Ticks arrive only from an event loop. If FormCreate reports an error, its box runs one early,
  // but ModalOpen turns those ticks away.
  Timer1->start();
  FormCreate();
}

TForm1::~TForm1() {
  // A window closed by the user has finished its film already (closeEvent); one
  // destroyed without closing finishes it here, where no box can show an error.
  if (Film) {
    // Attempt keeps an exception from leaving the destructor, which would end the program.
    if (const std::optional<QString> error = Attempt([this] { Film->Finish(); })) {
      qWarning("%s", qPrintable(*error));
    }
  }
  delete MeasuresView;  // before the log it shows
  FormDestroy();
}

// The window manager may add or change the frame at any of these moments, so showing, moving and
// resizing each check it again.
void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FitOuterSize();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The film is finished while its errors can still be shown.
  if (Film) StopFilm();
  QWidget::closeEvent(event);
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitOuterSize();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitOuterSize();
}

// Keeps the window with its frame at the fixed outer size. With a frame of 1 pixel left, right and
// below and 30 above, the inside becomes 732 x 424.
void TForm1::FitOuterSize() {
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  // QRect's right and bottom lie one pixel inside the true edge; in these differences that cancels
  // out.
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
  if (frame == FittedFrame) return;
  // Stored before the resize, whose own resizeEvent comes back here and must find the frame
  // already fitted, or the calls would go on without end.
  FittedFrame = frame;
  resize(kWindowWidth - frame.left() - frame.right(), kWindowHeight - frame.top() - frame.bottom());
}

// Handlers are not connected yet, so values can be set here freely. Creation order is also
// stacking order: the frame RadioGroup1 has to come before the radio buttons that lie on top of
// it.
void TForm1::CreateControls() {
  ZeichenPanel = new TLayerPanel(World, this);
  ZeichenPanel->setObjectName(QStringLiteral("ZeichenPanel"));
  ZeichenPanel->setGeometry(8, 9, 404, 404);
  RadioGroup1 = CreateFrame(this, "RadioGroup1", 440, 184, 257, 49, "sniff chemicals with");
  rb_rulette = CreateRadioButton(this, "rb_rulette", 448, "rulette wheel");
  rb_rulette->setEnabled(false);

  GroupBox1 = CreateFrame(this, "GroupBox1", 440, 8, 257, 113, "setup settings");
  B_setup = CreateButton(GroupBox1, "B_setup", 6, "new Setup");
  B_stop = CreateButton(GroupBox1, "B_stop", 86, "start / stop");
  B_oneStep = CreateButton(GroupBox1, "B_oneStep", 166, "one step");
  Edit_anzAg = CreateEdit(GroupBox1, "Edit_anzAg", 56, QStringLiteral("10"));
  Lbl_TextAnzahl = CreateLabel(GroupBox1, "Lbl_TextAnzahl", 54, 60, ": number of agents for setup");
  Edit_size = CreateEdit(GroupBox1, "Edit_size", 80, QStringLiteral("4"));
  Label2 = CreateLabel(GroupBox1, "Label2", 54, 84, ": cell size -> number of cells ");

  // A child of the form like rb_rulette, placed over RadioGroup1 in window coordinates.
  rb_hill = CreateRadioButton(this, "rb_hill", 576, "hill climbing");
  rb_hill->setChecked(true);

  GroupBox2 = CreateFrame(this, "GroupBox2", 440, 136, 257, 41, "timesteps");
  // The caption is a placeholder until SetStepsCaption replaces it.
  lbl_Steps = CreateLabel(GroupBox2, "lbl_Steps", 72, 18, "lbl_Steps");
  lbl_Steps->setAlignment(Qt::AlignCenter);
  lbl_Steps->setLayoutDirection(Qt::RightToLeft);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setTimerType(Qt::PreciseTimer);
  // A step that takes longer than this does not pile up ticks; the next one simply follows when
  // the event loop is reached again.
  Timer1->setInterval(1);

  GroupBox3 = CreateFrame(this, "GroupBox3", 440, 240, 257, 169, "interaction parameters");
  TrB_thresh = CreateDegreeBar(GroupBox3, "TrB_thresh", 8, 157);
  Label1 = CreateLabel(GroupBox3, "Label1", 8, 29, "angle threshold :");
  // Stands until FormCreate calls TrB_threshChange; Lbl_wiggle waits for SB_wiggleChange in the
  // same way.
  Lbl_B = CreateLabel(GroupBox3, "Lbl_B", 90, 29, "___");
  SB_wiggle = CreateDegreeBar(GroupBox3, "SB_wiggle", 136, 0);
  Label3 = CreateLabel(GroupBox3, "Label3", 136, 29, "wiggle threshold :");
  Lbl_wiggle = CreateLabel(GroupBox3, "Lbl_wiggle", 226, 29, "___");
  // At the stored width, 10 Grad and more would be cut off at the frame.
  FitDegreeCaption(GroupBox3, Lbl_wiggle);
  E_diffuse = CreateEdit(GroupBox3, "E_diffuse", 88, LocaleDecimal("0,04"));
  Label5 = CreateLabel(GroupBox3, "Label5", 56, 92, ": diffusion strength");
  E_noise = CreateEdit(GroupBox3, "E_noise", 114, LocaleDecimal("4"));
  Label6 = CreateLabel(GroupBox3, "Label6", 56, 118, ": noise strength");
  E_dScale = CreateEdit(GroupBox3, "E_dScale", 140, LocaleDecimal("0,1"));
  Label4 = CreateLabel(GroupBox3, "Label4", 56, 144, ": distance scaling");
}

void TForm1::SetTabOrder() {
  QWidget* const chain[] = {rb_rulette, B_setup,    B_stop,    B_oneStep, Edit_anzAg, Edit_size,
                            rb_hill,    TrB_thresh, SB_wiggle, E_diffuse, E_noise,    E_dScale};
  // The pairs must be linked from front to back, as each call moves its second widget to directly
  // after its first. Linked in another order, earlier pairs would be pulled apart.
  for (std::size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TForm1::SetToolTips() {
  // The shared ending of the three decimal fields' tips, naming the separator that is really
  // accepted, which may differ from the locale's own.
  const QString decimal = QStringLiteral(" A decimal number written with '%1'; read at the next step.")
                              .arg(QLatin1Char(LocaleDecimalSeparator()));
  const std::pair<QWidget*, QString> tips[] = {
      {B_setup, QStringLiteral("Builds a new world from the number of agents and the cell size. A "
                               "running run goes on with the new world.")},
      {B_stop, QStringLiteral("Stops the run, or starts it again: a step every millisecond.")},
      {B_oneStep, QStringLiteral("Runs one step, whether the run is going or stopped.")},
      {Edit_anzAg, QStringLiteral("Number of agents, a whole number; 0 or less gives a world "
                                  "without agents. Read at the next \"new Setup\".")},
      {Edit_size, QStringLiteral("Edge of a cell in pixels, a whole number 1..10; the panel holds "
                                 "404 / cell size cells a side. Read at the next \"new Setup\".")},
      {rb_rulette, QStringLiteral("Steering by a roulette wheel: each agent steps towards a sensed "
                                  "cell drawn in proportion to its share. Not selectable.")},
      {rb_hill, QStringLiteral("Steering by hill climbing: each agent steps towards the sensed cell "
                               "with the largest share of the field.")},
      {TrB_thresh, QStringLiteral("Angle threshold: the half-width of the sensing sector either "
                                  "side of an agent's heading, in degrees 0..180. Read at the next "
                                  "step.")},
      {SB_wiggle, QStringLiteral("Wiggle threshold: after steering, each agent turns its heading by "
                                 "a random angle of up to this many degrees either way, 0..180. "
                                 "Read at the next step.")},
      {E_diffuse, QStringLiteral("Diffusion strength: every step each cell gains this times the "
                                 "mean of its eight neighbours; no unit, any value.") +
                      decimal},
      {E_noise, QStringLiteral("Noise strength: each sensed value is off by a random amount of up to "
                               "half this either way; no unit, any value.") +
                    decimal},
      {E_dScale, QStringLiteral("Distance scaling: every step each cell grows, for every agent, by "
                                "sqrt(distance x scaling), the distance in pixels from the cell to "
                                "the agent; no unit, 0 or more.") +
                     decimal},
  };
  for (const auto& [control, tip] : tips) control->setToolTip(ToolTipText(tip));
}

// The actions belong to the panel, whose context menu is made from its action list in the order of
// adding. CreateRunActions therefore has to run after this for its entries to come below these.
void TForm1::CreatePictureActions() {
  SavePictureAction = new QAction(QStringLiteral("Save picture..."), ZeichenPanel);
  SavePictureAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  // The shortcut works wherever in the window the focus is, not just on the panel.
  SavePictureAction->setShortcutContext(Qt::WindowShortcut);
  CopyPictureAction = new QAction(QStringLiteral("Copy picture"), ZeichenPanel);
  ZeichenPanel->addAction(SavePictureAction);
  ZeichenPanel->addAction(CopyPictureAction);
  ZeichenPanel->setContextMenuPolicy(Qt::ActionsContextMenu);
  ZeichenPanel->setToolTip(ToolTipText(
      QStringLiteral("The field and the agents. Right-click to save or copy the picture, copy "
                     "the command that repeats the run, record a film or follow the measures "
                     "and the visits.")));
  connect(SavePictureAction, &QAction::triggered, this, &TForm1::SavePicture);
  connect(CopyPictureAction, &QAction::triggered, this, &TForm1::CopyPicture);
}

void TForm1::CreateRunActions() {
  CopyCommandAction = new QAction(QStringLiteral("Copy command line"), ZeichenPanel);
  RecordFilmAction = new QAction(QStringLiteral("Record film..."), ZeichenPanel);
  MeasuresAction = new QAction(QStringLiteral("Measures"), ZeichenPanel);
  MeasuresAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  MeasuresAction->setShortcutContext(Qt::WindowShortcut);
  VisitsAction = new QAction(QStringLiteral("Visits"), ZeichenPanel);
  VisitsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  VisitsAction->setShortcutContext(Qt::WindowShortcut);
  // This order is the order of the menu entries.
  for (QAction* action : {CopyCommandAction, RecordFilmAction, MeasuresAction, VisitsAction}) {
    ZeichenPanel->addAction(action);
  }
  connect(CopyCommandAction, &QAction::triggered, this, &TForm1::CopyCommandLine);
  connect(RecordFilmAction, &QAction::triggered, this, &TForm1::RecordOrStopFilm);
  connect(MeasuresAction, &QAction::triggered, this, &TForm1::ShowMeasures);
  connect(VisitsAction, &QAction::triggered, this, &TForm1::ShowVisits);
  // The reader tells the typing pause who uses a field's number: the next setup for these two,
  // each step for the three below.
  for (QLineEdit* edit : {Edit_anzAg, Edit_size}) TypingPause->Watch(edit, TTypingPause::TReader::Setup);
  for (QLineEdit* edit : {E_diffuse, E_noise, E_dScale}) {
    TypingPause->Watch(edit, TTypingPause::TReader::Steps);
  }
}

// Called once, after the controls have their defaults; connecting twice would run each handler
// twice per signal.
void TForm1::BindHandlers() {
  connect(B_setup, &QPushButton::clicked, this, &TForm1::B_setupClick);
  connect(B_stop, &QPushButton::clicked, this, &TForm1::B_stopClick);
  connect(B_oneStep, &QPushButton::clicked, this, &TForm1::B_oneStepClick);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(TrB_thresh, &QScrollBar::valueChanged, this, &TForm1::TrB_threshChange);
  connect(SB_wiggle, &QScrollBar::valueChanged, this, &TForm1::SB_wiggleChange);
  connect(Edit_size, &QLineEdit::textChanged, this, &TForm1::Edit_sizeChange);
  connect(E_diffuse, &QLineEdit::textChanged, this, &TForm1::E_diffuseChange);
  connect(E_noise, &QLineEdit::textChanged, this, &TForm1::E_noiseChange);
  connect(E_dScale, &QLineEdit::textChanged, this, &TForm1::E_dScaleChange);
}

// The bars got their positions before their handlers were connected, so the captions are filled by
// calling the handlers directly.
void TForm1::FormCreate() {
  ReportFailure([this] {
    BuildWorld();
    TrB_threshChange();
    SB_wiggleChange();
  });
}

// The panel was built on World, a member. Left to Qt it would be deleted with the other children
// in the base destructor, after World is gone, so it is deleted here.
void TForm1::FormDestroy() {
  World.ClearWorld();
  delete ZeichenPanel;
  ZeichenPanel = nullptr;
}

void TForm1::B_setupClick() {
  ReportFailure([this] {
    // Comes before ClearWorld, so that a count it rejects leaves the present world standing.
    CheckAgentCount(Edit_anzAgText());
    World.ClearWorld();
    BuildWorld();
  });
  // Outside the guarded part, so the panel is repainted after a failure too, when the old world
  // may already be cleared.
  ZeichenPanel->update(ZeichenPanel->contentsRect());
}

void TForm1::B_stopClick() {
  if (Timer1->isActive()) {
    Timer1->stop();
    // During a run AfterStep leaves the busy cursor on between slow steps; with no further step
    // coming, it has to be taken off here.
    Busy.Hide();
  } else {
    Timer1->start();
  }
}

// Unlike a tick, a click reports its failure every time, even the same one again.
void TForm1::B_oneStepClick() {
  ReportFailure([this] { StepWorld(); });
}

void TForm1::Timer1Timer() {
  // A report or the save dialog runs its own event loop, in which the timer goes
  // on ticking. Nor does a tick read a number the user is still typing.
  if (ModalOpen || TypingPause->HoldsSteps()) return;
  const std::optional<QString> error = Attempt([this] { StepWorld(); });
  // The same failure tick after tick is shown once, so the user can mend it.
  if (!error || error == LastTickError) return;
  // Set before Holds is asked, so a message held back is not brought up again by the next tick.
  // StepWorld clears it after a good step, so the same failure later on is reported anew.
  LastTickError = error;
  if (TypingPause->Holds(*error)) return;
  Report(*error);
}

void TForm1::TrB_threshChange() {
  SetCaption(Lbl_B, QString::fromStdString(GradCaption(TrB_thresh->value())));
}

void TForm1::SB_wiggleChange() {
  SetCaption(Lbl_wiggle, QString::fromStdString(GradCaption(SB_wiggle->value())));
}

// The nested call catches and handles its own error, so the outer one does not report it a second
// time.
void TForm1::Edit_sizeChange() {
  // Setting the text runs this handler again, nested, on the new text.
  const std::optional<QString> error = Attempt([this] {
    if (const auto corrected = CorrectedCellSizeText(Edit_sizeText())) {
      Edit_size->setText(QString::fromStdString(*corrected));
    }
  });
  // "-" on the way to "-1" is reported only if the user stops there.
  if (error && !TypingPause->Holds(*error)) Report(*error);
}

void TForm1::E_diffuseChange() { ZeroWhenEmpty(E_diffuse); }

void TForm1::E_noiseChange() { ZeroWhenEmpty(E_noise); }

void TForm1::E_dScaleChange() { ZeroWhenEmpty(E_dScale); }

// These getters read the controls at the moment of the call and keep no copy, so a caller gets
// what is typed right then, unparsed and possibly not a number.
std::string TForm1::Edit_sizeText() const { return Edit_size->text().toStdString(); }
std::string TForm1::Edit_anzAgText() const { return Edit_anzAg->text().toStdString(); }
std::string TForm1::E_diffuseText() const { return E_diffuse->text().toStdString(); }
std::string TForm1::E_noiseText() const { return E_noise->text().toStdString(); }
std::string TForm1::E_dScaleText() const { return E_dScale->text().toStdString(); }
std::int32_t TForm1::TrB_threshPosition() const { return TrB_thresh->value(); }
std::int32_t TForm1::SB_wigglePosition() const { return SB_wiggle->value(); }
bool TForm1::rb_ruletteChecked() const { return rb_rulette->isChecked(); }
bool TForm1::rb_hillChecked() const { return rb_hill->isChecked(); }
std::int32_t TForm1::ZeichenPanelWidth() const { return ZeichenPanel->width(); }
std::int32_t TForm1::ZeichenPanelHeight() const { return ZeichenPanel->height(); }
char TForm1::DecimalSeparator() const { return LocaleDecimalSeparator(); }

// The caller owns the layer.
std::unique_ptr<TCanvas> TForm1::CreateLayer(std::int32_t width, std::int32_t height) {
  return std::make_unique<TRasterLayer>(width, height);
}

void TForm1::SetZeichenPanelEnabled(bool enabled) { ZeichenPanel->setEnabled(enabled); }

void TForm1::SetStepsCaption(const std::string& caption) {
  SetCaption(lbl_Steps, QString::fromStdString(caption));
}

void TForm1::SavePicture() {
  if (!World.Exists()) return;
  // The picture shown when the user asked, whatever the ticks would do meanwhile.
  const QImage picture = ShownPicture();
  // Taken before the dialog opens, like the picture, so that the name and the contents belong to
  // the same step.
  const QString suggested = PictureFileName(World.StepCount);
  QString path;
  {
    // The old value comes back at the end of the block, even if the question throws.
    const QScopedValueRollback<bool> modal(ModalOpen, true);
    path = FileNameQuestion(suggested);
  }
  if (path.isEmpty()) return;
  ReportFailure([&] { WritePng(picture, path.toStdString()); });
}

void TForm1::CopyPicture() {
  if (!World.Exists()) return;
  QApplication::clipboard()->setImage(ShownPicture());
}

bool TForm1::AwaitsTypingPause() const { return TypingPause->Awaits(); }

void TForm1::CopyCommandLine() {
  if (!World.Exists()) return;
  QApplication::clipboard()->setText(BatchCommand(*this));
}

// One action both starts and stops: a film in progress is finished, otherwise a new one is asked
// for.
void TForm1::RecordOrStopFilm() {
  if (Film) {
    StopFilm();
    return;
  }
  if (!World.Exists()) return;
  TFilmAnswer answer;
  {
    const QScopedValueRollback<bool> modal(ModalOpen, true);
    answer = FilmQuestion(QStringLiteral("trevolin-film.mp4"));
  }
  if (answer.Path.isEmpty()) return;
  ReportFailure([&] {
    // If opening the film throws, Film stays empty and UpdateTitle below shows no recording. The
    // interval is raised to at least 1, whatever answer came back.
    Film = std::make_unique<TFilmRecording>(answer.Path.toStdString(), std::max(answer.Every, 1),
                                            World);
  });
  UpdateTitle();
}

void TForm1::StopFilm() {
  // Gone before the report, so that no tick records into it meanwhile.
  const std::unique_ptr<TFilmRecording> film = std::move(Film);
  UpdateTitle();
  ReportFailure([&] { film->Finish(); });
}

void TForm1::ShowMeasures() {
  // Made on first use and kept; later calls bring the same window back to the front.
  if (MeasuresView == nullptr) {
    MeasuresView = new TMeasuresWindow(
        Log, World, [this](const QString& message) { Report(message); }, this);
  }
  MeasuresView->show();
  MeasuresView->raise();
}

void TForm1::ShowVisits() {
  if (VisitsView == nullptr) VisitsView = new TVisitsWindow(World, Log, this);
  VisitsView->show();
  VisitsView->raise();
}

// Builds the title and the menu text afresh from FailedStep and Film, so it must be called after
// either changes. Both parts can show at once, the failure first.
void TForm1::UpdateTitle() {
  QString title = QStringLiteral("Trevolin");
  if (FailedStep) {
    // The message is filled in last, so a percent sign followed by a digit inside it is not taken
    // for a place to fill.
    title += QStringLiteral(" - a step failed at step %1: %2")
                 .arg(FailedStep->Step)
                 .arg(FailedStep->Message);
  }
  if (Film) {
    title += QStringLiteral(" - recording %1")
                 .arg(QFileInfo(QString::fromStdString(Film->Path())).fileName());
  }
  setWindowTitle(title);
  RecordFilmAction->setText(Film ? QStringLiteral("Stop recording")
                                 : QStringLiteral("Record film..."));
}

// Every setup, first or later, comes through here. The log and the failure mark are cleared before
// SetupWorld, so they are gone even if it throws.
void TForm1::BuildWorld() {
  // A seed of its own for every setup, so that the copied command repeats it.
  FSetupSeed = FixedSeed ? *FixedSeed : TRandomGenerator().Seed();
  // Reseeded before SetupWorld, so that random numbers drawn during setup follow from the seed as
  // well.
  Random = TRandomGenerator(FSetupSeed);
  Log.Restart();
  FailedStep.reset();
  UpdateTitle();
  World.SetupWorld();
}

QImage TForm1::ShownPicture() const {
  return PanelPicture(RasterOf(World.CellLayer), RasterOf(World.AgentLayer));
}

// Runs one step for the timer or the button and lets its exception through to the caller, which
// decides how to report it. Without a world, as after a failed setup, it does nothing.
void TForm1::StepWorld() {
  if (!World.Exists()) return;
  // Marked before the step, so that what a failing step painted shows as well.
  ZeichenPanel->update(ZeichenPanel->contentsRect());
  Busy.BeforeStep(World);
  QElapsedTimer clock;
  clock.start();
  // Runs on every way out, including a throw, and then before the caller's report opens. The time
  // covers the log and the film frame as well as SimStep.
  const auto timed = qScopeGuard([&] {
    Busy.AfterStep(World, std::chrono::milliseconds(clock.elapsed()), Timer1->isActive());
  });
  try {
    World.SimStep();
  } catch (const std::exception& error) {
    // StepCount still names the last finished step: at 12, the title says step 13 failed.
    FailedStep = TFailedStep{World.StepCount + 1, QString::fromStdString(error.what())};
    UpdateTitle();
    // Thrown on so that Attempt can turn it into text; the lines below, with the log and the film,
    // are skipped for a failed step.
    throw;
  }
  LastTickError.reset();
  AfterStep();
}

// Passes a finished step on. The log comes first, so it has the step even when the film fails.
void TForm1::AfterStep() {
  Log.AfterStep(World);
  // A good step takes the failure out of the title; the title is left alone when there was none.
  if (FailedStep) {
    FailedStep.reset();
    UpdateTitle();
  }
  if (!Film) return;
  try {
    Film->AfterStep(World);
  } catch (const EFilmError& error) {
    // Dropped before the report, so the title is already right behind the box and the next step
    // does not try the film again.
    Film.reset();
    UpdateTitle();
    Report(QString::fromStdString(error.what()));
  }
}

// Turns a std::exception into its text and returns nothing on success. Callers that may hold a
// message back use it directly, the others go through ReportFailure.
std::optional<QString> TForm1::Attempt(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const std::exception& error) {
    return QString::fromStdString(error.what());
  }
  return std::nullopt;
}

void TForm1::ReportFailure(const std::function<void()>& operation) {
  if (const std::optional<QString> error = Attempt(operation)) Report(*error);
}

void TForm1::Report(const QString& message) {
  // Restores the former value rather than false, so a report made while another box is open does
  // not let the ticks through too early.
  const QScopedValueRollback<bool> modal(ModalOpen, true);
  // The full stop is added here, so messages are kept without one, which LastTickError and Holds
  // compare as they are.
  ErrorReport(message + QLatin1Char('.'));
}

}  // namespace trevolin
