/*
 * Reads the version attribute from a rate list's element and returns it with its two
 * four-character halves swapped.
 */
#include "core/data/RateListVersion.h"

#include "core/xml/XmlReader.h"

namespace rv {

std::string ReadRateListFileVersion(const std::string& fileName) {
  const std::optional<TNorvXMLAttributeList> attributes = ReadElementAttributes(fileName, "RateList");
  if (!attributes) return {};
  const std::string version = attributes->GetValue("FileVersion");
  // "12345678" becomes "56781234"; a text of four characters or fewer comes back unchanged, and
  // characters after the eighth are dropped.
  const std::string dayPart = version.size() > 4 ? version.substr(4, 4) : std::string();
  return dayPart + version.substr(0, 4);
}

}  // namespace rv
