// Films in the browser's build: a page cannot start the ffmpeg program that
// encodes them, so every film is refused with that reason.
#include "Film.h"

namespace trevolin {

std::unique_ptr<TFilm> StartFilm(const std::string& path, std::int32_t /*width*/,
                                 std::int32_t /*height*/) {
  throw EFilmError("cannot write '" + path + "': films need the ffmpeg program, which does not run here");
}

}  // namespace trevolin
