/*
 * Simulates the decoder's side of the serial protocol. Bytes from the port pass through Receive
 * into TakeByte, which collects them into frames whose first byte chooses the length; frames with
 * a good checksum go to the long, short or double handler, which checks the management code (long
 * frames) or the session opened by a long connect (short and double frames) before changing
 * TDecoderMemory. Every answer goes through Reply, where a scripted fault from Faults_ can drop,
 * cut, corrupt or replace it, and Send appends to Output_, which the port collects with
 * TakeOutput. A read transfer is a small state machine driven by one-byte signals between frames:
 * header and settings block, then the user blocks one by one. LineOpened must be called on each
 * open to forget the session and any transfer.
 */
#include "sim/VirtualDecoder.h"

#include "model/DigitNibbles.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// The decoder's own names for the bytes it understands.
constexpr std::uint8_t CommandMarker = 0xFF; // byte 5 of a long frame, byte 1 of a short one
// First bytes that choose a 9-byte or 14-byte frame; any other first byte starts a 13-byte long
// frame.
constexpr std::uint8_t ShortStart = 0xEC;
constexpr std::uint8_t DoubleStart = 0xED;
constexpr std::uint8_t Connect = 0xFD;
constexpr std::uint8_t Identify = 0xFA;
constexpr std::uint8_t ReadRevision = 0xF9;
constexpr std::uint8_t ReadMemory = 0xFE;
constexpr std::uint8_t SetCode = 0xFF;
constexpr std::uint8_t ClearAll = 0xFB;

// Single-byte answers; during a read transfer the same three letters come back from the program as
// signals, and TakeByte treats them so only between frames.
constexpr std::uint8_t Accepted = 'F';
constexpr std::uint8_t Refused = 'B';
constexpr std::uint8_t Done = 'D';
constexpr std::uint8_t HeldByOther = ']';
constexpr std::uint8_t Garbled = 0x3F;

// The header byte that precedes the settings block: 0x01 on the first send, 0x02 when resent after
// 'B'. It is also the start value of that block's checksum, so the two sends carry different sums.
constexpr std::uint8_t FirstHeader = 0x01;
constexpr std::uint8_t RepeatHeader = 0x02;

constexpr std::uint8_t SeriesByte2 = 0x22; // '"'
// The type as identification names it: 0x01 QOR1, 0x02 QOR2.
std::uint8_t TypeByte(TDecoderType type) {
  return type == TDecoderType::QOR2 ? 0x02 : 0x01;
}
constexpr std::uint8_t SeriesByte3 = 0x23; // '#'

// Bytes the program answers a keypad entry with; they count as acknowledgements only while an
// entry is pending and no frame is half received.
constexpr std::uint8_t KeypadAccepted = 0x46;
constexpr std::uint8_t KeypadRejected = 0xC2;

constexpr std::size_t LongLength = 13;
constexpr std::size_t ShortLength = 9;
constexpr std::size_t DoubleLength = 14;

// FrameGapLimit is the silence in milliseconds that discards a half-received frame.
// Series1SignalWait is the silence after which a series 1 gives up waiting for the signal after
// its settings block.
constexpr std::uint32_t FrameGapLimit = 200;
constexpr std::uint32_t Series1SignalWait = 1500;

// What the KEB answers to an accepted connect; the program does not look at it.
constexpr std::array<std::uint8_t, 6> ConnectAnswer{'K', 'E', 'B', 'Q', 'O', 'R'};

// Sum modulo 256, seeded with start: {0xFF, 0x02} with start 0 gives 0x101 & 0xFF = 0x01.
std::uint8_t SumOf(std::span<const std::uint8_t> bytes, std::uint8_t start = 0) {
  return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), static_cast<unsigned>(start)) &
                                   0xFF);
}

// A location byte holds the two decimal digits of its number (0x85 is 85).
int LocationNumber(std::uint8_t byte) {
  return (byte >> 4) * 10 + (byte & 0x0F);
}

// The alter-slot fault: the first digit of a stored code becomes the next digit (9 wraps to 0),
// so the slot holds a valid code that was never sent. A blank record stays blank.
void AlterCode(TUserRecord &record) {
  // A blank slot's first nibble is 0xF, above 9, so it is left alone; 0x93 becomes 0x03.
  const int first = record[0] >> 4;
  if (first <= 9)
    record[0] = static_cast<std::uint8_t>((((first + 1) % 10) << 4) | (record[0] & 0x0F));
}

// No bounds check: callers pass offsets 7 (long) and 3 (short), which end at bytes 12 and 8, the
// checksum positions.
std::span<const std::uint8_t, 5> FiveAt(std::span<const std::uint8_t> frame, std::size_t at) {
  return std::span<const std::uint8_t, 5>(frame.data() + at, 5);
}

} // namespace

// The series 2 compatibility option is applied as a write of 1 to location 99, which ignores the
// output number.
TVirtualDecoder::TVirtualDecoder(const TVirtualDecoderOptions &options)
    : Options_(options), Memory_(options.Type, options.Series), ProgramButton_(options.ProgramButtonPressed) {
  Memory_.SetManagementCode(options.ManagementCode);
  if (options.Series == TDecoderSeries::Series3 && options.Series2Compatibility)
    Memory_.SetLocation(0, 99, 1);
}

// Revision 0 means no revision letter at all (RevisionReply then refuses); these decoders accept
// settings only with the program button pressed.
bool TVirtualDecoder::IsEarlyRevision() const {
  return Options_.Series == TDecoderSeries::Series3 && (Options_.Revision == 0 || Options_.Revision == 'a');
}

// A wider set than IsEarlyRevision, QOR2 only; SetSetting uses it to refuse location 88 after
// storing it.
bool TVirtualDecoder::IsEarlyQOR2() const {
  return Options_.Series == TDecoderSeries::Series3 && Options_.Type == TDecoderType::QOR2 &&
         (Options_.Revision == 0 || Options_.Revision == 'a' || Options_.Revision == 'b');
}

// --- the wire ---

void TVirtualDecoder::Receive(std::span<const std::uint8_t> bytes) {
  // Once a LineClosed fault brings the line down, the rest of the span is dropped and not counted.
  for (const std::uint8_t byte : bytes) {
    if (LineDown_)
      return;
    ++BytesReceived_;
    TakeByte(byte);
  }
}

void TVirtualDecoder::LineQuiet(std::uint32_t milliseconds) {
  // After this much quiet the next byte starts a new frame instead of completing the old one.
  if (milliseconds >= FrameGapLimit)
    Pending_.clear();
  if (Options_.Series == TDecoderSeries::Series1 && Transfer_ == TTransfer::AwaitSettingsSignal &&
      milliseconds >= Series1SignalWait)
    Transfer_ = TTransfer::None;
}

std::uint32_t TVirtualDecoder::TakeOutputDelay() {
  // Returns the delay once and resets it, so ClearDelayMs applies only to the answer that follows
  // a clear.
  return std::exchange(OutputDelay_, 0);
}

std::vector<std::uint8_t> TVirtualDecoder::TakeOutput() {
  std::vector<std::uint8_t> output;
  output.swap(Output_);
  return output;
}

// Forgets the session, so short and double frames are refused until a long connect with an
// accepted code.
void TVirtualDecoder::LineOpened() {
  Pending_.clear();
  Session_ = false;
  Transfer_ = TTransfer::None;
  KeypadAcksPending_ = 0;
}

void TVirtualDecoder::TakeByte(std::uint8_t byte) {
  // Only between frames: a pending keypad acknowledgement is consumed first, then a signal for a
  // running transfer. Any other byte ends the transfer and starts a frame; for example, 0xEC while
  // awaiting a user-block signal drops the transfer and begins a 9-byte frame.
  if (Pending_.empty()) {
    if (KeypadAcksPending_ > 0 && (byte == KeypadAccepted || byte == KeypadRejected)) {
      --KeypadAcksPending_;
      if (OnKeypadAck)
        OnKeypadAck(byte);
      return;
    }
    if (Transfer_ != TTransfer::None) {
      if (byte == Accepted || byte == Refused || byte == Done) {
        HandleSignal(byte);
        return;
      }
      Transfer_ = TTransfer::None; // the program has moved on to a new frame
    }
  }
  Pending_.push_back(byte);
  if (static_cast<int>(Pending_.size()) == FrameLength()) {
    // Pending_ is moved out and explicitly cleared, since a moved-from vector's contents are not
    // guaranteed.
    const std::vector<std::uint8_t> frame = std::move(Pending_);
    Pending_.clear();
    HandleFrame(frame);
  }
}

int TVirtualDecoder::FrameLength() const {
  switch (Pending_.front()) {
  case ShortStart:
    return ShortLength;
  case DoubleStart:
    return DoubleLength;
  default:
    return LongLength;
  }
}

void TVirtualDecoder::HandleFrame(std::span<const std::uint8_t> frame) {
  // The last byte must equal the sum modulo 256 of all the bytes before it.
  const bool ok = SumOf(frame.first(frame.size() - 1)) == frame.back();
  if (Options_.LogFrames)
    Frames_.push_back({std::vector<std::uint8_t>(frame.begin(), frame.end()), ok});
  if (!ok)
    return; // a garbled frame gets no answer
  // Once the cut has happened, every later frame is ignored, reads included.
  if (Cut_ || CutsTheLine(frame))
    return;
  switch (frame.size()) {
  case LongLength:
    HandleLongFrame(frame);
    break;
  case ShortLength:
    HandleShortFrame(frame);
    break;
  default:
    HandleDoubleFrame(frame);
    break;
  }
}

// A user record, a setting, the management code or the clearing: what a Send writes.
bool TVirtualDecoder::IsWriteFrame(std::span<const std::uint8_t> frame) {
  // Long frames carry the management code in bytes 0 to 4, so their marker sits at byte 5. Double
  // frames and frames without the marker carry user records and count as writes.
  const std::size_t markerAt = frame.size() == LongLength ? 5 : 1;
  if (frame.size() == DoubleLength || frame[markerAt] != CommandMarker)
    return true;
  const std::uint8_t command = frame[markerAt + 1];
  const bool isSetting = (command >= 0x80 && command <= 0x89) || (command >= 0x90 && command <= 0x99);
  return isSetting || command == SetCode || command == ClearAll;
}

// Counts the write frames; the one after the last that the cut lets through finds the line dead.
bool TVirtualDecoder::CutsTheLine(std::span<const std::uint8_t> frame) {
  // A negative CutAfter disables the cut. With CutAfter = 2 the first two write frames are
  // handled; the third sets Cut_ and is dropped along with everything after it.
  if (Options_.CutAfter < 0 || !IsWriteFrame(frame))
    return false;
  if (WritesTaken_ >= Options_.CutAfter)
    Cut_ = true;
  else
    ++WritesTaken_;
  return Cut_;
}

void TVirtualDecoder::HandleLongFrame(std::span<const std::uint8_t> frame) {
  const bool accepted = CodeAccepted(frame.first(5));
  if (frame[5] == CommandMarker) {
    HandleCommand(frame[6], FiveAt(frame, 7), true, accepted);
    return;
  }
  // Slot number is big-endian: bytes 0x01, 0x2C give slot 300.
  const int slot = frame[5] * 256 + frame[6];
  if (!accepted)
    Reply(TSimStep::UserFrame, slot, {Refused});
  else
    StoreUsers(slot, frame.subspan(7, 5));
}

void TVirtualDecoder::HandleShortFrame(std::span<const std::uint8_t> frame) {
  // No answer at all, so the program sees a time-out.
  if (Options_.Series != TDecoderSeries::Series3)
    return; // older decoders do not know the short form
  if (frame[1] == CommandMarker) {
    // Short frames carry no management code; the session set by a long connect stands in for it.
    HandleCommand(frame[2], FiveAt(frame, 3), false, Session_);
    return;
  }
  const int slot = frame[1] * 256 + frame[2];
  if (!Session_)
    Reply(TSimStep::UserFrame, slot, {Refused});
  else
    StoreUsers(slot, frame.subspan(3, 5));
}

// A double frame carries two consecutive records, 10 bytes, from the given slot onward.
void TVirtualDecoder::HandleDoubleFrame(std::span<const std::uint8_t> frame) {
  if (Options_.Series != TDecoderSeries::Series3)
    return;
  const int slot = frame[1] * 256 + frame[2];
  if (!Session_)
    Reply(TSimStep::UserFrame, slot, {Refused});
  else
    StoreUsers(slot, frame.subspan(3, 10));
}

void TVirtualDecoder::HandleCommand(std::uint8_t command, std::span<const std::uint8_t, 5> data,
                                    bool longForm, bool codeAccepted) {
  const bool isSetting = (command >= 0x80 && command <= 0x89) || (command >= 0x90 && command <= 0x99);
  if (isSetting) {
    // For locations 80 to 89 the refusal is keyed by the output in data[0], so a fault can target
    // one output.
    if (!codeAccepted)
      Reply(TSimStep::SettingLocation, LocationNumber(command), {Refused}, command < 0x90 ? data[0] : 0);
    else
      SetSetting(command, data);
    return;
  }
  switch (command) {
  case Connect:
    // Only a long frame can open a session, since only it carries the code.
    if (!longForm)
      return;
    if (codeAccepted) {
      Session_ = true;
      Reply(TSimStep::ConnectReply, -1, {ConnectAnswer.begin(), ConnectAnswer.end()});
    } else {
      Reply(TSimStep::ConnectReply, -1, {Refused});
    }
    return;
  case Identify:
    // The short identify always answers as series 2, whatever the revision.
    if (longForm)
      Reply(TSimStep::IdentifyReply, -1, IdentifyReply());
    else
      Reply(TSimStep::ShortIdentifyReply, -1, {TypeByte(Options_.Type), SeriesByte2});
    return;
  case ReadRevision:
    // Revision is read only in the short form; the long form gets no answer.
    if (!longForm)
      Reply(TSimStep::RevisionReply, -1, RevisionReply());
    return;
  case ReadMemory:
    if (!longForm)
      return;
    if (codeAccepted)
      StartTransfer();
    else
      Reply(TSimStep::HeaderByte, 0, {Refused});
    return;
  case SetCode:
    // A series 1 never accepts a new management code.
    if (!codeAccepted || Options_.Series == TDecoderSeries::Series1)
      Reply(TSimStep::ManagementCodeReply, -1, {Refused});
    else
      SetManagementCode(data);
    return;
  case ClearAll:
    if (!codeAccepted)
      Reply(TSimStep::ClearCodes, -1, {Refused});
    else
      ClearCodes();
    return;
  default:
    return; // not a command this decoder knows: no answer
  }
}

bool TVirtualDecoder::CodeAccepted(std::span<const std::uint8_t> code) const {
  // With no code stored, any code is accepted; a series 2 with the program button pressed also
  // skips the check. Otherwise all five bytes must match.
  if (!Memory_.HasManagementCode())
    return true;
  if (Options_.Series == TDecoderSeries::Series2 && ProgramButton_)
    return true;
  const TManagementCodeBytes own = Memory_.ManagementCodeBytes();
  return std::equal(own.begin(), own.end(), code.begin(), code.end());
}

// --- identification ---

std::vector<std::uint8_t> TVirtualDecoder::IdentifyReply() const {
  const std::uint8_t type = TypeByte(Options_.Type);
  switch (Options_.Series) {
  case TDecoderSeries::Series1:
    return {Refused};
  case TDecoderSeries::Series2:
    return {type, SeriesByte2};
  case TDecoderSeries::Series3:
    break;
  }
  // A series 3 shows its revision only with a nonzero revision and ShortIdentify off; otherwise it
  // answers like a series 2.
  if (Options_.Revision != 0 && !Options_.ShortIdentify)
    return {type, SeriesByte3, static_cast<std::uint8_t>(Options_.Revision)};
  return {type, SeriesByte2}; // an older series 3 shows itself only to the short identify
}

std::vector<std::uint8_t> TVirtualDecoder::RevisionReply() const {
  if (Options_.Revision == 0)
    return {Refused};
  return {TypeByte(Options_.Type), SeriesByte3, static_cast<std::uint8_t>(Options_.Revision)};
}

// --- the write side ---

void TVirtualDecoder::SetSetting(std::uint8_t locationByte, std::span<const std::uint8_t, 5> data) {
  const int location = LocationNumber(locationByte);
  const bool isOption = location >= 90;
  // Options 90 to 99 need a series 3 and 0x01 in data[0]; for 80 to 89 data[0] is the output.
  const int output = isOption ? 0 : data[0];
  const auto refuse = [&] { Reply(TSimStep::SettingLocation, location, {Refused}, output); };
  if (Options_.Series == TDecoderSeries::Series1 ||
      (isOption && Options_.Series != TDecoderSeries::Series3) || (isOption && data[0] != 0x01))
    return refuse();
  if (IsEarlyRevision() && !ProgramButton_)
    return refuse(); // early series 3: settings only in program mode
  // Only location 85 takes a two-byte big-endian value: 0x01, 0x2C store 300.
  const int value = location == 85 ? data[1] * 256 + data[2] : data[1];
  if (!Memory_.SetLocation(output, location, value))
    return refuse();
  MemoryChanged_ = true;
  // The value is already stored and MemoryChanged_ set before this refusal.
  if (location == 88 && IsEarlyQOR2())
    return refuse(); // stored all the same: these decoders answer 88 wrongly
  std::vector<std::uint8_t> reply{Accepted};
  if (location == 81 || location == 84) {
    // The input settings report the output and its new input state after the answer.
    reply.push_back(static_cast<std::uint8_t>(output));
    reply.push_back(static_cast<std::uint8_t>(value));
  }
  Reply(TSimStep::SettingLocation, location, std::move(reply), output);
}

void TVirtualDecoder::SetManagementCode(std::span<const std::uint8_t, 5> data) {
  // With IgnoreManagementCodeChange the decoder still answers 'F' but keeps its old code.
  if (!Options_.IgnoreManagementCodeChange) {
    TManagementCodeBytes code{};
    std::copy(data.begin(), data.end(), code.begin());
    Memory_.SetManagementCodeBytes(code);
    MemoryChanged_ = true;
  }
  Reply(TSimStep::ManagementCodeReply, -1, {Accepted});
}

void TVirtualDecoder::ClearCodes() {
  Memory_.ClearUsers();
  MemoryChanged_ = true;
  OutputDelay_ = Options_.ClearDelayMs;
  Reply(TSimStep::ClearCodes, -1, {Accepted});
}

void TVirtualDecoder::StoreUsers(int first, std::span<const std::uint8_t> records) {
  // This fault is taken before anything is stored, so the whole frame is lost.
  if (const auto fault = Faults_.TakeKind(TSimFault::HeldByOther, TSimStep::UserFrame, first)) {
    Send(HeldReply(fault->OtherSlot));
    return; // as if another slot held the code: nothing stored
  }
  const int count = static_cast<int>(records.size()) / UserRecordSize;
  for (int k = 0; k < count; ++k) {
    const int slot = first + k;
    // Records before this one in the same frame stay stored: a double frame at 399 on a 400-user
    // decoder stores 399, then refuses 400.
    if (slot >= Memory_.Capacity()) {
      Reply(TSimStep::UserFrame, first, {Refused});
      return;
    }
    TUserRecord record{};
    std::copy_n(records.begin() + k * UserRecordSize, UserRecordSize, record.begin());
    // The slot itself is excluded, so rewriting a slot with its own code is not reported as held.
    const int holder = Memory_.FindCode(DecodeDigitNibbles(record, MaxCodeLength), slot);
    if (holder >= 0) {
      Reply(TSimStep::UserFrame, first, HeldReply(holder));
      return;
    }
    // A dropped slot is still answered with 'F'; an altered slot stores a valid code that was
    // never sent.
    if (slot == Options_.DropSlot)
      continue;
    if (slot == Options_.AlterSlot)
      AlterCode(record);
    Memory_.SetRecord(slot, record);
    MemoryChanged_ = true;
  }
  Reply(TSimStep::UserFrame, first, {Accepted});
}

// ']' and the holder's number; a series 3 then closes its answer to the frame with 'F'.
std::vector<std::uint8_t> TVirtualDecoder::HeldReply(int holder) const {
  // The holder's number is big-endian: slot 300 gives ']', 0x01, 0x2C.
  std::vector<std::uint8_t> reply{HeldByOther, static_cast<std::uint8_t>(holder >> 8),
                                  static_cast<std::uint8_t>(holder & 0xFF)};
  if (Options_.Series == TDecoderSeries::Series3)
    reply.push_back(Accepted);
  return reply;
}

// --- the read transfer ---

void TVirtualDecoder::StartTransfer() {
  ++ReadTransfers_;
  // HeaderAttempt_ is the index faults match the header byte by: 0 on the first send, 1 after the
  // first 'B', and so on.
  HeaderAttempt_ = 0;
  SendSettingsBlock(FirstHeader);
}

void TVirtualDecoder::SendSettingsBlock(std::uint8_t header) {
  // If a fault keeps the header from going out whole, no block follows and the transfer ends.
  if (!Reply(TSimStep::HeaderByte, HeaderAttempt_, {header})) {
    Transfer_ = TTransfer::None; // no header byte: the program gives up
    return;
  }
  const TSettingsBlock &block = Memory_.SettingsBlock();
  std::vector<std::uint8_t> bytes(block.begin(), block.end());
  bytes.push_back(SumOf(block, header));
  Transfer_ = TTransfer::AwaitSettingsSignal;
  Reply(TSimStep::SettingsBlock, -1, std::move(bytes));
}

void TVirtualDecoder::SendUserBlock() {
  const auto block = Memory_.UserBlock(UserBlock_);
  std::vector<std::uint8_t> bytes(block.begin(), block.end());
  // Unlike the settings block, a user block's sum starts from 0.
  bytes.push_back(SumOf(block));
  Transfer_ = TTransfer::AwaitUserSignal;
  Reply(TSimStep::UserBlock, UserBlock_, std::move(bytes));
}

void TVirtualDecoder::HandleSignal(std::uint8_t signal) {
  if (Options_.LogFrames)
    Signals_.push_back(signal);
  // 'D' ends the transfer at any stage.
  if (signal == Done) {
    Transfer_ = TTransfer::None;
    return;
  }
  if (Transfer_ == TTransfer::AwaitSettingsSignal) {
    // 'B' resends the settings block under the repeat header; any other signal here starts the
    // user blocks at block 0.
    if (signal == Refused) {
      ++HeaderAttempt_;
      SendSettingsBlock(RepeatHeader);
    } else {
      UserBlock_ = 0;
      SendUserBlock();
    }
    return;
  }
  // 'F' moves on; after the last block the transfer ends. On an 8-block decoder the 'F' for block
  // 7 makes UserBlock_ 8 and nothing more is sent.
  if (signal == Accepted && ++UserBlock_ >= Memory_.UserBlocks()) {
    Transfer_ = TTransfer::None;
    return;
  }
  SendUserBlock(); // the next block, or the same one again after 'B'
}

// --- replies ---

bool TVirtualDecoder::Reply(TSimStep step, int index, std::vector<std::uint8_t> bytes, int output) {
  // Returns whether the whole reply went out in a usable form; SendSettingsBlock stops the
  // transfer on false.
  const auto fault = Faults_.Take(step, index, output);
  if (!fault) {
    Send(bytes);
    return true;
  }
  const auto firstPart = [&](int length) {
    // Clamps the length into 0 to the reply's size.
    const auto n = std::min(bytes.size(), static_cast<std::size_t>(std::max(length, 0)));
    Send(std::span<const std::uint8_t>(bytes.data(), n));
  };
  switch (fault->Fault) {
  case TSimFault::NoReply:
    return false;
  case TSimFault::CutReply:
    // A negative CutLength sends half: the 49-byte settings reply (48 bytes plus its sum) is cut
    // to 24.
    firstPart(fault->CutLength < 0 ? static_cast<int>(bytes.size() / 2) : fault->CutLength);
    return false;
  case TSimFault::BadChecksum:
    // The last byte is the checksum for block replies; 0xFF wraps to 0x00.
    bytes.back() = static_cast<std::uint8_t>(bytes.back() + 1);
    Send(bytes);
    return true;
  case TSimFault::Garbage:
    std::fill(bytes.begin(), bytes.end(), Garbled);
    Send(bytes);
    return true;
  case TSimFault::HeldByOther:
    Send(HeldReply(fault->OtherSlot));
    return false;
  case TSimFault::ChangedByte:
    if (fault->ByteAt >= 0 && static_cast<std::size_t>(fault->ByteAt) < bytes.size())
      bytes[static_cast<std::size_t>(fault->ByteAt)] = fault->ByteValue;
    Send(bytes);
    return true;
  case TSimFault::LineClosed:
    // After half the reply, the line stays down: later Receive and Send calls do nothing.
    firstPart(static_cast<int>(bytes.size() / 2));
    LineDown_ = true;
    return false;
  }
  return false;
}

void TVirtualDecoder::Send(std::span<const std::uint8_t> bytes) {
  if (LineDown_)
    return;
  Output_.insert(Output_.end(), bytes.begin(), bytes.end());
  BytesSent_ += bytes.size();
}

// --- keypad ---

std::vector<std::uint8_t> TVirtualDecoder::KeypadBytes(std::string_view keys) {
  std::vector<std::uint8_t> bytes;
  for (const char key : keys) {
    // Digits go as their ASCII characters, '*' as ':' and '#' as ';'; any other key makes the
    // whole entry empty, which SendKeypadEntry reports as false. "12#" gives '1', '2', ';', '='.
    if (key >= '0' && key <= '9')
      bytes.push_back(static_cast<std::uint8_t>(key));
    else if (key == '*')
      bytes.push_back(':');
    else if (key == '#')
      bytes.push_back(';');
    else
      return {};
  }
  bytes.push_back('=');
  return bytes;
}

bool TVirtualDecoder::SendKeypadEntry(std::string_view keys) {
  const std::vector<std::uint8_t> bytes = KeypadBytes(keys);
  if (bytes.empty())
    return false;
  Send(bytes);
  // Each entry expects one acknowledgement byte back, consumed in TakeByte.
  ++KeypadAcksPending_;
  return true;
}
