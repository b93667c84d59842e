#pragma once

#include "model/DecoderConfiguration.h"
#include "model/SettingsTable.h"

#include <optional>
#include <string>
#include <vector>

// One way in which two configurations differ, as a user reads it.
struct TConfigDifference {
  std::string Item;  // "User 012 code", "Door 1 DOTL time", "Management code", "Decoder type"
  std::string Left;  // the value as the window shows it, in the first configuration
  std::string Right; // the same in the second
  // "User 012 code: 1234 -> 5678"; an empty value reads "(blank)".
  std::string Text() const;
  bool operator==(const TConfigDifference &) const = default;
};

// A value as a list of differences shows it: the value, or "(blank)" for an empty one.
std::string ShownValue(const std::string &value);

// Everything a decoder of the first configuration's identity takes that the two hold
// differently, in the order the window shows it: decoder type and series, management code,
// each output setting of each output the decoder has, the series 3 options it has, then each
// user in use whose code or mode differs.
//
// When the identities differ, the type and series differences are listed and the rest is
// compared as the first configuration's decoder takes it (its outputs, options and users in
// use): the first is the one the user works with, the window's or the file to be sent.
// Choices are compared by their index, times by the number they stand for, so a value that
// would reach the decoder alike is no difference. User names and notes are not compared: they
// never reach the decoder.
std::vector<TConfigDifference> CompareConfigurations(const TDecoderConfiguration &left,
                                                     const TDecoderConfiguration &right);

// The comparison of one item, as CompareConfigurations makes it, for lists that go item by
// item (the plan of a Send). Nothing when the item is held alike. Each value is shown as its
// own configuration's list names it.
std::optional<TConfigDifference> CompareManagementCode(const TDecoderConfiguration &left,
                                                       const TDecoderConfiguration &right);
// `output` 0 or 1: door 1 or door 2.
std::optional<TConfigDifference> CompareOutputSetting(const TDecoderConfiguration &left,
                                                      const TDecoderConfiguration &right, int output,
                                                      const TOutputField &field);
std::optional<TConfigDifference> CompareOption(const TDecoderConfiguration &left,
                                               const TDecoderConfiguration &right,
                                               const TOptionSetting &option);
// The code and the modes of one user (door 2 on a QOR2 as `left` says), in that order.
std::vector<TConfigDifference> CompareUser(const TDecoderConfiguration &left,
                                           const TDecoderConfiguration &right, int slot);

// Setting changes a change summary names before it ends with "…".
inline constexpr int SummarySettingsShown = 3;

// One line of what changed from `before` to `after`, for a journal entry: users added, removed
// and changed ("+3 users, -1 user, 2 users changed"), then the settings that differ by their
// names ("Door 1 DOTL time 60 -> 300"; the management code only as "Management code changed",
// as it opens the decoder), at most SummarySettingsShown of them, then "…". "No changes" when
// the decoder would take both alike. Users are counted over `before`'s users in use.
std::string ChangeSummary(const TDecoderConfiguration &before, const TDecoderConfiguration &after);
