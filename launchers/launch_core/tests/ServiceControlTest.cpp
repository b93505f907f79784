// The service state as systemctl reports it.
#include <gtest/gtest.h>

#include "launchers/launch_core/ServiceControl.h"

namespace rv {
namespace {

// The rows stand for one systemctl call each: whether it launched, its exit status and its text.
// Exit status 1 alone does not settle the state: the two messages about a missing bus or init
// system give srvUnknown, while "Access denied" gives srvQueryError.
TEST(ServiceControlTest, ShowOutputGivesTheState) {
  using S = TNorvServiceState;
  // The order of the two properties must not matter (the reloading row has ActiveState first), the
  // last line may lack its newline (the failed row), and a key must match whole:
  // "SubActiveState=active" does not count as ActiveState, so that row is srvQueryError and not
  // srvRunning.
  struct TCase {
    bool launched;
    int exitStatus;
    const char* output;
    S state;
  } const cases[] = {
      {false, -1, "", S::srvUnknown},  // no systemctl
      {true, 1, "Failed to connect to bus: No such file or directory\n", S::srvUnknown},
      {true, 1, "System has not been booted with systemd as init system (PID 1). Can't operate.\n", S::srvUnknown},
      {true, 0, "LoadState=not-found\nActiveState=inactive\n", S::srvNotFound},
      {true, 1, "Access denied\n", S::srvQueryError},
      {true, 0, "LoadState=loaded\nActiveState=activating\n", S::srvStarting},
      {true, 0, "LoadState=loaded\nActiveState=deactivating\n", S::srvStopping},
      {true, 0, "LoadState=loaded\nActiveState=active\n", S::srvRunning},
      {true, 0, "ActiveState=reloading\nLoadState=loaded\n", S::srvRunning},
      {true, 0, "LoadState=loaded\nActiveState=inactive\n", S::srvStopped},
      {true, 0, "LoadState=loaded\nActiveState=failed", S::srvStopped},
      {true, 0, "LoadState=loaded\nActiveState=maintenance\n", S::srvQueryError},
      {true, 0, "LoadState=loaded\nSubActiveState=active\n", S::srvQueryError},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ServiceStateFromShow(c.launched, c.exitStatus, c.output), c.state) << c.output;
}

TEST(ServiceControlTest, StatesHaveTheirNamesAndStatusNumbers) {
  using S = TNorvServiceState;
  struct TCase {
    S state;
    const char* name;
    int number;
  } const cases[] = {
      {S::srvUnknown, "srvUnknown", 0},         {S::srvNotFound, "srvNotFound", 0},
      {S::srvQueryError, "srvQueryError", 0},   {S::srvStopped, "srvStopped", 1},
      {S::srvStarting, "srvStarting", 2},       {S::srvStopping, "srvStopping", 3},
      {S::srvRunning, "srvRunning", 4},         {S::srvContinueing, "srvContinueing", 5},
      {S::srvPausing, "srvPausing", 6},         {S::srvPaused, "srvPaused", 7},
      {static_cast<S>(42), "????", 0},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Norv_ServiceStateToStr(c.state), c.name);
    EXPECT_EQ(ServiceStateNumber(c.state), c.number) << c.name;
  }
}

}  // namespace
}  // namespace rv
