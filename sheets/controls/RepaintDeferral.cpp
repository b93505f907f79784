#include "sheets/controls/RepaintDeferral.h"

#include <utility>

#include "platform/check/Invariant.h"
#include "sheets/controls/RVControlInterfaces.h"

namespace rv {

// A control recorded and then destroyed would be repainted after its end.
TRepaintDeferral::~TRepaintDeferral() { RV_ASSERT(pending_.empty()); }

bool TRepaintDeferral::Defer(IRvcControlInterface& control) {
  if (depth_ == 0) return false;
  if (recorded_.insert(&control).second) pending_.push_back(&control);
  return true;
}

void TRepaintDeferral::Release() {
  RV_ASSERT(depth_ > 0);
  if (--depth_ > 0) return;
  // Taken first: a repaint is at once (depth 0) and may not add to the list.
  std::vector<IRvcControlInterface*> pending = std::exchange(pending_, {});
  recorded_.clear();
  for (IRvcControlInterface* control : pending) control->Repaint();
}

}  // namespace rv
