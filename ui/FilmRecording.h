// Recording the panel as a film: every K-th completed step's picture, as the
// panel shows it, goes to the film writer until the user stops.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FilmWriter.h"

namespace trevolin {

class TWorld;

class TFilmRecording {
 public:
  // Starts a film of the world's pictures at path, a frame every every steps;
  // raises EFilmError.
  TFilmRecording(const std::string& path, std::int32_t every, const TWorld& world);

  // After a completed step: its picture, when the step is one of the film's.
  // Raises EFilmError.
  void AfterStep(const TWorld& world);
  // Finishes the film and moves it into place; raises EFilmError.
  void Finish();

  const std::string& Path() const { return Writer.Path(); }

 private:
  TFilmWriter Writer;
  std::int32_t Every;
  std::vector<std::uint32_t> Composed;  // reused from frame to frame
};

}  // namespace trevolin
