// The OOXML container: the entries of a ZIP package held in memory in their
// original order.  Entries that nobody changes are written back with the same
// bytes; the package never touches the file system itself (the workbook
// saves through the one atomic file replacement).
//
// Everything a package declares is bounded before it is believed: the
// package size, the entry count, each entry's size and its inflate ratio.
// Entry names are names inside the package, never file paths: names that
// climb out of the package or look like absolute paths are refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rv {

struct TPackageLimits {
  std::uint64_t MaxPackageBytes = 512ull << 20;    // the ZIP file itself
  std::uint64_t MaxEntryBytes = 512ull << 20;      // one inflated entry
  std::uint64_t MaxTotalBytes = 2048ull << 20;     // all inflated entries
  std::uint64_t MaxEntries = 100000;
  // Inflated over compressed, for entries over a megabyte: sheet XML
  // packs some 10 to 100 times, a run of zeros a thousand times.
  std::uint64_t MaxInflateRatio = 400;
};

// The limits every package opens with unless the caller says otherwise (a
// setting of the install).
TPackageLimits& DefaultPackageLimits();

// The deflate level (1 to 9) every package saves its parts at: 1 unless a
// caller sets another, since a workbook is written far more often than its
// few extra bytes at a higher level would matter.
int& PackageDeflateLevel();

class TOoxmlPackage {
public:
  // Reads the ZIP bytes; raises EExcelError naming the package (label) and
  // the entry when the container is damaged, too big or hostile.
  void Open(std::string_view zipBytes, const std::string& label, const TPackageLimits& limits = DefaultPackageLimits());
  // An empty package to fill.
  void Create(const std::string& label);
  // The ZIP bytes of the current entries, in their order.
  std::string Save() const;

  bool Has(std::string_view name) const;
  // The entry's bytes; raises EExcelError when absent.
  const std::string& Get(std::string_view name) const;
  // Adds or replaces an entry (a new one goes to the end).
  void Put(const std::string& name, std::string bytes);
  void Remove(std::string_view name);
  std::vector<std::string> Names() const;

  // A part name ("xl/worksheets/sheet1.xml") for target of a relationship
  // found in part source; raises EExcelError when the target leaves the
  // package.
  static std::string ResolveTarget(std::string_view sourcePart, std::string_view target);
  // A relationship target from part source to part target.
  static std::string RelativeTarget(std::string_view sourcePart, std::string_view targetPart);
  // "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
  static std::string RelsPartOf(std::string_view part);

private:
  struct TEntry {
    std::string Name;
    std::string Bytes;
  };
  std::vector<TEntry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
  std::string label_;

  void Reindex();
};

// Refuses entry names that are not plain names inside a package.
void CheckEntryName(std::string_view name, const std::string& label);

}  // namespace rv
