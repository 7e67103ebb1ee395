/*
 * Each key press or edit marks its field as the one being typed in and restarts a single-shot
 * timer. An error passed to Holds is kept together with the field's text. Release, reached by the
 * timeout, a focus loss, finished editing or a move to another field, reports it if that text is
 * unchanged.
 */
#include "TypingPause.h"

#include <QEvent>
#include <QLineEdit>

#include <utility>

namespace trevolin {

TTypingPause::TTypingPause(std::function<bool(const QString& message)> report, QObject* parent)
    : QObject(parent), Report(std::move(report)) {
  Pause.setSingleShot(true);
  Pause.setInterval(kPauseMilliseconds);
  connect(&Pause, &QTimer::timeout, this, &TTypingPause::Release);
}

void TTypingPause::Watch(QLineEdit* edit, TReader reader) {
  if (reader == TReader::Steps) StepFields << edit;
  // A key press is seen before the text changes and its change handler runs;
  // the edit signal covers pasting and the like.
  edit->installEventFilter(this);
  connect(edit, &QLineEdit::textEdited, this, [this, edit] { Typed(edit); });
  connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
    if (edit == Typing) Release();
  });
}

bool TTypingPause::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) Typed(static_cast<QLineEdit*>(watched));
  if (event->type() == QEvent::FocusOut && watched == Typing) Release();
  // False lets the field still handle the event itself.
  return false;
}

void TTypingPause::Typed(QLineEdit* edit) {
  if (Typing != nullptr && Typing != edit) Release();
  Typing = edit;
  Pause.start();
}

bool TTypingPause::Holds(const QString& message) {
  if (Typing == nullptr) return false;
  const QString text = Typing->text();
  if (!message.startsWith(QLatin1Char('\'') + text + QStringLiteral("' is not a valid "))) {
    return false;
  }
  HeldMessage = message;
  HeldText = text;
  return true;
}

void TTypingPause::Release() {
  Pause.stop();
  // An error held for "-" is dropped once the field reads "-1".
  const bool stands = HeldMessage && Typing != nullptr && Typing->text() == HeldText;
  if (stands && !Report(*HeldMessage)) {
    // Typing and the held error stay set, so the next timeout tries again.
    Pause.start();
    return;
  }
  HeldMessage.reset();
  Typing = nullptr;
}

}  // namespace trevolin
