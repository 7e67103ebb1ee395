// The world's host on the page: the controls' texts and positions as the page
// last handed them over, read by the world at the moments the window's are (the
// agent count and the cell size at a setup, the rest at every step), and plain
// rasters for the layers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "BatchHost.h"
#include "RasterLayer.h"
#include "WorldHost.h"

namespace trevolin {

// What the page's controls hold, each as the window's control holds it.
struct TPageControls {
  std::string Edit_anzAg;
  std::string Edit_size;
  std::string E_diffuse;
  std::string E_noise;
  std::string E_dScale;
  std::int32_t TrB_thresh = 0;
  std::int32_t SB_wiggle = 0;
  TSteering Mode = TSteering::HillClimb;
  std::int32_t Width = 0;  // the panel
  std::int32_t Height = 0;
  bool operator==(const TPageControls&) const = default;
};

// The controls showing the parameters, as the window shows its defaults.
TPageControls ControlsShowing(const TBatchParameters& parameters);

class TPageHost : public TWorldHost {
 public:
  explicit TPageHost(TPageControls controls) : Controls(std::move(controls)) {}

  TPageControls Controls;
  std::string StepsCaption;

  std::string Edit_sizeText() const override { return Controls.Edit_size; }
  std::string Edit_anzAgText() const override { return Controls.Edit_anzAg; }
  std::string E_diffuseText() const override { return Controls.E_diffuse; }
  std::string E_noiseText() const override { return Controls.E_noise; }
  std::string E_dScaleText() const override { return Controls.E_dScale; }
  std::int32_t TrB_threshPosition() const override { return Controls.TrB_thresh; }
  std::int32_t SB_wigglePosition() const override { return Controls.SB_wiggle; }
  bool rb_ruletteChecked() const override { return Controls.Mode == TSteering::Roulette; }
  bool rb_hillChecked() const override { return Controls.Mode == TSteering::HillClimb; }
  std::int32_t ZeichenPanelWidth() const override { return Controls.Width; }
  std::int32_t ZeichenPanelHeight() const override { return Controls.Height; }
  // The page reads and writes decimals with a point, whatever the browser's language.
  char DecimalSeparator() const override { return '.'; }
  std::unique_ptr<TCanvas> CreateLayer(std::int32_t width, std::int32_t height) override {
    return std::make_unique<TRasterLayer>(width, height);
  }
  // The page greys nothing out: the panel only shows.
  void SetZeichenPanelEnabled(bool /*enabled*/) override {}
  void SetStepsCaption(const std::string& caption) override { StepsCaption = caption; }
};

}  // namespace trevolin
