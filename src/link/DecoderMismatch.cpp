/*
 * Builds the warning shown when the decoder read is not the type or series the settings are for,
 * one paragraph at a time. It opens with both identities, then adds only the paragraphs that apply
 * to what the Send includes: users past the decoder's room, Door 2 settings or modes a non-QOR2
 * cannot take, series 3 options, and codes the decoder would lose. The room comes from
 * UsersAfterSend, because sending settings to a series 3 rewrites its compatibility and so its
 * user count.
 */
#include "link/DecoderLink.h"
#include "model/SettingsTable.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Users named in a list before "and N more".
constexpr std::size_t NamedUsers = 10;

std::string UserNumber(int slot) {
  char text[16];
  // Pads to three digits, so slot 7 prints as "007".
  std::snprintf(text, sizeof text, "%03d", slot);
  return text;
}

std::string UserList(const std::vector<int> &slots) {
  std::string text;
  // With 13 slots the first ten are named, then " and 3 more" is added.
  for (std::size_t i = 0; i < slots.size() && i < NamedUsers; ++i)
    text += (i > 0 ? ", " : "") + UserNumber(slots[i]);
  if (slots.size() > NamedUsers)
    text += " and " + std::to_string(slots.size() - NamedUsers) + " more";
  return text;
}

std::string Identity(const TDecoderConfiguration &config) {
  return std::string(DecoderTypeName(config.DecoderType())) + " series " +
         std::to_string(SeriesNumber(config.DecoderSeries())) +
         (config.IsSeries3() && !config.IsNativeSeries3() ? " in Series 2 compatibility" : "") + " with " +
         std::to_string(config.UserCount()) + " users";
}

// The users the decoder has room for once the Send is through: sending the settings to a
// series 3 writes the configuration's Series 2 compatibility, and that sets the count.
int UsersAfterSend(const TDecoderConfiguration &settings, const TDecoderConfiguration &decoder,
                   bool sendsSettings) {
  if (!sendsSettings || !decoder.IsSeries3())
    return decoder.UserCount();
  // A configuration holding only the decoder's identity and the compatibility flag being sent
  // yields the user count the decoder will have after the Send.
  TDecoderConfiguration after;
  after.SetIdentity(decoder.DecoderType(), decoder.DecoderSeries());
  after.SetSeries2Compatibility(settings.Settings.Series2Compatibility);
  return after.UserCount();
}

// Slots from `from` below `to` that hold a code.
std::vector<int> CodesBetween(const TDecoderConfiguration &config, int from, int to) {
  std::vector<int> slots;
  for (int slot = from; slot < to; ++slot)
    if (!config.UserCodes[static_cast<std::size_t>(slot)].IsBlank())
      slots.push_back(slot);
  return slots;
}

bool AnyDoor2Mode(const TDecoderConfiguration &config, int count) {
  for (int slot = 0; slot < count; ++slot) {
    const TUserCode &user = config.UserCodes[static_cast<std::size_t>(slot)];
    if (!user.IsBlank() && user.Output2Mode != omDisabled)
      return true;
  }
  return false;
}

} // namespace

std::string DecoderMismatchText(const TDecoderConfiguration &settings, const TDecoderConfiguration &decoder,
                                const TDecoderConfiguration *held, bool sendsSettings, bool sendsUsers) {
  std::string text =
      "The decoder is a " + Identity(decoder) + ", but the settings are for a " + Identity(settings) + ".";
  const int room = UsersAfterSend(settings, decoder, sendsSettings);
  if (sendsUsers) {
    const std::vector<int> unsent = CodesBetween(settings, room, settings.UserCount());
    if (!unsent.empty())
      text += "\n\nUsers that would not be sent: " + UserList(unsent) + ".";
  }
  if (settings.IsQOR2() && !decoder.IsQOR2()) {
    const bool modes =
        sendsUsers && AnyDoor2Mode(settings, std::min(settings.UserCount(), decoder.UserCount()));
    if (sendsSettings || modes)
      text += std::string("\n\nDoor 2 ") +
              (sendsSettings && modes ? "settings and modes"
               : sendsSettings        ? "settings"
                                      : "modes") +
              " would not be sent.";
  }
  if (sendsSettings && settings.IsSeries3() && !decoder.IsSeries3())
    text += "\n\nThe series 3 options would not be sent.";
  if (sendsUsers && held) {
    const std::vector<int> lost =
        CodesBetween(*held, std::min(settings.UserCount(), room), held->UserCount());
    if (!lost.empty())
      text += "\n\nThe decoder would lose its codes in users " + UserList(lost) + ".";
  }
  return text;
}
