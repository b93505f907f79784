#include "client/KeepAlive.h"

#include <gtest/gtest.h>

#include <vector>

namespace rv {
namespace {

constexpr double kSecond = 1.0 / 86400.0;

// The timer's ticks every 25 s on a clock of the test's own; sends
// records the seconds at which a keep-alive went out.
struct TTickRun {
  double Seconds = 0;
  double NextTick = 25;
  std::vector<double> Sends;
  double LastSend = 100.0;  // the port's last send time
  TKeepAlive KeepAlive{[this] { return 100.0 + Seconds * kSecond; }};

  void RunUntil(double seconds, bool remote, double requestEvery = 0) {
    double nextRequest = requestEvery;
    for (double& t = NextTick; t <= seconds; t += 25) {
      while (requestEvery > 0 && nextRequest <= t) {
        LastSend = 100.0 + nextRequest * kSecond;
        nextRequest += requestEvery;
      }
      Seconds = t;
      KeepAlive.Tick(remote, LastSend, [&] {
        Sends.push_back(t);
        LastSend = 100.0 + t * kSecond;
      });
    }
  }
};

TEST(KeepAliveTest, AQuietConnectionSendsOneRequestAfterNinetySeconds) {
  TTickRun run;
  run.RunUntil(89, true);
  EXPECT_TRUE(run.Sends.empty());
  run.RunUntil(115, true);
  ASSERT_EQ(run.Sends.size(), 1u);
  EXPECT_EQ(run.Sends[0], 100);
  // The next one follows the next 90 quiet seconds.
  run.RunUntil(300, true);
  EXPECT_EQ(run.Sends, (std::vector<double>{100, 200, 300}));
}

TEST(KeepAliveTest, NoneGoesOutWhileRequestsFlowOrWithoutAServer) {
  TTickRun busy;
  busy.RunUntil(600, true, 7);
  EXPECT_TRUE(busy.Sends.empty());
  TTickRun local;
  local.RunUntil(600, false);
  EXPECT_TRUE(local.Sends.empty());
}

}  // namespace
}  // namespace rv
