/*
 * Gives the settings panel's choice lists their entry texts and maps list indices to decoder
 * identities and back. The type and series lists convert to their enums by a plain cast, so each
 * enum value is its list index. ChoiceEntries picks the list for a choice, using the
 * configuration's ChoiceCount where one choice has two possible lists. ChoiceText reads one entry
 * from that list after a bounds check. DecoderTakesOption decides from the decoder's identity
 * which series 3 options it takes.
 */
#include "model/SettingsTable.h"

namespace {

using namespace std::string_view_literals;

// Entry i names the TDecoderType whose value is i, so reordering these breaks ListIndex,
// DecoderTypeAt and DecoderTypeName together.
constexpr std::array DecoderTypeEntries{"QOR1"sv, "QOR2"sv};
constexpr std::array DecoderSeriesEntries{"1"sv, "2"sv, "3"sv};
constexpr std::array DisabledEnabled{"Disabled"sv, "Enabled"sv};
constexpr std::array NormallyOpenClosed{"Normally Open"sv, "Normally Closed"sv};
constexpr std::array LevelEdgeEntries{"NO Level"sv, "NC Level"sv, "NO Edge"sv, "NC Edge"sv};
constexpr std::array TwoCodesModeEntries{"Normal Mode"sv, "Any Two Codes"sv, "Code 000 or 001 & Any Other"sv,
                                         "Sequential User Codes"sv};
constexpr std::array TwoOutputDefaultModes{"OP1 Momentary, OP2 Momentary"sv, "OP1 Toggle, OP2 Toggle"sv,
                                           "OP1 Momentary, OP2 Toggle"sv,    "OP1 Momentary, OP2 Disabled"sv,
                                           "OP1 Toggle, OP2 Momentary"sv,    "OP1 Toggle, OP2 Disabled"sv,
                                           "OP1 Disabled, OP2 Momentary"sv,  "OP1 Disabled, OP2 Toggle"sv};
constexpr std::array OneOutputDefaultModes{"Momentary"sv, "Toggle"sv};
constexpr std::array DTAEntries{"Each DTA to its door"sv, "Both doors from either DTA"sv,
                                "Door 1 from both DTAs"sv};

} // namespace

int ListIndex(TDecoderType type) {
  return static_cast<int>(type);
}

int ListIndex(TDecoderSeries series) {
  return static_cast<int>(series);
}

// Checked against the list's length: 1 gives the type shown as "QOR2", while -1 or 2 give nullopt.
std::optional<TDecoderType> DecoderTypeAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= DecoderTypeEntries.size())
    return std::nullopt;
  return static_cast<TDecoderType>(index);
}

std::optional<TDecoderSeries> DecoderSeriesAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= DecoderSeriesEntries.size())
    return std::nullopt;
  return static_cast<TDecoderSeries>(index);
}

std::string_view DecoderTypeName(TDecoderType type) {
  return DecoderTypeEntries[static_cast<std::size_t>(ListIndex(type))];
}

// The series enum counts from 0, so list index 2 becomes series 3.
int SeriesNumber(TDecoderSeries series) {
  return ListIndex(series) + 1;
}

std::span<const std::string_view> ChoiceEntries(const TDecoderConfiguration &config, TChoice choice) {
  switch (choice) {
  case TChoice::DecoderType:
    return DecoderTypeEntries;
  case TChoice::DecoderSeries:
    return DecoderSeriesEntries;
  case TChoice::Egress:
    // The list is chosen by its length: four egress choices get the level/edge texts, any other
    // count gets the two open/closed texts.
    if (config.ChoiceCount(TChoice::Egress) == static_cast<int>(LevelEdgeEntries.size()))
      return LevelEdgeEntries;
    return NormallyOpenClosed;
  case TChoice::ELCType:
    return NormallyOpenClosed;
  case TChoice::TwoCodesMode:
    return TwoCodesModeEntries;
  case TChoice::DefaultCodeMode:
    // Eight choices get the two-output texts; any other count gets the one-output Momentary/Toggle
    // pair.
    if (config.ChoiceCount(TChoice::DefaultCodeMode) == static_cast<int>(TwoOutputDefaultModes.size()))
      return TwoOutputDefaultModes;
    return OneOutputDefaultModes;
  case TChoice::DTAInputtoDoorControl:
    return DTAEntries;
  case TChoice::AutoRelock:
  case TChoice::DoorInput:
  case TChoice::DoorForced:
  case TChoice::MinLockout:
  case TChoice::MomentaryCodesCancelToggle:
  case TChoice::Series2Compatibility:
    return DisabledEnabled;
  }
  // Reached only for a value outside the enumerators; the empty span makes ChoiceText give empty
  // text for every index.
  return {};
}

std::string_view ChoiceText(const TDecoderConfiguration &config, TChoice choice, int index) {
  const std::span<const std::string_view> entries = ChoiceEntries(config, choice);
  // -1 (nothing chosen) and any index past the list's end both give empty text.
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
    return {};
  return entries[static_cast<std::size_t>(index)];
}

std::string_view OutputModeText(TOutputMode mode) {
  const auto index = static_cast<std::size_t>(mode);
  return index < OutputModeTexts.size() ? OutputModeTexts[index] : std::string_view{};
}

const TOptionSetting *OptionAtLocation(int location) {
  for (const TOptionSetting &option : OptionSettings)
    if (option.Location == location)
      return &option;
  return nullptr;
}

bool DecoderTakesOption(const TDecoderConfiguration &config, TChoice choice) {
  if (!config.IsSeries3())
    return false;
  if (choice == TChoice::Series2Compatibility)
    return true;
  // In Series 2 compatibility a series 3 takes only the flag above, so every other option stops
  // here.
  if (!config.IsNativeSeries3())
    return false;
  // Of the native series 3 options, only the DTA choice also needs a QOR2; a QOR1 takes the other
  // two.
  return choice != TChoice::DTAInputtoDoorControl || config.IsQOR2();
}
