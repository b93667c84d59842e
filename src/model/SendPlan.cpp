/*
 * Works out what a Send must write to turn a decoder's contents into the wanted configuration, and
 * in which order. TPlanner lists the comparable items, then, given an origin, marks the items the
 * decoder changed since it and either keeps or overwrites those changes in the plan's Target; a
 * kept change that would duplicate a code is overwritten after all. Each item still differing from
 * Target is listed with its difference texts and queued as a write; setting writes are sorted and
 * user writes ordered by TUserWriteOrder. DecoderAfterWrites replays a prefix of the writes:
 * management code, settings, then users.
 */
#include "model/SendPlan.h"

#include "model/CountedText.h"
#include "model/SettingsTable.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace {

// One thing a decoder holds and a Send may write.
struct TItem {
  enum class TKind { ManagementCode, OutputSetting, Option, User };
  TKind Kind;
  // Output is 0-based here, while TSettingWrite numbers outputs 1 and 2 and keeps 0 for options.
  int Output = 0; // 0 or 1 for an output setting
  const TOutputField *Field = nullptr;
  const TOptionSetting *Option = nullptr;
  int Slot = -1;
};

TUserCode &User(TDecoderConfiguration &config, int slot) {
  return config.UserCodes[static_cast<std::size_t>(slot)];
}
const TUserCode &User(const TDecoderConfiguration &config, int slot) {
  return config.UserCodes[static_cast<std::size_t>(slot)];
}

// What the decoder stores of a record: a blank slot is blank whatever its modes, and a QOR1
// has no output 2 mode.
bool SameRecord(const TUserCode &a, const TUserCode &b, bool qor2) {
  if (a.IsBlank() || b.IsBlank())
    return a.IsBlank() && b.IsBlank();
  return a.Code == b.Code && a.Output1Mode == b.Output1Mode && (!qor2 || a.Output2Mode == b.Output2Mode);
}

// The items a Send of `wanted` into `decoder` compares, in CompareConfigurations' order.
std::vector<TItem> ItemsCompared(const TDecoderConfiguration &decoder, const TDecoderConfiguration &wanted,
                                 const TSendPlanOptions &options) {
  using TKind = TItem::TKind;
  std::vector<TItem> items;
  // A series 1 decoder gets no management code or settings items, only users, whatever the options
  // say.
  const bool series1 = decoder.IsSeries1();
  if (!series1)
    items.push_back({TKind::ManagementCode});
  if (options.Settings && !series1) {
    const int outputs = decoder.IsQOR2() ? 2 : 1;
    for (int n = 0; n < outputs; ++n)
      for (const TOutputField &field : OutputFields)
        items.push_back({TKind::OutputSetting, n, &field});
    // Options are chosen by what the wanted configuration takes, while the output count and the
    // user slots come from the decoder, even when the wanted configuration has another user count.
    for (const TOptionSetting &option : OptionSettings)
      if (DecoderTakesOption(wanted, option.Choice))
        items.push_back({TKind::Option, 0, nullptr, &option});
  }
  if (options.Users)
    for (int slot = 0; slot < decoder.UserCount(); ++slot)
      items.push_back({TKind::User, 0, nullptr, nullptr, slot});
  return items;
}

// Whether the item differs between two configurations, as the decoder would hold it.
// `qor2` says whether the decoder has an output 2 mode.
bool Differs(const TItem &item, const TDecoderConfiguration &a, const TDecoderConfiguration &b, bool qor2) {
  switch (item.Kind) {
  case TItem::TKind::ManagementCode:
    return CompareManagementCode(a, b).has_value();
  case TItem::TKind::OutputSetting:
    return CompareOutputSetting(a, b, item.Output, *item.Field).has_value();
  case TItem::TKind::Option:
    return CompareOption(a, b, *item.Option).has_value();
  case TItem::TKind::User:
    return !SameRecord(User(a, item.Slot), User(b, item.Slot), qor2);
  }
  return false;
}

// The compatibility flag changes the decoder's user count and lists: its setter applies that.
void TakeOption(const TOptionSetting &option, TDecoderConfiguration &to, int value) {
  if (option.Choice == TChoice::Series2Compatibility)
    to.SetSeries2Compatibility(value);
  else
    to.Settings.*option.Field = value;
}

// Gives `to` the item as `from` holds it. A user's name and note stay.
void TakeItem(const TItem &item, TDecoderConfiguration &to, const TDecoderConfiguration &from, bool qor2) {
  switch (item.Kind) {
  case TItem::TKind::ManagementCode:
    to.Settings.SetManagementCode(from.Settings.ManagementCode());
    return;
  case TItem::TKind::OutputSetting: {
    const auto n = static_cast<std::size_t>(item.Output);
    if (item.Field->IsTime())
      to.Settings.Output[n].*item.Field->Time = from.Settings.Output[n].*item.Field->Time;
    else
      to.Settings.Output[n].*item.Field->Choice = from.Settings.Output[n].*item.Field->Choice;
    return;
  }
  case TItem::TKind::Option:
    TakeOption(*item.Option, to, from.Settings.*item.Option->Field);
    return;
  case TItem::TKind::User: {
    TUserCode &user = User(to, item.Slot);
    const TUserCode &source = User(from, item.Slot);
    user.Code = source.Code;
    user.Output1Mode = source.Output1Mode;
    // On a QOR1 the target keeps its own output 2 mode, which SameRecord then ignores.
    if (qor2)
      user.Output2Mode = source.Output2Mode;
    return;
  }
  }
}

std::vector<TConfigDifference> ItemTexts(const TItem &item, const TDecoderConfiguration &left,
                                         const TDecoderConfiguration &right) {
  std::optional<TConfigDifference> single;
  switch (item.Kind) {
  case TItem::TKind::ManagementCode:
    single = CompareManagementCode(left, right);
    break;
  case TItem::TKind::OutputSetting:
    single = CompareOutputSetting(left, right, item.Output, *item.Field);
    break;
  case TItem::TKind::Option:
    single = CompareOption(left, right, *item.Option);
    break;
  case TItem::TKind::User: {
    // A slot that ends blank shows its code going, first, alone: a blank's modes mean nothing.
    std::vector<TConfigDifference> differences = CompareUser(left, right, item.Slot);
    // Only the first entry CompareUser returns is kept, so a removed user shows one line rather
    // than one per field.
    if (User(right, item.Slot).IsBlank() && !differences.empty())
      differences.resize(1);
    return differences;
  }
  }
  return single ? std::vector<TConfigDifference>{*single} : std::vector<TConfigDifference>{};
}

TPlanChange ChangeOf(const TItem &item, const TDecoderConfiguration &before,
                     const TDecoderConfiguration &after) {
  // For a kept item `before` is the origin and `after` the decoder; for a written one they are the
  // decoder and the target (see ListItem). A slot blank before counts as added, and one blank
  // after as removed.
  if (item.Kind != TItem::TKind::User)
    return TPlanChange::Setting;
  if (User(before, item.Slot).IsBlank())
    return TPlanChange::UserAdded;
  if (User(after, item.Slot).IsBlank())
    return TPlanChange::UserRemoved;
  return TPlanChange::UserChanged;
}

TPlanGroup GroupOf(TPlanChange change, TDecoderChange atDecoder) {
  // Every item with a decoder-change fate, kept or written, goes into the decoder-changes group
  // whatever its kind.
  if (atDecoder != TDecoderChange::None)
    return TPlanGroup::ChangedAtDecoder;
  switch (change) {
  case TPlanChange::UserAdded:
    return TPlanGroup::UsersAdded;
  case TPlanChange::UserChanged:
    return TPlanGroup::UsersChanged;
  case TPlanChange::UserRemoved:
    return TPlanGroup::UsersRemoved;
  case TPlanChange::Setting:
    break;
  }
  return TPlanGroup::Settings;
}

// User count is compared too, so a change in user count alone is enough for MakeSendPlan to drop
// the origin.
bool SameIdentity(const TDecoderConfiguration &a, const TDecoderConfiguration &b) {
  return a.DecoderType() == b.DecoderType() && a.DecoderSeries() == b.DecoderSeries() &&
         a.UserCount() == b.UserCount();
}

// Each code the slots below `count` hold, with the slots that hold it.
std::map<std::string, std::set<int>> Holders(const TDecoderConfiguration &config, int count) {
  std::map<std::string, std::set<int>> holders;
  for (int slot = 0; slot < count; ++slot)
    if (!User(config, slot).IsBlank())
      holders[User(config, slot).Code].insert(slot);
  return holders;
}

// A kept change whose code the target holds in another slot too is written after all: the
// window's codes win.
void OverwriteDuplicatingKeeps(TDecoderConfiguration &target, const TDecoderConfiguration &wanted,
                               const std::vector<TItem> &items, std::vector<TDecoderChange> &fates, int count,
                               bool qor2) {
  // Holders is updated as slots are rewritten, so of two kept slots sharing a code only the first
  // one met is overwritten: if slots 3 and 7 are both kept holding "1234", slot 3 takes the
  // window's record, and slot 7, now that code's only holder, stays kept.
  auto holders = Holders(target, count);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (fates[i] != TDecoderChange::Kept || items[i].Kind != TItem::TKind::User)
      continue;
    const int slot = items[i].Slot;
    const std::string code = User(target, slot).Code;
    if (code.empty() || holders[code].size() < 2)
      continue;
    holders[code].erase(slot);
    TakeItem(items[i], target, wanted, qor2);
    if (!User(target, slot).IsBlank())
      holders[User(target, slot).Code].insert(slot);
    // The item now differs from the decoder, so ListItem lists it and queues its write like any
    // other, under the decoder-changes group.
    fates[i] = TDecoderChange::KeptWouldDuplicate;
  }
}

// Orders the user writes so that no code reaches a slot while another slot holds it.
class TUserWriteOrder {
public:
  TUserWriteOrder(const TDecoderConfiguration &decoder, const TDecoderConfiguration &target,
                  std::vector<int> slots)
      : Target_(target), Pending_(std::move(slots)), Count_(decoder.UserCount()) {
    // Held_ and Holders_ track each slot's code as the writes so far leave it, starting from the
    // decoder's codes.
    Held_.resize(static_cast<std::size_t>(Count_));
    for (int slot = 0; slot < Count_; ++slot)
      Hold(slot, User(decoder, slot).Code);
  }

  // Each loop either writes at least one pending slot or blanks one. A blanked slot stays pending
  // and gets its wanted code in a later pass, so it is written twice. Example: slot 1 holds "11"
  // and wants "22", slot 2 holds "22" and wants "11": slot 1 is blanked, then slot 2 takes "11",
  // then slot 1 takes "22".
  std::vector<TUserWrite> Run() {
    while (!Pending_.empty()) {
      if (!WriteReadySlots())
        BlankOneSlotOfCycle();
    }
    return std::move(Writes_);
  }

private:
  const std::string &Wanted(int slot) const { return User(Target_, slot).Code; }

  void Hold(int slot, const std::string &code) {
    std::string &held = Held_[static_cast<std::size_t>(slot)];
    // Erasing the slot can leave an empty set under the code, which IsReady treats as having no
    // holder.
    if (!held.empty())
      Holders_[held].erase(slot);
    held = code;
    if (!code.empty())
      Holders_[code].insert(slot);
  }

  // No slot but this one holds the code it is to get.
  bool IsReady(int slot) const {
    const std::string &code = Wanted(slot);
    if (code.empty())
      return true;
    const auto found = Holders_.find(code);
    return found == Holders_.end() || std::ranges::all_of(found->second, [slot](int s) { return s == slot; });
  }

  void Write(int slot, const std::string &code) {
    const TUserCode &target = User(Target_, slot);
    // A blank write still carries the target's modes; ApplyUserWrite drops output 2 on a QOR1.
    Writes_.push_back({slot, {code, target.Output1Mode, target.Output2Mode}});
    Hold(slot, code);
  }

  // One pass in slot order; false when every pending slot waits for another.
  bool WriteReadySlots() {
    std::vector<int> waiting;
    // Pending_ keeps ascending slot order, as the items had it, and a slot written earlier in this
    // pass can free a later slot within the same pass.
    for (const int slot : Pending_) {
      if (IsReady(slot))
        Write(slot, Wanted(slot));
      else
        waiting.push_back(slot);
    }
    const bool progressed = waiting.size() < Pending_.size();
    Pending_ = std::move(waiting);
    return progressed;
  }

  int OtherHolder(int slot) const {
    for (const int s : Holders_.at(Wanted(slot)))
      if (s != slot)
        return s;
    return slot;
  }

  // Every pending slot waits for a slot that holds its code and is itself pending, so following
  // them from the first one comes round to a cycle; its lowest slot is blanked.
  void BlankOneSlotOfCycle() {
    std::vector<int> path{Pending_.front()};
    for (;;) {
      const int next = OtherHolder(path.back());
      const auto seen = std::ranges::find(path, next);
      if (seen != path.end()) {
        // Blanking a slot of the cycle drops its code from Holders_, so the slot waiting on that
        // code becomes ready in the next pass.
        Write(*std::min_element(seen, path.end()), std::string{});
        return;
      }
      path.push_back(next);
    }
  }

  const TDecoderConfiguration &Target_;
  std::vector<int> Pending_;
  int Count_;
  std::vector<std::string> Held_;
  std::map<std::string, std::set<int>> Holders_;
  std::vector<TUserWrite> Writes_;
};

std::vector<std::vector<int>> DuplicateSlots(const TDecoderConfiguration &target, int count) {
  std::vector<std::vector<int>> duplicates;
  // Each list comes ascending from its set, so sorting the lists orders the groups by their lowest
  // slot.
  for (const auto &[code, slots] : Holders(target, count))
    if (slots.size() > 1)
      duplicates.emplace_back(slots.begin(), slots.end());
  std::ranges::sort(duplicates);
  return duplicates;
}

int CountErasedCodes(const TDecoderConfiguration &decoder, const TDecoderConfiguration &target, int count) {
  const auto kept = Holders(target, count);
  int erased = 0;
  // Codes are counted once each, not per slot: a code the decoder holds in two slots and the
  // target holds nowhere counts as one.
  for (const auto &[code, slots] : Holders(decoder, count))
    if (!kept.contains(code))
      ++erased;
  return erased;
}

std::string SlotNumber(int slot) {
  char text[8];
  // "%.3d" pads to at least three digits: slot 7 gives "007", slot 42 gives "042".
  std::snprintf(text, sizeof text, "%.3d", slot);
  return text;
}

void ApplyUserWrite(TDecoderConfiguration &decoder, const TUserWrite &write) {
  TUserCode &user = User(decoder, write.Slot);
  user.Code = write.Record.Code;
  user.Output1Mode = write.Record.Output1Mode;
  if (decoder.IsQOR2())
    user.Output2Mode = write.Record.Output2Mode;
}

void ApplySettingWrite(TDecoderConfiguration &decoder, const TDecoderConfiguration &target,
                       const TSettingWrite &write) {
  // A location that names no option is an output field at 80 + Index; the write's Output is 1 or
  // 2, while the item's is 0-based.
  if (const TOptionSetting *option = OptionAtLocation(write.Location)) {
    TakeOption(*option, decoder, target.Settings.*option->Field);
    return;
  }
  const TOutputField &field = OutputFields[static_cast<std::size_t>(write.Location - FirstOutputLocation)];
  TItem item{TItem::TKind::OutputSetting, write.Output - 1, &field};
  TakeItem(item, decoder, target, decoder.IsQOR2());
}

TSettingWrite SettingWriteFor(const TItem &item) {
  if (item.Kind == TItem::TKind::Option)
    return {item.Option->Location, 0};
  return {item.Field->Location(), item.Output + 1};
}

// Options from 99 down, then the outputs in order, as the decoder takes them.
bool WrittenBefore(const TSettingWrite &a, const TSettingWrite &b) {
  // Options carry output 0 and sort first, from the highest location down, so Series2Compatibility
  // (99) is taken before the other options; output writes follow, all of output 1 before output 2,
  // each by location.
  const bool aOption = a.Output == 0;
  const bool bOption = b.Output == 0;
  if (aOption != bOption)
    return aOption;
  if (aOption)
    return a.Location > b.Location;
  return std::pair(a.Output, a.Location) < std::pair(b.Output, b.Location);
}

// Makes one plan: decides the fate of each item changed at the decoder, lists the items that
// differ from the target, and orders their writes.
class TPlanner {
public:
  TPlanner(const TDecoderConfiguration &decoder, const TDecoderConfiguration &wanted,
           const TDecoderConfiguration *origin, const TSendPlanOptions &options)
      : Decoder_(decoder), Wanted_(wanted), Origin_(origin), Options_(options), Qor2_(decoder.IsQOR2()),
        Count_(decoder.UserCount()), Items_(ItemsCompared(decoder, wanted, options)),
        Fates_(Items_.size(), TDecoderChange::None) {}

  TSendPlan Run() {
    // The target starts as the window's configuration and is changed in place: kept decoder
    // changes are taken in first, then kept changes that duplicate a code are put back.
    Plan_.Target = Wanted_;
    DecideDecoderChanges();
    OverwriteDuplicatingKeeps(Plan_.Target, Wanted_, Items_, Fates_, Count_, Qor2_);
    for (std::size_t i = 0; i < Items_.size(); ++i)
      ListItem(Items_[i], Fates_[i]);
    std::ranges::stable_sort(Plan_.SettingWrites, WrittenBefore);
    if (Options_.Users) {
      Plan_.DuplicateSlots = DuplicateSlots(Plan_.Target, Count_);
      Plan_.ErasedCodes = CountErasedCodes(Decoder_, Plan_.Target, Count_);
    }
    // For a refused plan the management code and setting writes already gathered are dropped and
    // user writes are never ordered, so WriteCount is 0; the listed items, duplicates and erased
    // count remain.
    if (Plan_.Refused()) {
      Plan_.WriteManagementCode = false;
      Plan_.SettingWrites.clear();
    } else {
      Plan_.UserWrites = TUserWriteOrder(Decoder_, Plan_.Target, std::move(UserSlots_)).Run();
    }
    return std::move(Plan_);
  }

private:
  // Changed at the decoder: the decoder no longer holds the origin's value, the window still does.
  bool ChangedAtDecoder(const TItem &item) const {
    // An item the window also changed is not a decoder change: the window's value is written as
    // usual. Without an origin, no item counts as changed at the decoder.
    return Origin_ != nullptr && !Differs(item, Wanted_, *Origin_, Qor2_) &&
           Differs(item, Decoder_, *Origin_, Qor2_);
  }

  void DecideDecoderChanges() {
    for (std::size_t i = 0; i < Items_.size(); ++i) {
      if (!ChangedAtDecoder(Items_[i]))
        continue;
      Fates_[i] = Options_.OverwriteDecoderChanges ? TDecoderChange::Overwritten : TDecoderChange::Kept;
      // A kept item takes the decoder's value into the target, so it no longer differs and gets no
      // write.
      if (Fates_[i] == TDecoderChange::Kept)
        TakeItem(Items_[i], Plan_.Target, Decoder_, Qor2_);
    }
  }

  void ListItem(const TItem &item, TDecoderChange fate) {
    const bool kept = fate == TDecoderChange::Kept;
    // Kept items are listed even though the target now matches the decoder, so each decoder change
    // is shown.
    if (!kept && !Differs(item, Decoder_, Plan_.Target, Qor2_))
      return;
    TPlanItem planned;
    planned.AtDecoder = fate;
    planned.Slot = item.Slot;
    if (kept) {
      // A kept item describes the decoder's change since the origin. Other items describe decoder
      // to target, and those with a decoder-change fate also carry the change since the origin.
      planned.Change = ChangeOf(item, *Origin_, Decoder_);
    } else {
      planned.Change = ChangeOf(item, Decoder_, Plan_.Target);
      planned.Differences = ItemTexts(item, Decoder_, Plan_.Target);
    }
    if (fate != TDecoderChange::None)
      planned.SinceOrigin = ItemTexts(item, *Origin_, Decoder_);
    planned.Group = GroupOf(planned.Change, fate);
    Plan_.Items.push_back(std::move(planned));
    if (!kept)
      AddWrite(item);
  }

  void AddWrite(const TItem &item) {
    if (item.Kind == TItem::TKind::ManagementCode)
      Plan_.WriteManagementCode = true;
    else if (item.Kind == TItem::TKind::User)
      UserSlots_.push_back(item.Slot);
    else
      Plan_.SettingWrites.push_back(SettingWriteFor(item));
  }

  const TDecoderConfiguration &Decoder_;
  const TDecoderConfiguration &Wanted_;
  const TDecoderConfiguration *Origin_;
  // Options_ is a copy, while decoder, wanted and origin are referenced and must outlive the
  // planner.
  TSendPlanOptions Options_;
  bool Qor2_;
  int Count_;
  std::vector<TItem> Items_;
  std::vector<TDecoderChange> Fates_;
  std::vector<int> UserSlots_;
  TSendPlan Plan_;
};

} // namespace

std::string_view PlanGroupCaption(TPlanGroup group) {
  switch (group) {
  case TPlanGroup::Settings:
    return "Settings";
  case TPlanGroup::UsersAdded:
    return "Users added";
  case TPlanGroup::UsersChanged:
    return "Users changed";
  case TPlanGroup::UsersRemoved:
    return "Users removed";
  case TPlanGroup::ChangedAtDecoder:
    return "Changed at the decoder since your Get";
  }
  return {};
}

TSendPlan MakeSendPlan(const TDecoderConfiguration &decoder, const TDecoderConfiguration &wanted,
                       const TDecoderConfiguration *origin, const TSendPlanOptions &options) {
  // An origin whose type, series or user count differs from the window's is dropped, and with it
  // every decoder-change decision: each differing item is then simply written.
  if (origin != nullptr && !SameIdentity(*origin, wanted))
    origin = nullptr;
  return TPlanner(decoder, wanted, origin, options).Run();
}

bool TSendPlan::IsEmpty() const {
  return std::ranges::none_of(Items, &TPlanItem::Written);
}

std::size_t TSendPlan::WriteCount() const {
  // The management code counts as one write, and a slot blanked to break a cycle counts twice
  // among UserWrites.
  return (WriteManagementCode ? 1 : 0) + SettingWrites.size() + UserWrites.size();
}

std::string TSendPlan::Summary() const {
  int added = 0, changed = 0, removed = 0, settings = 0, kept = 0;
  for (const TPlanItem &item : Items) {
    if (!item.Written()) {
      ++kept;
      continue;
    }
    switch (item.Change) {
    case TPlanChange::Setting:
      ++settings;
      break;
    case TPlanChange::UserAdded:
      ++added;
      break;
    case TPlanChange::UserChanged:
      ++changed;
      break;
    case TPlanChange::UserRemoved:
      ++removed;
      break;
    }
  }
  std::vector<std::string> parts;
  const struct {
    int Count;
    const char *Verb;
  } userParts[]{{added, "added"}, {changed, "changed"}, {removed, "removed"}};
  // Only the first non-zero part names users: 2 added, 0 changed and 1 removed give "2 users
  // added, 1 removed".
  for (const auto &part : userParts) {
    if (part.Count == 0)
      continue;
    // The first part names the users: "2 users added, 1 changed".
    const std::string count =
        parts.empty() ? Counted(part.Count, "user", "users") : std::to_string(part.Count);
    parts.push_back(count + " " + part.Verb);
  }
  if (settings > 0)
    parts.push_back(Counted(settings, "setting", "settings") + " changed");
  // Kept changes are listed beside the summary: "already holds these" would deny them.
  if (parts.empty() && kept > 0)
    return "Nothing to send: the decoder keeps " + Counted(kept, "change", "changes") +
           " made at it since it was last read.";
  // Reached only when the plan lists no items at all.
  if (parts.empty())
    return "The decoder already holds these settings and codes.";
  std::string text = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i)
    text += ", " + parts[i];
  return text;
}

std::string TSendPlan::ErasedWarning() const {
  if (ErasedCodes == 0)
    return {};
  return Counted(ErasedCodes, "code", "codes") + " in the decoder will be erased";
}

std::string TSendPlan::DuplicateMessage() const {
  std::string text;
  // Example: slots 3, 17 and 240 sharing a code give "Users 003, 017 and 240 have the same code
  // ...", with the code read from the target at the group's first slot.
  for (const std::vector<int> &slots : DuplicateSlots) {
    std::string names;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (i > 0)
        names += i + 1 == slots.size() ? " and " : ", ";
      names += SlotNumber(slots[i]);
    }
    text += "Users " + names + " have the same code " +
            Target.UserCodes[static_cast<std::size_t>(slots.front())].Code + ".\n";
  }
  if (!text.empty())
    text += "\nA decoder cannot hold one code twice: give each user its own code, then send again.";
  return text;
}

std::vector<const TPlanItem *> TSendPlan::ItemsIn(TPlanGroup group) const {
  // The pointers point into Items and stay valid only while the plan lives and Items is unchanged.
  std::vector<const TPlanItem *> found;
  for (const TPlanItem &item : Items)
    if (item.Group == group)
      found.push_back(&item);
  return found;
}

TDecoderConfiguration DecoderAfterWrites(const TDecoderConfiguration &decoder, const TSendPlan &plan,
                                         std::size_t done) {
  TDecoderConfiguration after = decoder;
  // Writes are replayed in the order WriteCount counts them: management code, setting writes, then
  // user writes. A `done` beyond the total applies them all.
  if (done > 0 && plan.WriteManagementCode) {
    after.Settings.SetManagementCode(plan.Target.Settings.ManagementCode());
    --done;
  }
  for (const TSettingWrite &write : plan.SettingWrites) {
    if (done == 0)
      return after;
    // Values come from the plan's target, since a setting write carries only location and output.
    ApplySettingWrite(after, plan.Target, write);
    --done;
  }
  for (const TUserWrite &write : plan.UserWrites) {
    if (done == 0)
      return after;
    ApplyUserWrite(after, write);
    --done;
  }
  return after;
}

std::vector<std::span<const TUserWrite>> PairUserWrites(std::span<const TUserWrite> writes) {
  std::vector<std::span<const TUserWrite>> frames;
  std::size_t i = 0;
  while (i < writes.size()) {
    // Pairs are formed greedily from the front: writes to slots 4, 5, 6 and 9 give frames [4, 5],
    // [6] and [9]. Two writes in a row to the same slot never pair.
    const bool pair = i + 1 < writes.size() && writes[i + 1].Slot == writes[i].Slot + 1;
    const std::size_t length = pair ? 2 : 1;
    // The frames are views into `writes`, which must outlive them.
    frames.push_back(writes.subspan(i, length));
    i += length;
  }
  return frames;
}
