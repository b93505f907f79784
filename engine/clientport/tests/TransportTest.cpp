// The same request sequence through the socket transport (against the test
// server), through the engine linked in, and through the engine library
// loaded with dlopen gives the same replies, and the caller identity that
// reaches the handler is one value whatever the road.
#include <gtest/gtest.h>

#include <vector>

#include "EchoEngine.h"
#include "LoopbackServer.h"
#include "engine/clientport/BaseClientPort.h"
#include "engine/protocol/LocalTransport.h"
#include "engine/protocol/ServerError.h"
#include "engine/system/EntryPoints.h"

namespace rv {
namespace {

// Gives every port the same identity, so that the replies and callers of different roads can be
// compared. The user name has 31 characters and the sheet name 50, and the test later expects both
// to arrive uncut.
void Configure(TRVBaseClientPort& port) {
  port.SetUserName("A user name longer than sixteen");
  port.InstanceID = "0123456789ABCDEF0123456789ABCDEF";
  port.SetSheet("A sheet whose name is longer than thirty-two bytes", 0x0001000200030004);
  port.SetMasterVersion(0x0005000600070008);
  port.ClientEXEVersion = 42;
  port.SetProgressRefinement(7);
}

// Log-on, a read request, log-off: every reply's bytes.
std::vector<std::string> RunSequence(TRVBaseClientPort& port) {
  std::vector<std::string> replies;
  // Starts as true so that the check after Logon proves that the call wrote false into it.
  bool administrator = true;
  EXPECT_EQ(port.Logon("secret", administrator), RESULT_OK);
  EXPECT_FALSE(administrator);
  replies.push_back(port.ReplyStream().Bytes());
  port.BeginRequest(REQUEST_GETSERVERTIME);
  port.RequestStream().WriteBytes("the body");
  port.SendReceive();
  port.CheckResult();
  replies.push_back(port.ReplyStream().Bytes());
  EXPECT_EQ(port.Logoff(), RESULT_OK);
  replies.push_back(port.ReplyStream().Bytes());
  return replies;
}

class TransportTest : public ::testing::Test {
protected:
  // The manager exists only after InitRVSystem. The echo handlers get the address of seen_, and
  // TearDown shuts the system down while the fixture still holds that member.
  void SetUp() override {
    InitRVSystem();
    test::InstallEchoEngine(*CurrentSystemManager(), &seen_);
  }
  void TearDown() override { ShutdownRVSystem(true); }
  TRVUserID seen_;
};

TEST_F(TransportTest, EveryRoadGivesTheSameRepliesAndTheSameCaller) {
  test::TLoopbackServer server;
  TRVBaseClientPort remote;
  Configure(remote);
  remote.Port = server.Port();
  const std::vector<std::string> overSocket = RunSequence(remote);
  // Copied now, because the linked run below reports its caller into the same seen_.
  const TRVUserID socketCaller = seen_;
  ASSERT_EQ(overSocket.size(), 3u);
  EXPECT_EQ(server.Requests, 3);

  TRVBaseClientPort linked;
  Configure(linked);
  // LocalEngine must be set before SetIsRemote(false), since that call is what starts the engine.
  linked.LocalEngine = LinkedEngine;
  linked.SetIsRemote(false);
  EXPECT_EQ(RunSequence(linked), overSocket);
  EXPECT_EQ(seen_, socketCaller);
  EXPECT_EQ(seen_.UserName, "A user name longer than sixteen");
  EXPECT_EQ(seen_.SheetName, "A sheet whose name is longer than thirty-two bytes");
  EXPECT_EQ(seen_.Address, "127.0.0.1");
  EXPECT_EQ(seen_.MasterVersion, 0x0005000600070008);
  EXPECT_FALSE(seen_.HostCall);
  // Still the three requests of the socket run: log-on, read request and log-off.
  EXPECT_EQ(server.Requests, 3) << "local mode never touches the network";

  TRVBaseClientPort library;
  Configure(library);
  // The loaded library installs its own echo handlers without an address for the caller, so this
  // road is compared by its replies alone.
  library.LocalEngine = [] { return LoadEngineLibrary(RV_ECHO_ENGINE); };
  library.SetIsRemote(false);
  EXPECT_EQ(RunSequence(library), overSocket);
}

TEST_F(TransportTest, AnEngineThatCannotStartLeavesThePortRemote) {
  TRVBaseClientPort port;
  port.LocalEngine = [] { return LoadEngineLibrary("/nonexistent/libRVSystem.so"); };
  try {
    // The failure shows up here and not at the assignment above, which only stores the function.
    port.SetIsRemote(false);
    FAIL() << "no engine was loaded";
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_DLL_UNINITIALIZED);
    EXPECT_NE(std::string(e.what()).find("/nonexistent/libRVSystem.so"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(port.IsRemote());
  EXPECT_NE(DefaultEngineLibrary().find("/libRVSystem.so"), std::string::npos);
}

}  // namespace
}  // namespace rv
