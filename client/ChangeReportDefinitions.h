// The groups of a change report, kept by the administrator on the server
// as an XML file:
//
//   <ChangeReport>
//     <Definitions>
//       <Group name="Pricing"><Field mask="M.Price*"/></Group>
//     </Definitions>
//     <Limit>30</Limit>   (days; 0, absent or not a number: no limit)
//   </ChangeReport>
//
// Group names are matched ignoring case: a second Group of one name adds
// its masks to the first.  There is no writer; the file is kept by hand.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rv {

struct TChangeReportGroup {
  std::string Name;
  std::vector<std::string> Masks;  // dependency-text masks ("M.Price*", "A.Company.*")
};

class TChangeReportDefinitions {
public:
  TChangeReportDefinitions() = default;
  TChangeReportDefinitions(const TChangeReportDefinitions& other) { Assign(other); }
  TChangeReportDefinitions& operator=(const TChangeReportDefinitions& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  int Limit = 0;  // days

  // Adds what the file defines.  A file that cannot be read or is no XML
  // raises (std::runtime_error and the reader's errors); a document that is
  // not a ChangeReport raises std::runtime_error.
  void LoadFromFile(const std::string& fileName);
  void LoadFromText(const std::string& xml);
  void Clear() {
    groups_.clear();
    Limit = 0;
  }
  // Groups by name, each group's masks replaced by other's; Limit copied.
  void Assign(const TChangeReportDefinitions& other);
  TChangeReportGroup& FindOrAddGroup(const std::string& name);
  int IndexOfGroup(const std::string& name) const;
  int Count() const { return static_cast<int>(groups_.size()); }
  const TChangeReportGroup& Items(int index) const { return *groups_.at(static_cast<std::size_t>(index)); }

private:
  std::vector<std::unique_ptr<TChangeReportGroup>> groups_;
};

}  // namespace rv
