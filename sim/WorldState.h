// A world between two steps as bytes and back: every cell array, every agent,
// the random generator, the measure recorder and the layers' pixels, so that a world made from the
// bytes steps on exactly as the one they were taken from. Each kept class names
// its fields once, in a Fields function that both writes and reads them.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Arithmetic.h"

namespace trevolin {

class TWorld;
class TRandomGenerator;
class TMeasureRecorder;

// Bytes that hold no whole state of a world.
class EStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class T>
inline constexpr bool kIsVector = false;
template <class T, class A>
inline constexpr bool kIsVector<std::vector<T, A>> = true;
template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

// Hands every field to Raw, in the order named: appends it to the bytes when
// writing, takes it from them when reading. Numbers lie in the machine's order.
template <bool Reading>
class TStateCoder {
 public:
  TStateCoder() = default;
  explicit TStateCoder(std::string_view bytes) : Rest(bytes) {}

  template <class T>
  void operator()(T& field) {
    using U = std::remove_const_t<T>;
    if constexpr (std::is_same_v<U, Extended>) {
      ExtendedNumber(field);
    } else if constexpr (std::is_same_v<U, bool>) {
      // Only 0 and 1 are a bool's bytes.
      std::uint8_t byte = field ? 1 : 0;
      Raw(&byte, 1);
      if (byte > 1) throw EStateError("a flag of the state is neither 0 nor 1");
      if constexpr (Reading) field = byte == 1;
    } else if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>) {
      Raw(&field, sizeof(U));
    } else if constexpr (kIsVector<U>) {
      Sequence(field);
    } else if constexpr (kIsOptional<U>) {
      Optional(field);
    } else if constexpr (std::is_array_v<U>) {
      for (auto& entry : field) (*this)(entry);
    } else if constexpr (requires { U::Fields(field, *this); }) {
      U::Fields(field, *this);
    } else {
      Fields(field, *this);
    }
  }

  // The bytes written.
  const std::string& Bytes() const { return Written; }
  // Whether every byte has been read.
  bool AtEnd() const { return Rest.empty(); }

 private:
  template <class P>
  void Raw(P* field, std::size_t size) {
    // An empty array may have no storage at all: nothing to move.
    if (size == 0) return;
    if constexpr (Reading) {
      if (Rest.size() < size) throw EStateError("the state ends early");
      std::memcpy(field, Rest.data(), size);
      Rest.remove_prefix(size);
    } else {
      Written.append(reinterpret_cast<const char*>(field), size);
    }
  }

  // Ten bytes, the significand first, as the x87 unit lays the number out in
  // memory; only a finite number in one of the unit's own encodings is a state's.
  template <class E>
  void ExtendedNumber(E& field) {
    TExtendedBits bits = BitsOf(field);
    Raw(&bits.Significand, sizeof bits.Significand);
    Raw(&bits.SignExponent, sizeof bits.SignExponent);
    if constexpr (Reading) {
      if (!IsCanonical(bits) || ExponentOf(bits) == kExtendedTopExponent) {
        throw EStateError("an extended number of the state is not a finite number");
      }
      field = ExtendedFromBits(bits);
    }
  }

  template <class V>
  void Sequence(V& entries) {
    using TEntry = typename std::remove_const_t<V>::value_type;
    std::uint64_t count = entries.size();
    (*this)(count);
    if constexpr (Reading) {
      // Every entry takes a byte at least: a larger count is no state's.
      if (count > Rest.size()) throw EStateError("the state ends early");
      entries.resize(count);
    }
    if constexpr (std::is_arithmetic_v<TEntry> && !std::is_same_v<TEntry, Extended>) {
      Raw(entries.data(), entries.size() * sizeof(TEntry));
    } else {
      for (auto& entry : entries) (*this)(entry);
    }
  }

  template <class O>
  void Optional(O& value) {
    bool held = value.has_value();
    (*this)(held);
    if constexpr (Reading) {
      value.reset();
      if (held) value.emplace();
    }
    if (held) (*this)(*value);
  }

  std::string_view Rest;
  std::string Written;
};

using TStateWriter = TStateCoder<false>;
using TStateReader = TStateCoder<true>;

// The state of world, the generator it draws from and the recorder that follows it.
std::string SaveWorldState(const TWorld& world, const TRandomGenerator& random,
                           const TMeasureRecorder& recorder);

// Makes world, random and recorder what the bytes of SaveWorldState hold, its
// layers' pictures too (painted anew where none were kept); the world's host must give it layers of its
// size. Raises EStateError for bytes that hold no such state.
void LoadWorldState(std::string_view bytes, TWorld& world, TRandomGenerator& random,
                    TMeasureRecorder& recorder);

}  // namespace trevolin
