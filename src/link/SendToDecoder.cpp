#include "link/DecoderAsRead.h"
#include "link/DecoderLink.h"
#include "link/KebProtocol.h"
#include "link/LinkOperation.h"
#include "link/MemoryImage.h"
#include "link/ReadBackCheck.h"
#include "model/SendPlan.h"
#include "model/SettingsTable.h"

#include <memory>
#include <optional>
#include <string>

namespace {

constexpr std::int32_t SettingTimeout = 1000;
constexpr std::int32_t Series3ClearTimeout = 3000;
constexpr std::int32_t Series2ClearTimeout = 15000;
constexpr std::int32_t UserFrameTimeout = 1200;
constexpr std::int32_t ClearHolderTimeout = 1000;
// An exchange that leaves the read time-out as it is.
constexpr std::int32_t KeepTimeout = 0;

// A decoder that keeps answering ']' for one slot would otherwise be sent it for ever.
constexpr int MaxSendsPerSlot = 3;

constexpr int OptionFirst = 90;
constexpr int OptionLast = 99;
constexpr int TwoCodesModeIndex = 8;

// Where the parts of a frame sit in the operation's 13-byte buffer. A long frame fills bytes
// 0-11; a short frame bytes 0-7, or bytes 4-11 where it follows the long form's layout.
constexpr int LongCodeAt = 0;     // the management code, 5 bytes
constexpr int LongMarkerAt = 5;   // 0xFF for a command, else the user number's high byte
constexpr int LongCommandAt = 6;  // command or location, else the user number's low byte
constexpr int LongDataAt = 7;     // 5 data bytes, or the user record
constexpr int ShortInLongAt = 4;  // a short frame laid over the long form: 0xEC replaces code byte 4
constexpr int ShortMarkerAt = 1;  // 0xFF for a command, else the user number's high byte
constexpr int ShortCommandAt = 2; // command or location, else the user number's low byte
constexpr int ShortDataAt = 3;    // 5 data bytes, or the first user record
constexpr int DoubleSecondAt = 8; // the second user record of a double frame
constexpr int OutputNumberAt = LongDataAt;
constexpr int OutputValueAt = LongDataAt + 1;
constexpr int OptionValueAt = ShortDataAt + 1;

// Progress steps: the settings read (its 48 bytes and the step after it), 10 for each output's
// settings and 10 for the series 3 options, one a user slot.
constexpr int SettingsReadSteps = SettingsBlockSize + 1;
constexpr int SettingsGroupSteps = 10;

std::uint8_t LocationByte(int location) {
  return static_cast<std::uint8_t>((location / 10) * 16 + location % 10);
}

std::uint8_t HighByte(int value) {
  return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
std::uint8_t LowByte(int value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}

// Before identification the read is all that is known: its settings block and the user blocks
// of the decoder the configuration names.
void ExpectFirstRead(TLinkProgress &progress, const TDecoderConfiguration &config) {
  progress.ExpectRead(FirstRead, SettingsReadSteps, UserBlocksFor(config) * UserBlockSize);
}

int SettingsWriteSteps(const TDecoderConfiguration &config) {
  return SettingsGroupSteps * (1 + (config.IsQOR2() ? 1 : 0) + (config.IsSeries3() ? 1 : 0));
}

// The writes and the read-back check after them, once the writes are known.
void ExpectWrites(TLinkProgress &progress, const TDecoderConfiguration &config, int settingSteps, int userSteps,
                  bool check, bool users) {
  const std::initializer_list<TLinkProgress::TPartSteps> writes{{TProgressPart::WriteSettings, settingSteps},
                                                                {TProgressPart::WriteUsers, userSteps}};
  if (check)
    progress.ExpectRead(CheckRead, SettingsBlockSize, users ? UserBlocksFor(config) * UserBlockSize : 0, writes);
  else
    progress.Expect(writes);
}

std::string ChangesText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " change" : " changes");
}

class TSendOperation {
public:
  TSendOperation(TDecoderConfiguration &config, IComPort &port, IClock &clock, ILinkHost &host, bool settings,
                 bool users, const TSendSafeguards &safeguards, const TSendRequest &request,
                 const TDecoderConfiguration &before)
      : Config_(config), Before_(before), Port_(port), Clock_(clock), Host_(host), Progress_(host),
        Link_(port, clock, host, config, Progress_), Settings_(settings), Users_(users), Safeguards_(safeguards),
        Request_(request) {
    ExpectFirstRead(Progress_, config);
  }

  TLinkResult Run(TLinkResult opened);
  // The message of a result this operation describes itself (verify and backup failures).
  const std::optional<TLinkMessage> &Message() const { return Message_; }
  bool MismatchRefused() const { return MismatchRefused_; }
  // For a Send that stopped while writing: how far it got, and the backup taken before it.
  const std::string &PartialNote() const { return PartialNote_; }
  // Status panel 0 once the operation has ended well.
  const std::string &FinalPhase() const { return FinalPhase_; }

private:
  bool IsSeries1() const { return Config_.IsSeries1(); }
  bool IsSeries3() const { return Config_.IsSeries3(); }
  bool IsEarlyRevision() const { return Config_.DecoderRevision.empty() || Config_.DecoderRevision == "'a'"; }
  bool IsEarlyQOR2() const {
    return Config_.IsQOR2() && IsSeries3() && (IsEarlyRevision() || Config_.DecoderRevision == "'b'");
  }
  // The values written: the plan's target, or the configuration itself for a full Send.
  const TDecoderConfiguration &Values() const { return Plan_ && !Full_ ? Plan_->Target : Config_; }
  const TManagementCodeBytes &ModelCode() const { return Values().Settings.ManagementCodeBytes(); }

  TLinkResult AskAboutSeries1();
  bool DecoderMismatch() const;
  int DecoderUserCount(const TSettingsBlock &block) const;
  bool UserCountDiffers() const;
  TLinkResult ReadWholeDecoder();
  TLinkResult KeepBackup();
  bool MustWriteEverything(const TDecoderConfiguration &decoder) const;
  TLinkResult MakePlan();
  TLinkResult WriteAll();
  TLinkResult WritePlan();
  TLinkResult SendPlannedUsers();
  TLinkResult SendPlannedUsersSeries3();
  TLinkResult SendPlannedUsersLong();
  TLinkResult SendRecordLong(int slot, const TUserCode &user);
  void TakeOverTarget();
  void NotePartialSend();
  TLinkResult AskAboutMismatch();
  TLinkResult ReadBack();
  TLinkResult ReadBackWith(TDecoderConfiguration &probe, TMemoryRead &memory);
  std::optional<std::uint8_t> Exchange(int first, int count, std::int32_t timeout = KeepTimeout,
                                       std::int32_t afterwards = KeepTimeout);
  TLinkResult SetManagementCode();
  TLinkResult SendSettings();
  TLinkResult SendOptions();
  // Whether the decoder as read already holds the model's value of the option at `location`.
  bool DecoderHoldsOption(int location) const;
  TLinkResult SendOption();
  TLinkResult SendOutputs();
  TLinkResult SendOutputSetting(int j);
  TLinkResult SendCodes();
  TLinkResult SendCodesSeries3();
  TLinkResult SendUserFrameSeries3(int length);
  TLinkResult ClearCodesLong();
  TLinkResult SendCodesLong();
  TLinkResult SendSlotLong(int slot);
  bool ClearHolder(std::uint8_t high, std::uint8_t low);
  const TUserCode &Slot(int i) const { return Config_.UserCodes[static_cast<std::size_t>(i)]; }
  void CountWritten(std::size_t writes) { Written_ += writes; }

  TDecoderConfiguration &Config_;
  const TDecoderConfiguration &Before_; // the configuration before identification
  IComPort &Port_;
  IClock &Clock_;
  ILinkHost &Host_;
  TLinkProgress Progress_; // before Link_, which steps through it
  TKebLink Link_;
  bool Settings_;
  bool Users_;
  TSendSafeguards Safeguards_;
  TSendRequest Request_;
  std::optional<TSendPlan> Plan_;
  std::optional<TDecoderConfiguration> DecoderAsRead_;
  bool Full_ = false;
  std::size_t Written_ = 0; // writes of the plan the decoder acknowledged
  std::string BackupPlace_;
  std::string PartialNote_;
  std::string FinalPhase_;
  std::unique_ptr<TMemoryRead> WholeDecoder_; // the decoder as read before writing, when read
  std::optional<TLinkMessage> Message_;
  TFrameBuffer Frame_{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  TDecodedSettings Decoder_{};
  bool HaveDecoderSettings_ = false;
  bool Accepted_ = false;
  bool MismatchRefused_ = false;
};

TLinkResult TSendOperation::Run(TLinkResult opened) {
  TLinkResult result = opened;
  if (result == lrOK)
    result = RunGuarded([&] { return Link_.IdentifyDecoder(); });
  if (result == lrOK && Settings_ && IsSeries1())
    result = AskAboutSeries1();
  const bool identityDiffers = result == lrOK && Safeguards_.CheckIdentity && DecoderMismatch();
  // The plan needs the whole decoder; the backup keeps that same read.
  if (result == lrOK) {
    Host_.ShowPhase("Reading QOR");
    result = RunGuarded([&] { return ReadWholeDecoder(); });
  }
  if (result == lrOK && Safeguards_.Backup)
    result = KeepBackup();
  if (result == lrOK && Safeguards_.CheckIdentity && (identityDiffers || UserCountDiffers()))
    result = AskAboutMismatch();
  Link_.StepProgress();
  if (result == lrOK)
    result = MakePlan();
  if (result != lrOK)
    return result;
  return Full_ ? WriteAll() : WritePlan();
}

// A series 3 in Series 2 compatibility shows only its first 400 slots, so a plan from its read
// could leave codes in slots 400 to 799: it gets the clear-and-write.
bool TSendOperation::MustWriteEverything(const TDecoderConfiguration &decoder) const {
  return Request_.ClearAndWriteAll || (Users_ && decoder.IsSeries3() && !decoder.IsNativeSeries3());
}

TLinkResult TSendOperation::MakePlan() {
  DecoderAsRead_ = DecoderAsRead(Config_, *WholeDecoder_, true);
  TSendPlanOptions options{Settings_, Users_, false};
  Plan_ = MakeSendPlan(*DecoderAsRead_, Config_, Request_.Origin, options);
  if (Plan_->Refused()) {
    Message_ = TLinkMessage(Plan_->DuplicateMessage(), LinkResultMessage(lrCodesError, {}).Caption);
    return lrCodesError;
  }
  // A Send that clears and writes everything is reviewed too, so that a dry run writes nothing.
  Full_ = MustWriteEverything(*DecoderAsRead_);
  const ILinkHost::TReviewAnswer answer =
      Host_.ReviewSend({*DecoderAsRead_, Config_, Request_.Origin, options, *Plan_, Full_});
  if (!answer.Send)
    return lrCancelled;
  Full_ = Full_ || answer.ClearAndWriteAll;
  if (answer.OverwriteDecoderChanges != options.OverwriteDecoderChanges) {
    options.OverwriteDecoderChanges = answer.OverwriteDecoderChanges;
    Plan_ = MakeSendPlan(*DecoderAsRead_, Config_, Request_.Origin, options);
  }
  return lrOK;
}

// The described Send: every setting that differs, then the decoder's codes cleared and all of
// the configuration's written.
TLinkResult TSendOperation::WriteAll() {
  ExpectWrites(Progress_, Config_, Settings_ ? SettingsWriteSteps(Config_) : 0, Users_ ? Config_.UserCount() : 0,
               Safeguards_.Verify, Users_);
  Host_.ShowPhase("Sending to QOR");
  TLinkResult result = lrOK;
  if (HaveDecoderSettings_)
    result = RunGuarded([&] { return SetManagementCode(); });
  if (result == lrOK && Settings_)
    result = RunGuarded([&] { return SendSettings(); });
  if (result == lrOK && Users_)
    result = RunGuarded([&] { return SendCodes(); });
  if (result == lrOK && Safeguards_.Verify) {
    Host_.ShowPhase("Checking QOR");
    result = RunGuarded([&] { return ReadBack(); });
  }
  if (result == lrOK)
    FinalPhase_ = Safeguards_.Verify ? "QOR holds the settings and codes sent; checked."
                                     : "QOR holds the settings and codes sent.";
  return result;
}

TLinkResult TSendOperation::WritePlan() {
  const TSendPlan &plan = *Plan_;
  if (plan.IsEmpty()) {
    TakeOverTarget();
    FinalPhase_ = plan.Summary();
    return lrOK;
  }
  const bool check = Safeguards_.Verify;
  const bool settings = Settings_ && !plan.SettingWrites.empty();
  ExpectWrites(Progress_, Config_, settings ? SettingsWriteSteps(Config_) : 0,
               static_cast<int>(plan.UserWrites.size()), check, Users_);
  const std::string changes = ChangesText(plan.WriteCount());
  Host_.ShowPhase("Sending " + changes + " to QOR");
  TLinkResult result = lrOK;
  if (plan.WriteManagementCode)
    result = RunGuarded([&] { return SetManagementCode(); });
  if (result == lrOK && settings)
    result = RunGuarded([&] { return SendSettings(); });
  if (result == lrOK && Users_)
    result = RunGuarded([&] { return SendPlannedUsers(); });
  if (result != lrOK && result != lrCancelled) {
    NotePartialSend();
    return result;
  }
  if (result == lrOK && check) {
    Host_.ShowPhase("Checking QOR");
    result = RunGuarded([&] { return ReadBack(); });
  }
  if (result != lrOK)
    return result;
  TakeOverTarget();
  FinalPhase_ = "QOR holds the " + changes + (check ? "; checked." : ".");
  return lrOK;
}

// The window ends equal to the decoder; its names and notes stay with the codes they belong to,
// and a code that came from the decoder comes without one.
void TSendOperation::TakeOverTarget() {
  TDecoderConfiguration target = Plan_->Target;
  for (std::size_t i = 0; i < target.UserCodes.size() && i < Config_.UserCodes.size(); ++i) {
    TUserCode &user = target.UserCodes[i];
    const TUserCode &window = Config_.UserCodes[i];
    user.Name = user.Code == window.Code ? window.Name : std::string{};
    user.Note = user.Code == window.Code ? window.Note : std::string{};
  }
  Config_ = std::move(target);
}

void TSendOperation::NotePartialSend() {
  PartialNote_ = "The decoder took " + std::to_string(Written_) + " of " +
                 std::to_string(Plan_->WriteCount()) +
                 " changes. Send again to finish: only what is still missing will be sent.";
  if (!BackupPlace_.empty())
    PartialNote_ += "\n\nThe decoder as it was before the Send is kept in " + BackupPlace_ + ".";
}

std::optional<std::uint8_t> TSendOperation::Exchange(int first, int count, std::int32_t timeout,
                                                     std::int32_t afterwards) {
  Link_.DrainInput();
  Link_.SendFrame(Frame_, first, count);
  if (timeout != KeepTimeout)
    Link_.SetReadTimeout(timeout);
  std::uint8_t reply = 0;
  const bool got = Link_.ReadByte(reply);
  if (afterwards != KeepTimeout)
    Link_.SetReadTimeout(afterwards);
  return got ? std::optional<std::uint8_t>(reply) : std::nullopt;
}

// A series 1 cannot name its type, so only its series can differ.
bool TSendOperation::DecoderMismatch() const {
  return Before_.DecoderType() != Config_.DecoderType() || Before_.DecoderSeries() != Config_.DecoderSeries();
}

// How many users the decoder holds: a series 3 in Series 2 compatibility holds 400, so its
// settings block tells, not its identification.
int TSendOperation::DecoderUserCount(const TSettingsBlock &block) const {
  TDecoderConfiguration decoder;
  decoder.SetIdentity(Config_.DecoderType(), Config_.DecoderSeries());
  if (decoder.IsSeries3())
    decoder.SetSeries2Compatibility(
        DecodeSettingsBlock(block, Config_.DecoderType(), Config_.DecoderSeries()).Series2Compatibility);
  return decoder.UserCount();
}

// Same type and series, but the decoder may still hold another number of users than the
// configuration: then the Send would clear codes the configuration has no slot for.
bool TSendOperation::UserCountDiffers() const {
  return WholeDecoder_ && DecoderUserCount(WholeDecoder_->Settings) != Before_.UserCount();
}

// Settings and users in one transfer: the settings block serves as the decoder's settings the
// Send compares with, so the decoder is read once.
TLinkResult TSendOperation::ReadWholeDecoder() {
  WholeDecoder_ = std::make_unique<TMemoryRead>();
  ExpectFirstRead(Progress_, Config_);
  const TLinkResult result = Link_.ReadDecoderMemory(true, *WholeDecoder_);
  if (result == lrOK && !IsSeries1()) {
    Decoder_ = DecodeSettingsBlock(WholeDecoder_->Settings, Config_.DecoderType(), Config_.DecoderSeries());
    HaveDecoderSettings_ = true;
  }
  return result;
}

TLinkResult TSendOperation::KeepBackup() {
  const ILinkHost::TBackupOutcome outcome =
      Host_.KeepBackup(DecoderAsRead(Config_, *WholeDecoder_, true), true, TBackupKind::BeforeSend);
  if (outcome.Written) {
    BackupPlace_ = outcome.Place;
    return lrOK;
  }
  Message_ = SendBackupFailureMessage(outcome.Place);
  return lrBackupFailed;
}

TLinkResult TSendOperation::AskAboutMismatch() {
  // The decoder as read carries its own Series 2 compatibility, and so its own user count.
  const TDecoderConfiguration held = DecoderAsRead(Config_, *WholeDecoder_, true);
  const std::string text = DecoderMismatchText(Before_, held, &held, Settings_, Users_);
  if (Host_.AskDecoderMismatch(text) == ILinkHost::TAnswer::Yes)
    return lrOK;
  MismatchRefused_ = true;
  return lrCancelled;
}

// --- The read-back check -------------------------------------------------------------------

TLinkResult TSendOperation::ReadBackWith(TDecoderConfiguration &probe, TMemoryRead &memory) {
  TKebLink link(Port_, Clock_, Host_, probe, Progress_, CheckRead);
  const TLinkResult identified = link.IdentifyDecoder();
  return identified == lrOK ? link.ReadDecoderMemory(Users_, memory) : identified;
}

// Reads the decoder back in the same connection: identification opens every read, with the
// management code the decoder should now have.
TLinkResult TSendOperation::ReadBack() {
  const auto memory = std::make_unique<TMemoryRead>();
  TDecoderConfiguration probe = Values();
  TLinkResult result = ReadBackWith(probe, *memory);
  // A decoder that kept its old code refuses the new one; read with the old one, and the
  // check names the management code.
  if (result == lrBadManagementCode && HaveDecoderSettings_ && Decoder_.ManagementCodeBytes != ModelCode()) {
    probe = Values();
    probe.Settings.SetManagementCode(Decoder_.ManagementCode());
    result = ReadBackWith(probe, *memory);
  }
  if (result != lrOK)
    return result;
  const TReadBackScope scope{Settings_, HaveDecoderSettings_, Users_};
  const std::vector<std::string> differences = ReadBackDifferences(Values(), *memory, scope);
  if (differences.empty())
    return lrOK;
  Message_ = VerifyFailureMessage(differences);
  return lrVerifyFailed;
}

TLinkResult TSendOperation::AskAboutSeries1() {
  if (!Users_)
    return lrSeries1Settings;
  if (Host_.AskSeries1CodesOnly() != ILinkHost::TAnswer::Yes)
    return lrCancelled;
  Settings_ = false;
  return lrOK;
}

// The frame opens with the decoder's current code; its reply is not examined.
TLinkResult TSendOperation::SetManagementCode() {
  if (Decoder_.ManagementCodeBytes == ModelCode())
    return lrOK;
  Frame_.Set(LongCodeAt, Decoder_.ManagementCodeBytes);
  Frame_[LongMarkerAt] = 0xFF;
  Frame_[LongCommandAt] = kcSetManagementCode;
  Frame_.Set(LongDataAt, ModelCode());
  if (IsSeries3()) {
    Frame_[ShortInLongAt] = ShortFrameStart;
    Exchange(ShortInLongAt, ShortFrameSize);
  } else {
    Exchange(LongCodeAt, LongFrameSize);
  }
  CountWritten(1);
  return lrOK;
}

TLinkResult TSendOperation::SendSettings() {
  Link_.SetReadTimeout(SettingTimeout);
  TLinkResult result = lrOK;
  if (IsSeries3())
    result = SendOptions();
  if (result == lrOK && !IsSeries1())
    result = SendOutputs();
  return result;
}

// --- Series 3 options, locations 99 down to 90 -------------------------------------------

bool TSendOperation::DecoderHoldsOption(int location) const {
  for (const TOptionLocation &option : OptionLocations)
    if (option.Location == location)
      return Values().Settings.*option.Setting == Decoder_.*option.Decoded;
  return false;
}

TLinkResult TSendOperation::SendOptions() {
  Frame_[0] = ShortFrameStart;
  Frame_[ShortMarkerAt] = 0xFF;
  Frame_[ShortDataAt] = 0x01;
  Frame_.Fill(OptionValueAt + 1, 4, 0xFF);
  TLinkResult result = lrOK;
  for (int location = OptionLast; location >= OptionFirst && result == lrOK; --location) {
    Frame_[ShortCommandAt] = LocationByte(location);
    Link_.StepProgress();
    // Locations 92 to 97 hold nothing; a QOR1 keeps its own DTA choice.
    const TOptionSetting *option = OptionAtLocation(location);
    if (option == nullptr || !DecoderTakesOption(Values(), option->Choice) || DecoderHoldsOption(location))
      continue;
    Frame_[OptionValueAt] = OptionLocationByte(location, Values().Settings, Config_.DecoderType());
    result = SendOption();
  }
  return result;
}

TLinkResult TSendOperation::SendOption() {
  for (;;) {
    if (Exchange(0, ShortFrameSize) == SignalAccepted) {
      Accepted_ = true;
      CountWritten(1);
      return lrOK;
    }
    if (Accepted_ || !IsEarlyRevision())
      return lrSettingsError;
    if (Host_.AskProgramMode() != ILinkHost::TAnswer::Retry)
      return lrCancelled;
  }
}

// --- Output settings, locations 80 to 89 --------------------------------------------------

TLinkResult TSendOperation::SendOutputs() {
  Frame_.Set(LongCodeAt, std::span<const std::uint8_t>(ModelCode()).first(4));
  Frame_[ShortInLongAt] = IsSeries3() ? ShortFrameStart : ModelCode()[4];
  bool force = IsEarlyQOR2();
  const int outputs = Config_.IsQOR2() ? 2 : 1;
  TLinkResult result = lrOK;
  for (int k = 1; k <= outputs && result == lrOK; ++k) {
    Frame_[OutputNumberAt] = static_cast<std::uint8_t>(k);
    const TOutputSettings &model = Values().Settings.Output[static_cast<std::size_t>(k - 1)];
    const TDecodedOutput &decoder = Decoder_.Output[static_cast<std::size_t>(k - 1)];
    for (const TOutputField &field : OutputFields) {
      if (result != lrOK)
        break;
      const int j = field.Index;
      Frame_[LongCommandAt] = static_cast<std::uint8_t>(0x80 + j);
      Link_.StepProgress();
      const int value = OutputValue(field, model);
      const bool differs = value != decoder.Value(j);
      if (!force && !differs)
        continue;
      Frame_.Set(OutputValueAt, OutputLocationBytes(j, value));
      result = SendOutputSetting(j);
      if (result == lrOK && differs)
        CountWritten(1);
      force = false; // an early QOR2 needs only its first setting sent unasked
    }
  }
  return result;
}

TLinkResult TSendOperation::SendOutputSetting(int j) {
  std::optional<std::uint8_t> reply;
  for (;;) {
    reply = IsSeries3() ? Exchange(ShortInLongAt, ShortFrameSize) : Exchange(LongCodeAt, LongFrameSize);
    if (!(reply == SignalRefused && !Accepted_ && IsSeries3() && IsEarlyRevision()))
      break;
    if (Host_.AskProgramMode() != ILinkHost::TAnswer::Retry)
      return lrCancelled;
  }
  // An early QOR2 refuses location 88 although it takes it.
  if (reply == SignalRefused && j == TwoCodesModeIndex && Accepted_ && IsEarlyQOR2())
    reply = SignalAccepted;
  if (reply != SignalAccepted)
    return lrSettingsError;
  Accepted_ = true;
  // Egress and door input answer with up to two more bytes.
  if (j == 1 || j == 4) {
    std::uint8_t extra = 0;
    if (Link_.ReadByte(extra))
      Link_.ReadByte(extra);
  }
  return lrOK;
}

// --- User codes ---------------------------------------------------------------------------

TLinkResult TSendOperation::SendCodes() {
  return IsSeries3() ? SendCodesSeries3() : SendCodesLong();
}

TLinkResult TSendOperation::SendCodesSeries3() {
  Frame_[0] = ShortFrameStart;
  Frame_[ShortMarkerAt] = 0xFF;
  Frame_[ShortCommandAt] = kcClearCodes;
  if (Exchange(0, ShortFrameSize, Series3ClearTimeout) != SignalAccepted)
    return lrUnknownError;
  Link_.SetReadTimeout(SettingTimeout);
  Link_.DrainInput();

  const int count = Config_.UserCount();
  TLinkResult result = lrOK;
  for (int i = 0; i < count && result == lrOK; ++i) {
    Link_.StepProgress();
    if (Slot(i).IsBlank())
      continue;
    Frame_[ShortMarkerAt] = HighByte(i);
    Frame_[ShortCommandAt] = LowByte(i);
    Frame_.Set(ShortDataAt, EncodeUserRecord(Slot(i), Config_.DecoderType()));
    int length = ShortFrameSize;
    if (i < count - 1 && !Slot(i + 1).IsBlank()) {
      Link_.StepProgress();
      Frame_.Set(DoubleSecondAt, EncodeUserRecord(Slot(i + 1), Config_.DecoderType()));
      Frame_[0] = DoubleFrameStart;
      length = DoubleFrameSize;
      ++i;
    } else {
      Frame_[0] = ShortFrameStart;
    }
    result = SendUserFrameSeries3(length);
  }
  return result;
}

TLinkResult TSendOperation::SendUserFrameSeries3(int length) {
  const std::optional<std::uint8_t> first = Exchange(0, length, SettingTimeout, BlockByteTimeout);
  if (!first)
    return lrCodesError;
  // A code held by another user was not stored, and a series 3 has no way here to blank the
  // holder and send it again.
  const TSeries3UserReply reply = Link_.ReadSeries3UserReply(*first);
  return reply.Ended && !reply.Holder ? lrOK : lrCodesError;
}

// --- The plan's user writes ---------------------------------------------------------------

TLinkResult TSendOperation::SendPlannedUsers() {
  Link_.SetReadTimeout(SettingTimeout);
  Link_.DrainInput();
  return IsSeries3() ? SendPlannedUsersSeries3() : SendPlannedUsersLong();
}

TLinkResult TSendOperation::SendPlannedUsersSeries3() {
  const TDecoderType type = Config_.DecoderType();
  for (const std::span<const TUserWrite> frame : PairUserWrites(Plan_->UserWrites)) {
    const int slot = frame.front().Slot;
    Frame_[0] = frame.size() == 2 ? DoubleFrameStart : ShortFrameStart;
    Frame_[ShortMarkerAt] = HighByte(slot);
    Frame_[ShortCommandAt] = LowByte(slot);
    Frame_.Set(ShortDataAt, EncodeUserRecord(frame.front().Record, type));
    if (frame.size() == 2)
      Frame_.Set(DoubleSecondAt, EncodeUserRecord(frame.back().Record, type));
    for (std::size_t i = 0; i < frame.size(); ++i)
      Link_.StepProgress();
    if (const TLinkResult result = SendUserFrameSeries3(frame.size() == 2 ? DoubleFrameSize : ShortFrameSize);
        result != lrOK)
      return result;
    CountWritten(frame.size());
  }
  return lrOK;
}

TLinkResult TSendOperation::SendPlannedUsersLong() {
  Frame_.Set(LongCodeAt, ModelCode());
  for (const TUserWrite &write : Plan_->UserWrites) {
    if (const TLinkResult result = SendRecordLong(write.Slot, write.Record); result != lrOK)
      return result;
    CountWritten(1);
  }
  return lrOK;
}

TLinkResult TSendOperation::ClearCodesLong() {
  Frame_[LongMarkerAt] = 0xFF;
  Frame_[LongCommandAt] = kcClearCodes;
  if (Exchange(LongCodeAt, LongFrameSize, Series2ClearTimeout) != SignalAccepted)
    return lrUnknownError;
  Link_.SetReadTimeout(SettingTimeout);
  Link_.DrainInput();
  return lrOK;
}

TLinkResult TSendOperation::SendCodesLong() {
  Frame_.Set(LongCodeAt, ModelCode());
  if (!IsSeries1())
    if (const TLinkResult cleared = ClearCodesLong(); cleared != lrOK)
      return cleared;
  TLinkResult result = lrOK;
  for (int i = 0; i < Config_.UserCount() && result == lrOK; ++i)
    result = SendSlotLong(i);
  return result;
}

// A series 1 has no clear command, so it gets every slot, blanks included.
TLinkResult TSendOperation::SendSlotLong(int slot) {
  if (!IsSeries1() && Slot(slot).IsBlank()) {
    Link_.StepProgress();
    return lrOK;
  }
  return SendRecordLong(slot, Slot(slot));
}

TLinkResult TSendOperation::SendRecordLong(int slot, const TUserCode &user) {
  for (int sends = 1;; ++sends) {
    Link_.StepProgress();
    Frame_[LongMarkerAt] = HighByte(slot);
    Frame_[LongCommandAt] = LowByte(slot);
    Frame_.Set(LongDataAt, EncodeUserRecord(user, Config_.DecoderType()));
    const std::optional<std::uint8_t> reply =
        Exchange(LongCodeAt, LongFrameSize, UserFrameTimeout, BlockByteTimeout);
    if (reply == SignalAccepted)
      return lrOK;
    if (reply != SignalDuplicate)
      return lrCodesError;
    std::array<std::uint8_t, 2> holder{};
    if (Link_.ReadBytes(holder.data(), 2) != 2)
      return lrOK; // the holder's number did not come: go on with the next slot
    // A number that is no user slot (a garbled reply) must not be blanked: with its high
    // byte 0xFF the clearing frame would be a command frame, such as clear all codes.
    if (holder[0] * 256 + holder[1] >= MaxUsers)
      return lrCodesError;
    if (sends >= MaxSendsPerSlot || !ClearHolder(holder[0], holder[1]))
      return lrCodesError;
    Link_.StepBack(1);
  }
}

// Blanks the slot that already holds the code, so the code can go where the model has it.
bool TSendOperation::ClearHolder(std::uint8_t high, std::uint8_t low) {
  Frame_.Set(LongCodeAt, ModelCode());
  Frame_[LongMarkerAt] = high;
  Frame_[LongCommandAt] = low;
  Frame_.Fill(LongDataAt, UserRecordSize, 0xFF);
  return Exchange(LongCodeAt, LongFrameSize, ClearHolderTimeout, BlockByteTimeout) == SignalAccepted;
}

} // namespace

TLinkResult SendToDecoder(TDecoderConfiguration &config, IComPort &port, IClock &clock, ILinkHost &host,
                          bool settings, bool users, const TSendSafeguards &safeguards,
                          const TSendRequest &request) {
  host.SetProgress(0);
  const TDecoderConfiguration before = config;
  TSendOperation operation(config, port, clock, host, settings, users, safeguards, request, before);
  host.SetBusy(true);
  const TLinkResult result = operation.Run(OpenLinkPort(port));

  CloseLinkPort(port);
  host.SetBusy(false);
  host.SetProgress(0);
  host.RestoreStatusText();
  if (result == lrOK && !operation.FinalPhase().empty())
    host.ShowPhase(operation.FinalPhase());
  // Refusing to send to another decoder keeps the settings as they were: identification would
  // have folded them to the decoder found (type, series, an edge egress made a level).
  if (operation.MismatchRefused())
    config = before;
  // Identification, and a Send that kept changes made at the decoder, change the model.
  if (!(config == before))
    host.ModelChanged();
  if (operation.Message()) {
    host.ShowLinkResult(result, *operation.Message());
  } else if (!operation.PartialNote().empty()) {
    TLinkMessage message =
        LinkResultMessage(result, port.PortName(), result == lrPortError ? port.OpenFailureReason() : "");
    message.Text += "\n\n" + operation.PartialNote();
    host.ShowLinkResult(result, message);
  } else {
    ShowLinkFailure(host, result, port);
  }
  return result;
}

TLinkResult SendToDecoder(TDecoderConfiguration &config, IComPort &port, IClock &clock, ILinkHost &host,
                          bool settings, bool users, const TSendSafeguards &safeguards) {
  return SendToDecoder(config, port, clock, host, settings, users, safeguards, TSendRequest{});
}
