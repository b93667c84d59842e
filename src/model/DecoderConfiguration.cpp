/*
 * Holds the table of per-door output fields and the rules tied to a decoder's identity: keypad
 * code validation, duplicate-code checks, cleaning of user-typed text, and per-identity limits
 * such as user count and choice counts. The type, series and series 2 compatibility setters each
 * rerun ApplyIdentityRules, so UserCount_, DefaultCodeModeEntries_ and the choices those limits
 * affect follow the identity at once. ChoiceCount and ChoiceOrNone bound choice indexes, with -1
 * meaning no valid choice.
 */
#include "model/DecoderConfiguration.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdio>

// Each row sets exactly one member pointer: a choice row has Choice and a TChoice list, while a
// time row has Time and nullopt. IsTime and OutputValue rely on this split.
const std::array<TOutputField, 10> OutputFields{{
    {0, "AutoRelock", &TOutputSettings::AutoRelock, nullptr, 0, 2, 0, "Automatic Relock", "Automatic Relock",
     TChoice::AutoRelock},
    {1, "Egress", &TOutputSettings::Egress, nullptr, 0, 4, 0, "EGRESS switch", "EGRESS Switch Type",
     TChoice::Egress},
    {2, "ELCType", &TOutputSettings::ELCType, nullptr, 0, 2, 0, "ELC relay", "ELC Relay Type",
     TChoice::ELCType},
    {3, "ELCTime", nullptr, &TOutputSettings::ELCTime, 1, 255, 10, "ELC time", "ELC Relay Time",
     std::nullopt},
    {4, "DoorInput", &TOutputSettings::DoorInput, nullptr, 0, 2, 0, "DOOR input", "Door Input",
     TChoice::DoorInput},
    {5, "DOTLTime", nullptr, &TOutputSettings::DOTLTime, 0, 9999, 60, "DOTL time", "DOTL Time", std::nullopt},
    {6, "DoorForced", &TOutputSettings::DoorForced, nullptr, 0, 2, 0, "Door Forced Open",
     "Door Forced Open Detection", TChoice::DoorForced},
    {7, "MinLockout", &TOutputSettings::MinLockout, nullptr, 0, 2, 0, "1 Minute Lockout",
     "One Minute Lockout", TChoice::MinLockout},
    {8, "TwoCodesMode", &TOutputSettings::TwoCodesMode, nullptr, 0, 4, 0, "High security mode",
     "High Security Mode", TChoice::TwoCodesMode},
    {9, "TwoCodesTime", nullptr, &TOutputSettings::TwoCodesTime, 1, 255, 60, "High security time",
     "High Security Time", std::nullopt},
}};

int TimeValue(const TOutputField &field, const TOutputSettings &output) {
  const std::string &text = output.*field.Time;
  int value = 0;
  const char *end = text.data() + text.size();
  // from_chars must consume the whole text: "60s", " 60", or a number too large for int falls back
  // to field.Start, as an empty text does.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc{} || ptr != end)
    return field.Start;
  return value;
}

int OutputValue(const TOutputField &field, const TOutputSettings &output) {
  return field.IsTime() ? TimeValue(field, output) : output.*field.Choice;
}

void TDecoderSettings::SetManagementCode(std::string_view code) {
  ManagementCode_ = std::string(code);
  // Text and bytes are updated together here so that they stay in step.
  ManagementCodeBytes_ = ManagementCodeBytesFor(code);
}

std::string TDuplicateCheck::Message() const {
  switch (Rule) {
  case TDuplicateRule::ManagementCode:
    return "This code already exists as the Management Code.";
  case TDuplicateRule::User: {
    char text[64];
    // %.3d pads the slot: user 7 reads "User 007".
    std::snprintf(text, sizeof text, "This code already exists as User %.3d.", User);
    return text;
  }
  case TDuplicateRule::None:
    break;
  }
  return {};
}

namespace {

// The keypad alphabet: digits 0–9, then * as 10 and # as 11, which gives base 12 for CodeFault.
int DigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c == '*')
    return 10;
  if (c == '#')
    return 11;
  return -1;
}

} // namespace

bool IsValidCode(std::string_view code) {
  return CodeFault(code) == TCodeFault::None;
}

TCodeFault CodeFault(std::string_view code) {
  const std::size_t n = code.size();
  // An empty code passes every check: it is not TooShort, the loop leaves value 0, and the result
  // is None.
  if (n == 1 || n == 2)
    return TCodeFault::TooShort;
  if (n > static_cast<std::size_t>(MaxCodeLength))
    return TCodeFault::TooLong;
  if (n > 0 && (code[0] == '*' || code[0] == '#'))
    return TCodeFault::StartsWithStarOrHash;
  std::uint64_t value = 0;
  for (const char c : code) {
    const int digit = DigitValue(c);
    if (digit < 0)
      return TCodeFault::BadCharacter;
    // The code is read as a base-12 number: "12*" is 1·144 + 2·12 + 10 = 178.
    value = value * 12 + static_cast<std::uint64_t>(digit);
  }
  // 4294967295 is the largest unsigned 32-bit value, so the code must fit in 32 bits.
  return value <= 4294967295ULL ? TCodeFault::None : TCodeFault::TooLarge;
}

namespace {

QString CleanedText(std::string_view text) {
  QString clean = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Control characters become spaces before trimming, so a tab inside a name becomes a space and
  // one at either end disappears.
  for (QChar &c : clean)
    if (c.category() == QChar::Other_Control)
      c = QLatin1Char(' ');
  return clean.trimmed();
}

std::string Utf8(const QString &text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

std::string CleanUserText(std::string_view text) {
  return Utf8(CleanedText(text));
}

std::string CleanUserText(std::string_view text, int maxLength) {
  const QString clean = CleanedText(text);
  // Length is counted in code points, not UTF-16 units or bytes. The cut keeps whole code points
  // and trims again, so no trailing space is left; a negative maxLength gives an empty string.
  const QList<uint> characters = clean.toUcs4();
  if (characters.size() <= maxLength)
    return Utf8(clean);
  const auto kept = static_cast<qsizetype>(std::max(0, maxLength));
  return Utf8(QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), kept).trimmed());
}

int UserTextLength(std::string_view text) {
  // Counts code points the way CleanUserText(text, maxLength) does, but without cleaning the text
  // first.
  return static_cast<int>(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4().size());
}

// The Default Code Mode entries of a QOR2 series 3; a QOR1 series 3 lists the first 2.
constexpr int Qor2DefaultCodeModeEntries = 8;

// Maps a QOR2 entry onto the 2 entries of a QOR1: 0 and 1 stay, 4 and 5 become 1, other
// non-negative entries become 0, and negative ones such as -1 stay.
int DefaultCodeModeFor(int index) {
  if (index == 0 || index == 1)
    return index;
  if (index == 4 || index == 5)
    return 1;
  return index < 0 ? index : 0;
}

TDecoderConfiguration::TDecoderConfiguration() {
  ApplyIdentityRules();
}

void TDecoderConfiguration::SetDecoderType(TDecoderType type) {
  DecoderType_ = type;
  ApplyIdentityRules();
}

void TDecoderConfiguration::SetDecoderSeries(TDecoderSeries series) {
  DecoderSeries_ = series;
  ApplyIdentityRules();
}

void TDecoderConfiguration::SetSeries2Compatibility(int index) {
  Settings.Series2Compatibility = index;
  ApplyIdentityRules();
}

void TDecoderConfiguration::SetSavedDefaultCodeMode(int index) {
  // Outside native series 3, the entry count widens to 8 when a saved index lies at or past the
  // current count. A stored QOR2 entry such as 5 then survives ChoiceOrNone instead of becoming
  // -1.
  if (!IsNativeSeries3() && index >= DefaultCodeModeEntries_ && index < Qor2DefaultCodeModeEntries)
    DefaultCodeModeEntries_ = Qor2DefaultCodeModeEntries;
  Settings.DefaultCodeMode = ChoiceOrNone(TChoice::DefaultCodeMode, index);
}

// Each setter reruns ApplyIdentityRules, so the rules run twice and only the second pass sees both
// new values.
void TDecoderConfiguration::SetIdentity(TDecoderType type, TDecoderSeries series) {
  SetDecoderType(type);
  SetDecoderSeries(series);
}

void TDecoderConfiguration::ApplyIdentityRules() {
  // Outside native series 3 there are 400 users, and EGRESS has 2 choices: % 2 folds an index of 2
  // or 3 into 0 or 1, and -1 is left as is. DefaultCodeModeEntries_ is not touched here.
  if (!IsNativeSeries3()) {
    UserCount_ = 400;
    for (TOutputSettings &output : Settings.Output)
      if (output.Egress >= 0)
        output.Egress %= 2;
    return;
  }
  if (IsQOR2()) {
    UserCount_ = 800;
    DefaultCodeModeEntries_ = Qor2DefaultCodeModeEntries;
  } else {
    UserCount_ = 600;
    DefaultCodeModeEntries_ = 2;
    // A QOR1 series 3 has only 2 Default Code Mode entries, so a QOR2 entry is remapped rather
    // than dropped.
    Settings.DefaultCodeMode = DefaultCodeModeFor(Settings.DefaultCodeMode);
  }
}

int TDecoderConfiguration::ChoiceCount(TChoice choice) const {
  switch (choice) {
  case TChoice::DecoderType:
    return 2;
  case TChoice::DecoderSeries:
    return 3;
  case TChoice::Egress:
    return IsNativeSeries3() ? 4 : 2;
  case TChoice::TwoCodesMode:
    return 4;
  case TChoice::DefaultCodeMode:
    return DefaultCodeModeEntries_;
  case TChoice::DTAInputtoDoorControl:
    return 3;
  case TChoice::AutoRelock:
  case TChoice::ELCType:
  case TChoice::DoorInput:
  case TChoice::DoorForced:
  case TChoice::MinLockout:
  case TChoice::MomentaryCodesCancelToggle:
  case TChoice::Series2Compatibility:
    return 2;
  }
  // An unlisted choice has no entries, so ChoiceOrNone maps every index for it to -1.
  return 0;
}

int TDecoderConfiguration::ChoiceOrNone(TChoice choice, int index) const {
  return index >= 0 && index < ChoiceCount(choice) ? index : -1;
}

int TDecoderConfiguration::FindUserWithCode(std::string_view code, int excludedSlot) const {
  // Only the UserCount_ slots in use are searched. An empty code would match the first blank slot,
  // which is why CheckUserCode returns early on empty input.
  for (int i = 0; i < UserCount_; ++i)
    if (i != excludedSlot && UserCodes[static_cast<std::size_t>(i)].Code == code)
      return i;
  return -1;
}

void TDecoderConfiguration::ClearAllCodes() {
  UserCodes.fill(TUserCode{});
}

void TDecoderConfiguration::SetAllOutputModes(int output, TOutputMode mode) {
  // output is the door number 1 or 2 here, unlike the 0-based index of CompareOutputSetting. Every
  // slot in UserCodes is set, not only those in use.
  if (output != 1 && output != 2)
    return;
  for (TUserCode &user : UserCodes)
    (output == 1 ? user.Output1Mode : user.Output2Mode) = mode;
}

TDuplicateCheck TDecoderConfiguration::CheckUserCode(int slot, std::string_view code) const {
  if (code.empty())
    return {};
  // The management code is checked first, so a code that matches both it and a user reports
  // ManagementCode.
  if (code == Settings.ManagementCode())
    return {TDuplicateRule::ManagementCode, -1};
  const int other = FindUserWithCode(code, slot);
  if (other >= 0)
    return {TDuplicateRule::User, other};
  return {};
}

TDuplicateCheck TDecoderConfiguration::CheckManagementCode(std::string_view code) const {
  // An empty or invalid code reports no clash, leaving validity to CodeFault.
  if (code.empty() || !IsValidCode(code))
    return {};
  const int user = FindUserWithCode(code, -1);
  if (user >= 0)
    return {TDuplicateRule::User, user};
  return {};
}
