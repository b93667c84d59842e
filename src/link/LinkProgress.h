#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

class ILinkHost;

// The parts of a Get or Send, each a number of progress steps: a read (identification, the
// settings block, the user blocks), the writes, and the read-back check.
enum class TProgressPart {
  Identify,
  ReadSettings,
  ReadUsers,
  WriteSettings,
  WriteUsers,
  CheckIdentify,
  CheckSettings,
  CheckUsers,
};

// Which parts a read steps through: the first read of an operation, or the check after a Send.
struct TReadParts {
  TProgressPart Identify;
  TProgressPart Settings;
  TProgressPart Users;
};
inline constexpr TReadParts FirstRead{TProgressPart::Identify, TProgressPart::ReadSettings, TProgressPart::ReadUsers};
inline constexpr TReadParts CheckRead{TProgressPart::CheckIdentify, TProgressPart::CheckSettings,
                                      TProgressPart::CheckUsers};

// The progress of one operation. Its maximum is the sum of the steps of its parts, each part's
// count given when it becomes known (the user blocks once the decoder is identified, the writes
// once the plan is made). The host only shows the maximum; it is never asked for it.
class TLinkProgress {
public:
  explicit TLinkProgress(ILinkHost &host) : Host_(host) {}

  // The steps each part will take; the host is shown the new maximum once.
  using TPartSteps = std::pair<TProgressPart, int>;
  void Expect(std::initializer_list<TPartSteps> parts);
  void Expect(TProgressPart part, int steps) { Expect({{part, steps}}); }
  // The steps the parts of a read will take, with the parts given beside them.
  void ExpectRead(const TReadParts &read, int settingsSteps, int userSteps,
                  std::initializer_list<TPartSteps> besides = {});
  int Maximum() const;

private:
  static constexpr std::size_t PartCount = static_cast<std::size_t>(TProgressPart::CheckUsers) + 1;
  ILinkHost &Host_;
  std::array<int, PartCount> Steps_{};
};
