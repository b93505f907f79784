// The commands of the client's main window (ClientActions.def) as data:
// an enumeration with one value per command and the table of their
// captions, shortcuts and first states.  The widgets make one QAction per
// row; the group manager, the menu layout and the toolbar name commands by
// these values.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rv {

enum class TClientAction : int {
#define RV_ACTION(Name, Caption, Shortcut, Enabled, Visible, Checkable, Checked, Radio) Name,
#include "client/ClientActions.def"
  Count_
};

inline constexpr std::size_t kClientActionCount = static_cast<std::size_t>(TClientAction::Count_);

struct TClientActionInfo {
  std::string_view Name;      // without the "act" prefix
  std::string_view Caption;   // with the "&" mnemonic
  std::string_view Shortcut;  // portable key text, "" for none
  bool Enabled;
  bool Visible;
  bool Checkable;
  bool Checked;
  int Radio;  // exclusive group 1-3, 0 for none
};

inline constexpr std::array<TClientActionInfo, kClientActionCount> kClientActions = {{
#define RV_ACTION(Name, Caption, Shortcut, Enabled, Visible, Checkable, Checked, Radio) \
  {#Name, Caption, Shortcut, Enabled, Visible, Checkable, Checked, Radio},
#include "client/ClientActions.def"
}};

inline const TClientActionInfo& ActionInfo(TClientAction action) {
  return kClientActions[static_cast<std::size_t>(action)];
}
// The command of an object name ("actExit") or a bare name ("Exit"),
// ignoring case.
std::optional<TClientAction> FindClientAction(std::string_view name);
// "act" + the command's name.
std::string ClientActionObjectName(TClientAction action);

// The caption and hint of a command that an edition names its own way.
struct TActionTexts {
  std::string Caption;
  std::string Hint;
};
// "Create/Modify Multiple Products": the retail-specific edition only
// creates them.
TActionTexts MultipleProductsTexts(bool retailSpecific);

// ViewLastSheet1 .. ViewLastSheet10 by their tag (1-10).
TClientAction ViewLastSheetAction(int tag);
inline constexpr int kRecentSheetsMax = 10;

}  // namespace rv
