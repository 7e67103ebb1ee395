// A world host for tests: the window's parameters as plain fields, layers that
// are real rasters, and a scripted random source for the cases a draw decides.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Errors.h"
#include "RandomGenerator.h"
#include "RasterLayer.h"
#include "World.h"
#include "WorldHost.h"

namespace trevolin::test {

class TTestHost : public TWorldHost {
 public:
  std::string EditSize = "4";
  std::string EditAnzAg = "10";
  std::string EDiffuse = "0.04";
  std::string ENoise = "4";
  std::string EDScale = "0.1";
  std::int32_t Thresh = 157;
  std::int32_t Wiggle = 0;
  bool Rulette = false;
  bool Hill = true;
  std::int32_t PanelWidth = 404;
  std::int32_t PanelHeight = 404;
  char Separator = '.';
  bool PanelEnabled = false;
  std::string StepsCaption = "lbl_Steps";
  std::vector<const TRasterLayer*> Layers;  // every layer made, in order

  std::string Edit_sizeText() const override { return EditSize; }
  std::string Edit_anzAgText() const override { return EditAnzAg; }
  std::string E_diffuseText() const override { return EDiffuse; }
  std::string E_noiseText() const override { return ENoise; }
  std::string E_dScaleText() const override { return EDScale; }
  std::int32_t TrB_threshPosition() const override { return Thresh; }
  std::int32_t SB_wigglePosition() const override { return Wiggle; }
  bool rb_ruletteChecked() const override { return Rulette; }
  bool rb_hillChecked() const override { return Hill; }
  std::int32_t ZeichenPanelWidth() const override { return PanelWidth; }
  std::int32_t ZeichenPanelHeight() const override { return PanelHeight; }
  char DecimalSeparator() const override { return Separator; }
  std::unique_ptr<TCanvas> CreateLayer(std::int32_t width, std::int32_t height) override {
    auto layer = std::make_unique<TRasterLayer>(width, height);
    Layers.push_back(layer.get());
    return layer;
  }
  void SetZeichenPanelEnabled(bool enabled) override { PanelEnabled = enabled; }
  void SetStepsCaption(const std::string& caption) override { StepsCaption = caption; }
};

// Answers Random and RandomReal from scripts; a draw beyond a script fails the test.
class TScriptedRandom : public TRandomSource {
 public:
  std::deque<std::int32_t> Whole;
  std::deque<double> Real;
  std::vector<std::int32_t> WholeRanges;  // the n of every Random(n), in order
  int Reseeds = 0;

  void Randomize() override { ++Reseeds; }
  std::int32_t Random(std::int32_t n) override;
  double RandomReal() override;
};

// A world with its host and a seeded generator, built from a few settings.
struct TWorldFixture {
  TTestHost Host;
  TRandomGenerator Generator{12345};
  TWorld World{Host, Generator};
};

// Every extreme, cell (value bit for bit, level, visit mark, distance) and agent
// of actual as in expected; fails the test at the first difference.
void ExpectSameWorld(const TWorld& actual, const TWorld& expected);

// Two raster layers of the same size with the same pixels.
void ExpectSamePixels(const TCanvas& actual, const TCanvas& expected);

// The message of what operation raised, or empty.
template <class TOperation>
std::string Failure(TOperation operation) {
  try {
    operation();
  } catch (const ESimError& e) {
    return e.what();
  }
  return {};
}

}  // namespace trevolin::test
