// Replies a decoder never gives, or gives rarely, that the program must not take for success:
// a garbled identification, and a series 3 naming the user that already holds a code.

#include "link/CompareWithDecoder.h"
#include "link/DecoderLink.h"
#include "sim/SimComPort.h"
#include "support/CaseName.h"
#include "support/RecordingHost.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// --- a garbled identification ---------------------------------------------------------------

enum class TOperation { Get, Send, Compare };

struct TGarbledIdentifyCase {
  std::string Name;
  TOperation Operation;
  bool ShortIdentify; // the decoder answers the long identify with 2 bytes, then the short one
  TSimStep Step;
  int ByteAt;
  std::uint8_t Value;
};

class GarbledIdentifyTest : public testing::TestWithParam<TGarbledIdentifyCase> {
protected:
  // A QOR2 series 3 holding 800 codes; the window holds a QOR1 series 2 with codes of its own.
  GarbledIdentifyTest() {
    const TGarbledIdentifyCase &c = GetParam();
    Line.Decoder().Memory().FillSampleUsers(800);
    Line.Decoder().AddFault(
        {.Step = c.Step, .Fault = TSimFault::ChangedByte, .ByteAt = c.ByteAt, .ByteValue = c.Value});
    Qor1Series2.ApplyTo(Config);
    Config.DecoderRevision = "'x'";
    Config.UserCodes[3] = {"3333", omToggle, omDisabled};
  }
  static TVirtualDecoderOptions Options() {
    return {.Type = TDecoderType::QOR2,
            .Series = TDecoderSeries::Series3,
            .Revision = 'c',
            .ShortIdentify = GetParam().ShortIdentify};
  }

  TLinkResult Run() {
    switch (GetParam().Operation) {
    case TOperation::Get:
      return GetFromDecoder(Config, Line.Port(), Line.Clock(), Host, true, true);
    case TOperation::Send:
      return SendToDecoder(Config, Line.Port(), Line.Clock(), Host, true, true,
                           {.Backup = false, .CheckIdentity = true, .Verify = true});
    case TOperation::Compare:
      break;
    }
    const TDecoderComparison comparison = CompareWithDecoder(Config, Line.Port(), Line.Clock(), Host);
    EXPECT_TRUE(comparison.Differences.empty());
    return comparison.Result;
  }

  TSimulatedLine Line{Options()};
  TRecordingHost Host = TRecordingHost::GoingOn(&Line.Port());
  TDecoderConfiguration Config;
};

TEST_P(GarbledIdentifyTest, EndsAsUnknownErrorBeforeAnythingIsReadOrWritten) {
  const TDecoderConfiguration before = Config;
  const TDecoderMemory held = Line.Decoder().Memory();

  EXPECT_EQ(Run(), lrUnknownError);
  EXPECT_EQ(Host.Results(), std::vector<TLinkResult>{lrUnknownError});
  EXPECT_EQ(Line.Decoder().Faults().Unused(), 0) << "the fault never struck: the case tests nothing";
  EXPECT_TRUE(Config == before) << "the model keeps its identity, settings and codes";
  EXPECT_EQ(Host.ModelChanges, 0);
  EXPECT_EQ(Line.Decoder().ReadTransfers(), 0);
  EXPECT_TRUE(Line.Decoder().Memory() == held);
  EXPECT_FALSE(Line.Decoder().MemoryChanged());
  EXPECT_FALSE(Line.Port().Connected());
}

std::vector<TGarbledIdentifyCase> GarbledIdentifyCases() {
  using enum TOperation;
  using enum TSimStep;
  struct TReply {
    const char *Name;
    bool ShortIdentify;
    TSimStep Step;
    int ByteAt;
    std::uint8_t Value;
  };
  const TReply replies[] = {
      {"ThreeBytesType00", false, IdentifyReply, 0, 0x00},
      {"ThreeBytesType03", false, IdentifyReply, 0, 0x03},
      {"ThreeBytesSeries20", false, IdentifyReply, 1, 0x20},
      {"ThreeBytesSeries24", false, IdentifyReply, 1, 0x24},
      {"TwoBytesType00", true, IdentifyReply, 0, 0x00},
      {"TwoBytesSeries24", true, IdentifyReply, 1, 0x24},
      {"ShortAnswerType00", true, ShortIdentifyReply, 0, 0x00},
      {"ShortAnswerSeries20", true, ShortIdentifyReply, 1, 0x20},
      {"ShortAnswerSeriesFF", true, ShortIdentifyReply, 1, 0xFF},
  };
  const std::pair<TOperation, const char *> operations[] = {
      {Get, "Get"}, {Send, "Send"}, {Compare, "Compare"}};
  std::vector<TGarbledIdentifyCase> cases;
  for (const auto &[operation, operationName] : operations)
    for (const TReply &reply : replies)
      cases.push_back({std::string(operationName) + "_" + reply.Name, operation, reply.ShortIdentify,
                       reply.Step, reply.ByteAt, reply.Value});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Replies, GarbledIdentifyTest, testing::ValuesIn(GarbledIdentifyCases()), CaseName);

// --- a series 3 naming the user that holds a code ----------------------------------------

struct THeldCodeCase {
  const char *Name;
  int Holder;    // the slot the decoder names as holding the code
  int Duplicate; // a slot the Send writes: the decoder refuses it
  int Neighbour; // a filled slot that pairs with one of them in a double frame, or -1
};

class Series3HeldCodeTest : public testing::TestWithParam<THeldCodeCase> {};

// Without the read-back check only the reply tells that the code was not stored.
TEST_P(Series3HeldCodeTest, TheCodeIsNotStoredAndTheSendFailsWithTheCodesError) {
  const THeldCodeCase &c = GetParam();
  TSimulatedLine line({.Type = TDecoderType::QOR2, .Series = TDecoderSeries::Series3, .Revision = 'c'});
  TRecordingHost host = TRecordingHost::GoingOn(&line.Port());
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.DecoderRevision = "'c'";
  // The decoder holds the code already; the Send, which writes only the other slots, is told
  // that its frame's code is held.
  line.Decoder().Memory().SetUser(c.Holder, "2468", omMomentary, omMomentary);
  config.UserCodes[static_cast<std::size_t>(c.Holder)] = {"2468", omMomentary, omMomentary};
  config.UserCodes[static_cast<std::size_t>(c.Duplicate)].Code = "2469";
  if (c.Neighbour >= 0)
    config.UserCodes[static_cast<std::size_t>(c.Neighbour)].Code = "1357";
  config.UserCodes[790].Code = "7900"; // after the duplicate: must not be reached
  line.Decoder().AddFault({.Step = TSimStep::UserFrame,
                           .Fault = TSimFault::HeldByOther,
                           .Index = c.Duplicate,
                           .OtherSlot = c.Holder});

  EXPECT_EQ(SendToDecoder(config, line.Port(), line.Clock(), host, false, true), lrCodesError);
  EXPECT_EQ(host.Results(), std::vector<TLinkResult>{lrCodesError});
  const TDecoderMemory &memory = line.Decoder().Memory();
  EXPECT_EQ(memory.Code(c.Holder), "2468");
  EXPECT_EQ(memory.Code(c.Duplicate), "");
  EXPECT_EQ(memory.Code(790), "") << "the Send ended at the refused frame";
}

INSTANTIATE_TEST_SUITE_P(Frames, Series3HeldCodeTest,
                         testing::Values(THeldCodeCase{"HeldByUser70ShortFrame", 70, 75, -1},
                                         THeldCodeCase{"HeldByUser70DoubleFrame", 70, 75, 76},
                                         THeldCodeCase{"HeldByUser5", 5, 75, -1},
                                         THeldCodeCase{"HeldByUser326", 326, 400, -1}),
                         CaseName);

} // namespace
