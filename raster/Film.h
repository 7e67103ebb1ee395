// A film of the world's pictures, as a run records it. Where films are made at
// all, StartFilm hands the frames to the ffmpeg program (FilmWriter.h); a build
// that cannot start programs, the browser's, refuses every film with its reason.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevolin {

// A film that could not be recorded; the message names the file and the reason.
class EFilmError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TFilm {
 public:
  virtual ~TFilm() = default;
  // One frame: width x height pixels 0xFFRRGGBB, row by row (the composed
  // picture's layout). Raises EFilmError.
  virtual void AddFrame(const std::vector<std::uint32_t>& pixels) = 0;
  // Finishes the film and moves it into place; raises EFilmError.
  virtual void Finish() = 0;
};

// Starts a film of width x height pictures at path; raises EFilmError.
std::unique_ptr<TFilm> StartFilm(const std::string& path, std::int32_t width, std::int32_t height);

}  // namespace trevolin
