// The progress bar of a run on a terminal: one line that redraws itself as the
// steps go by, so that a long run shows how far it has come.
#pragma once

#include <cstdint>
#include <ostream>

namespace trevolin {

class TProgressBar {
 public:
  // Draws nothing unless shown.
  TProgressBar(std::ostream& terminal, bool shown, std::int32_t total);
  // Redraws the bar when the whole percentage of done steps has changed.
  void Show(std::int32_t done);
  // Ends the bar's line, if one was drawn, so that what follows starts on its own.
  void Finish();

 private:
  std::ostream& Terminal;
  bool Shown;
  std::int32_t Total;
  int LastPercent = -1;
};

}  // namespace trevolin
