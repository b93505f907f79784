// The rows of the sheet pickers: which headers of a sheet list pass the
// typed filter, in list order, with the check marks of the multiple picker.
// Kept apart from the list views so that the filter can be checked, and
// timed, without windows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

class TRVQuoteInfo;
class TRVQuoteInfoList;

// A row's text: the company in upper case, a tab, the name in proper case.
std::string SheetRowText(const TRVQuoteInfo& header);

// The terms of a filter text: the trimmed, lower-cased text cut at each
// blank, or (exact) the whole of it as one term.  Blanks in a row give no
// empty term: a doubled blank is a typo, not a term that matches nothing.
std::vector<std::string> SheetFilterTerms(std::string_view text, bool exact);

// True when every term occurs in the lower-cased row text or the
// lower-cased file name; no terms pass everything.
bool SheetMatches(const std::vector<std::string>& terms, std::string_view lowerText, std::string_view lowerFile);

class TSheetPickerRows {
public:
  // Takes the list's headers in their order (the list must outlive the
  // rows until the next call); no row is shown or checked.
  void SetSheets(const TRVQuoteInfoList& sheets);
  // Shows the headers that pass the filter.  A shown row stays checked
  // when its sheet's file name was checked before (ignoring case); a sheet
  // the filter hides loses its check mark.
  void Fill(std::string_view filterText, bool exact);

  int Count() const { return static_cast<int>(rows_.size()); }
  TRVQuoteInfo& Header(int row) const;
  const std::string& Text(int row) const;
  bool Checked(int row) const { return checked_.at(static_cast<std::size_t>(row)) != 0; }
  void SetChecked(int row, bool checked) { checked_.at(static_cast<std::size_t>(row)) = checked ? 1 : 0; }
  void CheckAll(bool checked);
  // The checked rows, in row order.
  std::vector<int> CheckedRows() const;

private:
  struct TSheet {
    TRVQuoteInfo* Header;
    std::string Text, LowerText, LowerFile;
  };
  std::vector<TSheet> sheets_;
  std::vector<int> rows_;      // indices into sheets_
  std::vector<char> checked_;  // per row
};

}  // namespace rv
