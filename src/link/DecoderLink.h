#pragma once

#include "link/ComPortInterface.h"
#include "link/LinkHost.h"
#include "link/LinkResult.h"
#include "model/DecoderConfiguration.h"

#include <string>

// Get: reads settings (S) and/or users (U) from the decoder into the model, showing the
// result's message through the host on failure while the port is still open. The port is
// closed on every path.
// With backup set, a successful Get also hands the decoder as read to the host's KeepBackup; a
// backup that cannot be written is reported (lrBackupFailed's message) but the Get stands.
TLinkResult GetFromDecoder(TDecoderConfiguration &config, IComPort &port, IClock &clock, ILinkHost &host,
                           bool settings, bool users, bool backup = false);

// Send: writes the model's settings (S) and/or users (U) into the decoder.
//
// The safeguards, each off unless asked for:
// - Backup: the decoder's settings and users, read after identification for the plan, are
//   handed to the host's KeepBackup; if either fails, nothing is written.
// - CheckIdentity: a decoder of another type or series than the configuration gets the host's
//   mismatch question before anything is written; No ends as lrCancelled.
// - Verify: a Send that ends lrOK reads the decoder back in the same connection; any item it
//   does not hold ends it as lrVerifyFailed, its message naming the items.
struct TSendSafeguards {
  bool Backup = false;
  bool CheckIdentity = false;
  bool Verify = false;
};
// Send writes only what differs from the decoder as read (its plan, see model/SendPlan.h), after
// the host's review. Origin is the configuration as the window had it after its last Get, Load,
// Restore or successful Send (null: none), for the changes made at the decoder since. With
// ClearAndWriteAll the decoder's codes are cleared and all of the configuration's written, as a
// series 3 in Series 2 compatibility always gets. On success the configuration takes over what
// the decoder now holds (the plan's target: the changes kept at the decoder included).
struct TSendRequest {
  const TDecoderConfiguration *Origin = nullptr;
  bool ClearAndWriteAll = false;
};
TLinkResult SendToDecoder(TDecoderConfiguration &config, IComPort &port, IClock &clock, ILinkHost &host,
                          bool settings, bool users, const TSendSafeguards &safeguards,
                          const TSendRequest &request);
// Without an origin, as the window's operation table calls it.
TLinkResult SendToDecoder(TDecoderConfiguration &config, IComPort &port, IClock &clock, ILinkHost &host,
                          bool settings, bool users, const TSendSafeguards &safeguards = {});

// What the mismatch question tells before it asks: what the decoder is, what the settings are
// for, what would not be sent and what the decoder would lose. Each host asks in its own way
// (the window adds DecoderMismatchQuestion). `settings` is the configuration
// before identification, `decoder` the decoder found (type, series, Series 2 compatibility and
// so its user count); `held` the decoder's users, or nullptr when they were not read.
std::string DecoderMismatchText(const TDecoderConfiguration &settings, const TDecoderConfiguration &decoder,
                                const TDecoderConfiguration *held, bool sendsSettings, bool sendsUsers);
