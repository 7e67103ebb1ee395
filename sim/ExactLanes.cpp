// Highway compiles this file once for every target instruction set, each time
// into its own namespace; the part under HWY_ONCE is compiled once and picks the
// best target the processor has when first called.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ExactLanes.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include "ExactLanes.h"
#include "ExtendedBits.h"

#ifndef TREVOLIN_EXACT_LANES_SHARED
#define TREVOLIN_EXACT_LANES_SHARED
namespace trevolin::lanes {

// The counters behind LaneCounts, one of each for every kernel; relaxed, as
// only their sums matter.
struct TCounters {
  std::atomic<std::uint64_t> Lanes{0};
  std::atomic<std::uint64_t> Fallbacks{0};
  std::atomic<std::uint64_t> Audited{0};
  std::atomic<std::uint64_t> Mismatches{0};
};
inline TCounters Counters[kLaneKernels];

inline TCounters& CountersOf(TLaneKernel kernel) {
  return Counters[static_cast<std::size_t>(kernel)];
}

inline bool ReadAuditSwitch() {
  const char* setting = std::getenv("TREVOLIN_AUDIT_LANES");
  return setting != nullptr && std::strcmp(setting, "1") == 0;
}

inline bool AuditOn() {
  static const bool on = ReadAuditSwitch();
  return on;
}

// Settles a lane of Deposit with its Extended result extended: a lane not accepted takes
// it; an accepted one, audited, is compared with it and keeps its own.
inline void TakeExtended(double& stored, double extended, bool accepted) {
  TCounters& counters = CountersOf(TLaneKernel::Deposit);
  if (!accepted) {
    counters.Fallbacks.fetch_add(1, std::memory_order_relaxed);
    stored = extended;
    return;
  }
  counters.Audited.fetch_add(1, std::memory_order_relaxed);
  if (BitCast<std::uint64_t>(stored) != BitCast<std::uint64_t>(extended)) {
    counters.Mismatches.fetch_add(1, std::memory_order_relaxed);
  }
}

// While auditing, every sum of a row that the runs are known to leave as it
// stands, computed in Extended and compared with the value it keeps.
inline void AuditUnchangedRow(const double* values, std::int32_t count, const TGrowthRun* runs,
                              std::size_t runCount) {
  if (!AuditOn()) return;
  CountersOf(TLaneKernel::Deposit)
      .Lanes.fetch_add(static_cast<std::uint64_t>(count) * runCount, std::memory_order_relaxed);
  for (std::size_t i = 0; i < runCount; ++i) {
    for (std::int32_t x = 0; x < count; ++x) {
      double kept = values[x];
      TakeExtended(kept, AddGrowthPlain(values[x], runs[i].Hi[x], runs[i].Lo[x]), true);
    }
  }
}

}  // namespace trevolin::lanes
#endif

HWY_BEFORE_NAMESPACE();
namespace trevolin::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using TDoubles = hn::ScalableTag<double>;
static_assert(HWY_MAX_BYTES <= kLanePadding * sizeof(double));
using TVec = hn::Vec<TDoubles>;
using TMask = hn::Mask<TDoubles>;

// (s, e) with s + e = a + b exactly and s = a + b rounded (Knuth's TwoSum), as
// long as no sum overflows; an overflow leaves an infinity or a NaN in s or e.
HWY_INLINE void TwoSum(TVec a, TVec b, TVec& s, TVec& e) {
  s = hn::Add(a, b);
  const TVec bb = hn::Sub(s, a);
  e = hn::Add(hn::Sub(a, hn::Sub(s, bb)), hn::Sub(b, bb));
}

// TwoSum in three operations where |a| >= |b| (Dekker's FastTwoSum): then s - a
// is exact, and so is b less it, the error of s. An overflow leaves an infinity
// or a NaN in s or e.
HWY_INLINE void FastTwoSum(TVec a, TVec b, TVec& s, TVec& e) {
  s = hn::Add(a, b);
  e = hn::Sub(b, hn::Sub(s, a));
}

// Where a double stored from an extended result X is certainly d, knowing only
// |X - d| <= err; false where in doubt.
//
// Proof. Storing rounds twice: X to 64 bits, then to 53. Let d be a double with
// |d| >= 2^-900, and h half the distance to its nearer neighbour: with u its last
// place, h = u/2, or u/4 when d is a power of two, whose lower neighbour is
// nearer. Within h of d the 64-bit numbers lie u/2^11 apart (u/2^12 just below
// a power of two), at most h 2^-9, so the first rounding moves X by at most
// h 2^-10. If |X - d| < h (1 - 2^-10), it lands strictly within h of d, nearer
// to d than to the midpoints between d and its neighbours, and the second
// rounding gives d; above the largest double too, as what lies below it by less
// than u/2 is stored as it. The test below takes h as 2^-53 times the
// binade of the double just under |d|, which is d's own binade unless d is a power
// of two, and asks err, computed in doubles, to be at most h (1 - 2^-9): its few
// roundings and any underflow of its terms (a few 2^-1075, while h >= 2^-954)
// cost less than h 2^-11, so |X - d| < h (1 - 2^-10). A NaN or an infinity in
// err fails the comparison (an infinite d comes with a NaN residual), and zeros
// and tiny results go to Extended, which keeps the zeros' signs its own way.
HWY_INLINE TMask StoredAs(TDoubles d, TVec result, TVec err) {
  const hn::RebindToUnsigned<TDoubles> du;
  const TVec magnitude = hn::Abs(result);
  const auto below = hn::Sub(hn::BitCast(du, magnitude), hn::Set(du, 1));
  const TVec binade = hn::BitCast(d, hn::And(below, hn::Set(du, 0x7FF0000000000000ull)));
  const TVec bound = hn::Mul(binade, hn::Set(d, 0x1p-53 * (1.0 - 0x1p-9)));
  return hn::And(hn::Ge(magnitude, hn::Set(d, 0x1p-900)), hn::Le(err, bound));
}

// Every lane of the first count the mask rejects, and while auditing every one
// of them, recomputed by extended(i) for the lane's index i; the mask is not all true
// unless auditing or count is short of a vector.
template <class TExtendedResult>
HWY_INLINE void SettleLanes(TDoubles d, TMask accepted, double* results, std::int32_t first,
                            std::int32_t count, bool audit, TExtendedResult extended) {
  if (audit) {
    lanes::CountersOf(TLaneKernel::Deposit)
        .Lanes.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_relaxed);
  }
  std::uint8_t bits[(HWY_LANES(double) + 7) / 8] = {};
  hn::StoreMaskBits(d, accepted, bits);
  for (std::int32_t lane = 0; lane < count; ++lane) {
    const bool ok = ((bits[lane / 8] >> (lane % 8)) & 1) != 0;
    if (ok && !audit) continue;
    lanes::TakeExtended(results[lane], extended(first + lane), ok);
  }
}

// Stores the first count lanes of r at values + first, those the mask rejects
// (and while auditing all of them) settled by extended first, which reads the values
// before this store.
template <class TExtendedResult>
HWY_INLINE void SettleAndStore(TDoubles d, TVec r, TMask accepted, double* values,
                               std::int32_t first, std::int32_t count, bool audit, TExtendedResult extended) {
  alignas(64) double results[HWY_LANES(double)];
  hn::Store(r, d, results);
  SettleLanes(d, accepted, results, first, count, audit, extended);
  hn::BlendedStore(hn::Load(d, results), hn::FirstN(d, static_cast<std::size_t>(count)), d,
                   values + first);
}

// Where a double stored from an extended result X is certainly s, knowing
// X = s + t + f with |f| <= 2^-53 |t|; false where in doubt.
//
// Proof. X lies on t's side of s, within |t| (1 + 2^-53) of it. Let h be half
// the gap from s to its neighbour on that side. The fused multiply-add rounds
// s + t K, K = 1 + 2^-10 + 2^-18, once; it gives s only where |t| K <= h.
// Then |X - s| <= h (1 + 2^-53) / K < h (1 - 2^-10), as 1 / K lies below
// 1 - 2^-10 - 2^-18 + 2^-19. K this close to 1 leaves to the longer proof only
// the few lanes whose t is within about 2^-10 of h. Near s on that side the
// 64-bit numbers lie h 2^-10 apart, so the first rounding moves X by at most
// h 2^-11, and not past s; it stays within h of s, and the second rounding
// gives s. Without a fused multiply-add, t K is rounded first: as if K were at
// least K - 2^-52, give or take 2^-1075, which changes none of this.
// |s| >= 2^-900 keeps s and h normal; an infinite or NaN s or t fails
// the comparison (an overflowing s comes with a NaN t).
// Where every s is known to be 2^-900 or more in size, kNormal leaves its test out.
template <bool kNormal = false>
HWY_INLINE TMask RoundsBackTo(TDoubles d, TVec s, TVec t) {
  const TVec moved = hn::MulAdd(t, hn::Set(d, 1.0 + 0x1p-10 + 0x1p-18), s);
  if constexpr (kNormal) return hn::Eq(moved, s);
  return hn::And(hn::Eq(moved, s), hn::Ge(hn::Abs(s), hn::Set(d, 0x1p-900)));
}

// The lanes of AddGrowthLanes. With g = Hi + Lo the growth, Extended stores
// v + g rounded to 64 bits and then to 53. Here TwoSum gives s + e = v + Hi
// exactly, and t = e + Lo is off by at most 2^-53 |t| (nothing when t is
// subnormal, where sums are exact), and mostly RoundsBackTo proves s from
// that. Where it does not for every lane, TwoSum
// again gives r + r' = s + t exactly; so |(v + g) - r| <= |r'| + 2^-53 |t|, and
// StoredAs decides. Nothing overflows unnoticed: an overflow leaves an infinity
// or a NaN, which StoredAs rejects. The last vector of a run is short: it reads
// the arrays' padding, and only its first lanes are settled and stored.
// kOrdered: every v is at least 2^-899 and at least every Hi. Then FastTwoSum
// gives s + e, as v >= Hi >= 0; and s >= v, as a rounding keeps the order of
// v + Hi >= v, so s needs no test of its size. The values only grow, Hi being
// 0 or more, so what holds for a row before its runs holds for every run.
// One vector of AddRunLanes at i: the sums r and the lanes proved.
template <bool kOrdered>
HWY_INLINE TVec AddVector(TDoubles d, const double* HWY_RESTRICT values,
                          const double* HWY_RESTRICT growthHi,
                          const double* HWY_RESTRICT growthLo, std::int32_t i, TMask& accepted) {
  const TVec v = hn::LoadU(d, values + i);
  const TVec hi = hn::LoadU(d, growthHi + i);
  const TVec lo = hn::LoadU(d, growthLo + i);
  TVec s, e, r, rest;
  if constexpr (kOrdered) {
    FastTwoSum(v, hi, s, e);
  } else {
    TwoSum(v, hi, s, e);
  }
  const TVec t = hn::Add(e, lo);
  // Mostly the growth's low part and the first rounding's error together move
  // v + Hi too little to matter: then the sum is s.
  accepted = RoundsBackTo<kOrdered>(d, s, t);
  if (hn::AllTrue(d, accepted)) return s;
  TwoSum(s, t, r, rest);
  const TVec err = hn::MulAdd(hn::Abs(t), hn::Set(d, 0x1p-53), hn::Abs(rest));
  accepted = StoredAs(d, r, err);
  return r;
}

template <bool kOrdered>
HWY_INLINE void AddRunLanes(double* HWY_RESTRICT values, const double* HWY_RESTRICT growthHi,
                            const double* HWY_RESTRICT growthLo, std::int32_t count) {
  const TDoubles d;
  const std::int32_t n = static_cast<std::int32_t>(hn::Lanes(d));
  const bool audit = lanes::AuditOn();
  auto extended = [&](std::int32_t i) { return AddGrowthPlain(values[i], growthHi[i], growthLo[i]); };
  std::int32_t i = 0;
  // Two vectors at a time, whose chains of dependent roundings overlap.
  for (; !audit && i + 2 * n <= count; i += 2 * n) {
    TMask first, second;
    const TVec r1 = AddVector<kOrdered>(d, values, growthHi, growthLo, i, first);
    const TVec r2 = AddVector<kOrdered>(d, values, growthHi, growthLo, i + n, second);
    if (hn::AllTrue(d, hn::And(first, second))) {
      hn::StoreU(r1, d, values + i);
      hn::StoreU(r2, d, values + i + n);
      continue;
    }
    SettleAndStore(d, r1, first, values, i, n, audit, extended);
    SettleAndStore(d, r2, second, values, i + n, n, audit, extended);
  }
  for (; i < count; i += n) {
    TMask accepted;
    const TVec r = AddVector<kOrdered>(d, values, growthHi, growthLo, i, accepted);
    const std::int32_t settled = std::min(n, count - i);
    const TMask inRun = hn::FirstN(d, static_cast<std::size_t>(settled));
    if (!audit && hn::AllTrue(d, hn::Or(accepted, hn::Not(inRun)))) {
      hn::BlendedStore(r, inRun, d, values + i);
      continue;
    }
    SettleAndStore(d, r, accepted, values, i, settled, audit, extended);
  }
}

void RowExtremes(const double* HWY_RESTRICT values, std::int32_t count, double* highest,
                 double* lowest);

// Where every sum of a row whose smallest value is lowest rounds back to its
// value, whichever growth up to largestHi is added, so that the runs leave the
// row as it stands.
//
// Proof. Let every value v of the row be at least lowest >= 2^-899, and every
// growth g = Hi + Lo be 0 or more, with g <= Hi (1 + 2^-53) <= lowest 2^-55
// (1 + 2^-53). With 2^E <= v < 2^(E+1), half the gap from v to the double above
// it is h = 2^(E-53) > v 2^-54 >= lowest 2^-54, so g < h (1 - 2^-10). The 64-bit
// numbers there lie h 2^-10 apart, so rounding v + g to them moves it by at most
// h 2^-11 and leaves it within h of v, below the midpoint: the double stored is
// v. Adding a zero growth of either sign to a positive v gives v too. So each run
// stores every value as it was, and the next run starts from the same values.
HWY_INLINE bool GrowthRoundsAway(double lowest, double largestHi) {
  return lowest >= std::max(largestHi * 0x1p55, 0x1p-899);
}

void AddGrowthLanes(double* HWY_RESTRICT values, std::int32_t count,
                    const TGrowthRun* HWY_RESTRICT runs, std::size_t runCount,
                    double largestHi) {
  double highest = 0.0;
  double lowest = 0.0;
  RowExtremes(values, count, &highest, &lowest);
  if (GrowthRoundsAway(lowest, largestHi)) {
    lanes::AuditUnchangedRow(values, count, runs, runCount);
    return;
  }
  if (lowest >= std::max(largestHi, 0x1p-899)) {
    for (std::size_t i = 0; i < runCount; ++i) {
      AddRunLanes<true>(values, runs[i].Hi, runs[i].Lo, count);
    }
    return;
  }
  for (std::size_t i = 0; i < runCount; ++i) {
    AddRunLanes<false>(values, runs[i].Hi, runs[i].Lo, count);
  }
}

// The mask as bytes, 1 for a lane it holds and 0 for one it does not.
HWY_INLINE void StoreAccepted(TDoubles d, TMask mask, std::uint8_t* HWY_RESTRICT accepted) {
  const std::size_t n = hn::Lanes(d);
  if (hn::AllTrue(d, mask)) {
    std::memset(accepted, 1, n);
    return;
  }
  std::uint8_t bits[(HWY_LANES(double) + 7) / 8] = {};
  hn::StoreMaskBits(d, mask, bits);
  for (std::size_t lane = 0; lane < n; ++lane) {
    accepted[lane] = static_cast<std::uint8_t>((bits[lane / 8] >> (lane % 8)) & 1);
  }
}

#if !HWY_NATIVE_FMA
// The halves of a: hi with its upper 26 significant bits and lo = a - hi, which
// fits in 26 more with its sign (Veltkamp's split with C = 2^27 + 1). Exact
// unless C a overflows, which leaves a NaN in hi and lo.
HWY_INLINE void SplitHalves(TVec a, TVec& hi, TVec& lo) {
  const TVec scaled = hn::Mul(a, hn::Set(hn::DFromV<TVec>(), 134217729.0));
  hi = hn::Sub(scaled, hn::Sub(scaled, a));
  lo = hn::Sub(a, hi);
}
#endif

// (p, e) with p = a b rounded and p + e = a b exactly, as long as |a b| is
// 2^-900 or more and nothing overflows; an overflow leaves an infinity or a NaN
// in p or e.
//
// Proof without a fused multiply-add (Dekker's product). The halves of a and b
// have at most 26 significant bits each, so the four products of halves are
// exact doubles, each a multiple of the product of the halves' last places, at
// least 2^(ea+eb-104) for the exponents ea and eb of a and b; as |a b| >= 2^-900,
// ea + eb >= -902, and none of them falls below the normal doubles. a b - p is
// a double (the error of a rounded product of normal doubles), and Dekker
// showed every step of e = ((ah bh - p) + ah bl + al bh) + al bl exact under
// these conditions. An overflow of 2^27 a, 2^27 b or p ends in a NaN or an
// infinity, which every caller's comparison rejects.
HWY_INLINE void TwoProduct(TVec a, TVec b, TVec& p, TVec& e) {
  p = hn::Mul(a, b);
#if HWY_NATIVE_FMA
  e = hn::MulSub(a, b, p);
#else
  TVec ah, al, bh, bl;
  SplitHalves(a, ah, al);
  SplitHalves(b, bh, bl);
  e = hn::Add(hn::Add(hn::Add(hn::Sub(hn::Mul(ah, bh), p), hn::Mul(ah, bl)), hn::Mul(al, bh)),
              hn::Mul(al, bl));
#endif
}

// One vector of LevelLanes: the shifted values s, the whole parts of their ts,
// and the lanes proved; see LevelLanes for the proof.
struct TLevelConstants {
  TVec NegMinHi, NegMinLo, Scale;
};

// kDoubleMin: minLo is 0. Then c = e1 exactly, and TwoSum(s1, e1) gives back s1
// and e1, s1 being s1 + e1 rounded: the second TwoSum is left out.
template <bool kDoubleMin>
HWY_INLINE TMask LevelVector(TDoubles d, const TLevelConstants& k, TVec v, TVec& s,
                             TVec& whole) {
  TVec s1, e1;
  TwoSum(v, k.NegMinHi, s1, e1);
  TMask valueOk;
  if constexpr (kDoubleMin) {
    s = s1;
    valueOk = StoredAs(d, s, hn::Abs(e1));
  } else {
    TVec e;
    const TVec c = hn::Add(e1, k.NegMinLo);
    TwoSum(s1, c, s, e);
    const TVec errC = hn::Mul(hn::Abs(c), hn::Set(d, 0x1p-53));
    valueOk = StoredAs(d, s, hn::Add(hn::Abs(e), errC));
  }
  const TVec p = hn::Mul(s, k.Scale);
  const TVec below = hn::Mul(p, hn::Set(d, 1.0 - 0x1p-49));
  const TVec above = hn::Mul(p, hn::Set(d, 1.0 + 0x1p-49));
  whole = hn::Floor(below);
  const TMask oneWhole = hn::Lt(above, hn::Add(whole, hn::Set(d, 1.0)));
  const TMask inLevels = hn::And(hn::Ge(p, hn::Set(d, 0x1p-900)), hn::Lt(above, hn::Set(d, 256.0)));
  return hn::And(valueOk, hn::And(oneWhole, inLevels));
}

HWY_INLINE TLevelConstants LevelConstantsOf(TDoubles d, double minHi, double minLo,
                                            double scale) {
  return {hn::Set(d, -minHi), hn::Set(d, -minLo), hn::Set(d, scale)};
}

// The lanes of LevelLanes. The last vector of a row reads and writes the arrays'
// padding.
template <bool kDoubleMin>
HWY_INLINE void LevelRow(const double* HWY_RESTRICT values, std::int32_t count, double minHi,
                         double minLo, double scale, double* HWY_RESTRICT shifted,
                         double* HWY_RESTRICT wholes, std::uint8_t* HWY_RESTRICT accepted) {
  const TDoubles d;
  const std::int32_t n = static_cast<std::int32_t>(hn::Lanes(d));
  const TLevelConstants k = LevelConstantsOf(d, minHi, minLo, scale);
  for (std::int32_t i = 0; i < count; i += n) {
    TVec s, whole;
    const TMask ok = LevelVector<kDoubleMin>(d, k, hn::LoadU(d, values + i), s, whole);
    hn::StoreU(s, d, shifted + i);
    hn::StoreU(whole, d, wholes + i);
    StoreAccepted(d, ok, accepted + i);
  }
}

// The lanes of LevelLanesInPlace. The last few values, short of a vector, are
// taken through a copy, so that nothing past count is read or written.
template <bool kDoubleMin>
HWY_INLINE void LevelRowInPlace(double* HWY_RESTRICT values, std::int32_t* HWY_RESTRICT levels,
                                std::int32_t count, double minHi, double minLo, double scale,
                                std::uint8_t* HWY_RESTRICT accepted) {
  const TDoubles d;
  const hn::Rebind<std::int32_t, TDoubles> di;
  const std::int32_t n = static_cast<std::int32_t>(hn::Lanes(d));
  const TLevelConstants k = LevelConstantsOf(d, minHi, minLo, scale);
  const auto top = hn::Set(di, 255);
  std::int32_t i = 0;
  for (; i + n <= count; i += n) {
    TVec s, whole;
    const TMask ok = LevelVector<kDoubleMin>(d, k, hn::LoadU(d, values + i), s, whole);
    hn::BlendedStore(s, ok, d, values + i);
    // A lane not proved takes its level from UpdateLevel, which overwrites this one.
    hn::StoreU(hn::Sub(top, hn::DemoteTo(di, whole)), di, levels + i);
    StoreAccepted(d, ok, accepted + i);
  }
  // A target of one lane has no short vector, nor any need of the copy.
  if constexpr (hn::MaxLanes(TDoubles()) == 1) return;
  if (i == count) return;
  const auto rest = static_cast<std::size_t>(count - i);
  alignas(64) double tail[HWY_LANES(double)] = {};
  std::copy_n(values + i, rest, tail);
  TVec s, whole;
  const TMask ok = LevelVector<kDoubleMin>(d, k, hn::Load(d, tail), s, whole);
  alignas(64) double shifted[HWY_LANES(double)];
  alignas(64) double wholes[HWY_LANES(double)];
  std::uint8_t proved[HWY_LANES(double)];
  hn::Store(s, d, shifted);
  hn::Store(whole, d, wholes);
  StoreAccepted(d, ok, proved);
  for (std::size_t lane = 0; lane < rest; ++lane, ++i) {
    accepted[i] = proved[lane];
    if (proved[lane] == 0) continue;
    values[i] = shifted[lane];
    levels[i] = 255 - static_cast<std::int32_t>(wholes[lane]);
  }
}

void LevelLanes(const double* HWY_RESTRICT values, std::int32_t count, double minHi,
                double minLo, double scale, double* HWY_RESTRICT shifted,
                double* HWY_RESTRICT wholes, std::uint8_t* HWY_RESTRICT accepted) {
  if (minLo == 0.0) {
    LevelRow<true>(values, count, minHi, minLo, scale, shifted, wholes, accepted);
  } else {
    LevelRow<false>(values, count, minHi, minLo, scale, shifted, wholes, accepted);
  }
}

void LevelLanesInPlace(double* HWY_RESTRICT values, std::int32_t* HWY_RESTRICT levels,
                       std::int32_t count, double minHi, double minLo, double scale,
                       std::uint8_t* HWY_RESTRICT accepted) {
  if (minLo == 0.0) {
    LevelRowInPlace<true>(values, levels, count, minHi, minLo, scale, accepted);
  } else {
    LevelRowInPlace<false>(values, levels, count, minHi, minLo, scale, accepted);
  }
}

// The smallest nonzero magnitude of each lane, kept as its bits less one: a
// zero's bits less one wrap round to the largest, so that a zero never wins.
// NoNonzero is the start, before any magnitude; 1 more gives the magnitude.
using TUnsigned = hn::RebindToUnsigned<TDoubles>;
using TBits = hn::Vec<TUnsigned>;

HWY_INLINE TBits NoNonzero(TDoubles) { return hn::Set(TUnsigned(), ~std::uint64_t{0}); }

HWY_INLINE TBits TakeNonzero(TDoubles, TBits least, TVec magnitude) {
  const TUnsigned du;
  return hn::Min(least, hn::Sub(hn::BitCast(du, magnitude), hn::Set(du, 1)));
}

// Where the nine values a[k] are sure to add up in Extended, in any order,
// without a rounding: every double is a whole multiple of the last place q of the
// smallest nonzero one among them, and so is every partial sum, which is at most
// S = sum |a[k]| in size. Where S < 2^64 q, each fits a 64-bit significand.
// With m the smallest nonzero |a[k]|, 2^64 q >= 2^11 m for a normal m
// (q = 2^(E-52) with m < 2^(E+1)), so the test asks 2^-11 S < m; for a subnormal
// m, whose q is 2^-1074, any S below 2^-1010 will do, which that also asks. S is
// computed in doubles, off by at most 8 2^-53 of itself, which the factor
// 1 + 2^-49 covers; should 2^-11 S (1 + 2^-49) round down below the normal
// doubles, S < 2^-1011 and the sum is exact anyway. An infinite S fails.
// Written out value by value, so that the nine stay in registers.
template <class... TValues>
HWY_INLINE TMask SumsExactly(TDoubles d, TValues... a) {
  TVec total = hn::Zero(d);
  TBits least = NoNonzero(d);
  const auto take = [&](TVec value) HWY_ATTR {
    const TVec magnitude = hn::Abs(value);
    total = hn::Add(total, magnitude);
    least = TakeNonzero(d, least, magnitude);
  };
  (take(a), ...);
  const TVec smallest = hn::BitCast(d, hn::Add(least, hn::Set(TUnsigned(), 1)));
  return hn::Lt(hn::Mul(total, hn::Set(d, 0x1p-11 * (1.0 + 0x1p-49))), smallest);
}

// The new values of one vector of cells, r, and the lanes proved, from the sum of
// their eight neighbours N = s + l exactly, where l is a whole multiple of 2^-964
// or of a coarser power of two, and the cells' old values v.
//
// Proof. Extended forms N / 8, exact in extended, and I = N / 8 x strength
// rounded to 64 bits, |I - P| <= 2^-64 |P| for the exact product P; and stores
// I + v rounded to 64 bits and then to 53, the value X = I + v twice rounded.
// With |s| >= 2^-900, s / 8 is exact, and so is l / 8, a multiple of 2^-967.
// TwoProduct gives p + pe = s / 8 x strength exactly for |p| >= 2^-900;
// g = l / 8 x strength is off by at most 2^-53 |g|, w = pe + g by 2^-53 |w|;
// TwoSum gives u + ue = p + v, z = ue + w is off by 2^-53 |z|, and TwoSum gives
// r + rr = u + z. So P + v = r + rr, but for those three errors, and
// |X - r| <= |rr| + 2^-53 (|z| + |w| + |g|) + 2^-64 |P|, where
// |P| <= |p| + |w| + |g| (1 + 2^-52): within |rr| + 2^-52 (|z| + |w| + |g|) +
// 2^-63 |p|, from which StoredAs decides. An overflow anywhere leaves an
// infinity or a NaN that fails a comparison.
HWY_INLINE TVec DiffusedVector(TDoubles d, TVec s, TVec l, TVec v, TVec strength, TMask& ok) {
  const TVec eighth = hn::Set(d, 0.125);
  const TVec tiny = hn::Set(d, 0x1p-900);
  TVec p, pe, u, ue, r, rr;
  TwoProduct(hn::Mul(s, eighth), strength, p, pe);
  const TVec g = hn::Mul(hn::Mul(l, eighth), strength);
  const TVec w = hn::Add(pe, g);
  TwoSum(p, v, u, ue);
  const TVec z = hn::Add(ue, w);
  TwoSum(u, z, r, rr);
  const TVec spread = hn::Add(hn::Add(hn::Abs(z), hn::Abs(w)), hn::Abs(g));
  const TVec err = hn::MulAdd(spread, hn::Set(d, 0x1p-52),
                              hn::MulAdd(hn::Abs(p), hn::Set(d, 0x1p-63), hn::Abs(rr)));
  const TMask large = hn::And(hn::Ge(hn::Abs(s), tiny), hn::Ge(hn::Abs(p), tiny));
  ok = hn::And(large, StoredAs(d, r, err));
  return r;
}

// DiffuseLanes where the rows' values are not known to split.
//
// Proof. Where SumsExactly holds, Extended's neighbour sum (the nine values
// from 0, less the centre) is the exact sum N of the eight neighbours: every
// partial sum is exact, and so is the difference, a sum of eight of the values.
// Here TwoSum adds them up as s + l = N exactly: each error e is a multiple of
// q (its sum and s are, for |s| >= 2^53 q; below that e is 0) of at most
// 2^-53 S, so l, the sum of seven of them, stays below 2^14 q and its every
// partial sum is exact too. And q > 2^-64 S >= 2^-964 wherever |s| >= 2^-900, as
// DiffusedVector asks.
HWY_INLINE void DiffuseEachLane(TDoubles d, const double* HWY_RESTRICT above,
                                const double* HWY_RESTRICT centre,
                                const double* HWY_RESTRICT below, std::int32_t count,
                                TVec strength, double* HWY_RESTRICT out,
                                std::uint8_t* HWY_RESTRICT accepted) {
  const std::int32_t n = static_cast<std::int32_t>(hn::Lanes(d));
  for (std::int32_t i = 0; i < count; i += n) {
    const TVec a0 = hn::LoadU(d, above + i - 1), a1 = hn::LoadU(d, above + i),
               a2 = hn::LoadU(d, above + i + 1), a3 = hn::LoadU(d, centre + i - 1),
               a4 = hn::LoadU(d, centre + i), a5 = hn::LoadU(d, centre + i + 1),
               a6 = hn::LoadU(d, below + i - 1), a7 = hn::LoadU(d, below + i),
               a8 = hn::LoadU(d, below + i + 1);
    TVec s = a0;
    TVec l = hn::Zero(d);
    const auto add = [&](TVec value) HWY_ATTR {
      TVec e;
      TwoSum(s, value, s, e);
      l = hn::Add(l, e);
    };
    add(a1), add(a2), add(a3), add(a5), add(a6), add(a7), add(a8);
    TMask ok;
    const TVec r = DiffusedVector(d, s, l, a4, strength, ok);
    hn::StoreU(r, d, out + i);
    StoreAccepted(d, hn::And(ok, SumsExactly(d, a0, a1, a2, a3, a4, a5, a6, a7, a8)),
                  accepted + i);
  }
}

// v split at the unit P, given c = 1.5 2^52 P and |v| < 2^51 P: hi a whole
// multiple of P and lo = v - hi, both exact. There v + c lies in [2^52 P, 2^53 P),
// whose doubles lie P apart, so it rounds to a multiple of P within P / 2 of
// it; less c, that is hi, exactly. lo is then at most P / 2 in size, and a
// multiple of the last place of v or of P, whichever is finer: exact.
HWY_INLINE void SplitAtUnit(TVec v, TVec c, TVec& hi, TVec& lo) {
  hi = hn::Sub(hn::Add(v, c), c);
  lo = hn::Sub(v, hi);
}

// DiffuseLanes where the three rows' values split at the unit P = 2^(E-39), E
// the exponent of their smallest nonzero magnitude m (see SplitUnit).
//
// Proof. Every value is a whole multiple of q = 2^(E-52), the last place of m,
// and of at most M < 2^11 m / 9 < 2^(E+12) = 2^51 P in size, so SplitAtUnit
// splits it. Extended's neighbour sum is exact, as SumsExactly's bound
// holds for any nine of the values. The high parts are multiples of P, and any
// sum of nine of them is at most 9 M + 9 P / 2 < 2^53 P in size: an exact double,
// in any order. The low parts are multiples of q of at most P / 2 = 2^12 q, and
// any sum of nine is below 2^53 q: exact too. So the columns' sums of both parts,
// and their sums over three columns less the centre's parts, are exact, and
// give the neighbour sum N as s + l, l a multiple of q >= 2^-952.
HWY_INLINE void DiffuseSplitLanes(TDoubles d, const double* HWY_RESTRICT above,
                                  const double* HWY_RESTRICT centre,
                                  const double* HWY_RESTRICT below, std::int32_t count,
                                  double unit, TVec strength, TDiffusionColumns& columns,
                                  double* HWY_RESTRICT out, std::uint8_t* HWY_RESTRICT accepted) {
  const std::int32_t n = static_cast<std::int32_t>(hn::Lanes(d));
  const TVec c = hn::Set(d, 0x1.8p52 * unit);
  // Column k's sums at index k + 1, for every column the cells' vectors read.
  const std::size_t size = static_cast<std::size_t>(count) + 2 + kLanePadding;
  columns.Hi.resize(size);
  columns.Lo.resize(size);
  double* HWY_RESTRICT hi = columns.Hi.data();
  double* HWY_RESTRICT lo = columns.Lo.data();
  for (std::int32_t k = -1; k < count + n + 1; k += n) {
    TVec ha, la, hc, lc, hb, lb;
    SplitAtUnit(hn::LoadU(d, above + k), c, ha, la);
    SplitAtUnit(hn::LoadU(d, centre + k), c, hc, lc);
    SplitAtUnit(hn::LoadU(d, below + k), c, hb, lb);
    hn::StoreU(hn::Add(hn::Add(ha, hc), hb), d, hi + k + 1);
    hn::StoreU(hn::Add(hn::Add(la, lc), lb), d, lo + k + 1);
  }
  for (std::int32_t i = 0; i < count; i += n) {
    const TVec v = hn::LoadU(d, centre + i);
    TVec hv, lv;
    SplitAtUnit(v, c, hv, lv);
    const TVec s = hn::Sub(
        hn::Add(hn::Add(hn::LoadU(d, hi + i), hn::LoadU(d, hi + i + 1)), hn::LoadU(d, hi + i + 2)),
        hv);
    const TVec l = hn::Sub(
        hn::Add(hn::Add(hn::LoadU(d, lo + i), hn::LoadU(d, lo + i + 1)), hn::LoadU(d, lo + i + 2)),
        lv);
    TMask ok;
    const TVec r = DiffusedVector(d, s, l, v, strength, ok);
    hn::StoreU(r, d, out + i);
    StoreAccepted(d, ok, accepted + i);
  }
}

// The lanes of DiffuseLanes, the values split at unit, or each lane proving its
// own sum exact where unit is 0.
void DiffuseLanes(const double* HWY_RESTRICT above, const double* HWY_RESTRICT centre,
                  const double* HWY_RESTRICT below, std::int32_t count, double unit,
                  double strength, TDiffusionColumns* columns, double* HWY_RESTRICT out,
                  std::uint8_t* HWY_RESTRICT accepted) {
  const TDoubles d;
  const TVec strengthV = hn::Set(d, strength);
  if (unit == 0.0) {
    DiffuseEachLane(d, above, centre, below, count, strengthV, out, accepted);
  } else {
    DiffuseSplitLanes(d, above, centre, below, count, unit, strengthV, *columns, out, accepted);
  }
}

// The lanes of RowMagnitudes.
void RowMagnitudes(const double* HWY_RESTRICT values, std::int32_t count,
                   TMagnitudes* magnitudes) {
  const TDoubles d;
  const std::int32_t n = static_cast<std::int32_t>(hn::Lanes(d));
  TVec largest = hn::Zero(d);
  TBits least = NoNonzero(d);
  std::int32_t i = 0;
  for (; i + n <= count; i += n) {
    const TVec magnitude = hn::Abs(hn::LoadU(d, values + i));
    largest = hn::Max(largest, magnitude);
    least = TakeNonzero(d, least, magnitude);
  }
  TMagnitudes result;
  result.Largest = hn::GetLane(hn::MaxOfLanes(d, largest));
  const std::uint64_t leastBits = hn::GetLane(hn::MinOfLanes(TUnsigned(), least));
  if (leastBits != ~std::uint64_t{0}) {
    result.SmallestNonzero = BitCast<double>(leastBits + 1);
  }
  for (; i < count; ++i) {
    const double magnitude = std::abs(values[i]);
    result.Largest = std::max(result.Largest, magnitude);
    if (magnitude != 0.0) result.SmallestNonzero = std::min(result.SmallestNonzero, magnitude);
  }
  *magnitudes = result;
}

// The lanes of RowExtremes: the largest and the smallest are had in any order.
void RowExtremes(const double* HWY_RESTRICT values, std::int32_t count, double* highest,
                 double* lowest) {
  const TDoubles d;
  const std::int32_t n = static_cast<std::int32_t>(hn::Lanes(d));
  TVec high = hn::Set(d, values[0]);
  TVec low = high;
  std::int32_t i = 0;
  for (; i + n <= count; i += n) {
    const TVec v = hn::LoadU(d, values + i);
    high = hn::Max(high, v);
    low = hn::Min(low, v);
  }
  double h = hn::GetLane(hn::MaxOfLanes(d, high));
  double l = hn::GetLane(hn::MinOfLanes(d, low));
  for (; i < count; ++i) {
    h = std::max(h, values[i]);
    l = std::min(l, values[i]);
  }
  *highest = h;
  *lowest = l;
}

}  // namespace trevolin::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace trevolin {

HWY_EXPORT(AddGrowthLanes);

void AddGrowthLanes(double* values, std::int32_t count, const TGrowthRun* runs,
                    std::size_t runCount, double largestHi) {
  HWY_DYNAMIC_DISPATCH(AddGrowthLanes)(values, count, runs, runCount, largestHi);
}

namespace {

// The unit at which DiffuseLanes splits the values of rows whose magnitudes are
// around, or 0 where it may not: 2^(E-39), E the exponent of their smallest
// nonzero magnitude m, where the largest M holds 9 M 2^-11 < m, the bound of
// SumsExactly for any nine of them (rounding 9 M twice in doubles costs less
// than the factor 1 + 2^-49), and m lies in [2^-900, 2^900), so that the unit
// and 1.5 2^52 times it are normal doubles. An infinite m (no nonzero value)
// fails.
double SplitUnit(const TMagnitudes& around) {
  const double m = around.SmallestNonzero;
  if (!(m >= 0x1p-900 && m < 0x1p900)) return 0.0;
  if (!(9.0 * around.Largest * (0x1p-11 * (1.0 + 0x1p-49)) < m)) return 0.0;
  return std::ldexp(1.0, std::ilogb(m) - 39);
}

}  // namespace

HWY_EXPORT(DiffuseLanes);

void DiffuseLanes(const double* above, const double* centre, const double* below,
                  std::int32_t count, const TMagnitudes& around, double strength,
                  TDiffusionColumns& columns, double* out, std::uint8_t* accepted) {
  HWY_DYNAMIC_DISPATCH(DiffuseLanes)(above, centre, below, count, SplitUnit(around), strength,
                                     &columns, out, accepted);
}

HWY_EXPORT(RowMagnitudes);

TMagnitudes RowMagnitudes(const double* values, std::int32_t count) {
  TMagnitudes magnitudes;
  HWY_DYNAMIC_DISPATCH(RowMagnitudes)(values, count, &magnitudes);
  return magnitudes;
}

HWY_EXPORT(RowExtremes);

void RowExtremes(const double* values, std::int32_t count, double& highest, double& lowest) {
  HWY_DYNAMIC_DISPATCH(RowExtremes)(values, count, &highest, &lowest);
}

HWY_EXPORT(LevelLanes);
HWY_EXPORT(LevelLanesInPlace);

void LevelLanesInPlace(double* values, std::int32_t* levels, std::int32_t count, double minHi,
                       double minLo, double scale, std::uint8_t* accepted) {
  HWY_DYNAMIC_DISPATCH(LevelLanesInPlace)(values, levels, count, minHi, minLo, scale, accepted);
}

void LevelLanes(const double* values, std::int32_t count, double minHi, double minLo,
                double scale, double* shifted, double* ts, std::uint8_t* accepted) {
  HWY_DYNAMIC_DISPATCH(LevelLanes)(values, count, minHi, minLo, scale, shifted, ts, accepted);
}

void CountLanes(TLaneKernel kernel, const TLaneCounts& counts) {
  auto add = [](std::atomic<std::uint64_t>& counter, std::uint64_t count) {
    if (count != 0) counter.fetch_add(count, std::memory_order_relaxed);
  };
  lanes::TCounters& counters = lanes::CountersOf(kernel);
  add(counters.Lanes, counts.Lanes);
  add(counters.Fallbacks, counts.Fallbacks);
  add(counters.Audited, counts.Audited);
  add(counters.Mismatches, counts.Mismatches);
}

TLaneCounts LaneCounts(TLaneKernel kernel) {
  const lanes::TCounters& counters = lanes::CountersOf(kernel);
  return {counters.Lanes.load(), counters.Fallbacks.load(), counters.Audited.load(),
          counters.Mismatches.load()};
}

bool LaneAuditOn() { return lanes::AuditOn(); }

}  // namespace trevolin
#endif
