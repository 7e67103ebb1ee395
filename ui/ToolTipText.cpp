/*
 * Fills lines greedily, word by word.
 */
#include "ToolTipText.h"

#include <QStringList>

namespace trevolin {

QString ToolTipText(const QString& text) {
  QStringList lines;
  QString line;
  for (const QString& word : text.split(QLatin1Char(' '))) {
    // The 1 is the joining space: after 54 characters a 5-letter word still fits, a 6-letter one
    // wraps.
    if (!line.isEmpty() && line.size() + 1 + word.size() > kToolTipColumns) {
      lines << line;
      line.clear();
    }
    line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
  }
  lines << line;
  return lines.join(QLatin1Char('\n'));
}

}  // namespace trevolin
