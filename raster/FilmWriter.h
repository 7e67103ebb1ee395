// A film of the world's pictures, encoded by the ffmpeg program through a pipe:
// MP4 (H.264, yuv420p, which every player plays) unless the file's name ends in
// .mkv, which gets lossless FFV1 in Matroska. The film is written under a
// temporary name beside its target and renamed into place when ffmpeg has
// finished it, so that it is whole or absent. The window and the tools both
// record through this one writer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Film.h"

class QProcess;

namespace trevolin {

class TFilmWriter : public TFilm {
 public:
  static constexpr int kFramesPerSecond = 25;

  // Starts ffmpeg on a film of width x height pictures at path; raises EFilmError
  // when the file cannot be made or ffmpeg does not start.
  TFilmWriter(std::string path, std::int32_t width, std::int32_t height);
  // A film never finished is abandoned: ffmpeg is stopped and the temporary
  // file removed.
  ~TFilmWriter() override;
  TFilmWriter(const TFilmWriter&) = delete;
  TFilmWriter& operator=(const TFilmWriter&) = delete;

  // One frame: width x height pixels 0xFFRRGGBB, row by row (the composed
  // picture's layout). Raises EFilmError when ffmpeg has stopped.
  void AddFrame(const std::vector<std::uint32_t>& pixels) override;
  // Lets ffmpeg finish the film and moves it into place; raises EFilmError.
  void Finish() override;

  const std::string& Path() const { return Target; }
  std::int64_t Frames() const { return FrameCount; }

 private:
  [[noreturn]] void Fail(const std::string& reason);
  // What ffmpeg said last, for a message, read once it has ended.
  std::string EncoderSays();
  void Abandon();

  std::string Target;
  std::string Temporary;
  std::int32_t Width;
  std::int32_t Height;
  std::unique_ptr<QProcess> Encoder;
  std::int64_t FrameCount = 0;
};

}  // namespace trevolin
