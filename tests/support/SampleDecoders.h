#pragma once

#include "model/DecoderConfiguration.h"

// The six decoders by name, for tests: Qor2Series3.ApplyTo(config) in place of bare numbers.
struct TSampleDecoder {
  TDecoderType Type;
  TDecoderSeries Series;

  // Sets type and series as the settings panel does, the identity rules applied.
  void ApplyTo(TDecoderConfiguration &config) const { config.SetIdentity(Type, Series); }
  // A configuration with the initial values, for this decoder.
  TDecoderConfiguration Configuration() const {
    TDecoderConfiguration config;
    ApplyTo(config);
    return config;
  }
};

inline constexpr TSampleDecoder Qor1Series1{TDecoderType::QOR1, TDecoderSeries::Series1};
inline constexpr TSampleDecoder Qor1Series2{TDecoderType::QOR1, TDecoderSeries::Series2};
inline constexpr TSampleDecoder Qor1Series3{TDecoderType::QOR1, TDecoderSeries::Series3};
inline constexpr TSampleDecoder Qor2Series1{TDecoderType::QOR2, TDecoderSeries::Series1};
inline constexpr TSampleDecoder Qor2Series2{TDecoderType::QOR2, TDecoderSeries::Series2};
inline constexpr TSampleDecoder Qor2Series3{TDecoderType::QOR2, TDecoderSeries::Series3};
