// Telling a connection from this process apart from one of another process,
// on both loopback addresses.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/protocol/Socket.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

class SocketPeerTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SocketPeerTest, OnlyThisProcessIsThisProcess) {
  const std::string address = GetParam();
  TRVListenSocket listener;
  listener.Listen(address, 0);

  TRVSocket ours;
  ours.Connect("", address, listener.Port(), "", 5000);
  const auto fromUs = listener.Accept();
  ASSERT_NE(fromUs, nullptr);
  EXPECT_TRUE(fromUs->PeerInThisProcess());

  // Another process on the same machine and address: not us.
  std::thread other([&] {
    test::RunCommand("/usr/bin/python3 -c \"import socket,time; s=socket.create_connection(('" + address + "', " +
                     std::to_string(listener.Port()) + ")); s.recv(1)\"");
  });
  const auto fromOther = listener.Accept();
  ASSERT_NE(fromOther, nullptr);
  EXPECT_FALSE(fromOther->PeerInThisProcess());
  fromOther->Close();  // the other process's read ends
  other.join();

  // A closed socket answers false rather than guessing.
  fromUs->Close();
  EXPECT_FALSE(fromUs->PeerInThisProcess());
}

INSTANTIATE_TEST_SUITE_P(Loopback, SocketPeerTest, ::testing::Values("127.0.0.1", "::1"));

}  // namespace
}  // namespace rv
