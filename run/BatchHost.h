// The world's host without a window: the user's parameters come from the command
// line and the layers are plain rasters, so a run needs no display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "RasterLayer.h"
#include "WorldHost.h"
#include "agenten.h"

namespace trevolin {

// How the agents steer: by one of the window's two radio buttons, or by neither,
// which leaves every agent to turn at random: the baseline a trail-forming
// setting is compared with.
enum class TSteering { HillClimb, Roulette, Random };

// The most agents a world takes, in the tools and the window: each costs a pass
// over the whole grid in every step.
inline constexpr std::int32_t kMaxAgents = 100000;

// The parameters of a headless world, each defaulting to the window's default.
// Decimal numbers are texts with a dot, converted by the world when it reads them.
struct TBatchParameters {
  std::int32_t Agents = 10;
  std::int32_t CellSize = 4;
  std::int32_t Threshold = 157;  // degrees 0..180
  std::int32_t Wiggle = 0;       // degrees 0..180
  TSteering Mode = TSteering::HillClimb;
  std::string Diffuse = "0.04";
  std::string Noise = "4";
  std::string DScale = "0.1";
  std::int32_t Width = 404;  // the drawing area in pixels
  std::int32_t Height = 404;
};

class TBatchHost : public TWorldHost {
 public:
  explicit TBatchHost(TBatchParameters parameters) : Parameters(std::move(parameters)) {}

  std::string Edit_sizeText() const override;
  std::string Edit_anzAgText() const override;
  std::string E_diffuseText() const override { return Parameters.Diffuse; }
  std::string E_noiseText() const override { return Parameters.Noise; }
  std::string E_dScaleText() const override { return Parameters.DScale; }
  std::int32_t TrB_threshPosition() const override { return Parameters.Threshold; }
  std::int32_t SB_wigglePosition() const override { return Parameters.Wiggle; }
  bool rb_ruletteChecked() const override { return Parameters.Mode == TSteering::Roulette; }
  bool rb_hillChecked() const override { return Parameters.Mode == TSteering::HillClimb; }
  std::int32_t ZeichenPanelWidth() const override { return Parameters.Width; }
  std::int32_t ZeichenPanelHeight() const override { return Parameters.Height; }
  char DecimalSeparator() const override { return '.'; }
  std::unique_ptr<TCanvas> CreateLayer(std::int32_t width, std::int32_t height) override;
  // Nothing shows the panel or the step count: the run reports them itself.
  void SetZeichenPanelEnabled(bool /*enabled*/) override {}
  void SetStepsCaption(const std::string& /*caption*/) override {}

 private:
  TBatchParameters Parameters;
};

}  // namespace trevolin
