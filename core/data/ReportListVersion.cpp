/*
 * Takes a report list's version from the attributes of its element, by position and not by name.
 */
#include "core/data/ReportListVersion.h"

#include "core/xml/XmlReader.h"

namespace rv {

std::string ReadReportListFileVersion(const std::string& fileName) {
  const std::optional<TNorvXMLAttributeList> attributes = ReadElementAttributes(fileName, "TRVReportList");
  // An element without attributes also gives the empty text.
  return attributes && attributes->Count() > 0 ? attributes->GetItem(0).Value : std::string();
}

}  // namespace rv
