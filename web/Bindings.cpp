// The page's and the Node entry's way into the core: embind classes and
// functions over the page's run, trevolin-batch and the rules of the window's
// controls. Every error comes back as its message, so JavaScript never sees a
// C++ exception.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BatchOptions.h"
#include "BatchRun.h"
#include "ControlRules.h"
#include "ExactLanes.h"
#include "PageRun.h"
#include "PngEncoding.h"

namespace trevolin {

namespace {

using emscripten::val;

// The message of what action raised; empty when it raised nothing.
template <class TAction>
std::string MessageOf(TAction&& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

// bytes as a Uint8Array that JavaScript must copy before the next call.
val BytesView(const std::string& bytes) {
  return val(emscripten::typed_memory_view(
      bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data())));
}

// The page's run, its errors as messages.
class TPageSession {
 public:
  // Takes the address's options as trevolin-batch's arguments ("--agents=20");
  // the message of a bad one, or empty.
  std::string Configure(const std::vector<std::string>& args) {
    return MessageOf([&] {
      const TBatchOptions options = ParseOptions(args);
      Run = std::make_unique<TPageRun>(ControlsShowing(options.Parameters), options.Steps);
      FixedSeed = options.Seed;
    });
  }
  // The run's length the address gave, or trevolin-batch's default.
  std::int32_t LastStep() const { return Run->LastStep(); }
  // The seed the address fixed, as text; empty when none.
  std::string FixedSeedText() const { return FixedSeed ? std::to_string(*FixedSeed) : ""; }
  val Controls() const {
    const TPageControls& c = Run->Controls();
    val controls = val::object();
    controls.set("Edit_anzAg", c.Edit_anzAg);
    controls.set("Edit_size", c.Edit_size);
    controls.set("E_diffuse", c.E_diffuse);
    controls.set("E_noise", c.E_noise);
    controls.set("E_dScale", c.E_dScale);
    controls.set("TrB_thresh", c.TrB_thresh);
    controls.set("SB_wiggle", c.SB_wiggle);
    controls.set("mode", ModeText(c.Mode));
    controls.set("width", c.Width);
    controls.set("height", c.Height);
    return controls;
  }
  // The controls as the page holds them now; the message of a bad mode, or empty.
  std::string SetControls(val controls) {
    return MessageOf([&] {
      TPageControls c = Run->Controls();
      c.Edit_anzAg = controls["Edit_anzAg"].as<std::string>();
      c.Edit_size = controls["Edit_size"].as<std::string>();
      c.E_diffuse = controls["E_diffuse"].as<std::string>();
      c.E_noise = controls["E_noise"].as<std::string>();
      c.E_dScale = controls["E_dScale"].as<std::string>();
      c.TrB_thresh = controls["TrB_thresh"].as<std::int32_t>();
      c.SB_wiggle = controls["SB_wiggle"].as<std::int32_t>();
      c.Mode = SteeringOf(controls["mode"].as<std::string>());
      Run->SetControls(c);
    });
  }
  std::string Setup(const std::string& seed) {
    return MessageOf([&] { Run->Setup(SeedNumber("--seed", seed)); });
  }
  bool Exists() const { return Run->Exists(); }
  // Steps for budgetMs milliseconds, the last of them painted, or to stopAt (0:
  // no end); the steps completed.
  std::int32_t StepFor(double budgetMs, std::int32_t stopAt) {
    return Run->StepFor(std::chrono::duration<double, std::milli>(budgetMs), stopAt);
  }
  std::int32_t StepCount() const { return Run->StepCount(); }
  std::string StepsCaption() const { return Run->StepsCaption(); }
  std::int32_t FailedStep() const { return Run->Failure() ? Run->Failure()->Step : 0; }
  std::string FailureMessage() const { return Run->Failure() ? Run->Failure()->Message : ""; }
  std::int32_t Width() { return Run->Picture().Width; }
  std::int32_t Height() { return Run->Picture().Height; }
  // The picture's pixels as a canvas takes them: red, green, blue, alpha.
  val PictureRgba() {
    const TRgbPicture& picture = Run->Picture();
    Rgba.resize(picture.Pixels.size() * 4);
    std::size_t at = 0;
    for (const TRgb pixel : picture.Pixels) {
      Rgba[at++] = static_cast<char>(pixel >> 16);
      Rgba[at++] = static_cast<char>(pixel >> 8);
      Rgba[at++] = static_cast<char>(pixel);
      Rgba[at++] = static_cast<char>(0xFF);
    }
    return BytesView(Rgba);
  }
  std::string Csv() const { return Run->Csv(); }
  val Png() { return Encoded(Run->Picture()); }
  val VisitsPng() { return Encoded(Run->Visits()); }
  std::string RegimeLine() const { return Run->RegimeLine(); }

 private:
  val Encoded(const TRgbPicture& picture) {
    Bytes = PngFileBytes(picture);
    return BytesView(Bytes);
  }

  std::unique_ptr<TPageRun> Run;
  std::optional<std::uint64_t> FixedSeed;
  std::string Rgba;
  std::string Bytes;
};

// trevolin-batch on args; its exit status.
int BatchProgram(const std::vector<std::string>& args) {
  const int status = BatchMain(args, std::cout, std::cerr, false);
  std::cout.flush();
  std::cerr.flush();
  return status;
}

// What the cell-size field holds after text is typed: {text, message}, text
// empty when it stays, message empty when it is a number.
val CellSizeCorrection(const std::string& text) {
  std::string corrected;
  const std::string message = MessageOf([&] {
    if (const auto replaced = CorrectedCellSizeText(text)) corrected = *replaced;
  });
  val answer = val::object();
  answer.set("text", corrected);
  answer.set("message", message);
  return answer;
}

// How many lanes of each kernel fell back to the soft Extended since the module
// started: for the benchmarks.
val LaneFallbacks() {
  val fallbacks = val::object();
  fallbacks.set("deposit", static_cast<double>(LaneCounts(TLaneKernel::Deposit).Fallbacks));
  fallbacks.set("diffuse", static_cast<double>(LaneCounts(TLaneKernel::Diffuse).Fallbacks));
  fallbacks.set("levels", static_cast<double>(LaneCounts(TLaneKernel::Levels).Fallbacks));
  return fallbacks;
}

std::string DecimalCorrection(const std::string& text) {
  return CorrectedDecimalText(text).value_or("");
}

}  // namespace

EMSCRIPTEN_BINDINGS(trevolin) {
  emscripten::register_vector<std::string>("StringList");
  emscripten::class_<TPageSession>("PageSession")
      .constructor<>()
      .function("configure", &TPageSession::Configure)
      .function("fixedSeed", &TPageSession::FixedSeedText)
      .function("lastStep", &TPageSession::LastStep)
      .function("controls", &TPageSession::Controls)
      .function("setControls", &TPageSession::SetControls)
      .function("setup", &TPageSession::Setup)
      .function("exists", &TPageSession::Exists)
      .function("stepFor", &TPageSession::StepFor)
      .function("stepCount", &TPageSession::StepCount)
      .function("stepsCaption", &TPageSession::StepsCaption)
      .function("failedStep", &TPageSession::FailedStep)
      .function("failureMessage", &TPageSession::FailureMessage)
      .function("width", &TPageSession::Width)
      .function("height", &TPageSession::Height)
      .function("pictureRgba", &TPageSession::PictureRgba)
      .function("csv", &TPageSession::Csv)
      .function("png", &TPageSession::Png)
      .function("visitsPng", &TPageSession::VisitsPng)
      .function("regimeLine", &TPageSession::RegimeLine);
  emscripten::function("batchMain", &BatchProgram);
  emscripten::function("cellSizeCorrection", &CellSizeCorrection);
  emscripten::function("decimalCorrection", &DecimalCorrection);
  emscripten::function("gradCaption", &GradCaption);
  emscripten::function("laneFallbacks", &LaneFallbacks);
}

}  // namespace trevolin
