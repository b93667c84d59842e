/*
 * Keeps a step count for each progress part and shows the host their sum whenever counts are set.
 * ExpectRead writes the extra parts first, so one Expect call sets the read's parts and updates
 * the host only once.
 */
#include "link/LinkProgress.h"

#include "link/LinkHost.h"

#include <algorithm>
#include <numeric>

// Identification takes one step for the connection and one for the revision.
namespace {
constexpr int IdentifySteps = 2;
}

void TLinkProgress::Expect(std::initializer_list<TPartSteps> parts) {
  for (const auto &[part, steps] : parts)
    Steps_[static_cast<std::size_t>(part)] = std::max(steps, 0);
  Host_.SetProgressMax(Maximum());
}

void TLinkProgress::ExpectRead(const TReadParts &read, int settingsSteps, int userSteps,
                               std::initializer_list<TPartSteps> besides) {
  for (const auto &[part, steps] : besides)
    Steps_[static_cast<std::size_t>(part)] = std::max(steps, 0);
  Expect({{read.Identify, IdentifySteps}, {read.Settings, settingsSteps}, {read.Users, userSteps}});
}

int TLinkProgress::Maximum() const {
  return std::accumulate(Steps_.begin(), Steps_.end(), 0);
}
