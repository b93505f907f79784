#include "core/data/ReportListVersion.h"

#include "core/xml/XmlReader.h"
#include "platform/text/AsciiCase.h"

namespace rv {

std::string ReadReportListFileVersion(const std::string& fileName) {
  std::string version;
  TNorvXMLReader reader;
  reader.OnStartTag = [&version](TNorvXMLReader& sender, const std::string&, const std::string& name,
                                 const TNorvXMLAttributeList* attributes, bool) {
    if (!SameText(name, "TRVReportList")) return;
    if (attributes && attributes->Count() > 0) version = attributes->GetItem(0).Value;
    sender.Stop();
  };
  reader.ParseFile(fileName);
  return version;
}

}  // namespace rv
