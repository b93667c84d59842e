#include "cli/CliLinkHost.h"

#include "files/Backups.h"
#include "files/DecoderHistory.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr int BarWidth = 40;

// The messages use "\r\n\n" and "\n" as the window shows them; on a terminal a bare CR would
// overwrite the line, so it is dropped.
std::string WithoutCarriageReturns(const std::string &text) {
  std::string out;
  std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return c != '\r'; });
  return out;
}

// What the Get changed since the decoder's previous backup: of what it read, as a Get of
// settings or users alone leaves the rest as the backup holds it.
std::string SummaryOfGet(const QString &folder, const TDecoderConfiguration &read, bool withUsers) {
  std::optional<TKnownDecoder> previous;
  if (!read.Names.Site.empty() || !read.Names.Decoder.empty())
    previous = NewestBackupOf(folder, read.Names);
  if (!previous)
    return GetSummary(nullptr, read).toStdString();
  TDecoderConfiguration compared = read;
  if (!withUsers)
    compared.UserCodes = previous->Newest.UserCodes;
  return GetSummary(&previous->Newest, compared).toStdString();
}

} // namespace

TCliLinkHost::TCliLinkHost(TOptions options, std::FILE *err, std::FILE *in)
    : Options_(options), Err_(err), In_(in) {}

void TCliLinkHost::SetProgressMax(int maximum) {
  Max_ = maximum;
  DrawProgress(false);
}

void TCliLinkHost::SetProgress(int position) {
  Position_ = position;
  DrawProgress(false);
}

void TCliLinkHost::StepProgress(int steps) {
  Position_ = std::clamp(Position_ + steps, 0, std::max(Max_, 0));
  DrawProgress(false);
}

void TCliLinkHost::ProcessMessages() {}

void TCliLinkHost::RestoreStatusText() {
  EndProgressLine();
}

void TCliLinkHost::SetBusy(bool busy) {
  if (!busy)
    DrawProgress(true);
}

void TCliLinkHost::DrawProgress(bool force) {
  if (!Options_.ProgressBar || Max_ <= 0)
    return;
  const int percent = static_cast<int>(static_cast<long long>(Position_) * 100 / Max_);
  if (!force && percent == DrawnPercent_)
    return;
  DrawnPercent_ = percent;
  const int filled = std::clamp(percent, 0, 100) * BarWidth / 100;
  std::fprintf(Err_, "\r[%s%s] %3d%%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
               std::string(static_cast<std::size_t>(BarWidth - filled), ' ').c_str(),
               std::clamp(percent, 0, 100));
  std::fflush(Err_);
  LineOpen_ = true;
}

void TCliLinkHost::EndProgressLine() {
  if (!LineOpen_)
    return;
  std::fputc('\n', Err_);
  std::fflush(Err_);
  LineOpen_ = false;
  DrawnPercent_ = -1;
}

bool TCliLinkHost::AskOnTerminal(const char *question, const char *yesWord, const char *noWord) {
  EndProgressLine();
  for (;;) {
    std::fprintf(Err_, "%s\n[%s/%s] ", WithoutCarriageReturns(question).c_str(), yesWord, noWord);
    std::fflush(Err_);
    char line[64];
    if (!std::fgets(line, sizeof line, In_))
      return false;
    const char answer = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
    if (answer == std::tolower(static_cast<unsigned char>(yesWord[0])))
      return true;
    if (answer == std::tolower(static_cast<unsigned char>(noWord[0])))
      return false;
  }
}

ILinkHost::TAnswer TCliLinkHost::AskSeries1CodesOnly() {
  if (Options_.Series1CodesOnly)
    return TAnswer::Yes;
  if (Options_.Interactive)
    return AskOnTerminal(Series1QuestionText, "yes", "no") ? TAnswer::Yes : TAnswer::No;
  return TAnswer::No;
}

ILinkHost::TAnswer TCliLinkHost::AskProgramMode() {
  if (Options_.ProgramModeRetries) {
    if (RetriesUsed_ < *Options_.ProgramModeRetries) {
      ++RetriesUsed_;
      return TAnswer::Retry;
    }
    return TAnswer::Cancel;
  }
  if (Options_.Interactive)
    return AskOnTerminal(ProgramModeQuestionText, "retry", "cancel") ? TAnswer::Retry : TAnswer::Cancel;
  return TAnswer::Cancel;
}

void TCliLinkHost::ShowLinkResult(TLinkResult, const TLinkMessage &message) {
  EndProgressLine();
  Record_.Message = message.Text;
  if (message.Details.empty()) {
    std::fprintf(Err_, "%s\n", WithoutCarriageReturns(message.Text).c_str());
  } else {
    // A script gets every difference, not only the first few the window names.
    std::fprintf(Err_, "%s\n\n", VerifyErrorHeading);
    for (const std::string &line : message.Details)
      std::fprintf(Err_, "%s\n", line.c_str());
  }
  std::fflush(Err_);
}

// No dialog: the plan is printed, and carried out unless this is a dry run.
ILinkHost::TReviewAnswer TCliLinkHost::ReviewSend(const TSendReview &review) {
  Record_.PlanSummary = review.Plan.Summary();
  if (Options_.PlanOut != nullptr) {
    EndProgressLine();
    std::fprintf(Options_.PlanOut, "%s\n", review.Plan.Summary().c_str());
    if (Options_.DryRun)
      for (const TPlanItem &item : review.Plan.Items)
        if (item.Written())
          for (const TConfigDifference &difference : item.Differences)
            std::fprintf(Options_.PlanOut, "%s\n", difference.Text().c_str());
    std::fflush(Options_.PlanOut);
  }
  return {!Options_.DryRun, Options_.OverwriteDecoderChanges, false};
}

ILinkHost::TBackupOutcome TCliLinkHost::KeepBackup(const TDecoderConfiguration &decoder, bool withUsers,
                                                   TBackupKind kind) {
  const QString folder = BackupsFolder();
  TDecoderConfiguration named = decoder;
  if (named.Names.IsEmpty())
    named.Names = Options_.Names;
  // Before this backup is written, or the decoder would be recognised as itself.
  if (Options_.Recognise && named.Names.IsEmpty()) {
    Record_.Recognition = RecogniseInFolder(folder, named);
    ApplyRecognition(*Record_.Recognition, named);
  }
  if (kind == TBackupKind::Get)
    Record_.GetSummary = SummaryOfGet(folder, named, withUsers);
  const TBackupWrite written = WriteBackup(folder, named, withUsers, kind);
  if (written.Written)
    Record_.Backup = written.Place;
  return {written.Written, written.Place.toStdString()};
}

ILinkHost::TAnswer TCliLinkHost::AskDecoderMismatch(const std::string &text) {
  if (Options_.AcceptMismatch)
    return TAnswer::Yes;
  EndProgressLine();
  // No one answers at a terminal: say what a script can do about it instead of asking.
  std::fprintf(Err_, "%s\n\nNothing was sent; --accept-mismatch sends what fits.\n", text.c_str());
  std::fflush(Err_);
  MismatchRefused_ = true;
  return TAnswer::No;
}
