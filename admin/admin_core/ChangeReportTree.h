// What the change viewer shows of a report, without its windows: the
// summary label's mark-up and the tree of users, databases, quote sheets
// and products.  Both use the viewer's small mark-up: <B>, <BR>,
// <IMG src="idx:n"> (an image of the viewer's image list) and
// <FONT color="clRed"> / "clGray"; ChangeMarkupToRichText turns it into the
// rich text the window's labels and tree items draw.  Texts from the
// report (names, addresses) are escaped, so they show as they are.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Database.h"

namespace rv {

class TChangeReportPrefs;

struct TChangeTreeNode {
  std::string Text;  // mark-up
  int Image = -1;    // an image of the viewer's list; -1 for none
  std::vector<std::unique_ptr<TChangeTreeNode>> Children;

  TChangeTreeNode& Add(std::string text);
};

struct TChangeSummary {
  std::string Header;
  std::string Body;
};

// The summary: per Databases entry its number of changes from the counts
// query (columns TableDatabase, NumChanges), matched ignoring case.
TChangeSummary ChangeSummaryText(const TChangeReportPrefs& prefs, const db::QueryResult& counts);

// Fills root (emptied first) from the rows of the report query: the levels
// UserName, Database, QuoteSheet, Product with sortByUser, else the last
// three.  The user (or, without it, each product) carries the user's name
// and address in grey; every node with children its count in red.
void FillChangeTree(TChangeTreeNode& root, const db::QueryResult& rows, bool sortByUser);

// The mark-up as Qt rich text; imageSource gives the src of image n.
std::string ChangeMarkupToRichText(std::string_view markup, const std::function<std::string(int)>& imageSource);

// "&", "<" and ">" as the mark-up shows them literally.
std::string EscapeChangeMarkup(std::string_view text);

}  // namespace rv
