// The step's arithmetic on double-precision SIMD lanes, bit for bit what Extended
// evaluation gives: each lane proves its own result, and a lane whose proof fails
// is computed in Extended. The kernels are compiled for every instruction set
// Highway knows and chosen at run time, so one program runs on AVX2 and AVX-512
// machines and falls back to plain code elsewhere.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "Arithmetic.h"

namespace trevolin {

// The Extended twin of AddGrowthLanes for one cell: value + (hi + lo) in extended,
// stored as double. No sum leaves the double range: a growth is at most 2^528,
// and a sum rounds past the largest double only with an addend of 2^969 or more.
inline double AddGrowthPlain(double value, double hi, double lo) {
  return static_cast<double>((Extended{hi} + lo) + value);
}

// How many doubles past their last entry the arrays a kernel reads must hold
// (any finite numbers): a kernel reads the last vector of a row whole. 256 bytes,
// the widest vector of any instruction set the kernels are compiled for.
inline constexpr std::size_t kLanePadding = 256 / sizeof(double);

// Allocates arrays on 64-byte boundaries, the cache lines: a vector the lanes
// load or store at a multiple of its width from the start then lies on one line,
// where one across two costs nearly twice as much, its stores most.
template <class T>
struct TLineAllocator {
  using value_type = T;
  static constexpr std::align_val_t kLine{64};
  TLineAllocator() = default;
  template <class U>
  TLineAllocator(const TLineAllocator<U>&) {}
  T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kLine)); }
  void deallocate(T* array, std::size_t) { ::operator delete(array, kLine); }
  template <class U>
  bool operator==(const TLineAllocator<U>&) const { return true; }
};

// A row of doubles for the lanes, from a cache line on.
using TLaneRow = std::vector<double, TLineAllocator<double>>;

// The first index from from on, below count, whose lane accepted[index] is 0
// (not proved), or count. Mostly a whole row's lanes are proved, and then one
// search finds the end; where none is, as off the lanes, every cell is next.
inline std::int32_t NextRejected(const std::uint8_t* accepted, std::int32_t from,
                                 std::int32_t count) {
  if (from >= count || accepted[from] == 0) return from;
  const void* rejected = std::memchr(accepted + from, 0, static_cast<std::size_t>(count - from));
  return rejected == nullptr
             ? count
             : static_cast<std::int32_t>(static_cast<const std::uint8_t*>(rejected) - accepted);
}

// One agent's growth over a row's cells: values[i] grows by Hi[i] + Lo[i], each
// such sum being its extended growth exactly (SplitGrowth), 0 or more and at most
// 2^528.
struct TGrowthRun {
  const double* Hi;
  const double* Lo;
};

// Adds the runs, in their order, to values[0..count-1], each sum as
// AddGrowthPlain gives it. values and every run's arrays are padded by
// kLanePadding; largestHi is at least every Hi of the runs.
void AddGrowthLanes(double* values, std::int32_t count, const TGrowthRun* runs,
                    std::size_t runCount, double largestHi);

// The largest magnitude among some values and the smallest nonzero one, which is
// infinite where every value is a zero.
struct TMagnitudes {
  double Largest = 0.0;
  double SmallestNonzero = std::numeric_limits<double>::infinity();
};

// The magnitudes of values[0..count-1], count at least 1.
TMagnitudes RowMagnitudes(const double* values, std::int32_t count);

// The magnitudes of a and b together.
inline TMagnitudes Together(const TMagnitudes& a, const TMagnitudes& b) {
  return {std::max(a.Largest, b.Largest), std::min(a.SmallestNonzero, b.SmallestNonzero)};
}

// Scratch of DiffuseLanes: the three rows' values split in two parts, each part
// summed by column.
struct TDiffusionColumns {
  TLaneRow Hi, Lo;
};

// The lanes of Diffuse's change to one row. above, centre and below hold the
// values of the row above, the row and the row below as they stood before the
// step, each from index -1 (the last column's) to count (the first column's),
// padded by kLanePadding beyond that; around holds their magnitudes. Where
// accepted[i] is 1 (for i in 0..count-1, and any beyond, up to the padding),
// out[i] is what Extended stores as the new value of column i: centre[i]
// plus the sum of its eight neighbours, each added in extended from 0 in row
// order and less the centre, over 8 times strength. Where it is 0, the lane
// proved nothing and the cell must be computed in Extended, which raises
// any failure. out and accepted are padded like the rows.
void DiffuseLanes(const double* above, const double* centre, const double* below,
                  std::int32_t count, const TMagnitudes& around, double strength,
                  TDiffusionColumns& columns, double* out, std::uint8_t* accepted);

// The largest and the smallest of values[0..count-1], count at least 1, as
// numbers: of equal zeros either one.
void RowExtremes(const double* values, std::int32_t count, double& highest, double& lowest);

// The lanes of UpdateLevel for count values sharing the extended minimum
// minHi + minLo (both doubles, their sum the minimum exactly) and scale. Where
// accepted[i] is 1, shifted[i] is the value UpdateLevel stores, and wholes[i] the
// whole part of its t, with 0 <= t < 256, so that the level is 255 less
// wholes[i]. Where it is 0, the lane proved nothing and the value must go
// through UpdateLevel in Extended, which raises any failure. All four
// arrays are padded by kLanePadding.
//
// Proof. Extended stores D = v - min rounded to 64 bits, then to 53, as the
// value, and t = D scale rounded to 64 bits and to 53. TwoSum gives
// s1 + e1 = v - minHi exactly; c = e1 - minLo is off by at most 2^-53 |c|; TwoSum
// again gives s + e = s1 + c. So |(v - min) - s| <= |e| + 2^-53 |c|, and StoredAs
// decides the value; where it holds, that is at most 2^-53 |s|. Of t only the
// whole part counts, and only where t lies in [0, 256). D is v - min within
// 2^-64 of itself, t is D scale within 2^-53 + 2^-62 of itself, and p = s scale
// rounded is (v - min) scale within 2^-52 of itself, all for |p| >= 2^-900: so
// |t - p| < 2^-50 |p|. The products of p with 1 - 2^-49 and 1 + 2^-49, rounded,
// lie further than that below and above p, for p >= 0, and so enclose t. Where
// p is 2^-900 or more (which a NaN is not), and the upper below both 256 and the
// lower's whole part plus 1, t lies in [0, 256) with that very whole part.
void LevelLanes(const double* values, std::int32_t count, double minHi, double minLo,
                double scale, double* shifted, double* wholes, std::uint8_t* accepted);

// LevelLanes with the results in place: where accepted[i] is 1, values[i] is now
// the value UpdateLevel stores and levels[i] its level; where it is 0, values[i]
// is as it was, for UpdateLevel in Extended, and levels[i] is for it to set.
// Reads and writes nothing past count, and accepted needs no padding.
void LevelLanesInPlace(double* values, std::int32_t* levels, std::int32_t count, double minHi,
                       double minLo, double scale, std::uint8_t* accepted);

// The kernels whose lanes are counted apart.
enum class TLaneKernel { Deposit, Diffuse, Levels };
inline constexpr std::size_t kLaneKernels = 3;

// What the lanes of a kernel did since the program started, summed over every
// thread. Lanes and Audited are counted only while auditing.
struct TLaneCounts {
  std::uint64_t Lanes = 0;       // lanes that went through a kernel
  std::uint64_t Fallbacks = 0;   // of them, computed in Extended
  std::uint64_t Audited = 0;     // accepted lanes computed in Extended as well
  std::uint64_t Mismatches = 0;  // of them, with a result unlike the Extended one
};
TLaneCounts LaneCounts(TLaneKernel kernel);

// Adds the counts of a kernel whose fallback runs outside it.
void CountLanes(TLaneKernel kernel, const TLaneCounts& counts);

// Whether every accepted lane is also computed in Extended and compared; a
// lane that differs is counted and keeps its own result, so that a comparison
// with the plain evaluation sees it too. On when the environment
// variable TREVOLIN_AUDIT_LANES is set to 1 when the program first asks; the
// variable is read once.
bool LaneAuditOn();

}  // namespace trevolin
