/*
 * Matches a configuration just read from a decoder against the newest backups of known decoders,
 * then carries a match's names into it. Recognise first counts the codes read: with none, Emptied
 * looks for a backup of the same type, series and management code that held codes. Otherwise each
 * such backup is scored by CodesShared, and the best one that passes goes to Recognised.
 * ApplyRecognition takes that result into the configuration read, and Message gives its status
 * text.
 */
#include "model/Recognition.h"

#include <algorithm>
#include <cstddef>

namespace {

// Only slots below the configuration's user count are counted, so codes left in slots beyond it do
// not count.
int CodesHeld(const TDecoderConfiguration &config) {
  return static_cast<int>(std::count_if(config.UserCodes.begin(),
                                        config.UserCodes.begin() + config.UserCount(),
                                        [](const TUserCode &user) { return !user.IsBlank(); }));
}

// Non-blank codes that sit in the same slot in both.
int CodesShared(const TDecoderConfiguration &read, const TDecoderConfiguration &backup) {
  int shared = 0;
  for (int slot = 0; slot < read.UserCount(); ++slot) {
    const TUserCode &now = read.UserCodes[static_cast<std::size_t>(slot)];
    if (!now.IsBlank() && now.Code == backup.UserCodes[static_cast<std::size_t>(slot)].Code)
      ++shared;
  }
  return shared;
}

bool SameKind(const TDecoderConfiguration &a, const TDecoderConfiguration &b) {
  return a.DecoderType() == b.DecoderType() && a.DecoderSeries() == b.DecoderSeries() &&
         a.Settings.ManagementCode() == b.Settings.ManagementCode();
}

TRecognition Recognised(const TDecoderConfiguration &read, const TKnownDecoder &known) {
  TRecognition found;
  found.Outcome = TRecognitionOutcome::Recognised;
  found.Names = known.Newest.Names;
  found.LastRead = known.LastRead;
  found.CodesInBackup = CodesHeld(known.Newest);
  // Slots whose code is unchanged, blank to blank included, take the backup's name and note. Every
  // other slot below the user count counts once as differing, whether its code was added, removed
  // or replaced, and its texts stay blank.
  for (int slot = 0; slot < read.UserCount(); ++slot) {
    const auto at = static_cast<std::size_t>(slot);
    const TUserCode &was = known.Newest.UserCodes[at];
    if (read.UserCodes[at].Code != was.Code) {
      ++found.UsersDiffering;
    } else {
      found.UserTexts[at].Name = was.Name;
      found.UserTexts[at].Note = was.Note;
    }
  }
  return found;
}

// The decoder whose backup held codes, for a decoder that now holds none: the most recently read.
TRecognition Emptied(const TDecoderConfiguration &read, std::span<const TKnownDecoder> known) {
  const TKnownDecoder *latest = nullptr;
  // LastRead is compared as text, and on equal texts the first candidate met stays. With no match
  // the default outcome, NotSeenBefore, is returned.
  for (const TKnownDecoder &candidate : known)
    if (SameKind(read, candidate.Newest) && CodesHeld(candidate.Newest) > 0 &&
        (!latest || candidate.LastRead > latest->LastRead))
      latest = &candidate;
  if (!latest)
    return {};
  TRecognition emptied;
  emptied.Outcome = TRecognitionOutcome::NoCodesNow;
  emptied.Names = latest->Newest.Names;
  emptied.LastRead = latest->LastRead;
  emptied.CodesInBackup = CodesHeld(latest->Newest);
  return emptied;
}

} // namespace

TRecognition Recognise(const TDecoderConfiguration &read, std::span<const TKnownDecoder> known) {
  if (CodesHeld(read) == 0)
    return Emptied(read, known);
  const TKnownDecoder *best = nullptr;
  int bestShared = 0;
  for (const TKnownDecoder &candidate : known) {
    if (!SameKind(read, candidate.Newest))
      continue;
    const int shared = CodesShared(read, candidate.Newest);
    // The share is checked in whole numbers: a backup holding 10 codes passes with 8 shared (800
    // >= 800) and fails with 7. Since bestShared starts at 0, a candidate needs at least one
    // shared code, and on equal counts the earlier candidate stays.
    if (shared * 100 >= RecognitionShare * CodesHeld(candidate.Newest) && shared > bestShared) {
      best = &candidate;
      bestShared = shared;
    }
  }
  return best ? Recognised(read, *best) : TRecognition{};
}

std::string TRecognition::Message() const {
  switch (Outcome) {
  case TRecognitionOutcome::Recognised:
    return "Recognised as " + Names.Site + " / " + Names.Decoder + ", last read " + LastRead + "; " +
           std::to_string(UsersDiffering) + (UsersDiffering == 1 ? " user differs" : " users differ");
  case TRecognitionOutcome::NoCodesNow:
    return "The decoder holds no codes; its backup of " + LastRead + " holds " +
           std::to_string(CodesInBackup) + " (File > History).";
  case TRecognitionOutcome::NotSeenBefore:
    break;
  }
  return "A decoder not seen before: name it in File > Decoder Details.";
}

void ApplyRecognition(const TRecognition &recognition, TDecoderConfiguration &read) {
  if (recognition.Outcome != TRecognitionOutcome::Recognised)
    return;
  read.Names = recognition.Names;
  // All 800 slots are written, not only those below the user count, so a slot the recognition did
  // not keep gets an empty name and note from its blank UserTexts entry.
  for (std::size_t slot = 0; slot < read.UserCodes.size(); ++slot) {
    read.UserCodes[slot].Name = recognition.UserTexts[slot].Name;
    read.UserCodes[slot].Note = recognition.UserTexts[slot].Note;
  }
}
