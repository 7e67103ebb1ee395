// The main window: the drawing panel, the controls that set up, run and steer
// the world, the step timer and the one place where errors reach the user. It
// holds the world and answers the world's parameter reads from its controls.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QMargins>
#include <QWidget>

#include "BusyCursor.h"
#include "DegreeBar.h"
#include "GroupBox.h"
#include "MeasuresWindow.h"
#include "RandomGenerator.h"
#include "World.h"
#include "WorldHost.h"

class QAction;
class QImage;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace trevolin {

class TFilmRecording;
class TLayerPanel;
class TTypingPause;
class TVisitsWindow;

// Shows one error to the user; the text is the error's message with its full
// stop. The window's own is a modal critical message box titled "Trevolin".
using TErrorReport = std::function<void(const QString& text)>;

// Asks for the file to save the panel's picture in, suggesting a name; empty
// when the user cancels. The window's own is a save-file dialog.
using TFileNameQuestion = std::function<QString(const QString& suggested)>;

// What the user answers when asked for a film: its file (empty when cancelled)
// and the steps between two frames.
struct TFilmAnswer {
  QString Path;
  std::int32_t Every = 1;
};
using TFilmQuestion = std::function<TFilmAnswer(const QString& suggested)>;

// The name "Save picture..." suggests for the picture after step.
QString PictureFileName(std::int32_t step);

class TForm1 : public QWidget, public TWorldHost {
  Q_OBJECT

 public:
  // With a seed every setup starts that seed's random sequence, so that a run
  // can be repeated; without one every setup takes a new seed from the clock.
  explicit TForm1(std::optional<std::uint64_t> seed = std::nullopt);
  ~TForm1() override;

  TLayerPanel* ZeichenPanel;
  TGroupBox* RadioGroup1;
  QRadioButton* rb_rulette;
  TGroupBox* GroupBox1;
  QPushButton* B_setup;
  QPushButton* B_stop;
  QPushButton* B_oneStep;
  QLineEdit* Edit_anzAg;
  QLabel* Lbl_TextAnzahl;
  QLineEdit* Edit_size;
  QLabel* Label2;
  QRadioButton* rb_hill;
  TGroupBox* GroupBox2;
  QLabel* lbl_Steps;
  QTimer* Timer1;
  TGroupBox* GroupBox3;
  TDegreeBar* TrB_thresh;
  QLabel* Label1;
  QLabel* Lbl_B;
  TDegreeBar* SB_wiggle;
  QLabel* Label3;
  QLabel* Lbl_wiggle;
  QLineEdit* E_diffuse;
  QLabel* Label5;
  QLineEdit* E_noise;
  QLabel* Label6;
  QLineEdit* E_dScale;
  QLabel* Label4;

 private:
  TRandomGenerator Random;  // reseeded at every setup

 public:
  TWorld World;

  // Replaces the message box, for instance by a recorder in tests.
  void SetErrorReport(TErrorReport report) { ErrorReport = std::move(report); }
  // Replaces the save dialog, for instance by a fixed answer in tests.
  void SetFileNameQuestion(TFileNameQuestion question) { FileNameQuestion = std::move(question); }
  // Replaces the film dialogs, for instance by a fixed answer in tests.
  void SetFilmQuestion(TFilmQuestion question) { FilmQuestion = std::move(question); }
  // Steps that take at least this long show the busy cursor while the steps after
  // them run, as do all steps of worlds of at least slowWorld cells x agents.
  void SetSlowStep(std::chrono::milliseconds slow) { Busy.SetSlowStep(slow); }
  void SetSlowWorld(std::int64_t slowWorld) { Busy.SetSlowWorld(slowWorld); }

  // The panel's context menu; "Save picture..." also answers Ctrl+S, the
  // measures Ctrl+M, the visits Ctrl+I.
  QAction* SavePictureAction;
  QAction* CopyPictureAction;
  QAction* CopyCommandAction;
  QAction* RecordFilmAction;  // "Record film..." or, while recording, "Stop recording"
  QAction* MeasuresAction;
  QAction* VisitsAction;
  // The picture the panel shows, into a PNG file the user names or onto the
  // clipboard; nothing while there is no world.
  void SavePicture();
  void CopyPicture();
  // The trevolin-batch command that repeats the world on the panel, onto the clipboard.
  void CopyCommandLine();
  // Starts a film the user names, or stops the one being recorded.
  void RecordOrStopFilm();
  // Opens the measures window, or brings it up.
  void ShowMeasures();
  TMeasuresWindow* Measures() const { return MeasuresView; }
  // Opens the visits window, or brings it up.
  void ShowVisits();
  TVisitsWindow* Visits() const { return VisitsView; }
  const TMeasureLog& MeasureLog() const { return Log; }

  // Whether the user is typing: an error the typed text causes waits till the pause.
  bool AwaitsTypingPause() const;

  // The seed the world on the panel was set up with: the one given, or one taken
  // from the clock at the setup.
  std::uint64_t SetupSeed() const { return FSetupSeed; }

  void FormCreate();
  void FormDestroy();
  void B_setupClick();
  void B_stopClick();
  void B_oneStepClick();
  void Timer1Timer();
  void TrB_threshChange();
  void SB_wiggleChange();
  void Edit_sizeChange();
  void E_diffuseChange();
  void E_noiseChange();
  void E_dScaleChange();

  // The parameter reads of the world.
  std::string Edit_sizeText() const override;
  std::string Edit_anzAgText() const override;
  std::string E_diffuseText() const override;
  std::string E_noiseText() const override;
  std::string E_dScaleText() const override;
  std::int32_t TrB_threshPosition() const override;
  std::int32_t SB_wigglePosition() const override;
  bool rb_ruletteChecked() const override;
  bool rb_hillChecked() const override;
  std::int32_t ZeichenPanelWidth() const override;
  std::int32_t ZeichenPanelHeight() const override;
  char DecimalSeparator() const override;
  std::unique_ptr<TCanvas> CreateLayer(std::int32_t width, std::int32_t height) override;
  void SetZeichenPanelEnabled(bool enabled) override;
  void SetStepsCaption(const std::string& caption) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Where a window manager frames the window, sizes the inside so that the
  // window with its frame is as large as stored; the frame becomes known only
  // after the window is shown, and only a change of the frame refits.
  void FitOuterSize();
  // The agent layer over the cell layer, as the panel shows them; needs a world.
  QImage ShownPicture() const;

  void CreateControls();
  void SetTabOrder();
  void SetToolTips();
  void CreatePictureActions();
  void CreateRunActions();
  void BindHandlers();

  // A new world from the controls, with a seed of its own.
  void BuildWorld();
  // One step of the world, if there is one; a completed step forgets the
  // error of the last tick and goes to the measures and the film.
  void StepWorld();
  void AfterStep();
  void StopFilm();
  // "Trevolin", with what the window is in: a failed step, a recording.
  void UpdateTitle();
  // Runs a world operation and returns the message of what it threw, if anything.
  std::optional<QString> Attempt(const std::function<void()>& operation);
  // Runs a world operation and reports what it threw.
  void ReportFailure(const std::function<void()>& operation);
  void Report(const QString& message);

  std::optional<std::uint64_t> FixedSeed;
  std::uint64_t FSetupSeed = 0;
  TErrorReport ErrorReport;
  TFileNameQuestion FileNameQuestion;
  TFilmQuestion FilmQuestion;
  TTypingPause* TypingPause;
  TMeasureLog Log;
  TMeasuresWindow* MeasuresView = nullptr;
  TVisitsWindow* VisitsView = nullptr;
  std::unique_ptr<TFilmRecording> Film;
  // The step that failed last and its error, until a setup or a completed step.
  struct TFailedStep {
    std::int32_t Step = 0;
    QString Message;
  };
  std::optional<TFailedStep> FailedStep;
  TBusyCursor Busy;
  QMargins FittedFrame;                  // the frame the inside was last fitted to
  bool ModalOpen = false;                // a report or the save dialog is open: no tick steps
  std::optional<QString> LastTickError;  // what the last tick failed with, until a step completes
};

}  // namespace trevolin
