// The rules of the rate dialog that need no window: its rows and their
// formats, what a typed rate may hold and how it is read, the rounding of a
// cell, the text a cell shows, and the confirmation asked before the rates
// go into products.  Rates are kept in the rows as stored text ("." as the
// decimal point); the user types them with the decimal separator of his
// own format settings or with ".".
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/SessionCommands.h"
#include "platform/text/FormatSettings.h"

namespace rv {

class TRVForm;
class TRVRateDataGrid;

// The dialog's three uses.
enum TRatesMode : int { rmUpdateRates = 0, rmNewProduct = 1, rmConfirmRates = 2 };
// How the dialog closed.
enum class TRatesAnswer { Ok, Cancel, Update, Keep, WarnAgain };
// The scope choice of mode 0.
enum TRatesScope : int { rsRatesOnly = 0, rsChosenProducts = 1, rsAllProducts = 2 };

struct TRateFormat {
  std::string Prefix;        // the rate control's currency symbol
  int DisplayDecimals = -1;  // -1: not set
  int RoundDecimals = 6;
};

struct TRateRow {
  std::string Description;
  std::string Value;         // column 1: the rate to use, stored text
  std::string ProductValue;  // column 2 (mode 2 only)
  std::optional<TRateFormat> Format;
};

// What the dialog is shown with and what it gives back.
struct TRatesDialogData {
  int Mode = rmUpdateRates;
  std::string RetailerCaption, ProductCaption;
  bool IsMaster = false;
  bool ScopeEnabled = true;
  int Scope = rsRatesOnly;
  std::vector<TRateRow> Rows;
};

// A cell whose text is no number.
class ERateCellError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// A rate linked to a control that is not a float edit.
class ERateDesignError : public std::runtime_error {
public:
  ERateDesignError() : std::runtime_error("SHEET DESIGN ERROR: Rates must use float controls.") {}
};

// An empty value becomes "0"; the format is made only from the parts that
// are set (prefix not empty, decimals at least 0).
TRateRow MakeRateRow(const std::string& description, const std::string& retailerValue,
                     const std::string& productValue, const std::string& prefix, int displayDecimals,
                     int roundDecimals);

// One row per rate of the grid (its friendly name and value), formatted by
// the float edit the sheet links the rate name to (-1, -1 and no prefix for
// a rate without a link); productValues adds the sheet's own values
// (mode 2).  A rate linked to another control raises ERateDesignError.
std::vector<TRateRow> RateRowsOf(TRVForm& sheet, TRVRateDataGrid& rates, bool productValues);

// A typed rate: blanks around it, a sign, digits and one decimal point,
// written as "." or as the user's decimal separator.  When that separator
// is "," a text that also reads as a number with thousands separators
// ("1,000") is refused, so it is never taken for 1.  Empty reads as 0.
bool ReadTypedRate(const std::string& text, const TFormatSettings& user, double& value);
// Whether the key may go into a cell holding text: digits, "-", and one
// decimal point ("." or the user's separator); Backspace is the editor's.
bool RateKeyAccepted(const std::string& text, char key, const TFormatSettings& user);
// The cell rounded half away from zero to the row's RoundDecimals (6
// without a format) and written as stored text of at most 15 significant
// digits.  Raises ERateCellError "Rates Grid Cell Rounding Error. Not a
// float value." for a text that is no number.
std::string RoundRateCell(const std::string& text, const TRateRow& row, const TFormatSettings& user);
// What a value cell shows: with a format, the prefix and the number with
// its decimals in the user's format; without one the text as it is.  A
// text that is no number is shown as it is too: painting never raises.
std::string RateCellDisplay(const std::string& text, const TRateRow& row, const TFormatSettings& user);

// The lines naming each rate and its value, the description trimmed and cut
// to 25 characters when longer than 40.
std::string RatesSummary(const std::vector<TRateRow>& rows);
// The question asked before the rates go into chosen (scope 1) or all
// (scope 2) products; buttons "Yes" and "No".
TClientMessage RatesConfirmation(int scope, const std::string& retailerCaption, const std::vector<TRateRow>& rows);
// Mode 2's hint when a cell is clicked.
TClientMessage HowToChangeRatesMessage(const std::string& retailerCaption);

}  // namespace rv
