#include "output/reports/RVReports.h"

#include <algorithm>

#include "core/data/ReportListVersion.h"
#include "core/xml/XmlReader.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

// The order of first type, then title.  A report without types counts as
// having the empty type: it sorts before the typed ones and is never taken
// for one of them.  (Skipping the type whenever one report lacks it would
// not be an order at all, and two definitions of one typed report could then
// end up apart, both surviving.)  Types are never blank, so the empty type
// stands for "none" alone.
int CompareTypeAndTitle(const TRVReport& a, const TRVReport& b) {
  const std::string_view typeA = a.ReportTypes.empty() ? std::string_view() : a.ReportTypes.front();
  const std::string_view typeB = b.ReportTypes.empty() ? std::string_view() : b.ReportTypes.front();
  const int byType = CompareText(typeA, typeB);
  return byType != 0 ? byType : CompareText(a.Title, b.Title);
}

}  // namespace

TRVScriptableReport& TRVReportList::Add(std::string title) {
  reports_.push_back(std::make_unique<TRVScriptableReport>());
  reports_.back()->Title = std::move(title);
  return *reports_.back();
}

int TRVReportList::IndexOfTitle(std::string_view title) const {
  for (std::size_t i = 0; i < reports_.size(); ++i)
    if (SameText(reports_[i]->Title, title)) return static_cast<int>(i);
  return -1;
}

int TRVReportList::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < reports_.size(); ++i)
    if (SameText(reports_[i]->DisplayTitle, name)) return static_cast<int>(i);
  return IndexOfTitle(name);
}

void TRVReportList::LoadFromFile(const std::string& fileName, bool append) {
  // Read whole first: a missing file raises before the list is touched.
  TMemoryStream memory(ReadWholeFile(fileName));
  if (!append) Clear();
  LoadFromStream(memory);
}

void TRVReportList::LoadFromStream(TStream& stream) {
  TNorvXMLReader reader;
  reader.BuildDom = true;
  reader.Parse(stream);
  const TNorvXMLNode* root = reader.Dom().DocumentElement();
  if (!root) return;
  Version = StrToInt(root->GetAttribute("Version"));
  for (int i = 0; i < root->ChildCount(); ++i) {
    const TNorvXMLNode* child = root->GetChildNode(i);
    if (!child || child->NodeType != ntElement || !child->IsNamed("TRVReport")) continue;
    Add({}).LoadFromXML(*child);
  }
  Sort();
}

void TRVReportList::Sort() {
  // Stable, so that among equal definitions the one loaded later stands
  // last and survives below.
  std::stable_sort(reports_.begin(), reports_.end(), [](const auto& a, const auto& b) {
    const int order = CompareTypeAndTitle(*a, *b);
    return order != 0 ? order < 0 : a->Priority < b->Priority;
  });
  for (std::size_t i = reports_.size(); i > 1; --i)
    if (CompareTypeAndTitle(*reports_[i - 1], *reports_[i - 2]) == 0)
      reports_.erase(reports_.begin() + static_cast<std::ptrdiff_t>(i - 2));
}

std::string TRVReportList::ReadFileVersion(const std::string& fileName) { return ReadReportListFileVersion(fileName); }

}  // namespace rv
