// The grid types and the routines of the wrapping grid: torus wrap, rounded
// distance, angle normalisation and the field's diffusion.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Arithmetic.h"
#include "CellGrid.h"
#include "ExactLanes.h"

namespace trevolin {

// A Cols x Rows grid addressed [x][y], x the column. The entries lie row by row,
// in the order every pass over the grid walks them.
template <class T>
class TGrid {
 public:
  template <class Entry>
  class TColumn {
   public:
    TColumn(Entry* top, std::int32_t stride) : Top(top), Stride(stride) {}
    Entry& operator[](std::int32_t y) const { return Top[static_cast<std::ptrdiff_t>(y) * Stride]; }

   private:
    Entry* Top;
    std::int32_t Stride;
  };

  // Every entry value-initialised (zero for numbers).
  void Resize(std::int32_t cols, std::int32_t rows) {
    FCols = cols;
    FRows = rows;
    Entries.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), T{});
  }
  void Clear() { Resize(0, 0); }

  TColumn<T> operator[](std::int32_t x) { return {Entries.data() + x, FCols}; }
  TColumn<const T> operator[](std::int32_t x) const { return {Entries.data() + x, FCols}; }

  std::int32_t Cols() const { return FCols; }
  std::int32_t Rows() const { return FRows; }
  bool Empty() const { return Entries.empty(); }
  // The entries of row y, Cols() of them.
  T* Row(std::int32_t y) { return Entries.data() + static_cast<std::ptrdiff_t>(y) * FCols; }
  const T* Row(std::int32_t y) const {
    return Entries.data() + static_cast<std::ptrdiff_t>(y) * FCols;
  }
  // The entries row by row: y * Cols + x.
  std::vector<T>& Flat() { return Entries; }
  const std::vector<T>& Flat() const { return Entries; }

 private:
  std::int32_t FCols = 0;
  std::int32_t FRows = 0;
  std::vector<T> Entries;
};

using TCellList = TCellGrid;
// The scratch buffer of Diffuse; entries are never rounded to double.
using TLimbo = TGrid<Extended>;

// Folds x into 0..cols-1 and y into 0..rows-1 with at most one correction each.
void WrapCoords(std::int32_t& x, std::int32_t& y, std::int32_t cols, std::int32_t rows);

// The Euclidean distance of two pixels, rounded to the nearest whole number.
std::int32_t GridDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// Brings an angle in degrees into 0..360 with at most one correction each way.
void NormalizeAngle(double& a);

// Writes into buffer[x][y] the sum of the eight torus neighbours of cell (x, y).
void SumNeighbours(std::int32_t x, std::int32_t y, std::int32_t cols, std::int32_t rows,
                   TLimbo& buffer, const TCellList& grid);

// Adds to every cell strength times the mean of its eight neighbours as they stood
// before; each buffer entry ends holding its cell's increment. Both passes share
// their rows among threads; the outcome, a failure included, is the same for any
// number.
void Diffuse(std::int32_t cols, std::int32_t rows, TLimbo& buffer, double strength,
             TCellList& grid, std::int32_t threads = 1);

// Diffuse with its arithmetic on the exact SIMD lanes: every value and any failure
// as Diffuse gives them, bit for bit, for any number of threads. It needs no
// buffer: each row reads its neighbours' values as they stood from copies of
// three rows, the cells in Extended as well as the lanes.
void DiffuseOnLanes(double strength, TCellList& grid, std::int32_t threads = 1);

// The rows a pass of DiffuseOnLanes reads beyond its own, copied as they stood
// before any pass changed them: those around the bands of threads threads.
class TDiffusionBoundaries {
 public:
  TDiffusionBoundaries(const TCellList& grid, std::int32_t threads);
  // Row y's copy, from column -1 to Cols, wrapped and padded for the lanes.
  const TLaneRow& Row(std::int32_t y) const;

 private:
  std::vector<std::pair<std::int32_t, TLaneRow>> Rows;
};

// One pass of DiffuseOnLanes over rows first..end-1, a row at a time in row
// order: it reads a rolling window of three old rows, so each row may be changed
// as soon as its new values are had.
class TLaneDiffusionPass {
 public:
  TLaneDiffusionPass(const TCellList& grid, const TDiffusionBoundaries& boundaries,
                     double strength, std::int32_t first, std::int32_t end);
  // The next row's new values into values[0..Cols), which is padded by
  // kLanePadding; should a cell fail, x ends as its column with the values
  // before it set. Reads the next row from the grid, which must not have changed
  // yet.
  void NextRow(double* values, std::int32_t& x);
  // Whether a cell of the pass might fail, erring towards yes; where not, no
  // NextRow raises an error.
  bool MightOverflow() const;

 private:
  const TCellList& Grid;
  const TDiffusionBoundaries& Boundaries;
  double Strength;
  std::int32_t First;
  std::int32_t Y;
  std::int32_t End;
  TLaneRow Above, Centre, Below;
  // The magnitudes of the old rows first-1..end.
  std::vector<TMagnitudes> Magnitudes;
  TDiffusionColumns Columns;
  std::vector<std::uint8_t> Accepted;
};

}  // namespace trevolin
