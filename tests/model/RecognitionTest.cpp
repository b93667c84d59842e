/*
 * Tests Recognise and ApplyRecognition, which match a configuration just read against known
 * decoders by the codes it holds, then carry the known names over. Most cases read against the two
 * doors from Site(), and the outcome says whether a known decoder matched, the read one is new, or
 * it has been cleared. A match needs the same series and management code and enough of the known
 * decoder's codes still present. UsersDiffering counts the slots whose codes differ.
 */
#include "model/Recognition.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A QOR2 series 3 with management code 2468 and codes 1000, 1001, ... in slots 0 to count - 1.
TDecoderConfiguration Holding(int count, int firstCode = 1000) {
  TDecoderConfiguration config = Qor2Series3.Configuration();
  config.Settings.SetManagementCode("2468");
  for (int slot = 0; slot < count; ++slot)
    config.UserCodes[static_cast<std::size_t>(slot)].Code = std::to_string(firstCode + slot);
  return config;
}

TKnownDecoder Known(TDecoderConfiguration config, const std::string &site, const std::string &door,
                    const std::string &lastRead) {
  // Names holds the site, the door and an empty third name. Slots 0 to 9 get user names so that
  // carrying names over can be checked.
  config.Names = {site, door, ""};
  for (std::size_t slot = 0; slot < 10; ++slot)
    config.UserCodes[slot].Name = "User " + std::to_string(slot);
  return {std::move(config), lastRead};
}

// Two decoders of one site, both 10 codes; the back door shares half of the front door's.
std::vector<TKnownDecoder> Site() {
  return {Known(Holding(10), "Smith St Office", "Front door", "2026-11-02"),
          Known(Holding(10, 1005), "Smith St Office", "Back door", "2026-11-03")};
}

struct RecognitionCase {
  const char *Name;
  // A factory rather than a value, so each case builds its read configuration when it runs.
  std::function<TDecoderConfiguration()> Read;
  TRecognitionOutcome Outcome;
  std::string Message;
};

class RecognitionTest : public ::testing::TestWithParam<RecognitionCase> {};

TEST_P(RecognitionTest, FindsTheDecoderByWhatItHolds) {
  const std::vector<TKnownDecoder> known = Site();
  // Codes in extra slots do not stop a match. With 13 or 20 codes read, all ten front-door codes
  // are still present and each added slot counts as differing. With 20 read, the back door's ten
  // codes are present too, yet the front door is named.
  const TRecognition found = Recognise(GetParam().Read(), known);
  EXPECT_EQ(found.Outcome, GetParam().Outcome);
  EXPECT_EQ(found.Message(), GetParam().Message);
}

const std::string NotSeen = "A decoder not seen before: name it in File > Decoder Details.";

INSTANTIATE_TEST_SUITE_P(
    Cases, RecognitionTest,
    ::testing::Values(
        RecognitionCase{"Unchanged", [] { return Holding(10); }, TRecognitionOutcome::Recognised,
                        "Recognised as Smith St Office / Front door, last read 2026-11-02; 0 users differ"},
        RecognitionCase{"OneCodeChangedAtTheKeypad",
                        [] {
                          TDecoderConfiguration read = Holding(10);
                          // Nine of the front door's ten codes remain, which is enough to match;
                          // slot 4 is the one user that differs.
                          read.UserCodes[4].Code = "9999";
                          return read;
                        },
                        TRecognitionOutcome::Recognised,
                        "Recognised as Smith St Office / Front door, last read 2026-11-02; 1 user differs"},
        RecognitionCase{"ThreeUsersAdded", [] { return Holding(13); }, TRecognitionOutcome::Recognised,
                        "Recognised as Smith St Office / Front door, last read 2026-11-02; 3 users differ"},
        RecognitionCase{"TheOtherDoor", [] { return Holding(10, 1005); }, TRecognitionOutcome::Recognised,
                        "Recognised as Smith St Office / Back door, last read 2026-11-03; 0 users differ"},
        RecognitionCase{"SharingHalfWithEach",
                        [] {
                          TDecoderConfiguration read = Holding(10);
                          // Slots 0 to 4 get codes no known decoder holds, leaving five codes
                          // shared with each door, which is not enough for either.
                          for (std::size_t slot = 0; slot < 5; ++slot)
                            read.UserCodes[slot].Code = "7" + std::to_string(slot);
                          return read; // 1005..1009 in slots 5..9: half of the front door's
                        },
                        TRecognitionOutcome::NotSeenBefore, NotSeen},
        RecognitionCase{"TenUsersAdded", [] { return Holding(20); }, TRecognitionOutcome::Recognised,
                        "Recognised as Smith St Office / Front door, last read 2026-11-02; 10 users differ"},
        RecognitionCase{"ThreeOfTenChanged",
                        [] {
                          TDecoderConfiguration read = Holding(10);
                          // Seven of ten codes kept does not match, while the next case keeps
                          // eight and does, so the limit lies between the two.
                          for (std::size_t slot = 0; slot < 3; ++slot)
                            read.UserCodes[slot].Code = "7" + std::to_string(slot);
                          return read;
                        },
                        TRecognitionOutcome::NotSeenBefore, NotSeen},
        RecognitionCase{"TwoOfTenChanged",
                        [] {
                          TDecoderConfiguration read = Holding(10);
                          for (std::size_t slot = 0; slot < 2; ++slot)
                            read.UserCodes[slot].Code = "7" + std::to_string(slot);
                          return read;
                        },
                        TRecognitionOutcome::Recognised,
                        "Recognised as Smith St Office / Front door, last read 2026-11-02; 2 users differ"},
        RecognitionCase{"AnotherManagementCode",
                        [] {
                          TDecoderConfiguration read = Holding(10);
                          // Every code is the same, but a different management code alone rules
                          // out the match.
                          read.Settings.SetManagementCode("1357");
                          return read;
                        },
                        TRecognitionOutcome::NotSeenBefore, NotSeen},
        RecognitionCase{"AnotherSeries",
                        [] {
                          TDecoderConfiguration read = Holding(10);
                          // Only the series differs from the front door, and that alone gives no
                          // match.
                          read.SetDecoderSeries(TDecoderSeries::Series2);
                          return read;
                        },
                        TRecognitionOutcome::NotSeenBefore, NotSeen},
        RecognitionCase{"Cleared", [] { return Holding(0); }, TRecognitionOutcome::NoCodesNow,
                        "The decoder holds no codes; its backup of 2026-11-03 holds 10 (File > History)."},
        RecognitionCase{"ClearedWithAnotherManagementCode",
                        [] {
                          // With no codes left, only the matching management code links it to the
                          // site; both doors hold ten codes, and the message quotes the back
                          // door's lastRead.
                          TDecoderConfiguration read = Holding(0);
                          // Clearing the management code as well leaves nothing to match on.
                          read.Settings.SetManagementCode("");
                          return read;
                        },
                        TRecognitionOutcome::NotSeenBefore, NotSeen}),
    [](const auto &testCase) { return std::string(testCase.param.Name); });

// Of two that both pass, the one sharing more codes.
TEST(Recognition, TakesTheBetterMatch) {
  std::vector<TKnownDecoder> known = Site();
  known.push_back(Known(Holding(9), "Depot", "Gate", "2026-10-01")); // 9 of 10 shared
  // Depot keeps all nine of its codes and the front door all ten, so both pass and the larger
  // count of shared codes decides.
  const TRecognition found = Recognise(Holding(10), known);
  EXPECT_EQ(found.Names.Decoder, "Front door");
}

TEST(Recognition, TakesTheNamesOfTheUsersWhoseCodesAreUnchanged) {
  TDecoderConfiguration read = Holding(10);
  read.UserCodes[4].Code = "9999";
  const TRecognition found = Recognise(read, Site());
  // ApplyRecognition copies the known decoder's names and, slot by slot, the user names of
  // unchanged codes; slot 4's new code is left without a name.
  ApplyRecognition(found, read);
  EXPECT_EQ(read.Names, (TDecoderNames{"Smith St Office", "Front door", ""}));
  EXPECT_EQ(read.UserCodes[3].Name, "User 3");
  EXPECT_EQ(read.UserCodes[4].Name, "") << "a new code is someone else's";
  EXPECT_EQ(read.UserCodes[4].Code, "9999");
  EXPECT_EQ(found.UsersDiffering, 1);
}

TEST(Recognition, ANewDecoderIsLeftAsRead) {
  // Codes from 5000 share none with either door, so no known decoder matches, and ApplyRecognition
  // must leave the configuration equal to its copy.
  TDecoderConfiguration read = Holding(10, 5000);
  const TDecoderConfiguration before = read;
  ApplyRecognition(Recognise(read, Site()), read);
  EXPECT_EQ(read, before);
}

} // namespace
