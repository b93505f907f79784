/*
 * Searches the product list by model, dash code and name patterns and by the advanced criteria.
 * Each edit's text becomes a TFieldPattern: it is cut at "|" into alternatives, and each
 * alternative into pieces by BuildPieces. MatchUpper then tests a product's upper-cased text
 * against those pieces, taking the first as a start, the last as an end and the others as found
 * anywhere. FindProducts combines the answers and lets a full match replace the partial ones found
 * before it. GatherFindChoices collects the values and date range present in the products.
 */
#include "client/ProductFind.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/base/LocalTime.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// The star is absent because BuildPieces needs it as a wildcard. The blank is absent too, and
// BuildPieces handles it separately.
constexpr std::string_view kDelimiters = ",.:'\"/\\|_-+=~`!@#$%^&()[]{}?<>";

bool IsDelimiter(char c) { return kDelimiters.find(c) != std::string_view::npos; }

bool StartsWith(std::string_view text, std::string_view piece) { return text.substr(0, piece.size()) == piece; }

bool EndsWith(std::string_view text, std::string_view piece) {
  return text.size() >= piece.size() && text.substr(text.size() - piece.size()) == piece;
}

// The text cut at every "*", the rest after the last one included.
std::vector<std::string> SplitAtStars(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t star; (star = text.find('*', start)) != std::string::npos; start = star + 1)
    pieces.push_back(text.substr(start, star - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

// Item 0 sets no limit, 1 takes any of the selected texts, and a higher item compares with the
// choice's own text.
bool MatchChoice(const TFindChoice& choice, const std::string& value, bool& multiple) {
  if (choice.Item == 0) return true;
  if (choice.Item == 1) {
    // Set whether or not the value matches, since it describes the criterion: with several values
    // allowed, a full match must not push out the others.
    multiple = true;
    return std::any_of(choice.Selected.begin(), choice.Selected.end(),
                       [&](const std::string& s) { return SameText(s, value); });
  }
  return SameText(choice.Text, value);
}

bool HasStatus(const TRVProduct& product, int item) {
  // Three items test the quote status and two whether the product is in the list, so one product
  // can satisfy several. An unknown item accepts everything.
  switch (item) {
    case fsWorkInProgress: return product.GetQuoteStatus() == 3;
    case fsLocked: return product.GetQuoteStatus() == 1;
    case fsQuoted: return product.GetQuoteStatus() == 2;
    case fsCreated: return product.InList;
    case fsUncreated: return !product.InList;
    default: return true;
  }
}

bool MatchStatus(const TFindCriteria& c, const TRVProduct& product, bool& multiple) {
  if (c.StatusItem == fsAny) return true;
  if (c.StatusItem == fsSelected) {
    multiple = true;
    return std::any_of(c.SelectedStatuses.begin(), c.SelectedStatuses.end(),
                       [&](int item) { return HasStatus(product, item); });
  }
  return HasStatus(product, c.StatusItem);
}

bool MatchAdvanced(const TFindCriteria& c, const TRVProduct& product, bool& multiple) {
  if (!MatchChoice(c.Category, product.Category, multiple)) return false;
  if (!MatchChoice(c.User, product.LastAuthor, multiple)) return false;
  if (!MatchStatus(c, product, multiple)) return false;
  if (!MatchChoice(c.Brand, product.BrandName, multiple)) return false;
  // Whole days are compared, so both end dates count in full: with a latest date of 45000.2, a
  // product dated 45000.7 still passes.
  const double day = std::floor(FindDateOf(product));
  return day >= std::floor(c.EarliestDate) && day <= std::floor(c.LatestDate);
}

void AddDistinct(std::set<std::string, TextLess>& into, const std::string& text) {
  if (!text.empty()) into.insert(text);
}

}  // namespace

// Stars and blanks stay: "KX-10 *" becomes "KX10 *".
std::string RemoveFindDelimiters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!IsDelimiter(c)) out += c;
  return out;
}

// With a star, delimiters and blanks vanish and the stars alone cut: "kx-1*b" gives "KX1" and "B".
// Without one, each word becomes a middle piece between two empty ends: "red sofa" gives "",
// "RED", "SOFA", "".
std::vector<std::string> BuildPieces(std::string_view pattern) {
  const std::string text = UpperCase(Trim(pattern));
  if (text.find('*') != std::string::npos) {
    std::string kept;
    for (char c : text)
      if (!IsDelimiter(c) && c != ' ') kept += c;
    return SplitAtStars(kept);
  }
  std::vector<std::string> pieces{""};
  std::string word;
  // The added blank closes the last word, which would otherwise never be stored.
  for (char c : text + " ") {
    if (IsDelimiter(c) || c == ' ') {
      if (!word.empty()) pieces.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  // The empty last piece keeps the final word from being tested as an ending.
  pieces.emplace_back();
  return pieces;
}

namespace {

// The text trimmed and upper-cased into out (reused between calls, so a
// search over many products allocates once).
void UpperTrimmedInto(std::string_view value, std::string& out) {
  std::size_t first = 0, last = value.size();
  while (first < last && static_cast<unsigned char>(value[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(value[last - 1]) <= ' ') --last;
  out.assign(value.substr(first, last - first));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Expects text already trimmed and in upper case. Every piece that is not empty must match, but
// middle pieces may occur in any order, so "SOFA" and "RED" both fit "RED SOFA".
int MatchUpper(std::string_view text, const std::vector<std::string>& pieces) {
  const int last = static_cast<int>(pieces.size()) - 1;
  int middle = 0;
  bool equalsMiddle = false;
  for (int i = 0; i <= last; ++i) {
    const std::string& piece = pieces[i];
    // An empty piece sets no condition; at either end it means the text may start or end freely.
    if (piece.empty()) continue;
    bool ok;
    if (i == 0) {
      ok = StartsWith(text, piece);
    } else if (i == last) {
      ok = EndsWith(text, piece);
    } else {
      ok = text.find(piece) != std::string_view::npos;
      ++middle;
      equalsMiddle = piece == text;
    }
    if (!ok) return maNone;
  }
  const bool onlyMiddle = (pieces.empty() || pieces.front().empty()) && (pieces.size() < 2 || pieces.back().empty());
  // Exact needs a single middle piece equal to the whole text and no start or end piece: "",
  // "SOFA", "" is exact for "SOFA" but only a match for "SOFA BED".
  return (middle == 1 && equalsMiddle && onlyMiddle) ? maExact : maMatch;
}

// One edit's text made ready once for a whole search.
class TFieldPattern {
public:
  TFieldPattern(std::string_view editText, TFindField field) : field_(field) {
    std::vector<std::string> alternatives;
    Norv_StrToStrings(editText, "|", alternatives);
    multiple_ = alternatives.size() > 1;
    for (std::string alternative : alternatives) {
      // A lone model or dash text without a star is taken as a beginning, so "KX10" also finds
      // "KX100". Names and texts with several alternatives are left as typed.
      if (field != TFindField::Name && alternatives.size() == 1 && alternative.find('*') == std::string::npos)
        alternative += '*';
      pieces_.push_back(BuildPieces(alternative));
    }
  }
  bool Multiple() const { return multiple_; }
  // Writes to the two buffers of the pattern, so one pattern must not be used by two threads at
  // once.
  int Match(std::string_view value) {
    if (field_ == TFindField::Name) {
      UpperTrimmedInto(value, text_);
    } else {
      // Model and dash values lose their delimiters as the pattern did, so "KX-10" and "KX10"
      // compare alike.
      stripped_.clear();
      for (char c : value)
        if (!IsDelimiter(c)) stripped_ += c;
      UpperTrimmedInto(stripped_, text_);
    }
    int best = maNone;
    for (const auto& pieces : pieces_) {
      // The best alternative wins, which relies on maNone being the lowest answer and maExact the
      // highest.
      best = std::max(best, MatchUpper(text_, pieces));
      if (best == maExact) break;
    }
    return best;
  }

private:
  TFindField field_;
  bool multiple_ = false;
  std::vector<std::vector<std::string>> pieces_;
  std::string text_, stripped_;
};

}  // namespace

int MatchPieces(std::string_view value, const std::vector<std::string>& pieces) {
  std::string text;
  UpperTrimmedInto(value, text);
  return MatchUpper(text, pieces);
}

// Prepares the pattern anew on each call; a search over many products should keep one
// TFieldPattern, as FindProducts does.
int MatchFindField(std::string_view editText, std::string_view value, TFindField field, bool* multiple) {
  TFieldPattern pattern(editText, field);
  if (multiple) *multiple = pattern.Multiple();
  return pattern.Match(value);
}

TDateTime FindDateOf(const TRVProduct& product) {
  // The later of the two dates is chosen before the conversion to local time.
  return Norv_UTCToLocal(std::max(product.LastRevised, product.LastQuoted));
}

TFindChoices GatherFindChoices(const TRVProductList& products, TDateTime today) {
  TFindChoices choices;
  // The sets both sort the choices and drop repeats, as TextLess orders them; empty texts are not
  // added.
  std::set<std::string, TextLess> categories, users, brands;
  bool first = true;
  for (const auto& product : products.Snapshot()) {
    AddDistinct(categories, product->Category);
    AddDistinct(users, product->LastAuthor);
    AddDistinct(brands, product->BrandName);
    const TDateTime date = FindDateOf(*product);
    // The first product sets both ends of the range, as there is no earlier date to compare with.
    choices.EarliestDate = first ? date : std::min(choices.EarliestDate, date);
    choices.LatestDate = first ? date : std::max(choices.LatestDate, date);
    first = false;
    if (!product->InList) choices.AnyUncreated = true;
  }
  // Without products the range is today alone, so both dates still have a value.
  if (first) choices.EarliestDate = choices.LatestDate = today;
  choices.Categories.assign(categories.begin(), categories.end());
  choices.Users.assign(users.begin(), users.end());
  choices.Brands.assign(brands.begin(), brands.end());
  return choices;
}

std::vector<TRVProduct> FindProducts(const TRVProductList& products, const TFindCriteria& c) {
  std::vector<TRVProduct> found;
  // Built once before the loop, so the edits are not taken apart again for each product.
  TFieldPattern model(c.ModelNumber, TFindField::Model), dash(c.DashCode, TFindField::Dash),
      name(c.ProductName, TFindField::Name);
  for (const auto& entry : products.Snapshot()) {
    const TRVProduct& product = *entry;
    // Exact can only come from the model number; the later fields can clear it but never set it.
    bool match = true, multiple = false, exact = false;
    if (!c.ModelNumber.empty()) {
      const int answer = model.Match(product.ModelNumber);
      multiple = model.Multiple();
      match = answer > maNone;
      exact = answer == maExact;
    }
    if (match && !c.DashCode.empty()) {
      const int answer = dash.Match(product.DashCode);
      multiple = multiple || dash.Multiple();
      match = answer > maNone;
      // A full match must hold in every field given, so a partial dash or name match takes it
      // back.
      if (answer != maExact) exact = false;
    } else if (match && !product.DashCode.empty()) {
      exact = false;
    }
    if (match && !c.ProductName.empty()) {
      const int answer = name.Match(product.ProductName);
      multiple = multiple || name.Multiple();
      match = answer > maNone;
      if (answer != maExact) exact = false;
    }
    if (match && c.Advanced) match = MatchAdvanced(c, product, multiple);
    // A product that failed a later criterion ends nothing.
    if (!match) continue;
    // Needs all criteria checked first, as any of them can set multiple. For "*KX10*", KX100 is
    // listed until KX10 without a dash code comes along and remains as the only result.
    if (exact && !multiple) found.clear();
    found.push_back(product);
    if (exact) break;
  }
  return found;
}

}  // namespace rv
