// The rules of the administration program's small dialogs, without their
// windows: which keys a name or password edit takes, the texts the dialogs
// build from their arguments, and where the merge dialog's buttons sit.
// The dialogs (admin_widgets) only apply them.
#pragma once

#include <string>
#include <string_view>

namespace rv {

// What an edit does with a typed character.
enum class TKeyRule {
  Password,  // anything but a blank
  Name,      // letters, digits, "_", "-", "(", ")", and a blank once the edit holds text
  Digits,    // the digits 0 to 9 only
};

// Whether key may be typed into an edit that holds text (backspace is
// handled by the edit and always allowed).
bool KeyAccepted(TKeyRule rule, std::string_view text, char key);

// A paste passes the rule character by character: the accepted ones, in
// order, and whether any was refused.
struct TTypedText {
  std::string Accepted;
  bool Refused = false;
};
TTypedText FilterTyped(TKeyRule rule, std::string_view text, std::string_view typed);

// "Passwords do no match." is the message users have always seen.
inline constexpr const char* kPasswordsDiffer = "Passwords do no match.";

std::string NewKindCaption(std::string_view kind);  // "New User"
std::string NewKindLabel(std::string_view kind);    // "New User Name:"
// The error for a name that is blank once trimmed.
std::string InvalidNameText(std::string_view kind, std::string_view trimmedName);
std::string DeleteGroupQuestion(std::string_view group);
std::string MergeDefaultsInformation(std::string_view target);

// The merge dialog's buttons on a panel panelWidth wide: Cancel ends 5
// pixels left of the middle, Merge starts 5 pixels right of it.
struct TButtonPairPlacement {
  int CancelLeft = 0;
  int MergeLeft = 0;
};
TButtonPairPlacement MergeButtonPlacement(int panelWidth, int cancelWidth);

}  // namespace rv
