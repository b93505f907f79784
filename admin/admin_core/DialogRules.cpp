/*
 * Decides which typed characters the dialogs take and builds their texts and button positions, all
 * from the arguments alone. FilterTyped applies KeyAccepted to each character of a paste.
 */
#include "admin/admin_core/DialogRules.h"

namespace rv {
namespace {

// Only ASCII letters pass; accented letters and the bytes of UTF-8 sequences are refused.
bool IsNameCharacter(char key) {
  return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9') || key == '_' ||
         key == '-' || key == '(' || key == ')';
}

}  // namespace

bool KeyAccepted(TKeyRule rule, std::string_view text, char key) {
  switch (rule) {
    case TKeyRule::Password:
      return key != ' ';
    case TKeyRule::Name:
      return IsNameCharacter(key) || (key == ' ' && !text.empty());
    case TKeyRule::Digits:
      return key >= '0' && key <= '9';
  }
  return false;
}

TTypedText FilterTyped(TKeyRule rule, std::string_view text, std::string_view typed) {
  TTypedText result;
  std::string sofar(text);
  for (char key : typed) {
    if (!KeyAccepted(rule, sofar, key)) {
      result.Refused = true;
      continue;
    }
    result.Accepted += key;
    // The rule sees the text as it grows: pasting " A b" into an empty edit refuses the first
    // blank but takes the second, giving "A b".
    sofar += key;
  }
  return result;
}

std::string NewKindCaption(std::string_view kind) { return "New " + std::string(kind); }

std::string NewKindLabel(std::string_view kind) { return "New " + std::string(kind) + " Name:"; }

std::string InvalidNameText(std::string_view kind, std::string_view trimmedName) {
  return "Invalid " + std::string(kind) + " Name: " + std::string(trimmedName);
}

std::string DeleteGroupQuestion(std::string_view group) {
  return "You have asked to delete the " + std::string(group) + " group.\r\n" +
         "What would you like to do with the users in that group?";
}

std::string MergeDefaultsInformation(std::string_view target) {
  return "Select the user whose defaults you wish to merge into " + std::string(target);
}

TButtonPairPlacement MergeButtonPlacement(int panelWidth, int cancelWidth) {
  // With a panel of 201 and a Cancel width of 75, the middle is 100, Cancel starts at 20 and Merge
  // at 105.
  const int middle = panelWidth / 2;
  return {.CancelLeft = middle - 5 - cancelWidth, .MergeLeft = middle + 5};
}

}  // namespace rv
