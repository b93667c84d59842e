#pragma once

#include "model/DecoderConfiguration.h"

#include <optional>
#include <span>
#include <string>

// The decoder reports no serial number, so a Get recognises it by what it holds: among the
// known decoders of the same type and series, the one whose newest backup has the same
// management code and shares at least RecognitionShare of its codes slot for slot with what was
// just read; the best such match.

// Percent of the backup's non-blank codes that must sit in the same slot in what was read: codes
// added at the keypad since do not make it another decoder.
inline constexpr int RecognitionShare = 80;

// A named decoder as its newest backup shows it.
struct TKnownDecoder {
  TDecoderConfiguration Newest; // carries the names
  std::string LastRead;         // "2026-11-02": when that backup was taken
};

enum class TRecognitionOutcome {
  Recognised,
  NotSeenBefore,
  NoCodesNow, // the decoder holds no codes, but a backup of it held some
};

struct TRecognition {
  TRecognitionOutcome Outcome = TRecognitionOutcome::NotSeenBefore;
  // Recognised: the decoder's names and the users' names and notes of the slots whose codes are
  // unchanged, for the configuration just read; NoCodesNow: the names of the decoder whose
  // backup holds codes.
  TDecoderNames Names;
  std::array<TUserCode, MaxUsers> UserTexts{}; // Name and Note only; the rest stays blank
  std::string LastRead;
  int UsersDiffering = 0; // in use slots whose code changed
  int CodesInBackup = 0;

  // Status panel 0's text.
  std::string Message() const;
};

TRecognition Recognise(const TDecoderConfiguration &read, std::span<const TKnownDecoder> known);

// Takes what a recognition found into the configuration just read: the decoder's names, and the
// users' names and notes of the slots it kept. Nothing for a decoder not recognised.
void ApplyRecognition(const TRecognition &recognition, TDecoderConfiguration &read);
