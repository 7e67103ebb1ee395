// Tooltips as lines of a readable width: Qt shows a plain tooltip as one line,
// however long, and a sentence or two would run across the screen.
#pragma once

#include <QString>

namespace trevolin {

// The most characters a tooltip line holds, unless one word is longer.
inline constexpr int kToolTipColumns = 60;

// text broken into lines at spaces, each line as long as it can be within
// kToolTipColumns characters; nothing but the breaking spaces changes.
QString ToolTipText(const QString& text);

}  // namespace trevolin
