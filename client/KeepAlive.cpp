#include "client/KeepAlive.h"

#include <utility>

#include "platform/check/Invariant.h"

namespace rv {

TKeepAlive::TKeepAlive(TClock now) : now_(std::move(now)) {
  RV_ASSERT(now_);
  Restart();
}

void TKeepAlive::Restart() {
  seen_ = false;
  quietSince_ = now_();
}

bool TKeepAlive::Tick(bool remote, TDateTime lastSend, const std::function<void()>& send) {
  const TDateTime now = now_();
  // The first time seen is no request: the quiet time runs from the start.
  if (!seen_) {
    seen_ = true;
    lastSeen_ = lastSend;
  } else if (lastSend != lastSeen_) {
    lastSeen_ = lastSend;
    quietSince_ = now;
  }
  if (!remote || (now - quietSince_) * kMSecsPerDay < kKeepAliveQuietSeconds * 1000.0) return false;
  send();
  // The request just sent starts a new quiet time; the send time the port
  // records for it is taken in at the next tick without restarting it.
  quietSince_ = now;
  seen_ = false;
  return true;
}

}  // namespace rv
