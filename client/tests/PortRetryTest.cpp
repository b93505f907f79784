// The retry handler against a loopback server answering 3035, the port's
// waits on a test clock: when the hourglass, the "Server Locked" window and
// the end of the session come for each retry delay, an Abort in the window,
// a server that comes back, and a request made while one is retried.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/PortRetry.h"
#include "engine/clientport/ClientPort.h"
#include "engine/clientport/tests/LoopbackServer.h"
#include "engine/protocol/ServerError.h"
#include "engine/system/EntryPoints.h"
#include "engine/system/SystemManager.h"
#include "testsupport/TestClock.h"

namespace rv {
namespace {

// Records what the handler asks of the window, as "what@retry".
class TRecordingRetryHost : public IPortRetryHost {
public:
  std::vector<std::string> Events;
  // Set by the fixture's wrapper before the handler runs, so that the events noted during the call
  // carry the right number.
  int Retry = 0;  // the retry being handled
  bool Forced = false;
  bool Showing = false;
  int AbortAt = 0;  // the user presses Abort while this retry's report shows
  int Position = 0, Max = 0;
  std::string Caption, Title;
  std::vector<TClientMessage> Messages;
  std::function<void()> OnEvents;

  bool ForcedClose() const override { return Forced; }
  void BeginWait() override { Note("wait"); }
  void EndWait() override {
    Showing = false;
    Note("end");
  }
  void NormalCursor() override {}
  bool LockedShowing() const override { return Showing; }
  void ReportLocked(int position, int max, const std::string& caption, const std::string& title) override {
    // The window is reported again at later retries, but only the report that opens it is noted;
    // position and texts are updated each time.
    if (!Showing) Note("locked");
    Showing = true;
    Position = position;
    Max = max;
    Caption = caption;
    Title = title;
  }
  // Zero means that the user does not press Abort. From the chosen position on the answer stays
  // true, as a pressed button would.
  bool LockedAborted() const override { return AbortAt > 0 && Position >= AbortAt; }
  void HideLocked() override { Showing = false; }
  void ShowMessage(const TClientMessage& message) override {
    Messages.push_back(message);
    Note("message");
  }
  void ForceClose() override {
    Forced = true;
    Note("close");
  }
  void ProcessEvents() override {
    if (OnEvents) OnEvents();
  }
  // Finds the earliest event of that kind, or an empty string if there was none. Including the @
  // in the comparison keeps a name from matching a longer one that begins with it.
  std::string First(const std::string& what) const {
    for (const std::string& e : Events)
      if (e.rfind(what + "@", 0) == 0) return e;
    return {};
  }

private:
  void Note(const std::string& what) { Events.push_back(what + "@" + std::to_string(Retry)); }
};

// Runs a real port against a suspended loopback server, with waits that pass on the test clock.
// The handler under test is wrapped so that the recording host knows the retry number.
class PortRetryTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitRVSystem();
    server_ = std::make_unique<test::TLoopbackServer>();
    // While suspended, the server answers with ERROR_SYSTEM_SUSPENDED, which is what sets off the
    // retries.
    server_->Suspended = true;
    port_.Port = server_->Port();
    port_.SetUserName("ann");
    port_.InstanceID = "0123456789ABCDEF0123456789ABCDEF";
    port_.RetryClock = &clock_;
    auto handler = PortRetryHandler(host_);
    port_.OnRetry = [this, handler](TRVBaseClientPort& port, int request, int result, const std::string& info,
                                    int number, bool& again) {
      // Has to come before the handler call; otherwise its events would be filed under the
      // previous retry.
      host_.Retry = number;
      handler(port, request, result, info, number, again);
    };
  }
  void TearDown() override {
    // The port disconnects while the server still exists, and the system is shut down only after
    // both are finished with it.
    port_.Disconnect();
    server_.reset();
    ShutdownRVSystem(true);
  }
  // GetServerTime through the retries; the result code of the last reply.
  int Send() {
    // A request that is given up ends in an exception. It is swallowed here because the tests
    // judge the result code, which can still be read from the port afterwards.
    try {
      port_.GetServerTime();
    } catch (const ERVServerError&) {
    }
    return port_.GetResultCode();
  }

  test::TTestClock clock_;
  std::unique_ptr<test::TLoopbackServer> server_;
  TRVClientPort port_;
  TRecordingRetryHost host_;
};

TEST_F(PortRetryTest, TheWindowComesAfterFiveSecondsAndTheSessionEndsAfterTwoMinutes) {
  // Both limits are whole divisions by the delay. For 3000, 5000 / 3000 is 1, so the window comes
  // at retry 2, and 120000 / 3000 ends the session at retry 40. For 7000 the first limit is 0, so
  // the window comes at once, and the second is 17.
  struct TCase {
    unsigned Delay;
    std::string Locked, Close;
  } cases[] = {
      {3000, "locked@2", "close@40"},
      {1000, "locked@6", "close@120"},
      {7000, "locked@1", "close@17"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Delay);
    // Reset in place, because the handler installed by SetUp works on this same host.
    host_ = {};
    // A clock for each case keeps its list of sleeps free of the waits of earlier cases.
    test::TTestClock clock;
    port_.RetryClock = &clock;
    port_.RetryDelay = c.Delay;
    EXPECT_EQ(Send(), ERROR_SYSTEM_SUSPENDED);
    EXPECT_EQ(host_.First("wait"), "wait@1");
    EXPECT_EQ(host_.First("locked"), c.Locked);
    EXPECT_EQ(host_.First("close"), c.Close);
    EXPECT_EQ(host_.Max, RetryLimits(c.Delay).Long);
    EXPECT_EQ(host_.Caption, "Please Wait... Server Busy");
    EXPECT_EQ(host_.Title, "Server has been stopped by System Administrator.");
    EXPECT_FALSE(host_.Showing) << "hidden before the message";
    ASSERT_EQ(host_.Messages.size(), 1u);
    EXPECT_EQ(host_.Messages[0].Caption, "Server Not Responding");
    EXPECT_EQ(host_.Messages[0].Buttons, std::vector<std::string>{"Abort"});
    EXPECT_EQ(host_.Messages[0].Text.rfind("<Bfs9>Timed out! Server is not responding", 0), 0u);
    EXPECT_NE(host_.Messages[0].Text.find("<><fs8>Run Ravlen Enterprise again"), std::string::npos);
    // One wait of the delay before each retry, and none after the session ended.
    const auto retries = static_cast<std::size_t>(std::stoi(c.Close.substr(6)));
    EXPECT_EQ(clock.Sleeps(), std::vector<std::chrono::milliseconds>(retries, std::chrono::milliseconds(c.Delay)));
    // The local clock ends with this pass of the loop, so the port must not keep pointing to it.
    port_.RetryClock = &clock_;
  }
}

TEST_F(PortRetryTest, RetryLimitsNeverDivideByZero) {
  struct TCase {
    unsigned Delay;
    // Delays of 0 and 1 give the same limits, 5000 and 120000, as 0 is counted as 1 millisecond. A
    // delay of 200000 exceeds both spans, so both limits are 0.
    int Short, Long;
  } cases[] = {{3000, 1, 40}, {1000, 5, 120}, {0, 5000, 120000}, {1, 5000, 120000}, {200000, 0, 0}};
  for (const TCase& c : cases) {
    const TRetryLimits limits = RetryLimits(c.Delay);
    EXPECT_EQ(limits.Short, c.Short) << c.Delay;
    EXPECT_EQ(limits.Long, c.Long) << c.Delay;
  }
  // A delay longer than two minutes ends the session at the first retry.
  TRecordingRetryHost host;
  bool again = true;
  PortRetry(host, 200000, 1, "busy", again);
  EXPECT_FALSE(again);
  EXPECT_TRUE(host.Forced);
}

TEST_F(PortRetryTest, AbortInTheWindowEndsTheSessionAtTheNextRetry) {
  port_.RetryDelay = 3000;
  // The abort becomes visible with the report of retry 3, and the session is expected to end at
  // retry 4 instead of waiting for retry 40.
  host_.AbortAt = 3;
  EXPECT_EQ(Send(), ERROR_SYSTEM_SUSPENDED);
  EXPECT_EQ(host_.First("locked"), "locked@2");
  EXPECT_EQ(host_.First("close"), "close@4");
  EXPECT_EQ(host_.Messages.size(), 1u);
}

TEST_F(PortRetryTest, AServerThatComesBackEndsTheWaitQuietly) {
  port_.RetryDelay = 3000;
  host_.OnEvents = [&] {
    // The server resumes while events are processed during retry 5, so the next send gets a proper
    // reply.
    if (host_.Retry == 5) server_->Suspended = false;
  };
  EXPECT_NE(Send(), ERROR_SYSTEM_SUSPENDED);
  EXPECT_EQ(host_.First("locked"), "locked@2");
  // The port calls the handler once more after the successful reply, with -1 as the number, and
  // that call ends the wait and hides the window.
  EXPECT_EQ(host_.First("end"), "end@-1");
  EXPECT_FALSE(host_.Showing);
  EXPECT_TRUE(host_.Messages.empty());
  EXPECT_FALSE(host_.Forced);
}

TEST_F(PortRetryTest, ARequestFromAnEventWhileRetryingIsRefused) {
  port_.RetryDelay = 3000;
  int refused = 0;
  host_.OnEvents = [&] {
    // Limits the nested request to a single retry, so exactly one refusal is expected although
    // events are processed at other retries too.
    if (host_.Retry != 2) return;
    EXPECT_THROW(port_.GetServerTime(), ERVServerError);
    ++refused;
  };
  EXPECT_EQ(Send(), ERROR_SYSTEM_SUSPENDED);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(host_.First("close"), "close@40") << "the refused request did not disturb the retried one";
}

TEST_F(PortRetryTest, AClosingWindowStopsTheRetries) {
  port_.RetryDelay = 3000;
  // With the form closing before the first retry, the handler is expected to leave the window
  // alone: not even the wait cursor is requested, and no message appears.
  host_.Forced = true;
  EXPECT_EQ(Send(), ERROR_SYSTEM_SUSPENDED);
  EXPECT_TRUE(host_.Events.empty());
  EXPECT_EQ(server_->Requests, 2) << "the first send and the one after the only wait";
}

}  // namespace
}  // namespace rv
