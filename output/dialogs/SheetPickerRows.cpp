/*
 * Holds the sheets of a list together with their searchable texts and narrows them to the rows
 * that pass a filter. SetSheets loads the sheets but shows none, so Fill has to follow before
 * there are rows to read or check. Row numbers are positions in the current filter result and
 * change meaning with each Fill.
 */
#include "output/dialogs/SheetPickerRows.h"

#include <set>

#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/data/QuoteInfo.h"
#include "core/data/SheetList.h"
#include "platform/check/Invariant.h"
#include "platform/text/AsciiCase.h"

namespace rv {

std::string SheetRowText(const TRVQuoteInfo& header) {
  return UpperCase(header.Company) + "\t" + Norv_ProperCase(header.Name);
}

std::vector<std::string> SheetFilterTerms(std::string_view text, bool exact) {
  const std::string filter = LowerCase(Trim(text));
  std::vector<std::string> terms;
  if (filter.empty()) return terms;
  // An exact filter keeps its inner blanks: "Acme Ltd" gives the single term "acme ltd", otherwise
  // "acme" and "ltd".
  if (exact) return {filter};
  std::vector<std::string> pieces;
  Norv_StrToStrings(filter, " ", pieces);
  for (std::string& piece : pieces)
    if (!piece.empty()) terms.push_back(std::move(piece));
  return terms;
}

bool SheetMatches(const std::vector<std::string>& terms, std::string_view lowerText, std::string_view lowerFile) {
  // Each term may be found in either text, in any order: "acme 12" passes when the row holds
  // "acme" and only the file name holds "12".
  for (const std::string& term : terms)
    if (lowerText.find(term) == std::string_view::npos && lowerFile.find(term) == std::string_view::npos)
      return false;
  return true;
}

void TSheetPickerRows::SetSheets(const TRVQuoteInfoList& sheets) {
  sheets_.clear();
  rows_.clear();
  checked_.clear();
  sheets_.reserve(static_cast<std::size_t>(sheets.Count()));
  for (int i = 0; i < sheets.Count(); ++i) {
    // Only a pointer to the header is kept, which is why the list has to stay alive.
    TRVQuoteInfo& header = sheets.GetItem(i);
    std::string text = SheetRowText(header);
    std::string lower = LowerCase(text);
    // Lower-casing is done once here, so Fill can compare without converting every sheet again.
    sheets_.push_back({&header, std::move(text), std::move(lower), LowerCase(header.FileName)});
  }
}

void TSheetPickerRows::Fill(std::string_view filterText, bool exact) {
  std::set<std::string, TextLess> checkedFiles;
  // The checked names must be collected before rows_ and checked_ are cleared, because CheckedRows
  // and Header read the old rows.
  for (int row : CheckedRows()) checkedFiles.insert(Header(row).FileName);
  const std::vector<std::string> terms = SheetFilterTerms(filterText, exact);
  rows_.clear();
  checked_.clear();
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    const TSheet& sheet = sheets_[i];
    if (!SheetMatches(terms, sheet.LowerText, sheet.LowerFile)) continue;
    rows_.push_back(static_cast<int>(i));
    // Marks follow the file name, not the row, so sheets sharing a file name all become checked if
    // one of them was.
    checked_.push_back(checkedFiles.count(sheet.Header->FileName) ? 1 : 0);
  }
  RV_ASSERT(rows_.size() == checked_.size());
}

TRVQuoteInfo& TSheetPickerRows::Header(int row) const {
  // The row leads through rows_ to the sheet. Both lookups use at(), so a bad row raises
  // std::out_of_range.
  return *sheets_.at(static_cast<std::size_t>(rows_.at(static_cast<std::size_t>(row)))).Header;
}

const std::string& TSheetPickerRows::Text(int row) const {
  return sheets_.at(static_cast<std::size_t>(rows_.at(static_cast<std::size_t>(row)))).Text;
}

void TSheetPickerRows::CheckAll(bool checked) {
  // This reaches the shown rows only, as sheets hidden by the filter have no mark.
  for (char& c : checked_) c = checked ? 1 : 0;
}

std::vector<int> TSheetPickerRows::CheckedRows() const {
  std::vector<int> rows;
  for (std::size_t i = 0; i < checked_.size(); ++i)
    if (checked_[i]) rows.push_back(static_cast<int>(i));
  return rows;
}

}  // namespace rv
