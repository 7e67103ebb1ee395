/*
 * Hands the world its cell size and agent count as text and creates its layers as plain in-memory
 * rasters.
 */
#include "BatchHost.h"

#include "NumberConversion.h"

namespace trevolin {

std::string TBatchHost::Edit_sizeText() const { return IntToStr(Parameters.CellSize); }

std::string TBatchHost::Edit_anzAgText() const { return IntToStr(Parameters.Agents); }

std::unique_ptr<TCanvas> TBatchHost::CreateLayer(std::int32_t width, std::int32_t height) {
  return std::make_unique<TRasterLayer>(width, height);
}

}  // namespace trevolin
