// Finding products in a product list by model number, dash code and name
// patterns ("|" between alternatives, "*" as a wildcard) and, as advanced
// criteria, by category, user, status, brand and a date range.  The find
// dialog only collects the criteria and shows the answer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/data/Products.h"
#include "platform/text/DateTime.h"

namespace rv {

// The pieces of one pattern, trimmed and upper-cased.  With a "*" the
// delimiters and blanks go and the text splits at each "*" (the first
// piece must start a text, the last end it, the others occur in it);
// without one the words between delimiters and blanks are middle pieces
// between an empty first and last piece.
std::vector<std::string> BuildPieces(std::string_view pattern);

enum TMatchAnswer : int { maNone = 0, maMatch = 1, maExact = 2 };
// Every piece is checked.  The match is exact only when the pieces are one
// middle piece that equals the whole text.
int MatchPieces(std::string_view text, const std::vector<std::string>& pieces);

// The text without any of the delimiter characters.
std::string RemoveFindDelimiters(std::string_view text);

enum class TFindField { Model, Dash, Name };
// An edit's text matched against a product's field: alternatives split at
// "|"; for the model number and dash code a lone alternative without "*"
// searches as a prefix and the field is compared without delimiters; the
// name is compared as it is.  The best answer; multiple tells whether the
// edit held alternatives.
int MatchFindField(std::string_view editText, std::string_view value, TFindField field, bool* multiple = nullptr);

// The choices of the advanced criteria, gathered from the searched list.
struct TFindChoices {
  std::vector<std::string> Categories, Users, Brands;  // sorted, distinct
  TDateTime EarliestDate = 0, LatestDate = 0;          // local time
  bool AnyUncreated = false;
};
// The product's date: the later of its two times, in local time.
TDateTime FindDateOf(const TRVProduct& product);
// An empty list gives both dates as today.
TFindChoices GatherFindChoices(const TRVProductList& products, TDateTime today);

// Status combo items.
enum TFindStatusItem : int {
  fsAny = 0,
  fsSelected = 1,
  fsWorkInProgress = 2,
  fsLocked = 3,
  fsQuoted = 4,
  fsCreated = 5,
  fsUncreated = 6
};
inline constexpr const char* kFindStatusNames[] = {"Any Status", "Selected Status...", "Work In Progress", "Locked",
                                                   "Quoted",     "Created Products",   "Uncreated Products"};

// One advanced combo: 0 any, 1 the selected texts, else the chosen text.
struct TFindChoice {
  int Item = 0;
  std::string Text;                   // the item's text when Item >= 2
  std::vector<std::string> Selected;  // when Item is 1
};

struct TFindCriteria {
  std::string ModelNumber, DashCode, ProductName;
  bool Advanced = false;
  TFindChoice Category, User, Brand;
  int StatusItem = fsAny;
  std::vector<int> SelectedStatuses;  // TFindStatusItem values when StatusItem is 1
  TDateTime EarliestDate = 0, LatestDate = 0;  // compared by calendar day
};

// The products found, in list order; a lone exact hit ends the search and
// leaves only itself (the hits before it stay when alternatives were
// searched).
std::vector<TRVProduct> FindProducts(const TRVProductList& products, const TFindCriteria& criteria);

inline constexpr const char* kFindCommentsText =
    "Set your search criteria in the fields below and click the 'Find Product' button, or press the ENTER key "
    "after typing the model number, dash code, or product name";
inline constexpr const char* kFindNothingText =
    "NO PRODUCTS FOUND\rChange the search criteria in the fields below and click the 'Find Product' button";

}  // namespace rv
