#include "core/data/ProductXmlImport.h"

#include <algorithm>
#include <optional>
#include <cassert>
#include <unordered_set>
#include <filesystem>

#include "core/base/DebugTrace.h"
#include "core/base/PackedStrings.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/data/DataGridBytes.h"
#include "core/data/GridText.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXml.h"
#include "core/xml/XmlChars.h"
#include "core/xml/XmlEntities.h"
#include "core/xml/XmlReader.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

const std::vector<std::string> kDigitsOnly = {"EAN", "UPC_Item", "UPC_MasterCtn", "UPC_MasterCtn14"};

std::string CurrencyText(std::string_view code) {
  static const std::pair<const char*, const char*> table[] = {{"USD", "US$"},  {"EUR", "Euro"}, {"GBP", "Brit\xA3"},
                                                              {"AUD", "Aus$"}, {"CAD", "Can$"}, {"HKD", "HK$"}};
  const std::string t = Trim(code);
  for (const auto& [iso, text] : table)
    if (SameText(t, iso)) return text;
  return t;
}

std::string Lbs(std::string value) { return SameText(value, "lb") ? "lbs" : value; }

// The position of word inside name (ignoring case) when a non-empty prefix
// stands before it; npos otherwise.
std::size_t PrefixBefore(std::string_view name, std::string_view word) {
  const auto same = [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); };
  const auto it = std::search(name.begin(), name.end(), word.begin(), word.end(), same);
  const auto pos = static_cast<std::size_t>(it - name.begin());
  return it == name.end() || pos == 0 ? std::string::npos : pos;
}

// The import's rules read a product through one of two node views with the
// same few calls: a DOM element (ImportProductNode) or an element of the
// light tree below (the streaming import).

struct TNameFacts;

// A node's text as GetText gives it (trimmed), without a copy.
std::string_view TrimmedText(std::string_view s) {
  while (!s.empty() && IsTrimmedByte(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmedByte(s.back())) s.remove_suffix(1);
  return s;
}

// A DOM element; only its element children count.
class TDomNode {
public:
  explicit TDomNode(const TNorvXMLNode& node) : node_(node) {}
  const std::string& Name() const { return node_.Name; }
  const TNameFacts* Facts() const { return nullptr; }
  bool IsNamed(std::string_view name) const { return node_.IsNamed(name); }
  std::string_view GetText() const { return TrimmedText(node_.Text); }
  std::string GetAttribute(std::string_view name, std::string_view def = {}) const {
    return node_.GetAttribute(name, def);
  }
  bool HasAttribute(std::string_view name) const { return node_.HasAttribute(name); }
  bool HasElementChildren() const {
    bool found = false;
    ForEachElement([&](const TDomNode&) { found = true; });
    return found;
  }
  template <typename F>
  void ForEachElement(F&& f) const {
    for (int i = 0; i < node_.ChildCount(); ++i) {
      const TNorvXMLNode* c = node_.GetChildNode(i);
      if (c && c->NodeType == ntElement) f(TDomNode(*c));
    }
  }

private:
  const TNorvXMLNode& node_;
};

// One product's elements as the reader reports them, kept in a list that
// the next product reuses: clearing it keeps every string's and list's
// room, so a streaming import builds and frees nothing per product once the
// first few products have passed.
class TProductTree {
public:
  struct TElement {
    std::string Name;
    const TNameFacts* Facts = nullptr;  // of the name, resolved when it was read
    // The text, when HasText: an element without one keeps the room of the
    // text its place had in the product before.
    std::string Text;
    bool HasText = false;
    std::vector<TNorvXMLAttribute> Attributes;
    int Parent = -1, FirstChild = -1, LastChild = -1, Next = -1;
  };

  void Clear() { count_ = 0; }
  // Adds an element under parent (-1: the product itself); returns its index.
  int Add(int parent, std::string_view name, const TNorvXMLAttributeList* attributes) {
    if (count_ == elements_.size()) elements_.emplace_back();
    const int index = static_cast<int>(count_++);
    TElement& e = elements_[index];
    // Products share their layout: the element in this place usually has
    // the name it had in the product before, and keeps that name's facts.
    if (!xmlchars::Equal(e.Name, name)) {
      e.Name.assign(name);
      e.Facts = nullptr;
    }
    e.HasText = false;
    const std::size_t n = attributes ? attributes->Items().size() : 0;
    e.Attributes.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      xmlchars::CopyIfDifferent(e.Attributes[i].Name, attributes->Items()[i].Name);
      xmlchars::CopyInto(e.Attributes[i].Value, attributes->Items()[i].Value);
    }
    e.Parent = parent;
    e.FirstChild = e.LastChild = e.Next = -1;
    if (parent >= 0) {
      TElement& p = elements_[parent];
      if (p.LastChild < 0) p.FirstChild = index;
      else elements_[p.LastChild].Next = index;
      p.LastChild = index;
    }
    return index;
  }
  // Adds a piece of the element's text.
  static void AddText(TElement& e, std::string_view piece) {
    if (e.HasText) {
      e.Text += piece;
    } else {
      xmlchars::CopyInto(e.Text, piece);
      e.HasText = true;
    }
  }
  TElement& At(int index) { return elements_[index]; }
  const TElement& At(int index) const { return elements_[index]; }

private:
  std::vector<TElement> elements_;
  std::size_t count_ = 0;
};

class TTreeNode {
public:
  TTreeNode(const TProductTree& tree, int index) : tree_(tree), e_(tree.At(index)) {}
  const std::string& Name() const { return e_.Name; }
  const TNameFacts* Facts() const { return e_.Facts; }
  bool IsNamed(std::string_view name) const { return SameText(e_.Name, name); }
  std::string_view GetText() const { return e_.HasText ? TrimmedText(e_.Text) : std::string_view(); }
  std::string GetAttribute(std::string_view name, std::string_view def = {}) const {
    for (const auto& a : e_.Attributes)
      if (SameText(a.Name, name)) return a.Value;
    return std::string(def);
  }
  bool HasAttribute(std::string_view name) const {
    for (const auto& a : e_.Attributes)
      if (SameText(a.Name, name)) return true;
    return false;
  }
  bool HasElementChildren() const { return e_.FirstChild >= 0; }
  template <typename F>
  void ForEachElement(F&& f) const {
    for (int c = e_.FirstChild; c >= 0; c = tree_.At(c).Next) f(TTreeNode(tree_, c));
  }

private:
  const TProductTree& tree_;
  const TProductTree::TElement& e_;
};

// A file cut short (a transfer that broke off) would import as far as it
// got and pass for a complete one: the import refuses it at the end of the
// data, naming the element left open.  (The reader itself refuses a wrong
// end tag: the import sets MatchEndTags.)
[[noreturn]] void CutShort(const TNorvXMLReader& r, std::string_view open) {
  throw ENorvXMLParserException("Unexpected end of the file: the element \"" + std::string(open) +
                                "\" is not closed; the file may be cut short.\r\nLine: " + std::to_string(r.Line()));
}

}  // namespace

namespace {

enum class TTextKind { Plain, DigitsOnly, Gender, YesNo };

// The kind of text an element holds; asked for every text of an import, so
// one hash look-up.
TTextKind TextKindOf(std::string_view element) {
  static const auto kinds = [] {
    std::unordered_map<std::string, TTextKind, TextHash, TextEqual> m;
    for (const auto& name : kDigitsOnly) m.emplace(name, TTextKind::DigitsOnly);
    m.emplace("Gender", TTextKind::Gender);
    for (const char* name : YesNoElements()) m.emplace(name, TTextKind::YesNo);
    return m;
  }();
  const auto it = kinds.find(element);
  return it == kinds.end() ? TTextKind::Plain : it->second;
}

// The part of a product that an element of the product itself holds.
enum class TPartKind {
  Other,
  GeneralInfo,
  DollSpecificInfo,
  AdditionalFields,
  Assortment,
  Battery,
  Material,
  ComponentsNorthAmerica,
  ComponentsEurope,
  ComponentsOtherRegions,
  Measurements,
  AddressInfo,
  AdditionalFactory,
  Picture,
  PictureData,
};

TPartKind PartKindOf(std::string_view element) {
  static const auto kinds = [] {
    std::unordered_map<std::string, TPartKind, TextHash, TextEqual> m;
    m.emplace("GeneralInfo", TPartKind::GeneralInfo);
    m.emplace("DollSpecificInfo", TPartKind::DollSpecificInfo);
    m.emplace("AdditionalFields", TPartKind::AdditionalFields);
    m.emplace("Assortment", TPartKind::Assortment);
    m.emplace("Battery", TPartKind::Battery);
    m.emplace("Material", TPartKind::Material);
    m.emplace("ComponentBreakdown_NorthAmerica", TPartKind::ComponentsNorthAmerica);
    m.emplace("ComponentBreakdown_Europe", TPartKind::ComponentsEurope);
    m.emplace("ComponentBreakdown_OtherRegions", TPartKind::ComponentsOtherRegions);
    m.emplace("Measurements", TPartKind::Measurements);
    m.emplace("AddressInfo", TPartKind::AddressInfo);
    m.emplace("AdditionalFactory", TPartKind::AdditionalFactory);
    m.emplace("Picture", TPartKind::Picture);
    m.emplace("PictureData", TPartKind::PictureData);
    return m;
  }();
  const auto it = kinds.find(element);
  return it == kinds.end() ? TPartKind::Other : it->second;
}

enum class TGeneralKind { Plain, Category, Weight, Currency };

TGeneralKind GeneralKindOf(std::string_view element) {
  static const auto kinds = [] {
    std::unordered_map<std::string, TGeneralKind, TextHash, TextEqual> m;
    m.emplace("RVCategory", TGeneralKind::Category);
    for (const auto& name : MaterialWeightFields()) m.emplace(name, TGeneralKind::Weight);
    for (const auto& name : CurrencyAmountFields()) m.emplace(name, TGeneralKind::Currency);
    return m;
  }();
  const auto it = kinds.find(element);
  return it == kinds.end() ? TGeneralKind::Plain : it->second;
}


// Exact bytes: the names of one document repeat letter for letter, so a
// look-up needs no case folding; a name met in another case is one more
// entry, filled by the same case-insensitive rules.
struct TExactHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename T>
using TExactMap = std::unordered_map<std::string, T, TExactHash, std::equal_to<>>;

// The column an element of a name last went into, in one table: products
// share their layout, so the next element of that name usually goes there
// too.  Valid while the import's column cache keeps its generation.
struct TColumnSlot {
  const char* Table = nullptr;  // the table constant the column was found for
  std::uint32_t Generation = 0;
  int Column = -1;
  std::size_t Position = 0;  // the column's value in the row buffer
};

// What the import does with an element of a name, worked out once.
// A group of the Measurements section, by the word after its prefix.
enum class TMeasureKind { Plain, Dimensions, Cube, Weight };

struct TNameFacts {
  TTextKind Text = TTextKind::Plain;
  TGeneralKind General = TGeneralKind::Plain;
  TPartKind Part = TPartKind::Other;
  std::string GeneralField;  // the field a GeneralInfo child goes into
  // A GeneralInfo weight's unit field or an amount's currency field.
  std::string SecondField;
  // As a Measurements group: its kind, its prefix (the name before the
  // kind's word) and the unit fields its UOM goes into.
  TMeasureKind Measure = TMeasureKind::Plain;
  std::string MeasurePrefix;
  std::string UnitFields[2];
  mutable TColumnSlot GeneralColumn;  // of GeneralField in the general table
  mutable TColumnSlot SecondColumn;   // of SecondField
  mutable TColumnSlot OwnColumn;      // of the name itself, in the table last used
  mutable TColumnSlot UnitColumns[2];
  // As an element of a Measurements group: the column of the group's
  // prefix + the name, for the group whose facts PrefixedBy points to.
  mutable const TNameFacts* PrefixedBy = nullptr;
  mutable TColumnSlot PrefixedColumn;
};

TNameFacts FactsOf(std::string_view name) {
  TNameFacts f;
  f.Text = TextKindOf(name);
  f.General = GeneralKindOf(name);
  f.Part = PartKindOf(name);
  f.GeneralField = Translate(GeneralInfoTranslations(), name);
  if (f.General == TGeneralKind::Weight) f.SecondField = f.GeneralField.substr(0, f.GeneralField.size() - 6) + "UOM";
  else if (f.General == TGeneralKind::Currency) f.SecondField = f.GeneralField + "_Currency";
  static const std::pair<const char*, TMeasureKind> groups[] = {
      {"Dimensions", TMeasureKind::Dimensions}, {"Cube", TMeasureKind::Cube}, {"Weight", TMeasureKind::Weight}};
  for (const auto& [word, kind] : groups) {
    const std::size_t p = PrefixBefore(name, word);
    if (p == std::string::npos) continue;
    f.Measure = kind;
    f.MeasurePrefix = std::string(name.substr(0, p));
    if (kind == TMeasureKind::Dimensions) {
      f.UnitFields[0] = f.MeasurePrefix + "DimUOM";
    } else if (kind == TMeasureKind::Cube) {
      f.UnitFields[0] = f.MeasurePrefix + "CubeUOM";
    } else {
      f.UnitFields[0] = f.MeasurePrefix + "WeightUOM";
      f.UnitFields[1] = f.MeasurePrefix + "NetWeightUOM";
    }
    break;
  }
  return f;
}

}  // namespace

// The scratch of one product's row, kept from product to product so that
// its strings and lists keep their room.
struct TRVProductRowScratch {
  // Per position, the value's text: a view of the row's old text, of the
  // null text or of the product node's own text (all outlive the writer),
  // or, when Owned >= 0, the import's own string of that index.
  struct TCell {
    std::string_view Text;
    int Owned = -1;
  };
  std::vector<TCell> Cells;
  std::vector<std::string> Owned;
  std::string OldRow;  // a copy of the row's text as the writer found it
};

// What one streaming import has worked out: column indexes by table and
// field, valid while the grid's columns are not re-sorted (the importer
// clears them whenever it ends an update), and the facts of every element
// name met.
struct TRVImportColumnCache {
  using TFields = TExactMap<int>;
  // A product touches a handful of tables: a short list beats a hash.
  std::vector<std::pair<std::string, TFields>> tables;
  TExactMap<TNameFacts> names;
  // The row being written, kept for the next product.
  TRVProductRowScratch Row;
  // Moves on whenever the columns may have moved: every slot of an older
  // generation is stale.
  std::uint32_t Generation = 1;
  TFields& Table(std::string_view name) {
    for (auto& t : tables)
      if (t.first == name) return t.second;
    for (auto& t : tables)
      if (SameText(t.first, name)) return t.second;
    return tables.emplace_back(std::string(name), TFields()).second;
  }
  const TNameFacts& Facts(std::string_view name) {
    auto it = names.find(name);
    if (it == names.end()) it = names.emplace(std::string(name), FactsOf(name)).first;
    return it->second;
  }
  void Clear() {
    tables.clear();
    ++Generation;
  }
};

// One product's cells.  They are gathered by column position and packed
// into the row's buffer once (Finish), not set through the grid's cursor
// cell by cell: the cursor resets, unpacks and packs every column of the
// row for each product, which the import would pay once per product for
// about as many columns as the product fills.  The row ends up exactly as
// the cursor would have left it.  Columns are added as they are met (only
// for names that are plain identifiers).  Nothing else writes the row
// between the writer's start and Finish.
class TRVProductRowWriter {
public:
  TRVProductRowWriter(TRVProductDataGrid& grid, int row, TRVImportColumnCache* cache, TRVProductRowScratch& scratch)
      : grid_(grid), row_(row), cache_(cache), cells_(scratch.Cells), owned_(scratch.Owned), oldRow_(scratch.OldRow) {
    Load();
  }

  int Column(std::string_view table, std::string_view field, TRVDataType type = dtUnknown) {
    TRVImportColumnCache::TFields* fields = nullptr;
    if (cache_) {
      fields = &cache_->Table(table);
      const auto f = fields->find(field);
      if (f != fields->end()) return f->second;
    }
    if (!IsSafeColumnName(field)) {
      Norv_DebugStr("Product import: element name refused as a column: " + std::string(field));
      return -1;
    }
    int col = grid_.IndexOfColumn(table, field);
    if (col < 0) col = grid_.AddColumn(std::string(table), std::string(field), type);
    if (fields) fields->emplace(std::string(field), col);
    return col;
  }
  // The same through the slot of an element's name (none: no slot).
  int Column(const char* table, std::string_view field, TColumnSlot* slot) {
    if (!slot || !cache_) return Column(table, field);
    if (Valid(*slot, table)) return slot->Column;
    const int col = Column(table, field);
    if (col >= 0) *slot = {table, cache_->Generation, col, ColumnPosition(col)};
    return col;
  }
  void Set(std::string_view table, std::string_view field, std::string_view value) {
    const int col = Column(table, field);
    if (col >= 0) SetColumn(col, value);
  }
  void Set(const char* table, std::string_view field, std::string_view value, TColumnSlot* slot) {
    const int col = Column(table, field, slot);
    if (col >= 0) SetColumn(col, value);
  }
  // The same for a text of the product's node, which outlives the writer:
  // the row takes it without a copy.
  void SetNodeText(const char* table, std::string_view field, std::string_view text, TColumnSlot* slot) {
    std::size_t pos;
    if (slot && cache_ && Valid(*slot, table)) {
      pos = slot->Position;
      if (pos >= used_) Grow(pos + 1);
    } else {
      const int col = Column(table, field, slot);
      if (col < 0) return;
      pos = Position(col);
    }
    CheckCellValue(text, "SetCell");
    cells_[pos] = {text, -1};
  }
  void SetItem(const char* table, std::string_view field, std::string_view value, int item, TColumnSlot* slot) {
    const int col = Column(table, field, slot);
    if (col < 0) return;
    if (item == 0) return SetColumn(col, value);
    CheckCellValue(value, "SetDataInCol");
    std::string& cell = OwnedCell(col);
    // A null cell takes its items as an empty one does (the same text),
    // without being split first.
    if (cell == grid_.NullValue()) cell.clear();
    SetItemInCell(cell, value, item, grid_.NullValue());
  }
  // As the grid's SetCell would.
  void SetColumn(int col, std::string_view value) {
    CheckCellValue(value, "SetCell");
    OwnedCell(col).assign(value);
  }
  // Packs the values into the row's buffer, one value for every column.
  void Finish() {
    Grow(static_cast<std::size_t>(grid_.ColumnCount()));
    std::size_t len = 1;
    for (std::size_t p = 0; p < used_; ++p) len += Text(p).size() + 1;
    // Most values are a few bytes (the null text is one): copied inline.
    std::string buffer(len, kRowEnd);
    char* out = buffer.data();
    for (std::size_t p = 0; p < used_; ++p) {
      const std::string_view text = Text(p);
      xmlchars::CopyBytes(out, text.data(), text.size());
      out += text.size();
      *out++ = kValueEnd;
    }
    assert(out == buffer.data() + len - 1);
    grid_.GetRows().SetRowText(row_, std::move(buffer));
  }
  // True when the slot gives the column without its field's name.
  bool Holds(const TColumnSlot& slot, const char* table) const { return cache_ && Valid(slot, table); }

private:
  // The row's values as the cursor would unpack them: a value per column
  // up to the row's end, the null text for those the row lacks, and a last
  // stretch without its $1F still a value.
  void Load() {
    grid_.SetCurrentRow(-1);  // changes under the cursor reach the buffer first
    used_ = 0;
    ownedUsed_ = 0;
    Grow(static_cast<std::size_t>(grid_.ColumnCount()));
    oldRow_.assign(grid_.GetRows().GetRowText(row_));
    const std::string_view text = oldRow_;
    std::size_t pos = 0, start = 0;
    for (std::size_t i = 0; i < text.size() && pos < used_; ++i) {
      if (text[i] == kValueEnd) {
        cells_[pos++].Text = text.substr(start, i - start);
        start = i + 1;
      } else if (text[i] == kRowEnd) {
        break;
      }
    }
    if (pos < used_) {
      std::size_t end = text.find(kRowEnd, start);
      if (end == std::string_view::npos) end = text.size();
      if (end > start && text.find(kValueEnd, start) == std::string_view::npos)
        cells_[pos].Text = text.substr(start, end - start);
    }
  }
  // Values for the first n positions, the new ones null.
  void Grow(std::size_t n) {
    if (cells_.size() < n) cells_.resize(n);
    for (; used_ < n; ++used_) cells_[used_] = {grid_.NullValue(), -1};
  }
  bool Valid(const TColumnSlot& slot, const char* table) const {
    return slot.Table == table && slot.Generation == cache_->Generation;
  }
  std::size_t ColumnPosition(int col) const { return static_cast<std::size_t>(grid_.GetColumn(col).Position()); }
  std::size_t Position(int col) {
    const std::size_t pos = ColumnPosition(col);
    if (pos >= used_) Grow(pos + 1);
    return pos;
  }
  // The import's own string for the column's value, holding that value.
  std::string& OwnedCell(int col) {
    TRVProductRowScratch::TCell& cell = cells_[Position(col)];
    if (cell.Owned < 0) {
      if (ownedUsed_ == owned_.size()) owned_.emplace_back();
      cell.Owned = static_cast<int>(ownedUsed_++);
      owned_[cell.Owned].assign(cell.Text);
    }
    return owned_[cell.Owned];
  }
  std::string_view Text(std::size_t p) const {
    const TRVProductRowScratch::TCell& cell = cells_[p];
    return cell.Owned >= 0 ? std::string_view(owned_[cell.Owned]) : cell.Text;
  }

  TRVProductDataGrid& grid_;
  int row_;
  TRVImportColumnCache* cache_;
  std::vector<TRVProductRowScratch::TCell>& cells_;
  std::vector<std::string>& owned_;
  std::string& oldRow_;
  std::size_t used_ = 0;       // positions of cells_ that belong to the row
  std::size_t ownedUsed_ = 0;  // strings of owned_ that hold a value of the row
};

namespace {

// The slot of an element's own name; none for a DOM element.
template <typename TNode>
TColumnSlot* OwnSlot(const TNode& node) {
  return node.Facts() ? &node.Facts()->OwnColumn : nullptr;
}

}  // namespace

namespace {

std::string AdjustText(TTextKind kind, std::string_view text) {
  switch (kind) {
    case TTextKind::DigitsOnly:
      return Norv_DigitsOnly(text);
    case TTextKind::Gender:
      return SameText(TrimmedText(text), "unisex") ? "both" : std::string(text);
    case TTextKind::YesNo:
      return (!text.empty() && (text[0] == 'T' || text[0] == 't')) || text == "1" ? "y" : "n";
    case TTextKind::Plain:
      break;
  }
  return std::string(text);
}

}  // namespace

std::string AdjustProductXmlText(std::string_view element, const std::string& text) {
  return AdjustText(TextKindOf(element), text);
}

bool IsSafeColumnName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// ---- Substitution lists -----------------------------------------------------------

int TRVXmlFeedSubList::Add(const std::string& key, const TGUID& id) {
  const int index = IndexOf(key);
  if (index >= 0) {
    At(index).ID = id;
    return index;
  }
  return AddRecord({key, id});
}

TGUID TRVXmlFeedSubList::Lookup(const std::string& key) const {
  const int index = IndexOf(key);
  return index < 0 ? TGUID{} : At(index).ID;
}

int TRVXmlFeedSubList::IndexOf(const std::string& key) const {
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (SameText(records_[i].Key, key)) return static_cast<int>(i);
  return -1;
}

void TRVXmlFeedSubList::SaveToStream(TStream& stream) const {
  stream.WriteI32(Count());
  for (const auto& r : records_) {
    Norv_WriteWordStr(r.Key, stream);
    WriteGUID(stream, r.ID);
  }
}

void TRVXmlFeedSubList::LoadFromStream(TStream& stream) {
  records_ = ReadCountedItems(stream, 18, [](TStream& s) {
    TRVXMLSub sub;
    sub.Key = Norv_ReadWordStr(s);
    sub.ID = ReadGUID(s);
    return sub;
  });
}

// ---- Reading the stream -------------------------------------------------------------

TRVXmlFeeder::TRVXmlFeeder() = default;
TRVXmlFeeder::~TRVXmlFeeder() = default;

void TRVXmlFeeder::Progress(const std::string& name, const TNorvXMLAttributeList* attrs, std::int64_t pos,
                            std::int64_t size) {
  if (!OnReadProgress) return;
  std::string text = name;
  if (attrs)
    for (const auto& a : attrs->Items()) text += " " + a.Value;
  OnReadProgress(text, pos, size);
}

std::string TRVXmlFeeder::ReadDatabaseName(TStream& stream) {
  // Reset on every call: a file without the element must not answer the
  // name an earlier file gave.
  databaseName_.clear();
  TNorvXMLReader reader;
  reader.OnStartTag = [&](TNorvXMLReader& r, const std::string&, const std::string& name,
                          const TNorvXMLAttributeList* attrs, bool) {
    if (!SameText(name, "RVDatabase")) return;
    if (attrs) databaseName_ = attrs->GetValue("DBName");
    r.Stop();
  };
  reader.Parse(stream);
  return databaseName_;
}

void TRVXmlFeeder::ReadAddressesAndCategories(TStream& stream, TNorvXMLDom& addresses,
                                              std::vector<std::string>& categoryNames) {
  addresses.Clear();
  TNorvXMLNode* root = addresses.AddElement("Addresses", nullptr, "");
  TNorvXMLNode* current = nullptr;  // inside an address
  int addressDepth = 0;
  bool inProduct = false, categoryTaken = false, inCategory = false;
  std::string categoryText;

  TNorvXMLReader reader;
  reader.MatchEndTags = true;
  reader.OnStartTag = [&](TNorvXMLReader& r, const std::string&, const std::string& name,
                          const TNorvXMLAttributeList* attrs, bool isEmpty) {
    if (cancelled_) r.Stop();
    if (current) {
      // Empty tags inside an address are kept when they carry attributes
      // (a contact written as an empty element is still a contact).
      if (isEmpty && (!attrs || attrs->Empty())) return;
      TNorvXMLNode* child = current->AddElement(name, attrs, "");
      child->NodeType = ntElement;
      if (!isEmpty) {
        current = child;
        ++addressDepth;
      }
      return;
    }
    if (SameText(name, "Address")) {
      Progress(name, attrs, r.GetStreamPosition(), r.GetStreamSize());
      TNorvXMLNode* address = root->AddElement(name, attrs, "");
      address->NodeType = ntElement;
      if (!isEmpty) {
        current = address;
        addressDepth = 1;
      }
    } else if (SameText(name, "Product")) {
      Progress(name, attrs, r.GetStreamPosition(), r.GetStreamSize());
      inProduct = !isEmpty;
      categoryTaken = false;
    } else if (inProduct && !categoryTaken && !isEmpty && SameText(name, "RVCategory")) {
      inCategory = true;
      categoryText.clear();
    }
  };
  reader.OnText = [&](TNorvXMLReader&, std::string_view text) {
    if (current) current->Text += XMLDecodeCharRefs(text);
    else if (inCategory) categoryText += XMLDecodeCharRefs(text);
  };
  reader.OnEndTag = [&](TNorvXMLReader&, const std::string&, const std::string& name) {
    if (current) {
      current = --addressDepth > 0 ? static_cast<TNorvXMLNode*>(current->GetParent()) : nullptr;
      return;
    }
    if (inCategory && SameText(name, "RVCategory")) {
      inCategory = false;
      if (!Trim(categoryText).empty()) {
        categoryNames.push_back(Trim(categoryText));
        categoryTaken = true;
      }
    } else if (SameText(name, "Product")) {
      inProduct = false;
    }
  };
  reader.OnEndDoc = [&](TNorvXMLReader& r, bool stopped) {
    if (!stopped && r.Depth() != 0) CutShort(r, r.CurrentElement());
  };
  reader.Parse(stream);

  root->SortChildren([](const TvknNode& a, const TvknNode& b) {
    const auto& x = static_cast<const TNorvXMLNode&>(a);
    const auto& y = static_cast<const TNorvXMLNode&>(b);
    int c = CompareText(x.Name, y.Name);
    if (c == 0) c = CompareText(x.GetAttribute("CompanyType"), y.GetAttribute("CompanyType"));
    if (c == 0) c = CompareText(x.GetAttribute("CompanyName"), y.GetAttribute("CompanyName"));
    return c;
  });
  for (int i = 0; i < root->ChildCount(); ++i)
    root->GetChild(i)->SortChildren([](const TvknNode& a, const TvknNode& b) {
      const auto& x = static_cast<const TNorvXMLNode&>(a);
      const auto& y = static_cast<const TNorvXMLNode&>(b);
      if (!x.IsNamed("Contact") || !y.IsNamed("Contact")) return 0;
      return CompareText(x.GetAttribute("ContactName"), y.GetAttribute("ContactName"));
    });
  Norv_SortUnique(categoryNames);
}

// The substitution lists and picture folder belong to one call only: a
// later ImportProductNode on its own must not see a list that is gone.
struct TRVXmlFeeder::CallScope {
  explicit CallScope(TRVXmlFeeder& f) : feeder(f) {}
  ~CallScope() {
    feeder.addressSubs_ = nullptr;
    feeder.categorySubs_ = nullptr;
    feeder.pictureFolder_.clear();
    feeder.columnCache_.reset();
  }
  TRVXmlFeeder& feeder;
};

// Collects the products of a parse into one-product documents and imports
// them; onFull decides, when the grid holds maxRows rows, whether the parse
// stops (false) or goes on with a fresh grid (true).
int TRVXmlFeeder::Collect(TStream& stream, TRVProductDataGrid& grid, int skip, int maxRows,
                          const std::function<bool(TRVProductDataGrid&)>& onFull) {
  grid.SetNullValue(kNullText);
  columnCache_ = std::make_unique<TRVImportColumnCache>();
  TProductTree tree;
  int current = -1;  // the element being read, -1 outside a product
  int counter = -1, imported = 0;
  // The reader checks that each end tag closes its element, so that a file
  // with a wrong end tag is refused rather than imported as far as it goes.
  TNorvXMLReader reader;
  reader.MatchEndTags = true;

  // The grid stays in update mode for a whole chunk, not only for each
  // product: ending an update re-sorts columns and rows, which is needed
  // only after a product brought new columns (so that column look-ups stay
  // binary searches) and at the end of the chunk.
  const auto finishProduct = [&](TNorvXMLReader& r) {
    if (!grid.Updating()) grid.BeginUpdate();
    const int columns = grid.ColumnCount();
    ImportProduct(TTreeNode(tree, 0), grid, {}, {});
    if (grid.ColumnCount() != columns) {
      grid.EndUpdate();
      grid.BeginUpdate();
      columnCache_->Clear();
    }
    ++imported;
    current = -1;
    if (cancelled_) {
      r.Stop();
    } else if (grid.RowCount() >= maxRows) {
      grid.EndUpdate();
      columnCache_->Clear();
      if (!onFull(grid)) r.Stop();
    }
  };
  reader.OnStartTag = [&](TNorvXMLReader& r, const std::string&, const std::string& name,
                          const TNorvXMLAttributeList* attrs, bool isEmpty) {
    if (current < 0) {
      if (SameText(name, "Product")) {
        Progress(name, attrs, r.GetStreamPosition(), r.GetStreamSize());
        if (++counter >= skip) {
          tree.Clear();
          current = tree.Add(-1, "Product", attrs);
          if (!tree.At(current).Facts) tree.At(current).Facts = &columnCache_->Facts("Product");
          if (isEmpty) finishProduct(r);
        }
      }
      return;
    }
    if (isEmpty) return;
    current = tree.Add(current, name, attrs);
    if (!tree.At(current).Facts) tree.At(current).Facts = &columnCache_->Facts(name);
  };
  reader.OnText = [&](TNorvXMLReader& r, std::string_view raw) {
    if (current < 0) return;
    TProductTree::TElement& e = tree.At(current);
    const TTextKind kind = e.Facts->Text;
    const bool refs = r.TokenMayHoldAmpersand() && raw.find("&#") != std::string_view::npos;
    if (kind == TTextKind::Plain && !refs) {
      TProductTree::AddText(e, raw);  // most texts: taken as they stand
      return;
    }
    std::string text = AdjustText(kind, raw);
    if (text.find("&#") != std::string::npos) text = XMLDecodeCharRefs(text);
    TProductTree::AddText(e, text);
  };
  reader.OnEndTag = [&](TNorvXMLReader& r, const std::string&, const std::string&) {
    if (current < 0) return;
    const int parent = tree.At(current).Parent;
    if (parent < 0) finishProduct(r);
    else current = parent;
  };
  reader.OnEndDoc = [&](TNorvXMLReader& r, bool stopped) {
    if (!stopped && r.Depth() != 0) CutShort(r, r.CurrentElement());
  };
  try {
    reader.Parse(stream);
  } catch (...) {
    if (grid.Updating()) grid.EndUpdate();
    throw;
  }
  if (grid.Updating()) grid.EndUpdate();
  return imported;
}

int TRVXmlFeeder::ImportProducts(TStream& stream, const TRVXmlFeedSubList& addressSubs,
                                 const TRVXmlFeedSubList& categorySubs, TRVProductDataGrid& grid, int skip,
                                 int maxRows, const std::string& pictureFolder) {
  cancelled_ = false;
  refusedPictures_ = 0;
  addressSubs_ = &addressSubs;
  categorySubs_ = &categorySubs;
  pictureFolder_ = pictureFolder;
  const CallScope scope(*this);
  return Collect(stream, grid, skip, maxRows, [](TRVProductDataGrid&) { return false; });
}

int TRVXmlFeeder::ImportProductChunks(TStream& stream, const TRVXmlFeedSubList& addressSubs,
                                      const TRVXmlFeedSubList& categorySubs, TRVProductDataGrid& grid,
                                      int maxRows, const std::string& pictureFolder,
                                      const std::function<void(TRVProductDataGrid& chunk)>& onChunk) {
  cancelled_ = false;
  refusedPictures_ = 0;
  addressSubs_ = &addressSubs;
  categorySubs_ = &categorySubs;
  pictureFolder_ = pictureFolder;
  maxRows = std::max(maxRows, 1);
  const CallScope scope(*this);
  grid.Clear();
  const int total = Collect(stream, grid, 0, maxRows, [&](TRVProductDataGrid& full) {
    onChunk(full);
    full.Clear();
    full.SetNullValue(kNullText);
    return true;
  });
  if (grid.RowCount() > 0) onChunk(grid);
  return total;
}

std::future<int> ImportProductChunksAsync(TRVXmlFeeder& feeder, TStream& stream,
                                          const TRVXmlFeedSubList& addressSubs,
                                          const TRVXmlFeedSubList& categorySubs, TRVProductDataGrid& grid,
                                          int maxRows, const std::string& pictureFolder,
                                          std::function<void(TRVProductDataGrid& chunk)> onChunk) {
  return std::async(std::launch::async, [&feeder, &stream, &addressSubs, &categorySubs, &grid, maxRows,
                                         pictureFolder, onChunk = std::move(onChunk)]() {
    return feeder.ImportProductChunks(stream, addressSubs, categorySubs, grid, maxRows, pictureFolder, onChunk);
  });
}

// ---- One product ---------------------------------------------------------------------

template <typename TNode>
void TRVXmlFeeder::ImportPicture(const TNode& child, TRVProductDataGrid& grid, TRVProductRowWriter& w,
                                 const std::string& model, const std::string& dash, bool packed) {
  std::string name = Trim(child.GetAttribute("Name"));
  if (name.empty()) name = kMainPictureField;
  if (!IsSafeColumnName(name)) {
    Norv_DebugStr("Product import: picture name refused: " + name);
    return;
  }
  std::string data;
  if (packed) {
    data = child.GetText();
  } else {
    const std::string text = Trim(child.GetText());
    TRVPictureInfo info;
    info.TableName = kMasterGeneralTable;
    info.ModelNumber = model;
    info.DashCode = dash;
    info.FieldName = name;
    const bool web = SameText(std::string_view(text).substr(0, 7), "http://") ||
                     SameText(std::string_view(text).substr(0, 8), "https://");
    const auto refuse = [&](const std::string& why) {
      ++refusedPictures_;
      Norv_DebugStr("Product import: picture " + why + ": " + text);
    };
    if (web) {
      if (!Pictures) return refuse("skipped without a picture handler");
      auto fetched = Pictures->FetchPicture(text, info);
      if (!fetched) return;  // a failed fetch leaves picture and caption alone
      data = std::move(*fetched);
    } else {
      // A local picture is taken only relative to the picture folder: no
      // other scheme, no absolute path, nothing that leads out of it.
      if (text.find("://") != std::string::npos || text.empty()) return refuse("refused");
      std::string path;
      try {
        path = ResolveInside(ExcludeTrailingSeparators(pictureFolder_), text, TNameCase::IgnoreCase);
      } catch (const EPathRefused&) {
        return refuse("refused (outside the picture folder)");
      }
      std::error_code ec;
      if (pictureFolder_.empty() || !std::filesystem::is_regular_file(path, ec)) return refuse("not found");
      if (!Pictures) return refuse("skipped without a picture handler");
      data = Pictures->PackPictureFile(path, info);
    }
  }
  const int col = grid.IndexOfColumn(kTblPicture, name);
  w.SetColumn(col >= 0 ? col : grid.AddPictureColumn(name), data);

  const std::string caption = child.GetAttribute("Caption");
  if (!Trim(caption).empty() && name.size() >= 8 && SameText(std::string_view(name).substr(0, 8), "Picture_"))
    w.Set(kTblGeneral, "PictureCaption_" + Trim(name.substr(8)), caption);
}

void TRVXmlFeeder::ImportProductNode(const TNorvXMLNode& node, TRVProductDataGrid& grid,
                                     const std::string& modelNumber, const std::string& dashCode) {
  ImportProduct(TDomNode(node), grid, modelNumber, dashCode);
}

template <typename TNode>
void TRVXmlFeeder::ImportProduct(const TNode& node, TRVProductDataGrid& grid, const std::string& modelNumber,
                                 const std::string& dashCode) {
  std::string model = modelNumber, dash = dashCode;
  if (model.empty()) {
    model = node.GetAttribute("ModelNumber");
    dash = node.GetAttribute("DashCode");
  }
  const int row = grid.AddKeyRow(model, dash, true);
  const TRVGridUpdate update(grid);
  {
    TRVProductRowScratch ownRow;
    TRVProductRowWriter w(grid, row, columnCache_.get(), columnCache_ ? columnCache_->Row : ownRow);
    const std::string status = LowerCase(Trim(node.GetAttribute("status")));
    int statusCode = 0;
    if (status == "closeout") statusCode = 1;
    else if (status == "inactive") statusCode = 2;
    else if (status == "delete") statusCode = 3;
    int asst = 1, batt = 1, mat = 1, compNA = 1, compEU = 1, compOther = 1, factory = 1;
    // Without substitution lists (a batch file's overrides, which name this
    // database's own identifiers) the identifiers are kept as they are.
    const auto subText = [](const TRVXmlFeedSubList* subs, const std::string& key) {
      return subs ? GUIDToString(subs->Lookup(key)) : Trim(key);
    };
    // Items are numbered by their order; an item that says its Position
    // (as the exporter writes it) takes that place, so items the exporter
    // left out as empty keep the later ones where they were.
    const auto itemIndex = [](const TNode& item, int& counter) {
      std::int32_t pos = -1;
      if (TryStrToInt(Trim(item.GetAttribute("Position")), pos) && pos >= 0 && pos < 100000 && pos + 1 >= counter)
        counter = pos + 1;
      return counter++;
    };
    const auto items = [&](const TNode& item, const char* table, int& counter,
                           const std::vector<TRVXmlFeedTranslation>* names) {
      const int n = itemIndex(item, counter);
      item.ForEachElement([&](const TNode& c) {
        if (names) w.SetItem(table, Translate(*names, c.Name()), c.GetText(), n, nullptr);
        else w.SetItem(table, c.Name(), c.GetText(), n, OwnSlot(c));
      });
    };

    // The facts of an element's name (a DOM element's are worked out here).
    const auto factsOf = [&](const TNode& n, std::optional<TNameFacts>& own) -> const TNameFacts& {
      if (const TNameFacts* known = n.Facts()) return *known;
      if (columnCache_) return columnCache_->Facts(n.Name());
      return own.emplace(FactsOf(n.Name()));
    };
    node.ForEachElement([&](const TNode& child) {
      switch (child.Facts() ? child.Facts()->Part : PartKindOf(child.Name())) {
      case TPartKind::GeneralInfo: {
        child.ForEachElement([&](const TNode& c) {
          std::optional<TNameFacts> own;
          const TNameFacts& facts = factsOf(c, own);
          const std::string& field = facts.GeneralField;
          const TGeneralKind kind = facts.General;
          if (kind == TGeneralKind::Category) {
            w.Set(kTblGeneral, field, subText(categorySubs_, std::string(c.GetText())), &facts.GeneralColumn);
          } else if (kind == TGeneralKind::Weight) {
            w.SetNodeText(kTblGeneral, field, c.GetText(), &facts.GeneralColumn);
            std::string uom = Trim(c.GetAttribute("UOM"));
            if (uom.empty() || SameText(uom, "lb")) uom = "lbs";
            w.Set(kTblGeneral, facts.SecondField, uom, &facts.SecondColumn);
          } else if (kind == TGeneralKind::Currency) {
            w.SetNodeText(kTblGeneral, field, c.GetText(), &facts.GeneralColumn);
            w.Set(kTblGeneral, facts.SecondField, CurrencyText(c.GetAttribute("currency", "US$")), &facts.SecondColumn);
          } else {
            w.SetNodeText(kTblGeneral, field, c.GetText(), &facts.GeneralColumn);
          }
        });
        break;
      }
      case TPartKind::DollSpecificInfo: {
        child.ForEachElement([&](const TNode& c) { w.SetNodeText(kTblDolls, c.Name(), c.GetText(), OwnSlot(c)); });
        break;
      }
      case TPartKind::AdditionalFields: {
        child.ForEachElement([&](const TNode& c) { w.SetNodeText(kTblExtras, c.Name(), c.GetText(), OwnSlot(c)); });
        break;
      }
      case TPartKind::Assortment: {
        items(child, kTblAssortments, asst, nullptr);
        break;
      }
      case TPartKind::Battery: {
        items(child, kTblBattery, batt, nullptr);
        break;
      }
      case TPartKind::Material: {
        items(child, kTblMaterials, mat, nullptr);
        break;
      }
      case TPartKind::ComponentsNorthAmerica: {
        child.ForEachElement([&](const TNode& c) { items(c, kTblComponent, compNA, nullptr); });
        break;
      }
      case TPartKind::ComponentsEurope: {
        child.ForEachElement([&](const TNode& c) {
          items(c, kTblComponentEUR, compEU, &EuropeComponentTranslations());
        });
        break;
      }
      case TPartKind::ComponentsOtherRegions: {
        child.ForEachElement([&](const TNode& c) {
          items(c, kTblComponentOther, compOther, &OtherComponentTranslations());
        });
        break;
      }
      case TPartKind::Measurements: {
        // A unit "lb" is stored as "lbs"; other texts of the section are the
        // node's own.
        const auto setLbs = [&](const std::string& field, std::string_view text, TColumnSlot* slot) {
          if (SameText(text, "lb")) w.Set(kTblGeneral, field, "lbs", slot);
          else w.SetNodeText(kTblGeneral, field, text, slot);
        };
        child.ForEachElement([&](const TNode& c) {
          std::optional<TNameFacts> ownGroup;
          const TNameFacts& group = factsOf(c, ownGroup);
          if (group.Measure == TMeasureKind::Plain) return setLbs(c.Name(), c.GetText(), OwnSlot(c));
          if (c.HasAttribute("UOM")) {
            const std::string uom = Lbs(c.GetAttribute("UOM"));
            w.Set(kTblGeneral, group.UnitFields[0], uom, &group.UnitColumns[0]);
            if (group.Measure == TMeasureKind::Weight)
              w.Set(kTblGeneral, group.UnitFields[1], uom, &group.UnitColumns[1]);
          }
          // Each element goes into prefix + its name; in a weight group its
          // own unit names the gross weight's unit.
          c.ForEachElement([&](const TNode& g) {
            std::optional<TNameFacts> own;
            const TNameFacts& facts = factsOf(g, own);
            if (facts.PrefixedBy != &group) {
              facts.PrefixedBy = &group;
              facts.PrefixedColumn = {};
            }
            std::string field;
            if (!w.Holds(facts.PrefixedColumn, kTblGeneral)) field = group.MeasurePrefix + g.Name();
            setLbs(field, g.GetText(), &facts.PrefixedColumn);
            if (group.Measure != TMeasureKind::Weight) return;
            const std::string uom = Trim(g.GetAttribute("UOM"));
            if (!uom.empty()) w.Set(kTblGeneral, group.UnitFields[0], Lbs(uom), &group.UnitColumns[0]);
          });
        });
        break;
      }
      case TPartKind::AddressInfo: {
        child.ForEachElement([&](const TNode& c) {
          w.Set(kTblGeneral, c.Name(), subText(addressSubs_, Trim(c.GetText())));
        });
        break;
      }
      case TPartKind::AdditionalFactory: {
        if (child.HasElementChildren()) {
          int n = 1;
          child.ForEachElement([&](const TNode& c) {
            w.SetItem(kTblFactories, c.Name(), subText(addressSubs_, Trim(c.GetText())), n++, OwnSlot(c));
          });
        } else if (!Trim(child.GetText()).empty()) {
          // The exporter's form: one leaf per factory.
          w.SetItem(kTblFactories, kExtraFactoryField, subText(addressSubs_, Trim(child.GetText())), factory++,
                    nullptr);
        }
        break;
      }
      case TPartKind::Picture: {
        ImportPicture(child, grid, w, model, dash, false);
        break;
      }
      case TPartKind::PictureData: {
        ImportPicture(child, grid, w, model, dash, true);
        break;
      }
      case TPartKind::Other:
        break;
      }
    });
    w.Finish();

    if (!status.empty()) {
      if (grid.IndexOfColumn("*", "stdRVStatus") < 0) grid.AddColumn(kTblGeneral, "stdRVStatus", dtInteger);
      const std::uint16_t word = grid.GetStatus(row);
      grid.SetStatus(row, static_cast<std::uint16_t>((statusCode << 8) | (word & 0xFF)));
    }
  }
}

}  // namespace rv
