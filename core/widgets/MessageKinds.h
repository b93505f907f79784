// The kinds of message the message dialog shows: each chooses the dialog's
// default caption and its icon.
#pragma once

#include <cstdint>
#include <string>

namespace rv {

enum TMessageKind : std::uint8_t {
  mkError = 0,
  mkWarning = 1,
  mkTip = 2,
  mkInformation = 3,
  mkConfirmation = 4,
};

// Modal results the callers use.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// "Error", "Warning", "Tip", "Information", "Confirmation"; empty for any
// other kind.
std::string MessageKindCaption(std::uint8_t kind);
// The icon shown for a kind: any other kind shows the information icon.
TMessageKind MessageKindIcon(std::uint8_t kind);

}  // namespace rv
