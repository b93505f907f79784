/*
 * Runs a four-function calculator and four margin blocks of three fields each. Press turns a key
 * into an edit of entry_ or an operation on entry_ and accumulator_, which are both kept as text,
 * read through ReadNumber and shown by Display. Operator carries a chain of sums in pending_,
 * lastOp_ and lastOperand_, while LeaveField works out one margin block from its two inputs. The
 * two sides share the decimals setting and the history.
 */
#include "client/ProfitCalculator.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/base/TextTrim.h"
#include "platform/check/Invariant.h"
#include "platform/text/NumberText.h"

namespace rv {
namespace {

// These three round to this fixed number of places; the four basic operations follow decimals_
// instead.
constexpr int kOperationDecimals = 8;  // square root, percent and reciprocal
// The upper limit stays below 100 because the FOB block divides by 100 - GM.
constexpr double kLowestTargetGM = 0.001, kHighestTargetGM = 99.999999;
const char* const kHistoryRule = "-----------------";

// One set of settings reads and writes the numbers, so kept texts can be read back. The code
// searches these texts for '.', so that must be their decimal separator.
const TFormatSettings& Fixed() { return StoredFormatSettings(); }

// An empty text reads as 0.
bool ReadNumber(const std::string& text, double& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) {
    value = 0;
    return true;
  }
  // Infinite and not-a-number values count as unreadable, which keeps them out of the sums.
  return TryStrToFloatTolerant(trimmed, value, Fixed()) && std::isfinite(value);
}

std::string NumberText(double value) { return FloatToStr(value, Fixed()); }

// The plain decimal text "[-]digits[.digits]" rounded at decimals, halves
// away from zero; the text is known to hold more decimals than that.
std::string RoundDecimalText(const std::string& text, int decimals) {
  // Works on the digits with the point taken out. "-1.995" at 2 decimals gives the digits "199"
  // and a next digit 5; the carry turns them into "200", and the point and sign go back in as
  // "-2.00".
  const bool negative = text[0] == '-';
  const std::string body = negative ? text.substr(1) : text;
  const std::size_t dot = body.find('.');
  RV_ASSERT(dot != std::string::npos && body.size() > dot + 1 + decimals);
  std::string digits = body.substr(0, dot) + body.substr(dot + 1, decimals);
  if (body[dot + 1 + decimals] >= '5') {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    // The carry ran past the first digit: "9.96" at 1 decimal goes from "99" to "00" and then to
    // "100", read as "10.0".
    if (i < 0)
      digits.insert(0, "1");
    else
      ++digits[i];
  }
  // Counted from the end, since the carry may have added a digit in front.
  const std::size_t whole = digits.size() - decimals;
  std::string out = (negative ? "-" : "") + digits.substr(0, whole);
  if (decimals > 0) out += "." + digits.substr(whole);
  return out;
}

// Sum takes the two inputs in field order, with margins as percentages, and returns 0 where its
// guard finds a zero. The blocks pair up: FAC 60 and FOB 100 give GM 40, and FAC 60 with GM 40
// gives FOB 100 again.
struct TMarginBlock {
  const char* LabelA;
  const char* LabelB;
  const char* LabelResult;
  bool TargetMargin;  // the second input is a target GM, clamped
  double (*Sum)(double a, double b);
};

// Each block's inputs are its first two fields, its result the third.
const TMarginBlock kBlocks[] = {
    {"FAC   ", "FOB   ", "GM% = ", false,
     [](double factory, double fob) { return fob == 0 ? 0.0 : (fob - factory) / fob * 100; }},
    {"FAC   ", "GM%   ", "FOB = ", true,
     [](double factory, double gm) { return factory == 0 ? 0.0 : factory / (100 - gm) * 100; }},
    {"ELC   ", "RET   ", "GM% = ", false,
     [](double elc, double retail) { return retail == 0 ? 0.0 : (retail - elc) / retail * 100; }},
    {"RET   ", "GM%   ", "ELC = ", true,
     [](double retail, double gm) { return retail == 0 ? 0.0 : retail * (100 - gm) / 100; }},
};
// LeaveField finds the block by dividing the field index by 3, so fields and blocks must stay in
// step.
static_assert(std::size(kBlocks) * 3 == kMarginFieldCount);

}  // namespace

std::optional<TCalcKey> CalcKeyOfChar(char c) {
  // Needs the ten digit keys to be consecutive in TCalcKey; Press turns them back the same way.
  if (c >= '0' && c <= '9') return static_cast<TCalcKey>(static_cast<int>(TCalcKey::Digit0) + (c - '0'));
  switch (c) {
    case '\b': return TCalcKey::Backspace;
    case '\r': case '\n': case '=': return TCalcKey::Equals;
    case 27: case 'C': case 'c': return TCalcKey::Clear;
    case '%': return TCalcKey::Percent;
    case '*': return TCalcKey::Multiply;
    case '+': return TCalcKey::Add;
    case '-': return TCalcKey::Subtract;
    case '.': return TCalcKey::Decimal;
    case '/': return TCalcKey::Divide;
    case '@': return TCalcKey::Sqrt;
    case 'R': case 'r': return TCalcKey::Reciprocal;
    default: return std::nullopt;
  }
}

// Filters single keys only: a minus sign passes at any position, and Block later decides whether
// the whole text is a number.
bool MarginKeyAccepted(const std::string& text, char key) {
  if ((key >= '0' && key <= '9') || key == '\b' || key == '-') return true;
  return key == '.' && text.find('.') == std::string::npos;
}

TProfitCalculator::TProfitCalculator() { Reset(); }

void TProfitCalculator::Reset() {
  ClearAll();
  // Formatted with the present decimals_, which a reset does not change.
  for (std::string& field : fields_) field = Format(0);
  history_.clear();
}

void TProfitCalculator::ClearAll() {
  // With pending_ at None, the next operator takes the entry as the first number of a new sum.
  // Margin fields and history are not touched here.
  pending_ = lastOp_ = TOp::None;
  lastOperand_ = 0;
  accumulator_.clear();
  entry_.clear();
}

// Rounds the decimal text, not the binary value. 1.005 is stored slightly below that number, so
// scaling and rounding would give 1.00, while its text "1.005" gives 1.01.
double TProfitCalculator::RoundTo(double value, int decimals) {
  RV_ASSERT(decimals >= 0 && decimals <= 18);
  if (!std::isfinite(value)) return value;
  const std::string text = FloatToStr(value, Fixed());
  if (text.find('E') != std::string::npos) {
    // Beyond 15 digits of whole part nothing is left to round; a value
    // this small rounds in binary.
    if (std::fabs(value) >= 1) return value;
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale + 0.0;
  }
  const std::size_t dot = text.find('.');
  // A value with few enough decimals is returned as it is; this also guarantees the extra digit
  // that RoundDecimalText asserts.
  if (dot == std::string::npos || text.size() - dot - 1 <= static_cast<std::size_t>(decimals)) return value;
  return StrToFloat(RoundDecimalText(text, decimals), Fixed()) + 0.0;  // + 0.0: no "-0"
}

std::string TProfitCalculator::Format(double value) const {
  return FloatToStrF(RoundToDecimals(value), TFloatFormat::ffFixed, 18, decimals_, Fixed());
}

void TProfitCalculator::AddHistory(const std::string& line) {
  // Lines are dropped while the history is hidden and are not made up later.
  if (HistoryVisible) history_.push_back(line);
}

// ---- Calculator page ----

std::string TProfitCalculator::Display() const {
  // A typed entry hides the accumulator; once an operation clears the entry, the result appears.
  // The point is always shown, so "12" reads "12.".
  std::string text = !entry_.empty() ? entry_ : !accumulator_.empty() ? accumulator_ : "0.";
  if (text.find('.') == std::string::npos) text += ".";
  return text;
}

void TProfitCalculator::SetEntry(std::string text) {
  // A second point is taken out again, so "1.5." stays "1.5".
  if (std::count(text.begin(), text.end(), '.') > 1) text.erase(text.rfind('.'), 1);
  // Drops the zero that a new digit follows, "05" becoming "5", but keeps "0.5".
  if (text.size() > 1 && text[0] == '0' && text[1] != '.') text.erase(0, 1);
  entry_ = std::move(text);
}

bool TProfitCalculator::Press(TCalcKey key) {
  switch (key) {
    case TCalcKey::PlusMinus:
      SetEntry(!entry_.empty() && entry_[0] == '-' ? entry_.substr(1) : "-" + entry_);
      return true;
    case TCalcKey::Decimal:
      SetEntry(entry_.empty() ? "0." : entry_ + ".");
      return true;
    case TCalcKey::Backspace: return Backspace();
    case TCalcKey::ClearEntry:
      // "0" and not an empty text: the display shows zero instead of the accumulator, and the next
      // operator treats it as a typed operand.
      SetEntry("0");
      return true;
    case TCalcKey::Clear:
      ClearAll();
      return true;
    case TCalcKey::Sqrt: return Sqrt();
    case TCalcKey::Percent: return Percent();
    case TCalcKey::Reciprocal: return Reciprocal();
    case TCalcKey::Add: return Operator(TOp::Add);
    case TCalcKey::Subtract: return Operator(TOp::Subtract);
    case TCalcKey::Multiply: return Operator(TOp::Multiply);
    case TCalcKey::Divide: return Operator(TOp::Divide);
    case TCalcKey::Equals: return Operator(TOp::Equals);
    default: break;
  }
  // Only digit keys are left at this point; the assertion catches a key added to the enum without
  // a case above.
  const int digit = static_cast<int>(key) - static_cast<int>(TCalcKey::Digit0);
  RV_ASSERT(digit >= 0 && digit <= 9);
  return Digit(static_cast<char>('0' + digit));
}

bool TProfitCalculator::Digit(char digit) {
  if (entry_.size() >= kMaxEntry) return false;
  SetEntry(entry_ + digit);
  return true;
}

bool TProfitCalculator::Backspace() {
  if (entry_.empty()) return false;
  // Removing the last character leaves the entry empty, so the accumulator shows again.
  SetEntry(entry_.size() == 1 ? std::string() : entry_.substr(0, entry_.size() - 1));
  return true;
}

bool TProfitCalculator::Sqrt() {
  double a = 0, c = 0;
  if (!ReadNumber(entry_, a) || !ReadNumber(accumulator_, c)) return false;
  // A nonzero entry goes first, otherwise the accumulator is used; with both zero nothing changes
  // and the key still succeeds. A negative number is refused before anything is written.
  if (a != 0) {
    if (a < 0) return false;
    SetEntry(NumberText(RoundTo(std::sqrt(a), kOperationDecimals)));
  } else if (c != 0) {
    if (c < 0) return false;
    accumulator_ = NumberText(RoundTo(std::sqrt(c), kOperationDecimals));
    entry_.clear();
  }
  return true;
}

bool TProfitCalculator::Percent() {
  double a = 0, c = 0;
  if (!ReadNumber(entry_, a) || !ReadNumber(accumulator_, c)) return false;
  if (a != 0 && c != 0) {
    // Takes the entry as a percentage of the accumulator: with 200 + 15 the entry becomes 30, and
    // "=" then gives 230.
    SetEntry(NumberText(RoundTo(c * a / 100, kOperationDecimals)));
  } else if (a != 0) {
    SetEntry(NumberText(RoundTo(a * a / 100, kOperationDecimals)));
  } else if (c != 0) {
    accumulator_ = NumberText(RoundTo(c * c / 100, kOperationDecimals));
    entry_.clear();
  }
  return true;
}

bool TProfitCalculator::Reciprocal() {
  double a = 0, c = 0;
  if (!ReadNumber(entry_, a) || !ReadNumber(accumulator_, c)) return false;
  // The zero tests keep the division defined; an entry of zero passes the operation on to the
  // accumulator.
  if (!entry_.empty() && a != 0) {
    SetEntry(NumberText(RoundTo(1 / a, kOperationDecimals)));
  } else if (c != 0) {
    accumulator_ = NumberText(RoundTo(1 / c, kOperationDecimals));
    entry_.clear();
  }
  return true;
}

bool TProfitCalculator::Arithmetic(TOp op, double operand, double& result) {
  double a = 0;
  if (!ReadNumber(accumulator_, a)) return false;
  switch (op) {
    case TOp::Add: result = a + operand; break;
    case TOp::Subtract: result = a - operand; break;
    case TOp::Multiply: result = a * operand; break;
    case TOp::Divide:
      if (a == 0 || operand == 0) return false;
      result = a / operand;
      break;
    default: RV_ASSERT(false); return false;
  }
  // Rounded at each step, so a chain goes on from the rounded number.
  result = RoundToDecimals(result);
  return true;
}

bool TProfitCalculator::Operator(TOp op) {
  // Indexed by TOp, so the order must follow that enum.
  static const char* const kSigns[] = {"", "+  ", "-  ", "*  ", "/  ", ""};
  const auto arithmetic = [](TOp o) { return o != TOp::None && o != TOp::Equals; };
  if (pending_ == TOp::None) {
    double value = 0;
    if (!ReadNumber(entry_, value)) return false;
    accumulator_ = entry_.empty() ? "0" : entry_;
    entry_.clear();
    AddHistory("   " + accumulator_);
  } else if (!entry_.empty() || op == TOp::Equals) {
    double operand = 0, accumulated = 0;
    if (!ReadNumber(entry_, operand) || !ReadNumber(accumulator_, accumulated)) return false;
    // "=" without an entry repeats the last operand, or uses the accumulator when nothing has been
    // calculated yet: 5 + = gives 10.
    if (entry_.empty()) operand = arithmetic(lastOp_) ? lastOperand_ : accumulated;
    TOp apply = pending_;
    double result = accumulated;
    if (pending_ == TOp::Equals) {
      apply = TOp::None;
      if (!entry_.empty()) {
        // After "=", a new number starts a new sum.
        if (op != TOp::Equals) result = operand;
        AddHistory("   " + NumberText(result));
      } else if (arithmetic(lastOp_)) {
        // A repeated "=" applies the last operation again. For 2 + 3 = = the first "=" stores Add
        // and 3 and gives 5; the second finds pending_ at Equals and gives 8.
        apply = lastOp_;
        operand = lastOperand_;
      }
    }
    if (arithmetic(apply)) {
      if (!Arithmetic(apply, operand, result)) {
        entry_.clear();
        pending_ = op;
        return false;  // the accumulator stays
      }
      lastOp_ = apply;
      lastOperand_ = operand;
      AddHistory(kSigns[static_cast<int>(apply)] + NumberText(operand));
      if (op == TOp::Equals) AddHistory("=  " + NumberText(result));
    }
    accumulator_ = NumberText(result);
    entry_.clear();
  }
  // An operator pressed right after another arrives here without calculating, so in 2 + * the
  // multiplication just replaces the addition.
  pending_ = op;
  return true;
}

// ---- Margin pages ----

bool TProfitCalculator::LeaveField(TMarginField f, bool fromEnter) {
  const int index = Index(f);
  RV_ASSERT(index >= 0 && index < kMarginFieldCount);
  // Fields run in threes, two inputs and a result: index 4 is the second input of block 1, index 5
  // its result.
  if (index % 3 == 2) return true;  // a result is not typed into
  return Block(index / 3, fromEnter);
}

bool TProfitCalculator::Block(int block, bool fromEnter) {
  const TMarginBlock& b = kBlocks[block];
  std::string& fieldA = fields_[block * 3];
  std::string& fieldB = fields_[block * 3 + 1];
  std::string& fieldResult = fields_[block * 3 + 2];
  double a = 0, second = 0;
  // Both inputs are read before any field is written, so an unreadable one leaves the block as
  // typed.
  if (!ReadNumber(fieldA, a) || !ReadNumber(fieldB, second)) return false;
  // Rounded before the sum, so the result agrees with the inputs as displayed.
  a = RoundToDecimals(a);
  second = RoundToDecimals(second);
  fieldA = Format(a);
  fieldB = Format(second);
  if (b.TargetMargin) {
    // Any target below the limit, negatives included, is raised to it. At the top, 250 is shown as
    // 100 but calculated with 99.999999.
    if (second < kLowestTargetGM) {
      second = kLowestTargetGM;
      fieldB = Format(second);
    } else if (second >= 100) {
      if (second > 100) fieldB = Format(100);
      second = kHighestTargetGM;
    }
  }
  fieldResult = Format(b.Sum(a, second));
  // Only Enter records the block, so moving through the fields does not fill the history.
  if (fromEnter) {
    AddHistory(b.LabelA + fieldA);
    AddHistory(b.LabelB + fieldB);
    AddHistory(b.LabelResult + fieldResult);
    AddHistory(kHistoryRule);
  }
  return true;
}

void TProfitCalculator::SetDecimals(int decimals) {
  if (decimals < 0 || decimals > kMaxDecimals) return;
  decimals_ = decimals;
  for (std::string& field : fields_) {
    double value = 0;
    // Rounds what the field holds and does not calculate the block again. Lost digits do not
    // return: 1.256 becomes 1.26 at 2 decimals and 1.260 back at 3.
    if (ReadNumber(field, value)) field = Format(value);
  }
  if (lastOperand_ != 0) lastOperand_ = RoundToDecimals(lastOperand_);
  double accumulated = 0;
  if (!accumulator_.empty() && ReadNumber(accumulator_, accumulated))
    accumulator_ = NumberText(RoundToDecimals(accumulated));
}

}  // namespace rv
