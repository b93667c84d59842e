#pragma once

#include "model/ConfigComparison.h"
#include "model/DecoderConfiguration.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The plan of a Send that writes only what differs: which items the decoder must change, the
// configuration it should hold afterwards, the writes in a safe order, and the texts the review
// shows. Pure model code; the link carries out the writes.
//
// How a Send uses it:
//  1. Identify the decoder and read all of it; `decoder` = DecoderAsRead(identified, read, true).
//  2. plan = MakeSendPlan(decoder, wanted, origin, options).
//  3. plan.Refused(): show plan.DuplicateMessage() and write nothing.
//  4. The review shows plan.Summary(), plan.ErasedWarning() and plan.ItemsIn(group) for each
//     TPlanGroup under PlanGroupCaption(group); an empty plan (IsEmpty()) shows Summary() alone.
//  5. Writes, in this order: the management code (WriteManagementCode: the frame opens with the
//     decoder's code and carries plan.Target's), then SettingWrites, then UserWrites, which on a
//     series 3 go two to a frame where PairUserWrites pairs them. Every value comes from
//     plan.Target.
//  6. After a failure at write n (0-based, counted in that order over WriteCount() writes),
//     DecoderAfterWrites(decoder, plan, n) is what the decoder holds: "took n of WriteCount()".
//     A new plan from a fresh read of the decoder writes only what is still missing.
//  7. The read-back check compares the decoder with plan.Target; the window then takes
//     plan.Target over, so it ends equal to the decoder, changes kept at the decoder included.

struct TSendPlanOptions {
  bool Settings = false; // the output settings and series 3 options the decoder takes
  bool Users = false;    // the user slots below the decoder's UserCount
  // Write items changed at the decoder since the origin instead of keeping them.
  bool OverwriteDecoderChanges = false;
};

// The review's groups, in the order it shows them.
enum class TPlanGroup { Settings, UsersAdded, UsersChanged, UsersRemoved, ChangedAtDecoder };
inline constexpr std::array<TPlanGroup, 5> PlanGroups{TPlanGroup::Settings, TPlanGroup::UsersAdded,
                                                      TPlanGroup::UsersChanged, TPlanGroup::UsersRemoved,
                                                      TPlanGroup::ChangedAtDecoder};
// "Settings", "Users added", "Users changed", "Users removed",
// "Changed at the decoder since your Get".
std::string_view PlanGroupCaption(TPlanGroup group);

// What a change does to an item. A user is added when a blank slot gets a code, removed when a
// slot with a code becomes blank, changed when its code or a mode changes and it keeps a code.
enum class TPlanChange { Setting, UserAdded, UserChanged, UserRemoved };

// What becomes of an item that was changed at the decoder (a code added at the keypad, a
// setting changed by another PC) while the wanted configuration still has it as the origin did.
enum class TDecoderChange {
  None,               // not changed at the decoder, or changed on both sides (the window's value wins)
  Kept,               // not written: the target takes the decoder's value
  Overwritten,        // written, as asked
  KeptWouldDuplicate, // written: keeping it would have left its code in two slots of the target
};

// One item of the plan: the management code, one setting, or one user slot (its code and modes
// together: a slot changed in the window and at the decoder is written as the window has it).
struct TPlanItem {
  TPlanGroup Group = TPlanGroup::Settings;
  TPlanChange Change = TPlanChange::Setting; // a kept item: what was done at the decoder
  TDecoderChange AtDecoder = TDecoderChange::None;
  int Slot = -1; // the user slot; -1 for the management code and settings
  // The value in the decoder -> the value after the Send ("User 012 code: 100084 -> 5555");
  // empty for a kept item, which the decoder already holds.
  std::vector<TConfigDifference> Differences;
  // For an item changed at the decoder: the origin's value -> the decoder's.
  std::vector<TConfigDifference> SinceOrigin;

  bool Written() const { return AtDecoder != TDecoderChange::Kept; }
};

// A memory location to write: 80-89 of output 1 or 2, or a series 3 option at 90, 91, 98, 99.
struct TSettingWrite {
  int Location = 0;
  int Output = 0; // 1 or 2 for 80-89; 0 for an option
  bool operator==(const TSettingWrite &) const = default;
};

// A user record to write. An empty code blanks the slot; the modes are the target's either
// way. Names and notes never reach the decoder and are left empty here.
struct TUserWrite {
  int Slot = 0;
  TUserCode Record;
  bool operator==(const TUserWrite &) const = default;
};

struct TSendPlan {
  // What the decoder should hold after the Send: the wanted configuration with the decoder's
  // changes that are kept. Items outside the Send's scope keep the wanted values.
  TDecoderConfiguration Target;
  bool WriteManagementCode = false;
  // Options from 99 down to 90 (the compatibility flag first), then output 1's 80 to 89, then
  // output 2's.
  std::vector<TSettingWrite> SettingWrites;
  // No code is written while another slot of the decoder still holds it: slots that give up or
  // lose their code come first; a swap or a ring is broken by first blanking one of its slots,
  // whose real record follows later. Within each batch, slot order.
  std::vector<TUserWrite> UserWrites;
  // Management code, output settings, options, then users by slot, as CompareConfigurations
  // orders them.
  std::vector<TPlanItem> Items;
  // The target holds one code in more than one slot: each list names the slots of one code. The
  // Send must refuse; there are then no writes.
  std::vector<std::vector<int>> DuplicateSlots;
  // Codes the decoder holds that the target holds in no slot.
  int ErasedCodes = 0;

  bool Refused() const { return !DuplicateSlots.empty(); }
  std::size_t WriteCount() const;
  // Nothing to write: the decoder already holds the target. A refused plan is not empty.
  bool IsEmpty() const;
  // "2 users added, 1 changed, 12 removed, 3 settings changed", counting what is written (the
  // management code is a setting); when nothing is, says whether the decoder keeps changes
  // made at it or already holds everything.
  std::string Summary() const;
  // "12 codes in the decoder will be erased", or empty when no code is.
  std::string ErasedWarning() const;
  // Why a refused plan cannot be sent, one line for each shared code; empty when not refused.
  std::string DuplicateMessage() const;
  std::vector<const TPlanItem *> ItemsIn(TPlanGroup group) const;
};

// `decoder` is the decoder as read; `wanted` the configuration to send, identified to the same
// decoder (type, series, user count); `origin` the configuration as the window had it after its
// last Get, Load, Restore or successful Send, or nullptr when there is none (then nothing counts
// as changed at the decoder). An origin of another type, series or user count is not used.
// A series 1's management code is never changed by a Send and so is no item.
TSendPlan MakeSendPlan(const TDecoderConfiguration &decoder, const TDecoderConfiguration &wanted,
                       const TDecoderConfiguration *origin, const TSendPlanOptions &options);

// The decoder after the first `done` writes of the plan in the Send's order (management code,
// settings, users); `done` beyond WriteCount() counts as all of them.
TDecoderConfiguration DecoderAfterWrites(const TDecoderConfiguration &decoder, const TSendPlan &plan,
                                         std::size_t done);

// The user writes as a series 3 sends them: two writes that follow each other in the list for
// slots i and i + 1 share one frame; every other write has its own. Keeps the plan's order.
std::vector<std::span<const TUserWrite>> PairUserWrites(std::span<const TUserWrite> writes);
