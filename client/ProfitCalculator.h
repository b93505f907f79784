// TProfitCalculator: the arithmetic of the profit calculator window.  The
// desk calculator (an entry being typed, an accumulator, the operator
// waiting for its second operand and the last operation that "=" repeats)
// and the four margin sums of the two margin pages, each over text fields
// as the window shows them.  The window only forwards keys and clicks and
// shows the texts; every rule lives here so that tables of cases check it.
//
// Numbers are read and written with the fixed format settings ("."),
// whatever the locale: the history is copied into other documents.
// Operations that cannot be done (a full entry, a division by zero, the
// square root of a negative value, a text that is no number) answer false
// and change nothing: the window beeps.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace rv {

// The calculator page's keys (buttons and keyboard alike).
enum class TCalcKey {
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  PlusMinus, Decimal, Backspace, ClearEntry, Clear, Sqrt, Percent, Reciprocal,
  Add, Subtract, Multiply, Divide, Equals
};

// The key a typed character stands for on the calculator page: digits,
// Backspace, Enter and "=", Esc and "C"/"c", "%", "*", "+", "-", ".", "/",
// "@" (square root), "R"/"r" (reciprocal).  Delete and F9 act on release
// and are mapped by the window.
std::optional<TCalcKey> CalcKeyOfChar(char c);

// The twelve fields of the two margin pages, by block: the inputs first,
// the result last.
enum class TMarginField {
  FactoryCost1, FOBCost1, GrossMargin1,  // GM from factory and FOB cost
  FactoryCost2, GrossMargin2, FOBCost2,  // FOB cost for a target GM
  ELC1, Retail1, GM1,                    // GM from landed cost and retail
  Retail2, GM2, ELC2,                    // landed cost for a target GM
  Count
};
inline constexpr int kMarginFieldCount = static_cast<int>(TMarginField::Count);

// Whether a margin input field accepts key (digits, Backspace "\b", "-",
// and one ".") typed into text.
bool MarginKeyAccepted(const std::string& text, char key);

class TProfitCalculator {
public:
  static constexpr int kMaxEntry = 30;
  static constexpr int kMaxDecimals = 8;
  static constexpr int kDefaultDecimals = 3;
  enum class TOp { None, Add, Subtract, Multiply, Divide, Equals };

  TProfitCalculator();

  // What showing the window starts from: the calculator cleared, every
  // margin field 0 and the history empty (the decimals stay).
  void Reset();

  // ---- Calculator page ----
  bool Press(TCalcKey key);
  const std::string& Entry() const { return entry_; }
  const std::string& Accumulator() const { return accumulator_; }
  TOp PendingOp() const { return pending_; }
  // The entry, else the accumulator, else "0.", always with a ".".
  std::string Display() const;

  // ---- Margin pages ----
  const std::string& Field(TMarginField f) const { return fields_[Index(f)]; }
  void SetField(TMarginField f, const std::string& text) { fields_[Index(f)] = text; }
  // Leaving an input field: the field rounded and formatted, its block's
  // result computed; fromEnter writes the sum to the history.  False for
  // an input that is no number (nothing changes).
  bool LeaveField(TMarginField f, bool fromEnter);

  // ---- Decimals and history ----
  int Decimals() const { return decimals_; }
  // Values outside 0..8 are ignored; every margin field, the last operand
  // and the accumulator are rounded again.
  void SetDecimals(int decimals);
  // value rounded to the decimals, halves away from zero on its decimal
  // digits, and written with exactly that many decimals.
  std::string Format(double value) const;
  double RoundToDecimals(double value) const { return RoundTo(value, decimals_); }
  static double RoundTo(double value, int decimals);

  bool HistoryVisible = true;
  const std::vector<std::string>& History() const { return history_; }
  void ClearHistory() { history_.clear(); }

private:
  static int Index(TMarginField f) { return static_cast<int>(f); }
  void SetEntry(std::string text);
  void AddHistory(const std::string& line);
  bool Digit(char digit);
  bool Backspace();
  bool Sqrt();
  bool Percent();
  bool Reciprocal();
  bool Operator(TOp op);
  bool Arithmetic(TOp op, double operand, double& result);
  void ClearAll();
  bool Block(int block, bool fromEnter);

  std::string entry_, accumulator_;
  TOp pending_ = TOp::None, lastOp_ = TOp::None;
  double lastOperand_ = 0;
  int decimals_ = kDefaultDecimals;
  std::array<std::string, kMarginFieldCount> fields_;
  std::vector<std::string> history_;
};

}  // namespace rv
