/*
 * Compares two decoder configurations item by item and turns each mismatch into a labelled pair of
 * shown values. CompareConfigurations runs a TComparison that walks identity, management code,
 * outputs, options and users in that fixed order, keeping only items that differ. The same
 * per-item helpers are also exposed for callers that compare one item at a time. ChangeSummary
 * builds a journal line from counted user changes plus the leading non-user differences, and it
 * relies on the user differences coming last in the comparison's list.
 */
#include "model/ConfigComparison.h"

#include <cstdio>

namespace {

constexpr const char *ManagementCodeItem = "Management code";

std::string UserItem(int slot, const char *what) {
  char text[48];
  // %.3d pads the slot to at least three digits, and the slot is printed as given: slot 12 gives
  // "User 012 code".
  std::snprintf(text, sizeof text, "User %.3d %s", slot, what);
  return text;
}

std::string ChoiceShown(const TDecoderConfiguration &config, TChoice choice, int index) {
  return std::string(ChoiceText(config, choice, index));
}

std::optional<TConfigDifference> Difference(std::string item, const std::string &left,
                                            const std::string &right) {
  if (left == right)
    return std::nullopt;
  return TConfigDifference{std::move(item), left, right};
}

std::optional<TConfigDifference> ChoiceDifference(std::string item, const TDecoderConfiguration &leftConfig,
                                                  const TDecoderConfiguration &rightConfig, TChoice choice,
                                                  int left, int right) {
  // Choices compare by index, not by their shown text, so the texts only matter once a difference
  // is found; each side's text comes from its own configuration's list.
  if (left == right)
    return std::nullopt;
  return TConfigDifference{std::move(item), ChoiceShown(leftConfig, choice, left),
                           ChoiceShown(rightConfig, choice, right)};
}

std::optional<TConfigDifference> ModeDifference(std::string item, TOutputMode left, TOutputMode right) {
  if (left == right)
    return std::nullopt;
  return TConfigDifference{std::move(item), std::string(OutputModeText(left)),
                           std::string(OutputModeText(right))};
}

// Collects the differences; Left and Right are the two configurations in argument order.
class TComparison {
public:
  TComparison(const TDecoderConfiguration &left, const TDecoderConfiguration &right)
      : Left_(left), Right_(right) {}

  // The order matters: ChangeSummary cuts the user differences off the end, so CompareUsers must
  // stay last. Differences_ is moved out, so call Run once per TComparison.
  std::vector<TConfigDifference> Run() {
    CompareIdentity();
    Add(CompareManagementCode(Left_, Right_));
    CompareOutputs();
    CompareOptions();
    CompareUsers();
    return std::move(Differences_);
  }

private:
  void Add(std::optional<TConfigDifference> difference) {
    if (difference)
      Differences_.push_back(std::move(*difference));
  }

  void CompareIdentity() {
    Add(ChoiceDifference("Decoder type", Left_, Right_, TChoice::DecoderType, ListIndex(Left_.DecoderType()),
                         ListIndex(Right_.DecoderType())));
    Add(ChoiceDifference("Decoder series", Left_, Right_, TChoice::DecoderSeries,
                         ListIndex(Left_.DecoderSeries()), ListIndex(Right_.DecoderSeries())));
  }

  // A series 1 decoder takes no output settings; output 2 belongs to a QOR2.
  void CompareOutputs() {
    // Every scope decision is taken from Left_ alone: if only Right_ is a QOR2, door 2 is never
    // compared.
    if (Left_.IsSeries1())
      return;
    const int outputs = Left_.IsQOR2() ? 2 : 1;
    for (int n = 0; n < outputs; ++n)
      for (const TOutputField &field : OutputFields)
        Add(CompareOutputSetting(Left_, Right_, n, field));
  }

  void CompareOptions() {
    for (const TOptionSetting &option : OptionSettings)
      if (DecoderTakesOption(Left_, option.Choice))
        Add(CompareOption(Left_, Right_, option));
  }

  void CompareUsers() {
    // Slots run up to Left_'s UserCount, and CompareUser indexes Right_.UserCodes with the same
    // slot.
    for (int slot = 0; slot < Left_.UserCount(); ++slot)
      for (TConfigDifference &difference : CompareUser(Left_, Right_, slot))
        Differences_.push_back(std::move(difference));
  }

  // Held by reference, so both configurations must outlive the comparison; CompareConfigurations
  // uses it only as a temporary.
  const TDecoderConfiguration &Left_;
  const TDecoderConfiguration &Right_;
  std::vector<TConfigDifference> Differences_;
};

} // namespace

std::string ShownValue(const std::string &value) {
  return value.empty() ? std::string("(blank)") : value;
}

std::string TConfigDifference::Text() const {
  return Item + ": " + ShownValue(Left) + " -> " + ShownValue(Right);
}

std::vector<TConfigDifference> CompareConfigurations(const TDecoderConfiguration &left,
                                                     const TDecoderConfiguration &right) {
  return TComparison(left, right).Run();
}

std::optional<TConfigDifference> CompareManagementCode(const TDecoderConfiguration &left,
                                                       const TDecoderConfiguration &right) {
  return Difference(ManagementCodeItem, left.Settings.ManagementCode(), right.Settings.ManagementCode());
}

std::optional<TConfigDifference> CompareOutputSetting(const TDecoderConfiguration &left,
                                                      const TDecoderConfiguration &right, int output,
                                                      const TOutputField &field) {
  // output indexes Settings.Output without a check, so it must be 0 or 1 as the header states.
  const TOutputSettings &leftOutput = left.Settings.Output[static_cast<std::size_t>(output)];
  const TOutputSettings &rightOutput = right.Settings.Output[static_cast<std::size_t>(output)];
  std::string item = "Door " + std::to_string(output + 1) + " " + field.Label;
  // Times compare by TimeValue, not by text: "060" and "60" both parse to 60 and are no
  // difference, and a blank or unparsable time counts as the field's Start.
  if (field.IsTime())
    return Difference(std::move(item), std::to_string(TimeValue(field, leftOutput)),
                      std::to_string(TimeValue(field, rightOutput)));
  return ChoiceDifference(std::move(item), left, right, *field.ChoiceList, leftOutput.*field.Choice,
                          rightOutput.*field.Choice);
}

std::optional<TConfigDifference> CompareOption(const TDecoderConfiguration &left,
                                               const TDecoderConfiguration &right,
                                               const TOptionSetting &option) {
  return ChoiceDifference(option.Label, left, right, option.Choice, left.Settings.*option.Field,
                          right.Settings.*option.Field);
}

std::vector<TConfigDifference> CompareUser(const TDecoderConfiguration &left,
                                           const TDecoderConfiguration &right, int slot) {
  const TUserCode &leftUser = left.UserCodes[static_cast<std::size_t>(slot)];
  const TUserCode &rightUser = right.UserCodes[static_cast<std::size_t>(slot)];
  std::vector<TConfigDifference> differences;
  const auto add = [&differences](std::optional<TConfigDifference> difference) {
    if (difference)
      differences.push_back(std::move(*difference));
  };
  add(Difference(UserItem(slot, "code"), leftUser.Code, rightUser.Code));
  add(ModeDifference(UserItem(slot, "Door 1 mode"), leftUser.Output1Mode, rightUser.Output1Mode));
  // Door 2 mode is compared only when left is a QOR2, matching CompareOutputs.
  if (left.IsQOR2())
    add(ModeDifference(UserItem(slot, "Door 2 mode"), leftUser.Output2Mode, rightUser.Output2Mode));
  return differences;
}

namespace {

struct TUserCounts {
  int Added = 0;
  int Removed = 0;
  int Changed = 0;
};

// Each slot counts at most once, however many of its items differ. A slot's code and modes are
// compared through CompareUser, so the counts agree with the comparison list.
TUserCounts CountUserChanges(const TDecoderConfiguration &before, const TDecoderConfiguration &after) {
  TUserCounts counts;
  for (int slot = 0; slot < before.UserCount(); ++slot) {
    if (CompareUser(before, after, slot).empty())
      continue;
    const bool had = !before.UserCodes[static_cast<std::size_t>(slot)].IsBlank();
    const bool has = !after.UserCodes[static_cast<std::size_t>(slot)].IsBlank();
    // Blank before and set after gives Added, set before and blank after gives Removed, and set on
    // both sides gives Changed. A slot blank on both sides that differs only in a mode has had
    // false, so it lands in Added.
    ++(had && has ? counts.Changed : had ? counts.Removed : counts.Added);
  }
  return counts;
}

// "3 users", "1 user" with the sign or the word the summary puts around it.
std::string Users(int count) {
  return std::to_string(count) + (count == 1 ? " user" : " users");
}

std::string SettingChange(const TConfigDifference &difference) {
  // The match is on the label text that CompareManagementCode puts in Item, and the code values
  // themselves are kept out of the summary.
  if (difference.Item == ManagementCodeItem)
    return "Management code changed";
  return difference.Item + " " + ShownValue(difference.Left) + " -> " + ShownValue(difference.Right);
}

} // namespace

std::string ChangeSummary(const TDecoderConfiguration &before, const TDecoderConfiguration &after) {
  std::vector<std::string> parts;
  const TUserCounts users = CountUserChanges(before, after);
  if (users.Added > 0)
    parts.push_back("+" + Users(users.Added));
  if (users.Removed > 0)
    parts.push_back("-" + Users(users.Removed));
  if (users.Changed > 0)
    parts.push_back(Users(users.Changed) + " changed");
  // The comparison lists the users last: what comes before them is identity and settings.
  std::vector<TConfigDifference> differences = CompareConfigurations(before, after);
  // Recounting the user differences and cutting that many off the end leaves only the identity,
  // management code, output and option differences. For example, 7 differences of which 4 are user
  // items leaves the first 3.
  std::size_t userDifferences = 0;
  for (int slot = 0; slot < before.UserCount(); ++slot)
    userDifferences += CompareUser(before, after, slot).size();
  differences.resize(differences.size() - userDifferences);
  for (std::size_t i = 0; i < differences.size(); ++i) {
    // At most SummarySettingsShown (3) settings are named. With exactly 3 the loop ends without
    // "…"; with 5, three are named, then "…".
    if (i == static_cast<std::size_t>(SummarySettingsShown)) {
      parts.emplace_back("…");
      break;
    }
    parts.push_back(SettingChange(differences[i]));
  }
  // Reached only when no user slot changed and no setting differs.
  if (parts.empty())
    return "No changes";
  std::string summary = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i)
    summary += ", " + parts[i];
  return summary;
}
