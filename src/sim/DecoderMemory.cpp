/*
 * Models a decoder's memory as a settings block of bytes and a packed array of user records.
 * Settings are reached by location number through the Layouts table, which gives each location a
 * field kind, a base byte, a bit shift and a range. SetLocation and Location encode and decode
 * values with that table, inverting bit fields. A user record holds its code as digit nibbles and
 * both output modes in the low nibble of byte 4. Type_ and Series_ decide which outputs, values
 * and capacity are allowed. Save and Load convert the whole memory to and from a line-based hex
 * text.
 */
#include "sim/DecoderMemory.h"

#include "model/DigitNibbles.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

namespace {

// Where the block keeps each location. Every field is stored inverted except the plain
// numbers: a one-bit field holds 1 - value, a two-bit field 3 - value.
enum class TFieldKind {
  InvertedBit,  // one bit of the output's flags byte (or of byte 36 for the options)
  InvertedPair, // two bits starting at Shift
  Byte,         // one byte at Base + output index
  Word,         // two bytes, high first, at Base + 2 x output index
  Egress,       // flags bit 3 holds bit 0; on a series 3, byte 12 + n bit 0 holds bit 1
  CodeMode,     // byte 37 holds the default code mode bit set as written
};

// Each row describes one location. Min and Max are the inclusive range SetLocation accepts.
struct TLocationLayout {
  int Location;
  TFieldKind Kind;
  int Base;  // byte of the block for output 1 (output 2 adds 1, or 2 for a word)
  int Shift; // bit position within the byte
  int Min;
  int Max;
};

// Per-output bytes sit at Base for output 1 and Base + 1 for output 2, so the flags are in bytes 2
// and 3 and the egress edge bits in bytes 12 and 13.
constexpr int FlagsByte = 2;
constexpr int EgressEdgeByte = 12;
constexpr int OptionFlagsByte = 36;
constexpr int CodeModeByte = 37;
constexpr int ManagementCodeByte = 43;

// Locations 80..89 are per output, and 90 and up are shared options. For example, location 85 on
// output 2 is a Word at 8 + 2 = 10, so 1234 is stored as 0x04 in byte 10 and 0xD2 in byte 11.
// Locations 92 to 97 have no row.
constexpr std::array<TLocationLayout, 14> Layouts{{
    {80, TFieldKind::InvertedBit, FlagsByte, 4, 0, 1},        // AutoRelock
    {81, TFieldKind::Egress, FlagsByte, 3, 0, 3},             // Egress
    {82, TFieldKind::InvertedBit, FlagsByte, 5, 0, 1},        // ELCType
    {83, TFieldKind::Byte, 4, 0, 1, 255},                     // ELCTime
    {84, TFieldKind::InvertedBit, FlagsByte, 0, 0, 1},        // DoorInput
    {85, TFieldKind::Word, 8, 0, 0, 9999},                    // DOTLTime
    {86, TFieldKind::InvertedBit, FlagsByte, 1, 0, 1},        // DoorForced
    {87, TFieldKind::InvertedBit, FlagsByte, 2, 0, 1},        // MinLockout
    {88, TFieldKind::InvertedPair, FlagsByte, 6, 0, 3},       // TwoCodesMode
    {89, TFieldKind::Byte, 6, 0, 1, 255},                     // TwoCodesTime
    {90, TFieldKind::CodeMode, CodeModeByte, 0, 0, 255},      // DefaultCodeMode
    {91, TFieldKind::InvertedBit, OptionFlagsByte, 1, 0, 1},  // MomentaryCodesCancelToggle
    {98, TFieldKind::InvertedPair, OptionFlagsByte, 6, 0, 2}, // DTAInputtoDoorControl
    {99, TFieldKind::InvertedBit, OptionFlagsByte, 0, 0, 1},  // Series2Compatibility
}};

const TLocationLayout *LayoutFor(int location) {
  const auto found = std::find_if(Layouts.begin(), Layouts.end(),
                                  [location](const TLocationLayout &l) { return l.Location == location; });
  return found == Layouts.end() ? nullptr : &*found;
}

// Bit sets a decoder takes at location 90: output 1 momentary 1, toggle 2; output 2
// momentary 4, toggle 8. A QOR1 has output 1 only.
bool IsCodeModeValue(int value, TDecoderType type) {
  if (type == TDecoderType::QOR1)
    return value == 1 || value == 2;
  // Each value sets at most one mode bit per output: 5 and 10 give both outputs the same mode, 9
  // and 6 mix them, and 1, 2, 4 and 8 set one output only.
  constexpr std::array<int, 8> qor2Values{5, 10, 9, 1, 6, 2, 4, 8};
  return std::find(qor2Values.begin(), qor2Values.end(), value) != qor2Values.end();
}

std::uint8_t WithBits(std::uint8_t byte, int shift, int width, int bits) {
  // The width bits at shift are replaced and the other bits kept; bits beyond the width are masked
  // off. Example: byte 0xFF, shift 6, width 2 and bits 1 give mask 0xC0 and result 0x3F | 0x40 =
  // 0x7F.
  const int mask = ((1 << width) - 1) << shift;
  return static_cast<std::uint8_t>((byte & ~mask) | ((bits << shift) & mask));
}

int BitsOf(std::uint8_t byte, int shift, int width) {
  return (byte >> shift) & ((1 << width) - 1);
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", b);
    text += pair;
  }
  return text;
}

bool ParseHex(std::string_view text, std::span<std::uint8_t> out) {
  // The text must hold exactly two hex digits, of either case, per output byte. A bad pair returns
  // false with the earlier bytes already written, which Load discards along with its copy.
  if (text.size() != out.size() * 2)
    return false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned value = 0;
    const char *first = text.data() + 2 * i;
    const auto [end, ec] = std::from_chars(first, first + 2, value, 16);
    if (ec != std::errc{} || end != first + 2)
      return false;
    out[i] = static_cast<std::uint8_t>(value);
  }
  return true;
}

constexpr std::string_view SaveHeader = "KEBQOR-SIM MEMORY 1";

} // namespace

TDecoderMemory::TDecoderMemory(TDecoderType type, TDecoderSeries series) : Type_(type), Series_(series) {
  // Bytes the program does not use carry something other than zero, so that a reader that
  // looks at the wrong byte shows it.
  for (std::size_t i = 0; i < Block_.size(); ++i)
    Block_[i] = static_cast<std::uint8_t>(0xA0 + i);
  // All-ones edge and option bytes make every inverted edge and option bit read 0.
  Block_[EgressEdgeByte] = Block_[EgressEdgeByte + 1] = 0xFF;
  Block_[OptionFlagsByte] = 0xFF;
  // Both outputs start from the program's own start values, on a QOR1 too.
  Type_ = TDecoderType::QOR2;
  const TOutputSettings factory;
  for (int output = 1; output <= 2; ++output) {
    // The flags start as all ones, so every flag reads 0 before the start values are written over
    // them.
    Block_[FlagsByte + output - 1] = 0xFF;
    for (const TOutputField &field : OutputFields)
      SetLocation(output, 80 + field.Index, OutputValue(field, factory));
  }
  Type_ = type;
  Block_[CodeModeByte] = type == TDecoderType::QOR2 ? 5 : 1; // both momentary
  // A code of all 0xFF counts as no management code: HasManagementCode returns false.
  SetManagementCodeBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  Users_.fill(0xFF);
}

bool TDecoderMemory::SetLocation(int output, int location, int value) {
  const TLocationLayout *layout = LayoutFor(location);
  // Every refusal in this method comes before any byte is written, so false leaves the block
  // unchanged.
  if (!layout || value < layout->Min || value > layout->Max)
    return false;
  const bool isOption = location >= 90;
  // Options ignore output and use n = 0. An output field accepts output 1, or output 2 on a QOR2
  // only.
  if (!isOption && output != 1 && !(output == 2 && Type_ == TDecoderType::QOR2))
    return false;
  const int n = isOption ? 0 : output - 1;
  const auto at = [this](int index) -> std::uint8_t & { return Block_[static_cast<std::size_t>(index)]; };
  switch (layout->Kind) {
  case TFieldKind::InvertedBit:
    at(layout->Base + n) = WithBits(at(layout->Base + n), layout->Shift, 1, 1 - value);
    break;
  case TFieldKind::InvertedPair:
    // Location 98 exists on a QOR2 only. Its values 0..2 are stored as 3..1.
    if (location == 98 && Type_ != TDecoderType::QOR2)
      return false;
    at(layout->Base + n) = WithBits(at(layout->Base + n), layout->Shift, 2, 3 - value);
    break;
  case TFieldKind::Byte:
    at(layout->Base + n) = static_cast<std::uint8_t>(value);
    break;
  case TFieldKind::Word:
    at(layout->Base + 2 * n) = static_cast<std::uint8_t>(value >> 8);
    at(layout->Base + 2 * n + 1) = static_cast<std::uint8_t>(value & 0xFF);
    break;
  case TFieldKind::Egress:
    // Before series 3 only levels 0 and 1 exist. On series 3, value 2 stores level bit 1 - 0 = 1
    // in the flags and edge bit 1 - 1 = 0 in byte 12 + n, and Location reads 0 + 2 × 1 = 2 back.
    if (Series_ != TDecoderSeries::Series3 && value > 1)
      return false;
    at(layout->Base + n) = WithBits(at(layout->Base + n), layout->Shift, 1, 1 - (value & 1));
    if (Series_ == TDecoderSeries::Series3)
      at(EgressEdgeByte + n) = WithBits(at(EgressEdgeByte + n), 0, 1, 1 - (value >> 1));
    break;
  case TFieldKind::CodeMode:
    if (!IsCodeModeValue(value, Type_))
      return false;
    at(layout->Base) = static_cast<std::uint8_t>(value);
    break;
  }
  return true;
}

std::optional<int> TDecoderMemory::Location(int output, int location) const {
  const TLocationLayout *layout = LayoutFor(location);
  if (!layout)
    return std::nullopt;
  // Output is clamped, not checked: 0 or below reads output 1, 3 or more reads output 2, and
  // output 2 is read on a QOR1 too.
  const int n = location >= 90 ? 0 : std::clamp(output, 1, 2) - 1;
  const auto at = [this](int index) { return Block_[static_cast<std::size_t>(index)]; };
  switch (layout->Kind) {
  case TFieldKind::InvertedBit:
    return 1 - BitsOf(at(layout->Base + n), layout->Shift, 1);
  case TFieldKind::InvertedPair:
    return 3 - BitsOf(at(layout->Base + n), layout->Shift, 2);
  case TFieldKind::Byte:
    return at(layout->Base + n);
  case TFieldKind::Word:
    return at(layout->Base + 2 * n) * 256 + at(layout->Base + 2 * n + 1);
  case TFieldKind::Egress: {
    const int level = 1 - BitsOf(at(layout->Base + n), layout->Shift, 1);
    // Before series 3 the edge byte is ignored, so only 0 or 1 comes back.
    const int edge = Series_ == TDecoderSeries::Series3 ? 1 - BitsOf(at(EgressEdgeByte + n), 0, 1) : 0;
    return level + 2 * edge;
  }
  case TFieldKind::CodeMode:
    return at(layout->Base);
  }
  return std::nullopt;
}

TManagementCodeBytes TDecoderMemory::ManagementCodeBytes() const {
  TManagementCodeBytes bytes{};
  std::copy_n(Block_.begin() + ManagementCodeByte, bytes.size(), bytes.begin());
  return bytes;
}

void TDecoderMemory::SetManagementCodeBytes(const TManagementCodeBytes &bytes) {
  std::copy(bytes.begin(), bytes.end(), Block_.begin() + ManagementCodeByte);
}

std::string TDecoderMemory::ManagementCode() const {
  const TManagementCodeBytes bytes = ManagementCodeBytes();
  return DecodeDigitNibbles(bytes, 10);
}

void TDecoderMemory::SetManagementCode(std::string_view code) {
  // Bytes the encoder leaves unwritten stay 0xFF.
  TManagementCodeBytes bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EncodeDigitNibblesInto(code, 10, bytes);
  SetManagementCodeBytes(bytes);
}

bool TDecoderMemory::HasManagementCode() const {
  const TManagementCodeBytes bytes = ManagementCodeBytes();
  return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0xFF; });
}

bool TDecoderMemory::Series2Compatibility() const {
  // An empty optional compares unequal to 1, so only a series 3 decoder with location 99 set to 1
  // answers true.
  return Series_ == TDecoderSeries::Series3 && Location(0, 99) == 1;
}

int TDecoderMemory::Capacity() const {
  // Capacity is 400 slots before series 3 or in Series 2 compatibility; otherwise it is 800 on a
  // QOR2 and 600 on a QOR1.
  if (Series_ != TDecoderSeries::Series3 || Series2Compatibility())
    return 400;
  return Type_ == TDecoderType::QOR2 ? 800 : 600;
}

TUserRecord TDecoderMemory::Record(int slot) const {
  TUserRecord record{};
  // slot must lie in 0..Slots - 1, since the records are packed back to back.
  std::copy_n(Users_.begin() + slot * UserRecordSize, UserRecordSize, record.begin());
  return record;
}

void TDecoderMemory::SetRecord(int slot, const TUserRecord &record) {
  std::copy(record.begin(), record.end(), Users_.begin() + slot * UserRecordSize);
}

std::string TDecoderMemory::Code(int slot) const {
  const TUserRecord record = Record(slot);
  return DecodeDigitNibbles(record, MaxCodeLength);
}

int TDecoderMemory::Mode(int slot, int output) const {
  // Bits 0..1 of the nibble hold output 1's mode and bits 2..3 output 2's, which any output other
  // than 1 reads. A byte of 0xF6 gives output 1 mode 2 and output 2 mode 1.
  const int bits = Record(slot)[4] & 0x0F;
  return output == 1 ? (bits & 3) : (bits >> 2);
}

void TDecoderMemory::SetUser(int slot, std::string_view code, TOutputMode output1, TOutputMode output2) {
  TUserRecord record{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EncodeDigitNibblesInto(code, MaxCodeLength, record);
  // Output 2 is stored as 0 on anything but a QOR2. The high nibble keeps what the code encoding
  // left there; output 1 = 1 with output 2 = 2 gives a low nibble of 1 | 8 = 9.
  const int output2Bits = Type_ == TDecoderType::QOR2 ? output2 : 0;
  record[4] = static_cast<std::uint8_t>((record[4] & 0xF0) | output1 | (output2Bits << 2));
  SetRecord(slot, record);
}

void TDecoderMemory::ClearUsers() {
  Users_.fill(0xFF);
}

void TDecoderMemory::FillSampleUsers(int count) {
  constexpr std::array<const char *, 4> endings{"", "*", "#", "*#"};
  // Filling runs up to Slots, not Capacity. For example, slot 5 gets code 1005 with ending "*",
  // output 1 mode 2 and output 2 mode 2.
  for (int slot = 0; slot < std::min(count, Slots); ++slot) {
    // 1000 + slot keeps the codes distinct whatever ending they get.
    const std::string code = std::to_string(1000 + slot) + endings[static_cast<std::size_t>(slot % 4)];
    SetUser(slot, code, static_cast<TOutputMode>(1 + slot % 2), static_cast<TOutputMode>(slot % 3));
  }
}

int TDecoderMemory::FindCode(std::string_view code, int excludedSlot) const {
  // An empty code never matches. Only slots below Capacity are searched, and the first match wins.
  if (code.empty())
    return -1;
  for (int slot = 0; slot < Capacity(); ++slot)
    if (slot != excludedSlot && Code(slot) == code)
      return slot;
  return -1;
}

std::span<const std::uint8_t, UserBlockSize> TDecoderMemory::UserBlock(int block) const {
  return std::span<const std::uint8_t, UserBlockSize>(Users_.data() + block * UserBlockSize, UserBlockSize);
}

std::string TDecoderMemory::Save() const {
  std::string text{SaveHeader};
  text += "\nSETTINGS " + Hex(Block_) + "\n";
  // Every slot is written, past Capacity too, as USER, a three-digit number and ten hex digits,
  // the 19-character form that Load checks for.
  for (int slot = 0; slot < Slots; ++slot) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", slot);
    const TUserRecord record = Record(slot);
    text += std::string("USER ") + number + " " + Hex(record) + "\n";
  }
  return text;
}

bool TDecoderMemory::Load(std::string_view text, std::string &error) {
  std::istringstream in{std::string(text)};
  std::string line;
  // The header must be the exact first line, so the lines after it are numbered from 2 in error
  // messages.
  if (!std::getline(in, line) || line != SaveHeader) {
    error = "not a virtual decoder memory file (the first line must be \"" + std::string(SaveHeader) + "\")";
    return false;
  }
  // Lines are applied to a copy, which keeps Type_, Series_ and every record that no USER line
  // names. *this changes only once the whole text is accepted.
  TDecoderMemory loaded = *this;
  bool haveSettings = false;
  for (int lineNumber = 2; std::getline(in, line); ++lineNumber) {
    // A trailing CR is dropped so that CRLF line endings parse.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty())
      continue;
    const auto bad = [&](const std::string &why) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return false;
    };
    if (line.starts_with("SETTINGS ")) {
      if (!ParseHex(std::string_view(line).substr(9), loaded.Block_))
        return bad("the settings block must be 96 hexadecimal digits");
      haveSettings = true;
    } else if (line.starts_with("USER ") && line.size() == 5 + 3 + 1 + 10 && line[8] == ' ') {
      int slot = -1;
      const char *first = line.data() + 5;
      const auto [end, ec] = std::from_chars(first, first + 3, slot);
      TUserRecord record{};
      if (ec != std::errc{} || end != first + 3 || slot < 0 || slot >= Slots)
        return bad("the user number must be 000 to 799");
      if (!ParseHex(std::string_view(line).substr(9), record))
        return bad("a user record must be 10 hexadecimal digits");
      // A later line for the same slot overwrites an earlier one, just as a later SETTINGS line
      // replaces the block.
      loaded.SetRecord(slot, record);
    } else {
      return bad("expected \"SETTINGS <hex>\" or \"USER <nnn> <hex>\"");
    }
  }
  if (!haveSettings) {
    error = "the file has no SETTINGS line";
    return false;
  }
  *this = loaded;
  return true;
}
