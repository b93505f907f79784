/*
 * Maps a kind's number to its caption and icon, with a fallback for numbers outside the
 * enumeration.
 */
#include "core/widgets/MessageKinds.h"

namespace rv {

std::string MessageKindCaption(std::uint8_t kind) {
  switch (kind) {
    case mkError: return "Error";
    case mkWarning: return "Warning";
    case mkTip: return "Tip";
    case mkInformation: return "Information";
    case mkConfirmation: return "Confirmation";
    default: return "";
  }
}

TMessageKind MessageKindIcon(std::uint8_t kind) {
  // Relies on the kinds being numbered from 0 without gaps; 5 gives mkInformation.
  return kind <= mkConfirmation ? static_cast<TMessageKind>(kind) : mkInformation;
}

}  // namespace rv
