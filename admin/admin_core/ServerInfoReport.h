// What the server page shows of the engine's "RVSysInfo" document (the
// system information of kind 4): one grid row per connected user under a
// heading row, and the information tree's two roots of the databases and
// the sheets in use.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

inline constexpr std::size_t kServerUserColumns = 6;
using TServerUserRow = std::array<std::string, kServerUserColumns>;
inline constexpr std::array<const char*, kServerUserColumns> kServerUserHeadings = {
    "User", "IP", "ID", "DB", "QuoteSheet", "Last Access"};

// A root of the information tree with its children's texts.
struct TServerInfoNode {
  std::string Text;
  std::vector<std::string> Children;
};

struct TServerInfoReport {
  // Row 0 holds the headings; there are always at least two rows, so a
  // server without users shows one empty row.
  std::vector<TServerUserRow> Rows;
  std::vector<TServerInfoNode> Nodes;
};

// The headings and one empty row, no nodes.
TServerInfoReport EmptyServerInfoReport();

// Adds the users, databases and sheets of the document to report (which
// starts as EmptyServerInfoReport).  A document that is no XML raises the
// reader's error.
void ReadServerInfoReport(std::string_view document, TServerInfoReport& report);

// A user's "LastAccess" (a date-time as decimal text) as "mmm d, yyyy
// hh:nn:ss"; empty for a text that is no number.
std::string FormatLastAccess(std::string_view text);

}  // namespace rv
