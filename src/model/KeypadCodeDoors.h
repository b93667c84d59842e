#pragma once

#include "model/DecoderConfiguration.h"

// The doors a decoder gives a code entered at its keypad: on a series 3 (without Series 2
// compatibility) those of its Default Code Mode, otherwise Door 1 Momentary and Door 2 Disabled.
struct TCodeDoors {
  TOutputMode Output1Mode = omMomentary;
  TOutputMode Output2Mode = omDisabled;
  bool operator==(const TCodeDoors &) const = default;
};
TCodeDoors KeypadCodeDoors(const TDecoderConfiguration &config);

// A code just given to a blank user opens what a keypad entry would: the slot takes the keypad's
// doors when it holds a code and none of its doors opens (all Disabled). A user whose modes were
// set keeps them. True when the slot changed.
bool OpenDoorsOfNewCode(TDecoderConfiguration &config, int slot);
