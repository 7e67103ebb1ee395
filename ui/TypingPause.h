// Holds back the error that a half-typed number causes until the user pauses or
// leaves the field, so that a message box never takes the focus between two
// keystrokes: "-" on the way to "-1" is not worth a report, and keys typed while
// a box is open would be lost. While keys go into a field the steps read, the
// run waits as well: "1e30" on the way to "1e308" is a number, but not the one
// meant.
#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QLineEdit;

namespace trevolin {

class TTypingPause : public QObject {
  Q_OBJECT

 public:
  // How long the keys must rest before a held error is shown.
  static constexpr int kPauseMilliseconds = 1000;

  // report shows a held error once the pause has come, and answers false when it
  // cannot show one now (another report is open): the error is then held for
  // another pause.
  TTypingPause(std::function<bool(const QString& message)> report, QObject* parent);

  // Who reads a watched field: the setup, or every step.
  enum class TReader { Setup, Steps };

  // Follows the keys typed into edit.
  void Watch(QLineEdit* edit, TReader reader);

  // Whether message is the conversion error of the text the user is typing; if
  // so, it is held and shown after the pause, unless the text changes meanwhile.
  bool Holds(const QString& message);
  // Whether the keys have not rested yet since the last one.
  bool Awaits() const { return Pause.isActive(); }
  // Whether the steps must wait: keys are being typed into a field they read.
  bool HoldsSteps() const { return Typing != nullptr && StepFields.contains(Typing); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Typed(QLineEdit* edit);
  // Shows the held error if its text still stands, and ends the typing.
  void Release();

  std::function<bool(const QString&)> Report;
  QTimer Pause;
  QLineEdit* Typing = nullptr;  // the field the last key went to, until the pause
  QList<const QLineEdit*> StepFields;
  std::optional<QString> HeldMessage;
  QString HeldText;  // the text the held error is about
};

}  // namespace trevolin
