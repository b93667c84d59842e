// A CSV user list takes any bytes. Checking them must keep a bounded list of faults with no
// control character of the file in it; a file without faults must make only valid users, and
// exporting what it made and importing that again must change nothing, every name and note
// byte for byte.
#include "files/UserCsv.h"
#include "model/SettingsTable.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The first byte picks the decoder (and so the users in use); a few users already hold codes,
// names and notes that the file may keep, change or clash with.
TDecoderConfiguration Site(std::uint8_t choice) {
  TDecoderConfiguration config;
  config.SetIdentity(*DecoderTypeAt(choice % 2), *DecoderSeriesAt((choice / 2) % 3));
  config.Settings.SetManagementCode("9999");
  config.UserCodes[0] = {"1234", omMomentary, omToggle, "=Alice", "'+note"};
  config.UserCodes[1] = {"5678", omToggle, omDisabled, "'", "-"};
  config.UserCodes[2] = {"", omDisabled, omMomentary, "''=x", "@home"};
  return config;
}

bool HasControlCharacter(const std::string &text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

void CheckFaultList(const TUserCsvImport &import) {
  if (import.Errors.size() > MaxKeptUserCsvErrors || import.Errors.size() > import.ErrorCount ||
      import.Ok() != import.Errors.empty() || import.ErrorLines().size() > MaxKeptUserCsvErrors + 1)
    __builtin_trap();
  for (const std::string &error : import.Errors)
    if (HasControlCharacter(error))
      __builtin_trap();
}

void CheckUsers(const TUserCsvImport &import) {
  if (import.Users.size() != MaxUsers)
    __builtin_trap();
  for (const TUserCode &user : import.Users)
    if ((!user.IsBlank() && !IsValidCode(user.Code)) ||
        CleanUserText(user.Name, MaxNameLength) != user.Name ||
        CleanUserText(user.Note, MaxNoteLength) != user.Note)
      __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1)
    return 0;
  TDecoderConfiguration config = Site(data[0]);
  const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
  const TUserCsvImport import = ReadUserCsv(bytes, config);
  CheckFaultList(import);
  if (!import.Ok())
    return 0;
  CheckUsers(import);
  for (const std::string &column : import.IgnoredColumns)
    if (HasControlCharacter(column))
      __builtin_trap();
  ApplyUserCsv(import, config);
  const TUserCsvImport again = ReadUserCsv(UserCsvBytes(config), config);
  if (!again.Ok() || again.Added != 0 || again.Changed != 0 ||
      !std::equal(again.Users.begin(), again.Users.end(), config.UserCodes.begin()))
    __builtin_trap();
  return 0;
}
