/*
 * Draws a 40-character bar over itself by starting with a carriage return, and remembers the last
 * percentage and note to skip redraws that would change neither.
 */
#include "ProgressBar.h"

namespace trevolin {

TProgressBar::TProgressBar(std::ostream& terminal, bool shown, std::int32_t total)
    : Terminal(terminal), Shown(shown), Total(total) {}

void TProgressBar::Show(std::int32_t done, const std::string& note) {
  if (!Shown) return;
  // 100LL widens the product beyond 32 bits. 333 of 1000 gives 33, and 13 filled places; a total
  // of 0 counts as finished.
  const int percent = Total > 0 ? static_cast<int>(100LL * done / Total) : 100;
  if (percent == LastPercent && note == LastNote) return;
  LastPercent = percent;
  LastNote = note;
  constexpr int kWidth = 40;
  const int filled = percent * kWidth / 100;
  Terminal << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
           << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << percent
           << "% " << done << "/" << Total;
  // A note may be shorter than the one before: the rest of the line is erased.
  if (!note.empty()) Terminal << " " << note << "\x1b[K";
  Terminal << std::flush;
}

void TProgressBar::Finish() {
  if (Shown && LastPercent >= 0) Terminal << '\n' << std::flush;
  LastPercent = -1;
}

}  // namespace trevolin
