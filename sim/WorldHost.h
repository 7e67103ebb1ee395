// What the world needs of the window around it: the user's parameters, read at
// the moment the world needs each, the drawing area, its layers, and the two
// things the world writes back (the step count and the panel's enabled state).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Canvas.h"

namespace trevolin {

class TWorldHost {
 public:
  virtual ~TWorldHost() = default;

  virtual std::string Edit_sizeText() const = 0;   // cell size, whole number
  virtual std::string Edit_anzAgText() const = 0;  // agent count, whole number
  virtual std::string E_diffuseText() const = 0;   // diffusion strength, decimal
  virtual std::string E_noiseText() const = 0;     // noise strength, decimal
  virtual std::string E_dScaleText() const = 0;    // distance scaling, decimal
  virtual std::int32_t TrB_threshPosition() const = 0;  // angle threshold 0..180
  virtual std::int32_t SB_wigglePosition() const = 0;   // wiggle threshold 0..180
  virtual bool rb_ruletteChecked() const = 0;
  virtual bool rb_hillChecked() const = 0;
  virtual std::int32_t ZeichenPanelWidth() const = 0;
  virtual std::int32_t ZeichenPanelHeight() const = 0;
  // The locale's decimal separator for the decimal texts.
  virtual char DecimalSeparator() const = 0;

  // A new layer of the given size, white everywhere.
  virtual std::unique_ptr<TCanvas> CreateLayer(std::int32_t width, std::int32_t height) = 0;
  virtual void SetZeichenPanelEnabled(bool enabled) = 0;
  virtual void SetStepsCaption(const std::string& caption) = 0;
};

}  // namespace trevolin
