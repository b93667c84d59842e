/*
 * Translates between the decoder's raw bytes and the model. It decodes the 48-byte settings block
 * into output and option values, decodes and encodes the 5-byte user records, and gives the value
 * bytes written to locations 80 to 99. Tables pair each byte position with a member pointer, so
 * DecodeOutput and DecodeSettingsBlock walk the tables instead of naming fields.
 * TDecodedOutput::Value reaches the same fields by location index through LocationOrder.
 */
#include "link/MemoryImage.h"

#include <algorithm>

namespace {

// The settings block layout. Each bit field is Width bits from Bit of one byte; an inverted
// field holds (2^Width - 1) - value. A field's value is added at bit IndexShift of the
// selection index, which is how the egress edge bit of a series 3 joins the level bit.
struct TBitField {
  int Byte;
  int Bit;
  int Width;
  bool Inverted;
};

// Example: Width 2, Bit 6, inverted, byte 0x40 gives mask 3, raw (0x40 >> 6) & 3 = 1, and value 3
// - 1 = 2. byteOffset 1 reads output 2's byte.
int ReadBits(std::span<const std::uint8_t, SettingsBlockSize> block, const TBitField &field, int byteOffset) {
  const int mask = (1 << field.Width) - 1;
  const int raw = (block[static_cast<std::size_t>(field.Byte + byteOffset)] >> field.Bit) & mask;
  return field.Inverted ? mask - raw : raw;
}

// Output 1's flags; output 2's sit in the byte after each.
struct TOutputBitField {
  int TDecodedOutput::*Field;
  TBitField Bits;
  int IndexShift;
  // Read only when decoding a series 3; on any other series the field adds nothing.
  bool Series3Only;
};

// Two entries feed Egress: the level bit at shift 0 and, on a series 3 only, the edge bit at shift
// 1. So Egress ranges over 0..3 there and 0..1 elsewhere.
constexpr std::array<TOutputBitField, 8> OutputBitFields{{
    {&TDecodedOutput::DoorInput, {2, 0, 1, true}, 0, false},
    {&TDecodedOutput::DoorForced, {2, 1, 1, true}, 0, false},
    {&TDecodedOutput::MinLockout, {2, 2, 1, true}, 0, false},
    {&TDecodedOutput::Egress, {2, 3, 1, true}, 0, false},
    {&TDecodedOutput::AutoRelock, {2, 4, 1, true}, 0, false},
    {&TDecodedOutput::ELCType, {2, 5, 1, true}, 0, false},
    {&TDecodedOutput::TwoCodesMode, {2, 6, 2, true}, 0, false},
    {&TDecodedOutput::Egress, {12, 0, 1, true}, 1, true}, // the edge bit: "NO Edge", "NC Edge"
}};

// Unsigned times, high byte first; output 2's follow output 1's.
struct TOutputNumber {
  int TDecodedOutput::*Field;
  int Byte;
  int Size;
};

// Output 2's number sits Size bytes after output 1's: ELCTime at bytes 4 and 5, TwoCodesTime at 6
// and 7, DOTLTime at 8-9 and 10-11.
constexpr std::array<TOutputNumber, 3> OutputNumbers{{
    {&TDecodedOutput::ELCTime, 4, 1},
    {&TDecodedOutput::TwoCodesTime, 6, 1},
    {&TDecodedOutput::DOTLTime, 8, 2},
}};

struct TOptionBitField {
  int TDecodedSettings::*Field;
  TBitField Bits;
  bool QOR2Only;
};

// All three are read from byte 36 with no offset. The 2-bit DTAInputtoDoorControl is read on a
// QOR2 only and is 0 on any other type.
constexpr std::array<TOptionBitField, 3> OptionBitFields{{
    {&TDecodedSettings::Series2Compatibility, {36, 0, 1, true}, false},
    {&TDecodedSettings::MomentaryCodesCancelToggle, {36, 1, 1, true}, false},
    {&TDecodedSettings::DTAInputtoDoorControl, {36, 6, 2, true}, true},
}};

constexpr int DefaultCodeModeByte = 37;
constexpr int ManagementCodeByte = 43;

// Location 90 values of the eight QOR2 entries: bit 0 OP1 momentary, bit 1 OP1 toggle,
// bit 2 OP2 momentary, bit 3 OP2 toggle.
constexpr std::array<std::uint8_t, 8> DefaultCodeModeValues{5, 10, 9, 1, 6, 2, 4, 8};

// Index k stands for location 80 + k, so DOTLTime is k = 5 (the two-byte case in
// OutputLocationBytes) and TwoCodesMode is k = 8.
constexpr std::array<int TDecodedOutput::*, 10> LocationOrder{
    &TDecodedOutput::AutoRelock,  &TDecodedOutput::Egress,     &TDecodedOutput::ELCType,
    &TDecodedOutput::ELCTime,     &TDecodedOutput::DoorInput,  &TDecodedOutput::DOTLTime,
    &TDecodedOutput::DoorForced,  &TDecodedOutput::MinLockout, &TDecodedOutput::TwoCodesMode,
    &TDecodedOutput::TwoCodesTime};

TDecodedOutput DecodeOutput(std::span<const std::uint8_t, SettingsBlockSize> block, int n, bool series3) {
  TDecodedOutput output;
  // Fields are added with += into a zero-initialised output, which is what lets two table entries
  // build one Egress value.
  for (const TOutputBitField &field : OutputBitFields)
    if (series3 || !field.Series3Only)
      output.*field.Field += ReadBits(block, field.Bits, n) << field.IndexShift;
  for (const TOutputNumber &number : OutputNumbers) {
    int value = 0;
    for (int i = 0; i < number.Size; ++i)
      value = value * 256 + block[static_cast<std::size_t>(number.Byte + n * number.Size + i)];
    output.*number.Field = value;
  }
  return output;
}

int DefaultCodeModeIndex(std::uint8_t value) {
  const auto *found = std::find(DefaultCodeModeValues.begin(), DefaultCodeModeValues.end(), value);
  // A byte missing from the table gives index 0 rather than an error. For example, 9 gives index
  // 2.
  return found == DefaultCodeModeValues.end() ? 0 : static_cast<int>(found - DefaultCodeModeValues.begin());
}

// A decoder's mode 3 has no meaning of its own: a code with it is momentary, a blank one off.
TOutputMode DecodedMode(int bits, bool blank) {
  if (bits == 3)
    return blank ? omDisabled : omMomentary;
  // Bit values 0 to 2 are cast straight to TOutputMode, as ModeBits casts them back, so the enum's
  // first values are the record's bit codes.
  return static_cast<TOutputMode>(bits);
}

std::uint8_t ModeBits(TOutputMode mode) {
  return mode <= omToggle ? static_cast<std::uint8_t>(mode) : std::uint8_t{omDisabled};
}

std::uint8_t LowByte(int value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}

} // namespace

// Location 90's Setting is a table index. OptionLocationByte sends it through
// DefaultCodeModeValue, not as its low byte.
const std::array<TOptionLocation, 4> OptionLocations{{
    {99, &TDecoderSettings::Series2Compatibility, &TDecodedSettings::Series2Compatibility},
    {98, &TDecoderSettings::DTAInputtoDoorControl, &TDecodedSettings::DTAInputtoDoorControl},
    {91, &TDecoderSettings::MomentaryCodesCancelToggle, &TDecodedSettings::MomentaryCodesCancelToggle},
    {90, &TDecoderSettings::DefaultCodeMode, &TDecodedSettings::DefaultCodeMode},
}};

int TDecodedOutput::Value(int k) const {
  if (k < 0 || k >= static_cast<int>(LocationOrder.size()))
    return 0;
  return this->*LocationOrder[static_cast<std::size_t>(k)];
}

std::string TDecodedSettings::ManagementCode() const {
  return DecodeDigitNibbles(ManagementCodeBytes, 9);
}

TDecodedSettings DecodeSettingsBlock(std::span<const std::uint8_t, SettingsBlockSize> block,
                                     TDecoderType decoderType, TDecoderSeries decoderSeries) {
  const bool series3 = decoderSeries == TDecoderSeries::Series3;
  const bool qor2 = decoderType == TDecoderType::QOR2;
  TDecodedSettings settings;
  // Both outputs are always decoded, even for a one-output decoder; callers choose how many to
  // use.
  for (int n = 0; n < 2; ++n)
    settings.Output[static_cast<std::size_t>(n)] = DecodeOutput(block, n, series3);
  for (const TOptionBitField &field : OptionBitFields)
    settings.*field.Field = (qor2 || !field.QOR2Only) ? ReadBits(block, field.Bits, 0) : 0;
  // Only a series 3 reads location 90's byte: a QOR2 keeps the table index, a QOR1 maps it through
  // DefaultCodeModeFor. On other series DefaultCodeMode stays 0.
  if (series3) {
    const int index = DefaultCodeModeIndex(block[DefaultCodeModeByte]);
    settings.DefaultCodeMode = qor2 ? index : DefaultCodeModeFor(index);
  }
  // The management code is kept as raw bytes from byte 43, so callers can compare bytes rather
  // than decoded text.
  std::copy_n(block.begin() + ManagementCodeByte, settings.ManagementCodeBytes.size(),
              settings.ManagementCodeBytes.begin());
  return settings;
}

TDecodedUser DecodeUserRecord(std::span<const std::uint8_t, UserRecordSize> record,
                              TDecoderType decoderType) {
  TDecodedUser user;
  user.Code = DecodeDigitNibbles(record, MaxCodeLength);
  // The low nibble of byte 4 holds the modes: bits 0-1 for output 1, bits 2-3 for output 2. For
  // example, 0x06 gives output 1 bits 2 and output 2 bits 1.
  const int modes = record[4] & 0x0F;
  user.Output1Mode = DecodedMode(modes & 3, user.Code.empty());
  if (decoderType == TDecoderType::QOR2)
    user.Output2Mode = DecodedMode((modes >> 2) & 3, user.Code.empty());
  return user;
}

TUserRecord EncodeUserRecord(const TUserCode &user, TDecoderType decoderType) {
  TUserRecord record{0xFF, 0xFF, 0xFF, 0xFF, 0xF0};
  EncodeDigitNibblesInto(user.Code, MaxCodeLength, record);
  // The mode bits are added to byte 4 after the code is written: output 1's at bits 0-1, and
  // output 2's, times 4, at bits 2-3.
  record[4] = static_cast<std::uint8_t>(record[4] + ModeBits(user.Output1Mode));
  if (decoderType == TDecoderType::QOR2)
    record[4] = static_cast<std::uint8_t>(record[4] + 4 * ModeBits(user.Output2Mode));
  return record;
}

std::uint8_t DefaultCodeModeValue(int index, TDecoderType decoderType) {
  if (decoderType == TDecoderType::QOR2)
    return index >= 0 && index < static_cast<int>(DefaultCodeModeValues.size())
               ? DefaultCodeModeValues[static_cast<std::size_t>(index)]
               : DefaultCodeModeValues[0];
  // QOR1: "Momentary" 1, "Toggle" 2; nothing chosen must not send a mode of no output.
  return index == 1 ? std::uint8_t{2} : std::uint8_t{1};
}

std::array<std::uint8_t, 2> OutputLocationBytes(int k, int value) {
  if (k == 5)
    return {LowByte(value >> 8), LowByte(value)};
  return {LowByte(value), 0x00};
}

std::uint8_t OptionLocationByte(int location, const TDecoderSettings &settings, TDecoderType decoderType) {
  if (location == 90)
    return DefaultCodeModeValue(settings.DefaultCodeMode, decoderType);
  for (const TOptionLocation &option : OptionLocations)
    if (option.Location == location)
      return LowByte(settings.*option.Setting);
  return 0xFF;
}
