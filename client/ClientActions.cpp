/*
 * Turns command names into enumeration values and back, by linear search over the command table.
 */
#include "client/ClientActions.h"

#include "platform/check/Invariant.h"
#include "platform/text/AsciiCase.h"

namespace rv {

std::optional<TClientAction> FindClientAction(std::string_view name) {
  // A bare "act" is too short to strip. When the stripped name finds nothing, the loop below tries
  // the whole name, so a command that itself begins with "act" still resolves.
  if (name.size() > 3 && SameText(name.substr(0, 3), "act")) {
    if (auto found = FindClientAction(name.substr(3))) return found;
  }
  for (std::size_t i = 0; i < kClientActionCount; ++i)
    if (SameText(kClientActions[i].Name, name)) return static_cast<TClientAction>(i);
  return std::nullopt;
}

std::string ClientActionObjectName(TClientAction action) { return "act" + std::string(ActionInfo(action).Name); }

// Relies on the ten values being consecutive: tag 3 gives ViewLastSheet1 + 2.
TClientAction ViewLastSheetAction(int tag) {
  RV_ASSERT(tag >= 1 && tag <= kRecentSheetsMax);
  return static_cast<TClientAction>(static_cast<int>(TClientAction::ViewLastSheet1) + tag - 1);
}

TActionTexts MultipleProductsTexts(bool retailSpecific) {
  if (retailSpecific) return {"&Create Multiple Products", "Create Multiple Products"};
  return {"&Create/Modify Multiple Products", "Create/Modify Multiple Products"};
}

}  // namespace rv
