/*
 * Reads a CSV file line by line and lets an import script turn each line into a product row and
 * into company and contact addresses. Import resets the state of a pass and loads the file; DoRow
 * runs the script's routines, whose calls come back through the functions bound in Register.
 * Addresses are gathered per line, then matched against the companies already known, so repeated
 * ones share an identifier. An address pass has to come before the first product pass, because it
 * creates the list that later passes search.
 */
#include "client/CSVImporter.h"

#include <algorithm>
#include <filesystem>

#include "core/base/Guid.h"
#include "core/base/TextTrim.h"
#include "core/data/PictureInfo.h"
#include "core/data/RVConstants.h"
#include "output/export/CSVUtils.h"
#include "platform/check/Invariant.h"
#include "platform/script/Engine.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"
#include "platform/text/PathGuard.h"
#include "sheets/calc/RVCalcLibrary.h"
#include "sheets/calc/ScriptTracer.h"
#include "sheets/controls/RVPictureHolder.h"

namespace rv {

using script::CallContext;
using script::ScriptFault;
using script::Value;

namespace {

std::string Arg(CallContext& c, std::size_t i) { return c.Arg(i).ToString(c.engine.Formats()); }

// The text of argument i, read in place when it is a string already (the
// usual case: a literal or CSVData's answer); spare holds any other kind's
// text.
std::string_view ArgText(CallContext& c, std::size_t i, std::string& spare) {
  // The returned view points into the argument or into spare, so it may be used only while both
  // are alive.
  const Value& value = c.Arg(i);
  if (value.IsString()) return value.RawString();
  spare = value.ToString(c.engine.Formats());
  return spare;
}

bool StartsText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// "\n" typed into a field, in either case, is a line break.
std::string LineBreaks(std::string text) {
  // After a replacement the search goes on behind the inserted break. A backslash followed by
  // another character, or ending the text, stays as it is.
  for (std::size_t p = 0; (p = text.find('\\', p)) != std::string::npos;) {
    if (p + 1 < text.size() && (text[p + 1] == 'n' || text[p + 1] == 'N')) {
      text.replace(p, 2, "\r\n");
      p += 2;
    } else {
      ++p;
    }
  }
  return text;
}

// The child element of that name, made when missing.
TNorvXMLNode* Child(TNorvXMLNode& parent, std::string_view name) {
  if (TNorvXMLNode* child = parent.FindChild(name)) return child;
  TNorvXMLNode* child = parent.AddElement(name);
  child->NodeType = ntElement;
  return child;
}

void SetAttribute(TNorvXMLNode& node, std::string_view name, std::string value) {
  if (TNorvXMLAttribute* attribute = node.FindAttribute(name)) attribute->Value = std::move(value);
  else node.AddAttribute(name, std::move(value));
}

// The child elements of part whose name starts with prefix, with their
// trimmed texts: what Contains compares.
struct TFieldText {
  // Views into the node's own strings, valid only as long as that node is not changed or freed.
  std::string_view Name, Text;
};
using TFieldTexts = std::vector<TFieldText>;

void CollectFields(const TNorvXMLNode& part, std::string_view prefix, TFieldTexts& fields) {
  fields.clear();
  for (int i = 0; i < part.ChildCount(); ++i) {
    const TNorvXMLNode* field = part.GetChildNode(i);
    if (field && StartsText(field->Name, prefix)) fields.push_back({field->Name, TrimView(field->Text)});
  }
}

// Every field exists in whole with the same text (ignoring case).
bool Contains(const TNorvXMLNode& whole, const TFieldTexts& fields) {
  // The test goes one way: extra fields in whole do not matter, and an empty field list agrees
  // with every node.
  for (const TFieldText& field : fields) {
    const TNorvXMLNode* there = whole.FindChild(field.Name);
    if (!there || !SameText(TrimView(there->Text), field.Text)) return false;
  }
  return true;
}

bool Contains(const TNorvXMLNode& whole, const TNorvXMLNode& part, std::string_view prefix) {
  TFieldTexts fields;
  CollectFields(part, prefix, fields);
  return Contains(whole, fields);
}

void AppendLowerCase(std::string& out, const TNorvXMLAttribute* attribute) {
  if (attribute)
    for (char c : attribute->Value) out += AsciiLower(c);
}

std::string CompanyKey(const TNorvXMLNode& address) {
  // The separator keeps type and name apart, so that "ab" with "c" and "a" with "bc" give
  // different keys. A missing attribute adds nothing, and lower case makes the key ignore ASCII
  // case.
  std::string key;
  AppendLowerCase(key, address.FindAttribute("CompanyType"));
  key += '\x01';
  AppendLowerCase(key, address.FindAttribute("CompanyName"));
  return key;
}

// "AddrVendorCompany", "AddrVendorContact" and so on, made once.
const std::string& AddressIDField(std::size_t type, bool contact) {
  // The second index is the bool itself: 0 for the company field, 1 for the contact field.
  static const auto names = [] {
    std::array<std::array<std::string, 2>, kCompanyTypeCount> made;
    for (std::size_t t = 0; t < made.size(); ++t)
      for (const bool isContact : {false, true})
        made[t][isContact] = "Addr" + std::string(CompanyTypeShortNames[t]) + (isContact ? "Contact" : "Company");
    return made;
  }();
  return names[type][contact];
}

std::string NewGUIDText() { return GUIDToString(CreateGUID()); }

void AssignFields(std::vector<std::string>& lines, const std::vector<std::string_view>& fields) {
  // Resizing drops the extra fields of a longer line before, so no old value shows through. The
  // text is copied because the loader's fields are only views.
  lines.resize(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) lines[i].assign(fields[i]);
}

bool IsBlankLine(const std::vector<std::string_view>& fields) {
  for (std::string_view f : fields)
    for (char ch : f)
      if (static_cast<unsigned char>(ch) > ' ') return false;
  // A line of nothing but delimiters also counts as blank. The cast to unsigned above makes bytes
  // from 0x80 up count as text where char is signed.
  return true;
}

}  // namespace

// The functions registered here capture this, and the script's lists are bound by address, so an
// importer has to stay where it was built.
TCSVImporter::TCSVImporter() : scripter_(std::make_unique<script::Engine>()), tracer_(std::make_unique<TScriptTracer>()) {
  Register();
}

// The tracer lets go of the engine before either is destroyed, whatever the order of the members.
TCSVImporter::~TCSVImporter() { tracer_->SetScripter(nullptr); }

// Import compiles when the engine reports no compiled script, so a mistake in the source surfaces
// there and not here.
void TCSVImporter::SetScript(std::string source) { scripter_->SetSource(std::move(source)); }

// Exactly the names of the import scripts' interface, beside the two
// libraries.  The calculation library's one file routine (saving a picture)
// has no host here and refuses; neither library starts a process.
void TCSVImporter::Register() {
  script::Engine& e = *scripter_;
  e.AddLibrary(std::make_shared<TRVCalcLibrary>());
  e.AddLibrary(std::make_shared<TNorvScriptLibrary>());
  e.DefineFunction("SetRVData", 2, [this](CallContext& c) {
    // These strings must outlive the call below, as the views from ArgText may point into them.
    std::string field, value;
    SetRVData(ArgText(c, 0, field), ArgText(c, 1, value));
    return Value();
  });
  e.DefineFunction("CSVData", 1, [this](CallContext& c) {
    std::string column;
    return Value(CSVData(ArgText(c, 0, column)));
  });
  e.DefineFunction("SetAddress", 3, [this](CallContext& c) {
    std::string field, value;
    SetAddress(c.Arg(0).ToInt(), ArgText(c, 1, field), ArgText(c, 2, value));
    return Value();
  });
  e.DefineFunction("LoadPicture", 1, [this](CallContext& c) {
    LoadPicture("Picture", kMainPictureField, Arg(c, 0));
    return Value();
  });
  e.DefineFunction("LoadAltPicture", 2, [this](CallContext& c) {
    LoadPicture("Picture", Trim(Arg(c, 0)), Arg(c, 1));
    return Value();
  });
  e.DefineFunction("AddCategory", 1, [this](CallContext& c) {
    // Names are stored as the script gives them, repeats included; Import sorts and thins them at
    // the end of the pass.
    categories_.push_back(Arg(c, 0));
    return Value();
  });
  const script::ClassInfo* lists = e.FindClass("TStringList");
  RV_ASSERT(lists);
  e.BindObject("Header", Value::Object(&header_, lists));
  e.BindObject("Data", Value::Object(&data_, lists));
  e.BindVariable("DataRow", dataRow_);
  // The company types, numbered from 1 in their order.
  for (int type = 0; type < kCompanyTypeCount; ++type)
    e.DefineConstant(CompanyTypeNames[static_cast<std::size_t>(type)].substr(2), Value(type + 1));
}

void TCSVImporter::Import(const std::string& fileName, int firstRow, std::uint8_t flags, int maxRows) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec))
    throw ECSVImportError("The CSV file " + fileName + " does not exist.");
  // Later passes with the same script reuse the compiled form.
  if (!scripter_->IsCompiled()) {
    const std::vector<script::Diagnostic>& errors = scripter_->Compile();
    if (!errors.empty())
      throw ECSVImportError("The import script has an error in line " + std::to_string(errors.front().line) + ": " +
                            errors.front().message);
  }
  script::Limits limits = scripter_->GetLimits();
  limits.maxSteps = StepBudget;
  scripter_->SetLimits(limits);

  const bool debug = !DebugTraceFile.empty();
  tracer_->Lines().Clear();
  tracer_->SetScripter(debug ? scripter_.get() : nullptr);
  // Detaches the tracer on every way out, also when a script fault leaves through the loader. In
  // that case the trace file below is not written.
  struct TDetach {
    TScriptTracer& tracer;
    ~TDetach() { tracer.SetScripter(nullptr); }
  } detach{*tracer_};

  header_.Lines.clear();
  data_.Lines.clear();
  dataRow_ = 0;
  grid_.Clear();
  grid_.SetNullValue(kNullText);
  // Rows stay in line order: the script fills the row DataRow names.
  grid_.SetAutoSort(false);
  // companies_ points at nodes inside addresses_, so the two must be cleared together. A pure
  // product pass keeps both, which gives its lines the identifiers made in the address pass.
  if (flags & cfAddresses) {
    addresses_.Clear();
    addresses_.AddElement("Addresses")->NodeType = ntElement;
    companies_.clear();
    categories_.clear();
  }
  fileName_ = fileName;
  folder_ = std::filesystem::path(fileName).parent_path().string();
  flags_ = flags;
  firstRow_ = firstRow;
  rowsLeft_ = maxRows;
  // Starting from firstRow means a pass that finds no data line reports the same position again.
  lastLine_ = firstRow;
  processed_ = 0;

  // The grid was emptied, so remembered column indexes are void. The new generation also outdates
  // those kept in fieldRefs_ and addressColumns_, which live on from pass to pass.
  columns_.clear();
  ++columnsGeneration_;
  unsetRows_.clear();

  TCSVLoader loader;
  loader.Delimiter = ',';
  // The fields go straight into the script's lists, copied once.
  loader.OnRowViews = [this](TCSVLoader&, int line, bool& goOn, const std::vector<std::string_view>& fields) {
    DoRow(line, goOn, fields);
  };
  {
    // One update for the pass: rows are packed once, as the cursor leaves them.
    const TRVGridUpdate update(grid_);
    loader.LoadFromFile(fileName);
  }
  // Deleted from the highest index down, so a deletion does not shift the rows still to go: with 2
  // and 5 listed, 5 goes first and 2 is still in place.
  for (auto row = unsetRows_.rbegin(); row != unsetRows_.rend(); ++row) grid_.DeleteRow(*row);

  if (debug) {
    tracer_->Flush();
    std::filesystem::create_directories(std::filesystem::path(DebugTraceFile).parent_path(), ec);
    tracer_->Lines().SaveToFile(DebugTraceFile);
  }
  // unique removes only neighbours, hence the sort first. Being stable, it keeps the spelling met
  // first among names that differ only in case.
  std::stable_sort(categories_.begin(), categories_.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  categories_.erase(std::unique(categories_.begin(), categories_.end(),
                                [](const std::string& a, const std::string& b) { return SameText(a, b); }),
                    categories_.end());
  if (flags & cfAddresses) addresses_.SortTree();
}

// The header is stored in every pass. Later lines up to firstRow_ match no branch and are passed
// over without running the script.
void TCSVImporter::DoRow(int lineNumber, bool& goOn, const std::vector<std::string_view>& fields) {
  if (scripter_->Hook()) tracer_->Lines().AddEvent(-1, "", "CSV line " + std::to_string(lineNumber));
  if (lineNumber == 1) {
    AssignFields(header_.Lines, fields);
    headerIndex_.clear();
    // Walking from the last column to the first lets the first of several equal names win:
    // "Code,Name,Code" maps Code to 0.
    for (std::size_t i = fields.size(); i-- > 0;) headerIndex_[Trim(fields[i])] = static_cast<int>(i);
  } else if (IsBlankLine(fields)) {
    return;  // neither processed nor counted
  } else if (lineNumber > firstRow_) {
    AssignFields(data_.Lines, fields);
    // The addresses collected by SetAddress belong to one line only.
    tempAddresses_.Clear();
    int row = -1;
    if (flags_ & cfProducts) {
      // The row goes in under a placeholder model number, so the script has a row to fill before
      // it has named the product; CheckProductRow looks for that placeholder afterwards.
      row = grid_.AddRow({kCSVUnsetModel, ""}, true);
      dataRow_ = row;
      RunRoutine("Data");
    }
    // Runs in both kinds of pass. In a product pass the row already exists by now, as
    // ResolveAddresses writes identifiers into it.
    RunRoutine("Addresses");
    ResolveAddresses();
    if (row >= 0) CheckProductRow(lineNumber);
    dataRow_ = grid_.RowCount();
    lastLine_ = lineNumber;
    ++processed_;
    if (rowsLeft_ > 0) --rowsLeft_;
  }
  // A limit of -1 is never counted down, so it does not reach 0 and the whole file is read. A
  // limit of 0 stops right after the header.
  if (rowsLeft_ == 0) goOn = false;
}

void TCSVImporter::RunRoutine(const char* name) {
  // Both routines are optional, and a script without one simply skips that step.
  if (scripter_->HasRoutine(name)) scripter_->Run(name);
}

// A row the script gave no model number would go in under the placeholder:
// it is listed and left out instead.
void TCSVImporter::CheckProductRow(int lineNumber) {
  const int row = grid_.RowCount() - 1;
  const std::string model = Trim(grid_.GetModelNumber(row));
  // A model number of blanks counts as missing, just like the untouched placeholder.
  if (!model.empty() && model != kCSVUnsetModel) return;
  errors_.push_back("Line " + std::to_string(lineNumber) + ": the script set no ModelNumber");
  unsetRows_.push_back(row);  // deleted once the pass's update is over
}

int TCSVImporter::Column(const std::string& table, const std::string& field, TRVDataType kind) {
  // Indexes are remembered under "table.field". Adding a column empties that memory and starts a
  // new generation, after which the new column is looked up again at its sorted place.
  std::string key = table;
  key += '.';
  key += field;
  if (const auto found = columns_.find(key); found != columns_.end()) return found->second;
  int col = grid_.IndexOfColumn(table, field);
  if (col < 0) {
    grid_.AddColumn(table, field, kind);
    columns_.clear();  // the new column moved the sorted indexes
    ++columnsGeneration_;
    col = grid_.IndexOfColumn(table, field);
  }
  columns_.emplace(std::move(key), col);
  return col;
}

int TCSVImporter::CachedColumn(TCachedColumn& cache, std::string_view table, std::string_view field) {
  // While the generation is unchanged the index is returned without building any key text. If
  // another field adds a column, the generation differs and the index is fetched anew.
  if (cache.Generation != columnsGeneration_) {
    cache.Index = Column(std::string(table), std::string(field), dtString);
    cache.Generation = columnsGeneration_;  // read after Column, which may add one
  }
  return cache.Index;
}

void TCSVImporter::SetRVData(std::string_view fieldText, std::string_view valueText) {
  if (!(flags_ & cfProducts)) return;  // the address pass keeps no products
  // The raw field text is the key, so a name used on every line is parsed once. A text that fails
  // to parse is not stored and raises again on the next call.
  auto ref = fieldRefs_.find(fieldText);
  if (ref == fieldRefs_.end()) {
    const std::string field = Trim(fieldText);
    const std::size_t dot = field.find('.');
    // A name without a dot gets the table "*"; otherwise the first dot splits table from field.
    TFieldRef parsed{.Table = dot == std::string::npos ? "*" : field.substr(0, dot),
                     .Field = dot == std::string::npos ? field : field.substr(dot + 1)};
    // For "T.F[2]" the field part is "F[2]" with the bracket at 1, so the number is the one
    // character from position 2. The field is then cut to "F" and Item is 2.
    if (const std::size_t open = parsed.Field.find('['); open != std::string::npos) {
      const std::string& name = parsed.Field;
      const std::string number = name.size() > open + 1 ? name.substr(open + 1, name.size() - open - 2) : "";
      if (!TryStrToInt(Trim(number), parsed.Item) || parsed.Item < 0)
        throw ScriptFault("SetRVData: the item number of '" + field + "' is no whole number");
      parsed.Field.resize(open);
    }
    if (Trim(parsed.Field).empty()) throw ScriptFault("SetRVData: '" + field + "' names no field");
    ref = fieldRefs_.emplace(fieldText, std::move(parsed)).first;
  }
  TFieldRef& target = ref->second;
  const int col = CachedColumn(target.Column, target.Table, target.Field);
  // Trimming comes before the line breaks are made, so a break typed at either end of the value
  // survives.
  grid_.SetDataInCol(col, dataRow_, LineBreaks(Trim(valueText)), target.Item);
}

std::string TCSVImporter::CSVData(std::string_view column) const {
  // An unknown column and a line too short to reach the column both give empty text, not a script
  // fault.
  const auto found = headerIndex_.find(TrimView(column));
  if (found == headerIndex_.end()) return {};
  const auto at = static_cast<std::size_t>(found->second);
  return at < data_.Lines.size() ? data_.Lines[at] : std::string();
}

void TCSVImporter::SetAddress(int companyType, std::string_view fieldText, std::string_view valueText) {
  if (companyType < 1 || companyType > kCompanyTypeCount)
    throw ScriptFault("SetAddress: the company type " + std::to_string(companyType) +
                      " is not one of Unknown (1) to Beneficiary (10)");
  const std::string_view type = CompanyTypeNames[static_cast<std::size_t>(companyType - 1)].substr(2);
  const std::string field = Trim(fieldText);
  std::string value = Trim(valueText);
  TNorvXMLNode* address = nullptr;
  // A line holds one address per company type: later calls for the same type add to the element
  // made by the first.
  for (int i = 0; i < tempAddresses_.ChildCount() && !address; ++i) {
    TNorvXMLNode* candidate = tempAddresses_.GetChildNode(i);
    const TNorvXMLAttribute* candidateType = candidate ? candidate->FindAttribute("CompanyType") : nullptr;
    if (candidateType && SameText(candidateType->Value, type)) address = candidate;
  }
  if (!address) {
    address = tempAddresses_.AddElement("Address");
    address->NodeType = ntElement;
    address->AddAttribute("CompanyType", std::string(type));
  }
  // The two names become attributes, which matching reads by name. Other fields starting with
  // "Contact" go below the Contact element, and the rest go directly below the address. Setting a
  // field twice keeps the last value.
  if (SameText(field, "CompanyName")) {
    SetAttribute(*address, "CompanyName", std::move(value));
  } else if (StartsText(field, "Contact")) {
    TNorvXMLNode* contact = Child(*address, "Contact");
    if (SameText(field, "ContactName")) SetAttribute(*contact, "ContactName", std::move(value));
    else Child(*contact, field)->Text = std::move(value);
  } else {
    Child(*address, field)->Text = std::move(value);
  }
}

// The file is taken only inside the CSV file's folder: a data line cannot
// have any other file of this computer uploaded as a picture.
void TCSVImporter::LoadPicture(const std::string& table, const std::string& field, const std::string& fileText) {
  if (!(flags_ & cfProducts)) return;
  const std::string file = Trim(fileText);
  if (file.empty()) return;
  std::string path;
  try {
    path = ResolveInside(folder_, file);
  } catch (const EPathRefused&) {
    throw ScriptFault("The picture file '" + file + "' lies outside the folder of the CSV file");
  }
  std::error_code ec;
  // A missing or unreadable picture leaves the cell alone without an error; only a path outside
  // the folder is a script fault.
  if (!std::filesystem::is_regular_file(path, ec)) return;
  TrvcPicture picture;
  if (picture.LoadFromFile(path) != 0) return;
  picture.ApplyMaximumResolution(MaximumPictureResolution);
  // The column is requested only once a picture has loaded, so failed pictures do not add a
  // column.
  grid_.SetCell(Column(table, field, dtPicture), dataRow_, picture.GetPackedData());
}

// Every company of that type and name is a candidate, in the order they
// were found: the first whose "Company..." fields all agree is the same.
TNorvXMLNode* TCSVImporter::FindCompany(const TNorvXMLNode& address, const std::string& key) const {
  const auto found = companies_.find(key);
  if (found == companies_.end()) return nullptr;
  TFieldTexts fields;
  // Only the "Company..." fields are compared, so addresses that differ in other fields still
  // count as one company. Without any such field, the first candidate with the same type and name
  // is taken.
  CollectFields(address, "Company", fields);
  for (TNorvXMLNode* company : found->second)
    if (Contains(*company, fields)) return company;
  return nullptr;
}

// Gives each address of the line a company and, if it has one, a contact identifier. Known ones
// are reused and new ones are added to the list.
void TCSVImporter::ResolveAddresses() {
  tempAddresses_.SortTree();
  TNorvXMLNode* list = addresses_.FindChild("Addresses");
  RV_ASSERT(list);
  for (int i = 0; i < tempAddresses_.ChildCount(); ++i) {
    const TNorvXMLNode* address = tempAddresses_.GetChildNode(i);
    if (!address || address->ChildCount() == 0) continue;  // a company name alone is not kept
    // An address without a contact keeps the null GUID for it, which a product pass then stores.
    std::string companyID = kNullGUIDText, contactID = kNullGUIDText;
    const TNorvXMLNode* contact = address->FindChild("Contact");
    std::string key = CompanyKey(*address);
    if (TNorvXMLNode* match = FindCompany(*address, key)) {
      companyID = match->GetAttribute("CompanyID");
      if (contact) {
        // A contact is the same when its name agrees and the known one holds all the new one's
        // fields with equal text. A known contact with additional fields still matches.
        TNorvXMLNode* same = nullptr;
        for (int c = 0; c < match->ChildCount() && !same; ++c) {
          TNorvXMLNode* known = match->GetChildNode(c);
          if (known && SameText(known->Name, "Contact") &&
              SameText(known->GetAttribute("ContactName"), contact->GetAttribute("ContactName")) &&
              Contains(*known, *contact, ""))
            same = known;
        }
        if (!same) {
          // Added to the stored company, so that the next line naming this contact finds it. The
          // identifier is set after Assign has copied the line's contact.
          same = match->AddElement("Contact");
          same->Assign(*contact);
          SetAttribute(*same, "ContactID", NewGUIDText());
        }
        contactID = same->GetAttribute("ContactID");
      }
    } else {
      // Copied because the line's own tree is cleared when the next data line starts.
      TNorvXMLNode* copy = list->AddElement("Address");
      copy->Assign(*address);
      SetAttribute(*copy, "CompanyID", companyID = NewGUIDText());
      if (TNorvXMLNode* copied = copy->FindChild("Contact")) {
        SetAttribute(*copied, "ContactID", contactID = NewGUIDText());
      }
      companies_[std::move(key)].push_back(copy);  // the copy has the address's key
    }
    // Only a product pass has a grid row to take the identifiers.
    if (flags_ & cfProducts) StoreAddressIDs(*address, companyID, contactID);
  }
}

void TCSVImporter::StoreAddressIDs(const TNorvXMLNode& address, const std::string& companyID,
                                   const std::string& contactID) {
  // SetAddress stored the type without its prefix, so "ct" is put back for the lookup.
  const std::int32_t type = StrToCompanyType("ct" + address.GetAttribute("CompanyType"));
  RV_ASSERT(type >= 0 && type < kCompanyTypeCount);
  TAddressColumns& columns = addressColumns_[static_cast<std::size_t>(type)];
  // Writes the company field, then the contact field. Each company type keeps its own pair of
  // cached columns, so later rows usually need no column search.
  for (const auto& [contact, id, cache] : {std::tuple{false, &companyID, &columns.Company},
                                           std::tuple{true, &contactID, &columns.Contact}}) {
    const std::string& field = AddressIDField(static_cast<std::size_t>(type), contact);
    const int col = CachedColumn(*cache, kMasterGeneralTable, field);
    grid_.SetCell(col, dataRow_, *id);
    if (scripter_->Hook())
      tracer_->Lines().AddEvent(-1, "", std::to_string(col) + " " + address.GetAttribute("CompanyType") + " " + *id +
                                            " " + field);
  }
}

}  // namespace rv
