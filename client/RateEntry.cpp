/*
 * Carries rates between stored text, what the user types and what a cell shows. RateRowsOf builds
 * the rows from the rate grid and the sheet's linked controls; ReadTypedRate is the one reader of
 * cell text, used by both rounding and display, so the two agree on what counts as a number.
 * Stored text keeps "." as its decimal point, and the user's settings matter only when reading a
 * cell and painting it. The message functions put row texts into markup and escape them first.
 */
#include "client/RateEntry.h"

#include <cctype>

#include "client/LogonMessages.h"
#include "core/data/RateDataGrid.h"
#include "core/base/MessageMarkup.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVForm.h"

namespace rv {

namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The cast matters: isdigit is undefined for a negative char, which a non-ASCII byte can be.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// "1,000" or "-12,345,678": what a reader with "," as thousands separator
// takes for a whole number.
bool ReadsAsGroupedWhole(const std::string& text) {
  std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  const std::size_t lead = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::size_t head = i - lead;
  // A group head has one to three digits and no leading zero, so "0,125" and "1234,567" are not
  // grouped and can still be read as decimals.
  if (head == 0 || head > 3 || text[lead] == '0') return false;
  bool grouped = false;
  while (i < text.size()) {
    // Each comma needs exactly three digits after it: "1,000" passes, "1,50" fails for being too
    // short.
    if (text[i] != ',' || i + 4 > text.size()) return false;
    for (std::size_t d = i + 1; d < i + 4; ++d)
      if (!IsDigit(text[d])) return false;
    i += 4;
    grouped = true;
  }
  return grouped;
}

double CellNumber(const std::string& text, const TFormatSettings& user, const char* error) {
  double value = 0;
  if (!ReadTypedRate(text, user, value)) throw ERateCellError(error);
  return value;
}

constexpr const char* kRoundingError = "Rates Grid Cell Rounding Error. Not a float value.";

}  // namespace

TRateRow MakeRateRow(const std::string& description, const std::string& retailerValue,
                     const std::string& productValue, const std::string& prefix, int displayDecimals,
                     int roundDecimals) {
  // Negative decimals and an empty prefix leave the format's defaults: prefix "$", display 2 and
  // round -1 give "$", 2 and 6.
  TRateRow row;
  row.Description = description;
  row.Value = retailerValue.empty() ? "0" : retailerValue;
  row.ProductValue = productValue.empty() ? "0" : productValue;
  TRateFormat format;
  if (!prefix.empty()) format.Prefix = prefix;
  if (displayDecimals >= 0) format.DisplayDecimals = displayDecimals;
  if (roundDecimals >= 0) format.RoundDecimals = roundDecimals;
  row.Format = format;
  return row;
}

std::vector<TRateRow> RateRowsOf(TRVForm& sheet, TRVRateDataGrid& rates, bool productValues) {
  std::vector<TRateRow> rows;
  TRVControlLinkList& links = sheet.GetLinks();
  for (int r = 0; r < rates.RowCount(); ++r) {
    const std::string name = rates.GetRateName(r);
    const int list = links.IndexOf(name, 0);
    // Every control showing the rate must be a float edit: its precision
    // and symbol format the row.
    const TRvcFloatEdit* edit = nullptr;
    // Testing list first keeps an unlinked rate from reaching GetLinkList with a negative index.
    // The loop runs on after the first float edit so that every linked control is checked.
    for (int k = 0; list >= 0 && k < links.GetLinkList(list)->Count(); ++k) {
      const TRVLink* link = links.GetLinkList(list)->GetLink(k);
      const auto* floatEdit = dynamic_cast<const TRvcFloatEdit*>(link->Control());
      // A link without a control is passed over; the first float edit found supplies the format.
      if (link->Control() && !floatEdit) throw ERateDesignError();
      if (!edit) edit = floatEdit;
    }
    const std::string own = productValues && list >= 0 ? links.GetData(name, 0) : "";
    rows.push_back(MakeRateRow(rates.GetFriendlyName(r), FloatToStr(rates.GetRateValue(r)), own,
                               edit ? edit->CurrencySymbol : "", edit ? edit->RndVisible : -1,
                               edit ? edit->RndData : -1));
  }
  return rows;
}

bool ReadTypedRate(const std::string& typed, const TFormatSettings& user, double& value) {
  std::string text = Trimmed(typed);
  if (text.empty()) {
    value = 0;
    return true;
  }
  const char separator = user.DecimalSeparator;
  // Text without the user's separator goes on unchanged, so stored text such as "1.25" also reads
  // correctly for a user who types commas.
  if (separator != '.' && text.find(separator) != std::string::npos) {
    // Both signs together are ambiguous, so "1.234,5" is refused instead of guessed at.
    if (text.find('.') != std::string::npos) return false;
    if (separator == ',' && ReadsAsGroupedWhole(text)) return false;
    for (char& c : text)
      if (c == separator) c = '.';
  }
  // The stored reader also takes exponents, which the keys never type.
  for (char c : text)
    if (!IsDigit(c) && c != '.' && c != '-') return false;
  return TryStrToFloat(text, value, StoredFormatSettings());
}

bool RateKeyAccepted(const std::string& text, char key, const TFormatSettings& user) {
  if (IsDigit(key) || key == '-') return true;
  if (key != '.' && key != user.DecimalSeparator) return false;
  // The two decimal signs count as one: a text holding "." accepts no "," either.
  return text.find('.') == std::string::npos && text.find(user.DecimalSeparator) == std::string::npos;
}

std::string RoundRateCell(const std::string& text, const TRateRow& row, const TFormatSettings& user) {
  // An empty cell reads as 0 and is no error, so it comes back as a zero rate.
  const double value = CellNumber(text, user, kRoundingError);
  const int decimals = row.Format ? row.Format->RoundDecimals : 6;
  // The fixed format rounds the decimal digits half away from zero.
  const std::string rounded = FloatToStrF(value, TFloatFormat::ffFixed, 18, decimals, StoredFormatSettings());
  // Reading the fixed text back drops its padding zeros: 2.5 at three decimals becomes "2.500" and
  // is returned as "2.5".
  return FloatToStr(StrToFloat(rounded, StoredFormatSettings()));
}

std::string RateCellDisplay(const std::string& text, const TRateRow& row, const TFormatSettings& user) {
  if (!row.Format) return text;
  double value = 0;
  if (!ReadTypedRate(text, user, value)) return text;
  const TRateFormat& f = *row.Format;
  // Unset display decimals fall back to the rounding decimals, so the cell shows the precision it
  // is rounded to.
  const int decimals = f.DisplayDecimals >= 0 ? f.DisplayDecimals : f.RoundDecimals;
  return f.Prefix + FloatToStrF(value, TFloatFormat::ffFixed, 15, decimals, user);
}

std::string RatesSummary(const std::vector<TRateRow>& rows) {
  std::string summary;
  for (const TRateRow& row : rows) {
    std::string description = Trimmed(row.Description);
    // A description of 26 to 40 characters stays whole; one of 41 is cut to 25. The cut comes
    // before escaping, so it cannot split an escape sequence.
    if (description.size() > 40) description.resize(25);
    summary += "<Bfs8>" + EscapeMessageMarkup(description) + " :  " + EscapeMessageMarkup(row.Value);
  }
  return summary;
}

TClientMessage RatesConfirmation(int scope, const std::string& retailerCaption, const std::vector<TRateRow>& rows) {
  // Any scope other than rsAllProducts gets the "selected" wording, so the caller should ask only
  // when products are to be updated.
  const bool all = scope == rsAllProducts;
  std::string text = std::string("<fs10>Are you sure you want to update ") + (all ? "ALL" : "selected") +
                     " products for<>" + EscapeMessageMarkup(retailerCaption) + " using the following rates:<>" +
                     RatesSummary(rows) +
                     "<><fs8>Please note that any manual changes made to the rates<>on individual products will be "
                     "overwritten.";
  if (all) text += "<><>Products with Locked or Quoted status will NOT be updated.<fs6>";
  return {logon::mkConfirmation, all ? "Update Rates for All Products" : "Update Rates for Selected Products", text,
          {"Yes", "No"}};
}

TClientMessage HowToChangeRatesMessage(const std::string& retailerCaption) {
  return {logon::mkInformation, "How To Change Rates",
          "<fs9>To update the rates for " + EscapeMessageMarkup(retailerCaption) +
              ",<>click the \"Update Rates\" button on the main toolbar",
          {"OK"}};
}

}  // namespace rv
