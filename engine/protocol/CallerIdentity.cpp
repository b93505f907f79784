/*
 * Copies a caller's identity field by field into the two request headers and back, so a field
 * added in one direction is lost unless the other gets it too.
 */
#include "engine/protocol/CallerIdentity.h"

namespace rv {

TRequestHeader RequestHeaderOf(const TRVUserID& caller) {
  TRequestHeader header;
  header.UserName = caller.UserName;
  header.SheetName = caller.SheetName;
  header.SheetVersion = caller.SheetVersion;
  header.MasterVersion = caller.MasterVersion;
  header.ClientExeVersion = caller.ClientExeVersion;
  header.ProgressRefinement = caller.ProgressRefinement;
  return header;
}

// Sets no versions and no ProgressRefinement; the reading side takes those from the plain header.
TRequestHeaderEx ExtendedHeaderOf(const TRVUserID& caller, std::uint16_t code) {
  TRequestHeaderEx extended;
  extended.Request = code;
  extended.ID = caller.InstanceID;
  extended.UserName = caller.UserName;
  extended.SheetName = caller.SheetName;
  return extended;
}

TRVUserID CallerOfRequest(const TRequestHeader& header, const TRequestHeaderEx* extended, std::string address) {
  TRVUserID caller;
  caller.Address = std::move(address);
  // The extended header's names win even when empty, with no fallback to the plain header's;
  // without it, InstanceID keeps the value a new TRVUserID has.
  if (extended) {
    caller.UserName = extended->UserName;
    caller.SheetName = extended->SheetName;
    caller.InstanceID = extended->ID;
  } else {
    caller.UserName = header.UserName;
    caller.SheetName = header.SheetName;
  }
  caller.SheetVersion = header.SheetVersion;
  caller.MasterVersion = header.MasterVersion;
  caller.ClientExeVersion = header.ClientExeVersion;
  caller.ProgressRefinement = header.ProgressRefinement;
  return caller;
}

}  // namespace rv
