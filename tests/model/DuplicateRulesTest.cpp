/*
 * Tests the duplicate-code rules of a QOR2 series 1. CheckUserCode and CheckManagementCode return
 * a TDuplicateCheck that is true on a clash and carries the rule, the clashing slot and a message.
 * FindUserWithCode is the slot search under both checks. The management-code rule is tested first,
 * only slots below UserCount are searched, and the slot being edited is passed in so that it never
 * clashes with itself.
 */
#include "model/DecoderConfiguration.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

namespace {

// A QOR2 series 1: 400 users in use, so slots 400 to 799 are out of reach of the rules.
class DuplicateRulesTest : public ::testing::Test {
protected:
  void SetUp() override {
    Qor2Series1.ApplyTo(config);
    // ASSERT rather than EXPECT, so a test body does not run if the sample stops giving 400 users,
    // since every slot limit below rests on that count.
    ASSERT_EQ(config.UserCount(), 400);
  }
  // Sets only the code text; the slot's output modes stay as they were.
  void Put(int slot, const char *code) { config.UserCodes[static_cast<std::size_t>(slot)].Code = code; }

  TDecoderConfiguration config;
};

TEST_F(DuplicateRulesTest, UserCodeEqualToManagementCodeIsRefused) {
  config.Settings.SetManagementCode("4321");
  const TDuplicateCheck check = config.CheckUserCode(7, "4321");
  EXPECT_EQ(check.Rule, TDuplicateRule::ManagementCode);
  // A TDuplicateCheck converts to true when a clash was found.
  EXPECT_TRUE(check);
  EXPECT_EQ(check.Message(), "This code already exists as the Management Code.");
}

TEST_F(DuplicateRulesTest, ManagementCodeRuleComesBeforeTheUserRule) {
  config.Settings.SetManagementCode("4321");
  Put(3, "4321");
  EXPECT_EQ(config.CheckUserCode(7, "4321").Rule, TDuplicateRule::ManagementCode);
}

TEST_F(DuplicateRulesTest, EmptyManagementCodeClashesWithNothing) {
  Put(0, "123");
  EXPECT_FALSE(config.CheckUserCode(1, "456"));
  EXPECT_FALSE(config.CheckManagementCode(""));
}

TEST_F(DuplicateRulesTest, EmptyCodesNeverClash) {
  // Every slot is blank already; a blank code is never a duplicate of them or of the
  // (empty) management code.
  EXPECT_FALSE(config.CheckUserCode(5, ""));
  config.Settings.SetManagementCode("");
  EXPECT_FALSE(config.CheckUserCode(5, ""));
  EXPECT_TRUE(config.CheckUserCode(5, "").Message().empty());
}

// Slot 42 is written before slot 5, so getting 5 back shows the search goes by slot order, not by
// the order of writing. Users are named by the slot index itself, padded to three digits: slot 5
// reads User 005.
TEST_F(DuplicateRulesTest, UserCodeEqualToAnotherUserNamesTheLowestSlot) {
  Put(42, "5555");
  Put(5, "5555");
  const TDuplicateCheck check = config.CheckUserCode(100, "5555");
  EXPECT_EQ(check.Rule, TDuplicateRule::User);
  EXPECT_EQ(check.User, 5);
  EXPECT_EQ(check.Message(), "This code already exists as User 005.");
}

TEST_F(DuplicateRulesTest, OwnSlotIsNoDuplicate) {
  Put(5, "5555");
  EXPECT_FALSE(config.CheckUserCode(5, "5555"));
  Put(42, "5555");
  // With slot 42 also holding the code, slot 5 is skipped as the one being edited, and 42 is named
  // instead.
  EXPECT_EQ(config.CheckUserCode(5, "5555").User, 42);
  EXPECT_EQ(config.CheckUserCode(5, "5555").Message(), "This code already exists as User 042.");
}

TEST_F(DuplicateRulesTest, SlotsAtOrAboveUserCountAreNeverNamed) {
  Put(500, "7777");
  Put(400, "7777");
  EXPECT_FALSE(config.CheckUserCode(3, "7777"));
  EXPECT_FALSE(config.CheckManagementCode("7777"));
  // The second argument is the slot to skip; -1 skips none.
  EXPECT_EQ(config.FindUserWithCode("7777", -1), -1);
  // A code held both below and above the limit is named by its slot below.
  Put(399, "7777");
  EXPECT_EQ(config.CheckUserCode(3, "7777").User, 399);
  EXPECT_EQ(config.CheckManagementCode("7777").Message(), "This code already exists as User 399.");
}

TEST_F(DuplicateRulesTest, ManagementCodeEqualToAUserIsRefused) {
  Put(12, "9876");
  const TDuplicateCheck check = config.CheckManagementCode("9876");
  EXPECT_EQ(check.Rule, TDuplicateRule::User);
  EXPECT_EQ(check.User, 12);
  EXPECT_EQ(check.Message(), "This code already exists as User 012.");
}

TEST_F(DuplicateRulesTest, InvalidManagementCodeIsNotCheckedForDuplicates) {
  Put(12, "98");
  // Slot 12 holds the same text, yet no clash is reported because "98" is not a valid management
  // code.
  EXPECT_FALSE(config.CheckManagementCode("98"));
}

TEST_F(DuplicateRulesTest, FindUserWithCodeMatchesExactly) {
  Put(10, "1234");
  EXPECT_EQ(config.FindUserWithCode("123", -1), -1);
  EXPECT_EQ(config.FindUserWithCode("12345", -1), -1);
  EXPECT_EQ(config.FindUserWithCode("1234", -1), 10);
  EXPECT_EQ(config.FindUserWithCode("1234", 10), -1);
}

} // namespace
