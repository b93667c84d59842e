#include "model/KeypadCodeDoors.h"

#include <array>
#include <cstddef>

namespace {

// The doors of each Default Code Mode entry, in list order: eight on a QOR2, the first of
// them standing for the two entries "Momentary", "Toggle" of a QOR1.
constexpr std::array<TCodeDoors, 8> TwoOutputDefaultDoors{{
    {omMomentary, omMomentary},
    {omToggle, omToggle},
    {omMomentary, omToggle},
    {omMomentary, omDisabled},
    {omToggle, omMomentary},
    {omToggle, omDisabled},
    {omDisabled, omMomentary},
    {omDisabled, omToggle},
}};
constexpr std::array<TCodeDoors, 2> OneOutputDefaultDoors{{
    {omMomentary, omDisabled},
    {omToggle, omDisabled},
}};

constexpr TCodeDoors NoDefaultModeDoors{omMomentary, omDisabled};

} // namespace

TCodeDoors KeypadCodeDoors(const TDecoderConfiguration &config) {
  if (!config.IsNativeSeries3())
    return NoDefaultModeDoors;
  const int index = config.ChoiceOrNone(TChoice::DefaultCodeMode, config.Settings.DefaultCodeMode);
  if (index < 0)
    return NoDefaultModeDoors;
  const auto entry = static_cast<std::size_t>(index);
  if (config.IsQOR2())
    return entry < TwoOutputDefaultDoors.size() ? TwoOutputDefaultDoors[entry] : NoDefaultModeDoors;
  return entry < OneOutputDefaultDoors.size() ? OneOutputDefaultDoors[entry] : NoDefaultModeDoors;
}

bool OpenDoorsOfNewCode(TDecoderConfiguration &config, int slot) {
  if (slot < 0 || slot >= MaxUsers)
    return false;
  TUserCode &user = config.UserCodes[static_cast<std::size_t>(slot)];
  // A QOR1 has no door 2: its mode is neither looked at nor changed.
  const bool twoDoors = config.IsQOR2();
  const bool opensADoor = user.Output1Mode != omDisabled || (twoDoors && user.Output2Mode != omDisabled);
  if (user.IsBlank() || opensADoor)
    return false;
  const TCodeDoors doors = KeypadCodeDoors(config);
  user.Output1Mode = doors.Output1Mode;
  if (twoDoors)
    user.Output2Mode = doors.Output2Mode;
  return true;
}
