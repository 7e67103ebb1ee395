// Whether the window can open where the program was started. Qt aborts the
// program when its platform plugin cannot start (no display, a display that is
// not there, a platform it does not have), so this is decided before
// QApplication is made, and the program ends with one line instead.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace trevolin {

// What keeps the window from opening on the platform the command line (args, the
// program's name first: -platform, -display, -platformpluginpath) or the
// environment (QT_QPA_PLATFORM, DISPLAY, ...) asks for, and what to do about
// it, in one line; nothing when the window can open.
std::optional<QString> DisplayProblem(const QStringList& args);

}  // namespace trevolin
