#include "FilmWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <QProcess>
#include <QStringList>

namespace trevolin {

namespace {

// However slow the encoder, a frame or the end of a film that takes this long
// means it hangs.
constexpr int kEncoderPatienceMs = 120000;
// An encoder that has stopped taking frames gets this long to end by itself.
constexpr int kDyingPatienceMs = 5000;

bool AsksForLossless(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return extension == ".mkv" || extension == ".MKV";
}

// ffmpeg's arguments: raw pictures on its standard input, the film at output.
QStringList EncoderArguments(const std::string& output, std::int32_t width, std::int32_t height,
                             bool lossless) {
  QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                   QStringLiteral("-loglevel"),    QStringLiteral("error"),
                   QStringLiteral("-f"),           QStringLiteral("rawvideo"),
                   QStringLiteral("-pix_fmt"),     QStringLiteral("bgra"),
                   QStringLiteral("-s"),           QStringLiteral("%1x%2").arg(width).arg(height),
                   QStringLiteral("-r"),           QString::number(TFilmWriter::kFramesPerSecond),
                   QStringLiteral("-i"),           QStringLiteral("-")};
  if (lossless) {
    args << QStringLiteral("-c:v") << QStringLiteral("ffv1") << QStringLiteral("-f")
         << QStringLiteral("matroska");
  } else {
    // H.264 in yuv420p needs even sides: an odd one gets a white pixel more.
    args << QStringLiteral("-vf")
         << QStringLiteral("pad=ceil(iw/2)*2:ceil(ih/2)*2:0:0:white") << QStringLiteral("-c:v")
         << QStringLiteral("libx264") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
         << QStringLiteral("-movflags") << QStringLiteral("+faststart") << QStringLiteral("-f")
         << QStringLiteral("mp4");
  }
  args << QStringLiteral("-y") << QString::fromStdString(output);
  return args;
}

}  // namespace

TFilmWriter::TFilmWriter(std::string path, std::int32_t width, std::int32_t height)
    : Target(std::move(path)),
      Temporary(Target + ".part"),
      Width(width),
      Height(height),
      Encoder(std::make_unique<QProcess>()) {
  // Made here first, so that a file that cannot be written is named at once.
  if (std::FILE* file = std::fopen(Temporary.c_str(), "wb")) {
    std::fclose(file);
  } else {
    Fail(std::strerror(errno));
  }
  Encoder->setProgram(QStringLiteral("ffmpeg"));
  Encoder->setArguments(EncoderArguments(Temporary, Width, Height, AsksForLossless(Target)));
  Encoder->setStandardOutputFile(QProcess::nullDevice());
  Encoder->start(QIODevice::ReadWrite);  // reads what ffmpeg says on its error stream
  if (!Encoder->waitForStarted(kEncoderPatienceMs)) {
    Fail(Encoder->error() == QProcess::FailedToStart ? "the program ffmpeg was not found"
                                                      : "ffmpeg did not start");
  }
}

TFilmWriter::~TFilmWriter() { Abandon(); }

void TFilmWriter::AddFrame(const std::vector<std::uint32_t>& pixels) {
  const qint64 bytes = static_cast<qint64>(pixels.size() * sizeof(std::uint32_t));
  if (Encoder->state() != QProcess::Running ||
      Encoder->write(reinterpret_cast<const char*>(pixels.data()), bytes) != bytes) {
    Fail("ffmpeg stopped" + EncoderSays());
  }
  // Written through before the next frame, so that a film never piles up in memory.
  while (Encoder->bytesToWrite() > 0) {
    if (!Encoder->waitForBytesWritten(kEncoderPatienceMs)) Fail("ffmpeg stopped" + EncoderSays());
  }
  ++FrameCount;
}

void TFilmWriter::Finish() {
  Encoder->closeWriteChannel();
  if (!Encoder->waitForFinished(kEncoderPatienceMs)) Fail("ffmpeg did not finish");
  if (Encoder->exitStatus() != QProcess::NormalExit || Encoder->exitCode() != 0) {
    Fail("ffmpeg stopped" + EncoderSays());
  }
  std::error_code error;
  std::filesystem::rename(Temporary, Target, error);
  if (error) Fail(error.message());
  Temporary.clear();
}

std::string TFilmWriter::EncoderSays() {
  // One that no longer takes frames is ending, and says why on the way out;
  // one that is not ending is ended.
  if (!Encoder->waitForFinished(kDyingPatienceMs)) {
    Encoder->kill();
    Encoder->waitForFinished(kEncoderPatienceMs);
  }
  const QString said = QString::fromLocal8Bit(Encoder->readAllStandardError()).trimmed();
  if (said.isEmpty()) return {};
  return ": " + said.split(QLatin1Char('\n')).last().trimmed().toStdString();
}

void TFilmWriter::Fail(const std::string& reason) {
  Abandon();
  throw EFilmError("cannot write '" + Target + "': " + reason);
}

void TFilmWriter::Abandon() {
  if (Encoder->state() != QProcess::NotRunning) {
    Encoder->kill();
    Encoder->waitForFinished(kEncoderPatienceMs);
  }
  if (!Temporary.empty()) std::remove(Temporary.c_str());
  Temporary.clear();
}

std::unique_ptr<TFilm> StartFilm(const std::string& path, std::int32_t width, std::int32_t height) {
  return std::make_unique<TFilmWriter>(path, width, height);
}

}  // namespace trevolin
