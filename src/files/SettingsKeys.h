#pragma once

#include "model/SettingsTable.h"

#include <QByteArray>

#include <optional>

// The keys of the settings file's setting lines, shared by the writer and the reader, come from
// the settings table: they are the names of the settings panel's controls.

// "OP1ELCTime" for output index 0 and the ELCTime field: the prefix, the output's number and
// the field's name.
inline constexpr const char *OutputKeyPrefix = "OP";
inline QByteArray OutputKey(int output, const TOutputField &field) {
  return OutputKeyPrefix + QByteArray::number(output + 1) + field.Name;
}

// The "DecoderType" line's value: the type's and the series' list entries as one number,
// type + 2 x series (0 to 5), and back; a number outside names no decoder.
struct TDecoderIdentity {
  TDecoderType Type;
  TDecoderSeries Series;
};
inline int DecoderTypeValue(TDecoderType type, TDecoderSeries series) {
  return ListIndex(type) + 2 * ListIndex(series);
}
inline std::optional<TDecoderIdentity> IdentityFromDecoderTypeValue(long long value) {
  if (value < 0 || value > 5)
    return std::nullopt;
  return TDecoderIdentity{*DecoderTypeAt(static_cast<int>(value % 2)),
                          *DecoderSeriesAt(static_cast<int>(value / 2))};
}

// After the user lines, the people's texts of users 000 to 799 that have them, UTF-8:
// "Name012 = Alice Smith", then "Note012 = ...". A reader that does not know these keys
// skips them, so older programs still load the file.
struct TUserTextKey {
  const char *Prefix;
  std::string TUserCode::*Field;
  int MaxLength;
};

inline constexpr std::array<TUserTextKey, 2> UserTextKeys{{
    {"Name", &TUserCode::Name, MaxNameLength},
    {"Note", &TUserCode::Note, MaxNoteLength},
}};

// "User012", "Name012": the prefix and the user index in three digits.
inline constexpr int UserKeyDigits = 3;

// After the setting lines, the decoder's names that are not empty, UTF-8: "SiteName = Smith St
// Office", "DecoderName = Front door", "DecoderNote = ...". Older readers skip them too.
struct TDecoderNameKey {
  const char *Key;
  std::string TDecoderNames::*Field;
  int MaxLength;
};

inline constexpr std::array<TDecoderNameKey, 3> DecoderNameKeys{{
    {"SiteName", &TDecoderNames::Site, MaxDecoderNameLength},
    {"DecoderName", &TDecoderNames::Decoder, MaxDecoderNameLength},
    {"DecoderNote", &TDecoderNames::Note, MaxNoteLength},
}};
