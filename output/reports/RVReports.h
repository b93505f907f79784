// TRVReportList: the report definitions the client offers, read from
// report-list files.  For each first report type and title only the
// definition of the highest Priority is kept, so a later file overrides a
// definition by raising its Priority.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/reports/RVScriptableReports.h"

namespace rv {

class TStream;

class TRVReportList {
public:
  int Version = 0;  // the Version attribute of the file read last

  void Clear() { reports_.clear(); }
  TRVScriptableReport& Add(std::string title);
  int Count() const { return static_cast<int>(reports_.size()); }
  TRVScriptableReport& GetReport(int index) const { return *reports_.at(static_cast<std::size_t>(index)); }

  // The first report whose Title matches (ignoring case), or -1.
  int IndexOfTitle(std::string_view title) const;
  // The first report whose DisplayTitle matches; else IndexOfTitle.
  int IndexOfName(std::string_view name) const;

  // Without append the list is emptied first.  A missing file, an XML error
  // or a bad definition raises; what was loaded before stays.
  void LoadFromFile(const std::string& fileName, bool append);
  void LoadFromStream(TStream& stream);
  // Orders by first type (reports without types first), title and Priority and
  // keeps the highest Priority of each first type and title; among equal
  // Priorities the definition loaded later wins.
  void Sort();

  // The Version text of a report-list file, read without loading it.
  static std::string ReadFileVersion(const std::string& fileName);

private:
  std::vector<std::unique_ptr<TRVScriptableReport>> reports_;
};

}  // namespace rv
