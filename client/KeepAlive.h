// The connected client's keep-alive: a quiet connection would be dropped by
// the server's idle rule, so after 90 seconds without a request the window's
// 25-second timer sends one cheap request (the server's time, 1015) whose
// answer is not used.  The quiet time is measured on the clock given, from
// the moment a change of the port's last send time was first seen, so that
// tests run the minutes on a clock of their own.
#pragma once

#include <functional>

#include "platform/text/DateTime.h"

namespace rv {

inline constexpr int kKeepAliveTickMs = 25000;
inline constexpr int kKeepAliveQuietSeconds = 90;

class TKeepAlive {
public:
  using TClock = std::function<TDateTime()>;
  explicit TKeepAlive(TClock now);

  // One timer tick: lastSend is the port's last send time.  Sends through
  // send when the port is remote and quiet long enough; answers whether it
  // sent.
  bool Tick(bool remote, TDateTime lastSend, const std::function<void()>& send);
  // The quiet time starts now (the timer starts).
  void Restart();

private:
  TClock now_;
  bool seen_ = false;
  TDateTime lastSeen_ = 0;  // the port's last send time as last seen
  TDateTime quietSince_ = 0;  // on now_
};

}  // namespace rv
