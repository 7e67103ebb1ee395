// The progress bar of a run or a sweep on a terminal: one line that redraws
// itself as the steps or runs go by, so that long work shows how far it has come.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace trevolin {

class TProgressBar {
 public:
  // Draws nothing unless shown.
  TProgressBar(std::ostream& terminal, bool shown, std::int32_t total);
  // Redraws the bar when the whole percentage done or the note after it has changed.
  void Show(std::int32_t done, const std::string& note = "");
  // Ends the bar's line, if one was drawn, so that what follows starts on its own.
  void Finish();

 private:
  std::ostream& Terminal;
  bool Shown;
  std::int32_t Total;
  int LastPercent = -1;
  std::string LastNote;
};

}  // namespace trevolin
