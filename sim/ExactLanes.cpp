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
#include <bit>
#include <cstdlib>
#include <cstring>

#include "ExactLanes.h"

#ifndef TREVOLIN_EXACT_LANES_SHARED
#define TREVOLIN_EXACT_LANES_SHARED
namespace trevolin::lanes {

// The counters behind LaneCounts; relaxed, as only their sums matter.
inline std::atomic<std::uint64_t> Lanes{0};
inline std::atomic<std::uint64_t> Fallbacks{0};
inline std::atomic<std::uint64_t> Audited{0};
inline std::atomic<std::uint64_t> Mismatches{0};

inline bool ReadAuditSwitch() {
  const char* setting = std::getenv("TREVOLIN_AUDIT_LANES");
  return setting != nullptr && std::strcmp(setting, "1") == 0;
}

inline bool AuditOn() {
  static const bool on = ReadAuditSwitch();
  return on;
}

// Settles a lane with its x87 result x87: a lane not accepted takes it; an
// accepted one, audited, is compared with it and keeps its own.
inline void TakeX87(double& stored, double x87, bool accepted) {
  if (!accepted) {
    Fallbacks.fetch_add(1, std::memory_order_relaxed);
    stored = x87;
    return;
  }
  Audited.fetch_add(1, std::memory_order_relaxed);
  if (std::bit_cast<std::uint64_t>(stored) != std::bit_cast<std::uint64_t>(x87)) {
    Mismatches.fetch_add(1, std::memory_order_relaxed);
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
// and tiny results go to the x87 unit, which keeps the zeros' signs its own way.
HWY_INLINE TMask StoredAs(TDoubles d, TVec result, TVec err) {
  const hn::RebindToUnsigned<TDoubles> du;
  const TVec magnitude = hn::Abs(result);
  const auto below = hn::Sub(hn::BitCast(du, magnitude), hn::Set(du, 1));
  const TVec binade = hn::BitCast(d, hn::And(below, hn::Set(du, 0x7FF0000000000000ull)));
  const TVec bound = hn::Mul(binade, hn::Set(d, 0x1p-53 * (1.0 - 0x1p-9)));
  return hn::And(hn::Ge(magnitude, hn::Set(d, 0x1p-900)), hn::Le(err, bound));
}

// Every lane of the first count the mask rejects, and while auditing every one
// of them, recomputed by x87(i) for the lane's index i; the mask is not all true
// unless auditing or count is short of a vector.
template <class TX87>
HWY_INLINE void SettleLanes(TDoubles d, TMask accepted, double* results, std::int32_t first,
                            std::int32_t count, bool audit, TX87 x87) {
  if (audit) lanes::Lanes.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_relaxed);
  std::uint8_t bits[(HWY_LANES(double) + 7) / 8] = {};
  hn::StoreMaskBits(d, accepted, bits);
  for (std::int32_t lane = 0; lane < count; ++lane) {
    const bool ok = ((bits[lane / 8] >> (lane % 8)) & 1) != 0;
    if (ok && !audit) continue;
    lanes::TakeX87(results[lane], x87(first + lane), ok);
  }
}

// The lanes of AddGrowthLanes. With g = Hi + Lo the growth, the x87 unit stores
// v + g rounded to 64 bits and then to 53. Here TwoSum gives s + e = v + Hi
// exactly; t = e + Lo is off by at most 2^-53 |t| (nothing when t is subnormal,
// where sums are exact), and TwoSum again gives r + r' = s + t exactly. So
// |(v + g) - r| <= |r'| + 2^-53 |t|, and StoredAs decides. Nothing overflows
// unnoticed: an overflow leaves an infinity or a NaN, which StoredAs rejects.
// The last vector of a row is short: it reads the arrays' padding, and only
// its first lanes are settled and stored.
void AddGrowthLanes(double* HWY_RESTRICT values, const double* HWY_RESTRICT growthHi,
                    const double* HWY_RESTRICT growthLo, std::int32_t count) {
  const TDoubles d;
  const std::int32_t n = static_cast<std::int32_t>(hn::Lanes(d));
  const bool audit = lanes::AuditOn();
  auto x87 = [&](std::int32_t i) { return AddGrowthPlain(values[i], growthHi[i], growthLo[i]); };
  for (std::int32_t i = 0; i < count; i += n) {
    const TVec v = hn::LoadU(d, values + i);
    const TVec hi = hn::LoadU(d, growthHi + i);
    const TVec lo = hn::LoadU(d, growthLo + i);
    TVec s, e, r, rest;
    TwoSum(v, hi, s, e);
    const TVec t = hn::Add(e, lo);
    TwoSum(s, t, r, rest);
    const TVec err = hn::MulAdd(hn::Abs(t), hn::Set(d, 0x1p-53), hn::Abs(rest));
    const TMask accepted = StoredAs(d, r, err);
    const std::int32_t settled = std::min(n, count - i);
    if (!audit && settled == n && hn::AllTrue(d, accepted)) {
      hn::StoreU(r, d, values + i);
      continue;
    }
    // The x87 lanes read the values before this store.
    alignas(64) double results[HWY_LANES(double)];
    hn::Store(r, d, results);
    SettleLanes(d, accepted, results, i, settled, audit, x87);
    hn::BlendedStore(hn::Load(d, results), hn::FirstN(d, static_cast<std::size_t>(settled)), d,
                      values + i);
  }
}

// (p, e) with p = a b rounded and p + e = a b exactly, as long as a b and e
// neither overflow nor fall below the normal doubles.
HWY_INLINE void TwoProduct(TVec a, TVec b, TVec& p, TVec& e) {
  p = hn::Mul(a, b);
  e = hn::MulSub(a, b, p);
}

// The lanes of LevelLanes; see there for the proof.
void LevelLanes(const double* HWY_RESTRICT values, std::int32_t count, double minHi,
                double minLo, double scale, double* HWY_RESTRICT shifted,
                double* HWY_RESTRICT ts, std::uint8_t* HWY_RESTRICT accepted) {
  std::int32_t i = 0;
#if HWY_NATIVE_FMA
  const TDoubles d;
  const std::int32_t n = static_cast<std::int32_t>(hn::Lanes(d));
  const TVec negMinHi = hn::Set(d, -minHi);
  const TVec negMinLo = hn::Set(d, -minLo);
  const TVec scaleV = hn::Set(d, scale);
  const TVec absScale = hn::Abs(scaleV);
  const TVec tiny = hn::Set(d, 0x1p-53);
  for (; i + n <= count; i += n) {
    const TVec v = hn::LoadU(d, values + i);
    TVec s1, e1, s, e, p, pe, tc, re;
    TwoSum(v, negMinHi, s1, e1);
    const TVec c = hn::Add(e1, negMinLo);
    TwoSum(s1, c, s, e);
    const TVec errC = hn::Mul(hn::Abs(c), tiny);
    const TMask valueOk = StoredAs(d, s, hn::Add(hn::Abs(e), errC));
    TwoProduct(s, scaleV, p, pe);
    const TVec q = hn::Mul(e, scaleV);
    const TVec w = hn::Add(pe, q);
    TwoSum(p, w, tc, re);
    const TVec spread = hn::Add(hn::Add(hn::Abs(w), hn::Abs(q)), hn::Mul(errC, absScale));
    const TVec errT = hn::Add(hn::Add(hn::Abs(re), hn::Mul(spread, tiny)),
                              hn::Mul(hn::Abs(tc), hn::Set(d, 0x1p-63)));
    const TMask inLevels = hn::And(hn::Ge(tc, hn::Zero(d)), hn::Lt(tc, hn::Set(d, 256.0)));
    // The product's error is exact only above the subnormals: |p| >= 2^-900.
    const TMask ok = hn::And(hn::And(valueOk, StoredAs(d, tc, errT)),
                             hn::And(inLevels, hn::Ge(hn::Abs(p), hn::Set(d, 0x1p-900))));
    hn::StoreU(s, d, shifted + i);
    hn::StoreU(tc, d, ts + i);
    std::uint8_t bits[(HWY_LANES(double) + 7) / 8] = {};
    hn::StoreMaskBits(d, ok, bits);
    for (std::int32_t lane = 0; lane < n; ++lane) {
      accepted[i + lane] = static_cast<std::uint8_t>((bits[lane / 8] >> (lane % 8)) & 1);
    }
  }
#else
  // Without a fused multiply-add the product's error is not had in one step.
  (void)minHi, (void)minLo, (void)scale, (void)shifted, (void)ts, (void)values;
#endif
  for (; i < count; ++i) accepted[i] = 0;
}

}  // namespace trevolin::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace trevolin {

HWY_EXPORT(AddGrowthLanes);

void AddGrowthLanes(double* values, const double* growthHi, const double* growthLo,
                    std::int32_t count) {
  HWY_DYNAMIC_DISPATCH(AddGrowthLanes)(values, growthHi, growthLo, count);
}

HWY_EXPORT(LevelLanes);

void LevelLanes(const double* values, std::int32_t count, double minHi, double minLo,
                double scale, double* shifted, double* ts, std::uint8_t* accepted) {
  HWY_DYNAMIC_DISPATCH(LevelLanes)(values, count, minHi, minLo, scale, shifted, ts, accepted);
}

void CountLanes(const TLaneCounts& counts) {
  auto add = [](std::atomic<std::uint64_t>& counter, std::uint64_t count) {
    if (count != 0) counter.fetch_add(count, std::memory_order_relaxed);
  };
  add(lanes::Lanes, counts.Lanes);
  add(lanes::Fallbacks, counts.Fallbacks);
  add(lanes::Audited, counts.Audited);
  add(lanes::Mismatches, counts.Mismatches);
}

TLaneCounts LaneCounts() {
  return {lanes::Lanes.load(), lanes::Fallbacks.load(), lanes::Audited.load(),
          lanes::Mismatches.load()};
}

bool LaneAuditOn() { return lanes::AuditOn(); }

}  // namespace trevolin
#endif
