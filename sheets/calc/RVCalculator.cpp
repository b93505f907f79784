/*
 * Runs a sheet's scripts on an engine it shares with two libraries, and answers the field names
 * those scripts use on grids and link lists. Compile scans the source for such names, binds the
 * host's objects and hands the text to the engine. Execute then binds the run's names, runs the
 * script or one routine and turns engine errors into calculator exceptions with a report. While a
 * script runs, the engine calls back into ReadGrid, ReadLink and WriteLink, which accept names the
 * scan has recorded. Host and grids therefore need to be set before Compile and Execute, and both
 * refuse to start during a run.
 */
#include "sheets/calc/RVCalculator.h"

#include <cassert>
#include <cstdio>

#include "core/base/NumberUtils.h"
#include "core/base/TextFields.h"
#include "core/data/BatchFiles.h"
#include "core/data/VersionInfo.h"
#include "platform/stream/Stream.h"
#include "sheets/calc/NorvScriptLibrary.h"
#include "sheets/calc/RVCalcLibrary.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/calc/RVParser.h"
#include "sheets/controls/RVRateList.h"
#include "sheets/definitions/ScriptText.h"
#include "sheets/controls/SheetEnvironment.h"

namespace rv {

using script::CallContext;
using script::Value;

// A host that does not override this gets the headless environment, so callers can use the
// reference without a test.
const SheetEnvironment& ICalculationHost::CalcEnvironment() { return SheetEnvironment::Headless(); }

namespace {

// The host of a calculator without a sheet: no fields, no rates, no sink.
ICalculationHost& NoHost() {
  // One instance serves every calculator built or reset with a null host. It keeps host_ non-null,
  // which is why the methods below call through it unchecked.
  static ICalculationHost host;
  return host;
}

// Unpacks the field value's variant into a script value of the matching kind.
Value ToScript(const TRVFieldValue& v) {
  return std::visit(
      [](const auto& x) -> Value {
        using T = std::decay_t<decltype(x)>;
        // A GUID is the one alternative that is passed as text; the others are given to Value as
        // they are.
        if constexpr (std::is_same_v<T, TGUID>) return Value(GUIDToString(x));
        else return Value(x);
      },
      v);
}

// A script value as the links take it; Null stands for the empty text.
TVariant ToVariant(const Value& v, const TFormatSettings& fs) {
  // The kinds are mapped one by one so that numbers and Booleans keep their type. A date travels
  // as its plain double, and an Integer is widened to 64 bits. Whatever is left, strings included,
  // goes through ToString with the given format settings.
  switch (v.Kind()) {
    case script::VarKind::Empty: return TVariant();
    case script::VarKind::Null: return TVariant(std::string());
    case script::VarKind::Boolean: return TVariant(v.RawBool());
    case script::VarKind::Integer: return TVariant(static_cast<std::int64_t>(v.RawInt()));
    case script::VarKind::Int64: return TVariant(v.RawInt64());
    case script::VarKind::Double:
    case script::VarKind::Date: return TVariant(v.RawDouble());
    default: return TVariant(v.ToString(fs));
  }
}

// Field "Width" at position 0 gives "Field Width.0 not found."
std::string FieldNotFound(const std::string& field, int position) {
  return "Field " + field + "." + std::to_string(position) + " not found.";
}

// Compares without regard to case, because a script may spell an object's name either way.
bool IsObjectName(std::string_view reached, std::string_view name) { return SameText(reached, name); }

// The first row's cell of the field (any table), or its item when indexed;
// '' when the grid has no such column.
std::string FirstRowCell(TRVDataGrid& grid, const std::string& field, int item, bool indexed) {
  // A missing column yields the empty text rather than an error, and an indexed read then looks
  // for its item in that empty text.
  const int col = grid.IndexOfColumn("*", field);
  std::string value = col < 0 ? std::string() : grid.GetCell(col, 0);
  return indexed ? grid.StrInPosition(value, item) : value;
}

// Debug mode's messages: "Line n: Compile Error: " and the message.
std::vector<std::string> CompileMessages(const std::vector<script::Diagnostic>& errors) {
  std::vector<std::string> messages;
  for (const script::Diagnostic& d : errors)
    messages.push_back("Line " + std::to_string(d.line) + ": Compile Error: " + d.message);
  return messages;
}

// The text of one source line with its comment cut off, so that a quote or
// a member written in a comment means nothing to the pre-scan.  Comments
// start with an apostrophe or "//" outside a string, or with Rem as the
// first word of a statement.
std::string WithoutComment(const std::string& line) {
  // Both flags start afresh on each line, so an unterminated string cannot swallow the lines after
  // it. In x = "a // b" ' note the slashes are inside the string and are passed over, and the cut
  // comes at the apostrophe.
  bool inString = false;
  bool statementStart = true;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inString) {
      if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      statementStart = false;
    } else if (c == '\'' || (c == '/' && i + 1 < line.size() && line[i + 1] == '/')) {
      return line.substr(0, i);
    } else if (statementStart && SameText(std::string_view(line).substr(i, 3), "Rem") &&
               (i + 3 == line.size() || static_cast<unsigned char>(line[i + 3]) <= ' ')) {
      // The blank or line end required after Rem keeps a name such as Remark from being taken for
      // a comment.
      return line.substr(0, i);
    } else if (c == ':') {
      // A colon ends a statement, so Rem may follow it: x = 1: Rem note is cut to x = 1: with its
      // trailing blank. Blanks leave the flag as it is, which also lets an indented Rem count.
      statementStart = true;
    } else if (static_cast<unsigned char>(c) > ' ') {
      statementStart = false;
    }
  }
  return line;
}

}  // namespace

// ---- creation ---------------------------------------------------------------

TRVInternalCalculator::TRVInternalCalculator(ICalculationHost* host)
    : host_(host ? host : &NoHost()),
      calcLibrary_(std::make_shared<TRVCalcLibrary>()),
      scriptLibrary_(std::make_shared<TNorvScriptLibrary>()) {
  // The library needs the same host as the calculator; SetHost repeats this pairing whenever the
  // host changes.
  calcLibrary_->Host = host_;
  engine_.AddLibrary(calcLibrary_);
  engine_.AddLibrary(scriptLibrary_);
  // The callback captures this, so it is valid only as long as the calculator exists at this
  // address.
  scriptLibrary_->OnDebugOutput = [this](const std::string& text) { Note(text); };
  const TRVVersionInfo& edition = RVVersionInfo();
  engine_.DefineConstant("VersionType", Value(static_cast<std::int32_t>(edition.VersionType)));
  engine_.DefineConstant("AppType", Value(edition.AppType));
  engine_.DefineEnum({{"vtFull", 0}, {"vtRetailSpecific", 1}});
  engine_.DefineEnum({{"ctUnknown", 0}, {"ctVendorLC", 1}, {"ctVendorDomestic", 2}, {"ctUSRep", 3},
                      {"ctOverseasAgent", 4}, {"ctBank", 5}, {"ctManufacturer", 6}, {"ctFactory", 7},
                      {"ctCustomsBroker", 8}, {"ctBeneficiary", 9}});
  // Scripts can read the edition under two names, Version and VersionType, with the same value.
  engine_.DefineConstant("Version", Value(static_cast<std::int32_t>(edition.VersionType)));
  RegisterMembers();
}

// Execute may have left the tracer attached to engine_. The body runs before the members are
// destroyed, so the link is cut while both still exist.
TRVInternalCalculator::~TRVInternalCalculator() { tracer_.SetScripter(nullptr); }

// Changes the host for later callbacks at once, since these go through host_. The names RVForm, Q,
// U and FixedRates keep the objects bound by the last Compile, so compile again after a change of
// host.
void TRVInternalCalculator::SetHost(ICalculationHost* host) {
  host_ = host ? host : &NoHost();
  calcLibrary_->Host = host_;
}

bool TRVInternalCalculator::Tracing() const { return TraceMode || host_->CalcEnvironment().Debug; }

void TRVInternalCalculator::Note(const std::string& text) {
  // Notes may hold product values: they go to the host's sink, and only
  // when a mode asks for them.
  if (Tracing()) host_->TraceNote(text);
}

// The contents go into the calculator's own master_, whose address stays the same. Objects already
// bound to it, such as M and dgMaster, therefore remain valid; a null grid just empties it.
void TRVInternalCalculator::SetMasterGrid(const TRVDataGrid* grid) {
  if (grid) master_.Assign(*grid);
  else master_.Clear();
}

void TRVInternalCalculator::SetSourceGrid(const TRVDataGrid* grid) {
  if (grid) source_.Assign(*grid);
  else source_.Clear();
}

// ---- the member pre-scan ------------------------------------------------------

void TRVInternalCalculator::PreScan(const std::string& source) {
  // The four lists describe the latest source, so they start empty for each scan.
  MasterNames.clear();
  LinkNames.clear();
  AddressNames.clear();
  SourceNames.clear();
  const std::vector<std::string> lines = SplitTextLines(source);
  std::string text;
  for (const std::string& line : lines) {
    // Each line keeps its newline even when its whole text was a comment, so line numbers in the
    // scanned text equal those of the source.
    text += WithoutComment(line);
    text += '\n';
  }
  // A line the tokenizer cannot read (an unterminated string, say) is noted
  // and skipped; the compiler reports what is wrong with it.
  std::size_t from = 0;
  // Number of source lines before the text now being parsed. The parser counts from the start of
  // its own stream, so this is added to its line to get the line in the source.
  int lineBase = 0;
  while (from < text.size()) {
    TMemoryStream stream(text.substr(from));
    try {
      TRVParser parser(stream);
      for (char t = parser.Token(); t != toEOF;) {
        const std::string s = t == toSymbol ? parser.TokenString() : std::string();
        // Looks for a one-letter object name, a dot and a symbol. When the pattern breaks off, the
        // loop goes on with the token that broke it instead of skipping it, as that token may
        // itself begin a match.
        if (s.size() != 1 || std::string_view("MQUAS").find(s[0]) == std::string_view::npos) {
          t = parser.NextToken();
          continue;
        }
        if ((t = parser.NextToken()) != '.') continue;
        if ((t = parser.NextToken()) != toSymbol) continue;
        std::string name = parser.TokenString();
        t = parser.NextToken();
        if (t == '[') {
          // Indexed use is recorded with a leading asterisk: M.Width[2] gives "*Width", while
          // M.Width gives "Width". CheckMember builds the same key, so the two forms must change
          // together.
          name.insert(0, "*");
          while (t != ']' && t != toEOF) t = parser.NextToken();
          if (t != toEOF) t = parser.NextToken();
        }
        // Q and U are views of the same link list and share LinkNames through the default case.
        switch (s[0]) {
          case 'M': MasterNames.push_back(name); break;
          case 'A': AddressNames.push_back(name); break;
          case 'S': SourceNames.push_back(name); break;
          default: LinkNames.push_back(name); break;
        }
      }
      break;
    } catch (const EParserError& e) {
      const int failed = lineBase + e.Line();
      Note("Line " + std::to_string(failed) + ": " + e.what());
      // Go on after the failing line.
      std::size_t next = from;
      for (int i = 0; i < e.Line() && next != std::string::npos; ++i) {
        next = text.find('\n', next);
        if (next != std::string::npos) ++next;
      }
      // Stops at the end of the text, and also when the error's line is 0 and the position has not
      // moved, which would otherwise repeat the same parse forever.
      if (next == std::string::npos || next <= from) break;
      from = next;
      lineBase = failed;
    }
  }
  auto settle = [](std::vector<std::string>& names, std::unordered_set<std::string, TextHash, TextEqual>& set) {
    // Leaves each list sorted and free of duplicates before its names go into the set used for
    // lookups during the run.
    Norv_SortUnique(names);
    set.insert(names.begin(), names.end());
  };
  settle(MasterNames, masterSet_);
  settle(SourceNames, sourceSet_);
  settle(LinkNames, linkSet_);
  settle(AddressNames, addressSet_);
}

// ---- members ------------------------------------------------------------------

void TRVInternalCalculator::CheckMember(const std::unordered_set<std::string, TextHash, TextEqual>& names,
                                        CallContext& c, bool indexed) const {
  // Plain and indexed use are checked separately: a source whose only use is M.Width[2] makes
  // "*Width" known, not "Width". An unknown name raises a script fault instead of reading as
  // empty, so a misspelling is not mistaken for missing data.
  const bool known = indexed ? names.count("*" + std::string(c.member)) != 0 : names.find(c.member) != names.end();
  if (!known)
    throw script::ScriptFault("Unknown member '" + std::string(c.member) + "' of " +
                              (c.objectName.empty() ? std::string("the object") : std::string(c.objectName)));
  if (indexed && c.args.size() != 1)
    throw script::ScriptFault("Member '" + std::string(c.member) + "' takes one index");
}

void TRVInternalCalculator::RegisterMembers() {
  // Product fields of M, A, S, dgMaster and dgSource.  Members the grid
  // classes declare answer before these, whatever the name.
  engine_.Class(kProductGridClass).DynamicMembers([this](CallContext& c) { return ReadGrid(c); });
  // Link lists get a writer as well as a reader, whereas the product grids above get only a
  // reader.
  engine_.Class(kControlLinkListClass)
      .DynamicMembers([this](CallContext& c) { return ReadLink(c); },
                      [this](CallContext& c, const Value& v) { WriteLink(c, v); });
}

// M and A are bound to the same grid, so the object's name in the script decides whether a read
// goes to the product fields or to the address table.
Value TRVInternalCalculator::ReadGrid(CallContext& c) {
  const std::string field(c.member);
  const bool indexed = !c.args.empty();
  if (IsObjectName(c.objectName, "A")) {
    // The argument of A is written in parentheses, which the scan does not mark with an asterisk.
    // The name is therefore checked in its plain form, and the argument count is tested
    // separately.
    CheckMember(addressSet_, c, false);
    if (c.args.size() != 1) throw script::ScriptFault("A." + field + " takes one argument");
    return ReadAddress(field, c.Arg(0).ToInt());
  }
  // A script may reach a grid under another name, and then the object's address decides. The cast
  // is the one used when the grid is bound, so both pointers mean the same base object. Whatever
  // is not recognised as the source is read as the master.
  const bool source = IsObjectName(c.objectName, "S") || IsObjectName(c.objectName, "dgSource") ||
                      (!IsObjectName(c.objectName, "M") && !IsObjectName(c.objectName, "dgMaster") &&
                       c.self == static_cast<TRVProductDataGrid*>(&source_));
  CheckMember(source ? sourceSet_ : masterSet_, c, indexed);
  const int item = indexed ? c.Arg(0).ToInt() : 0;
  return source ? ReadSource(field, item, indexed) : ReadMaster(field, item, indexed);
}

// Reads the cell first and then lets a batch override replace it. A failure in either step is
// noted and gives Null, so the script goes on.
Value TRVInternalCalculator::ReadMaster(const std::string& field, int item, bool indexed) {
  try {
    return Value(MasterOverride(field, indexed ? item : 0, FirstRowCell(master_, field, item, indexed)));
  } catch (const std::exception& e) {
    Note(field + ": " + e.what());
    return Value::Null();
  }
}

// Works like ReadMaster but without batch overrides; the notes tell an indexed read from a plain
// one.
Value TRVInternalCalculator::ReadSource(const std::string& field, int item, bool indexed) {
  try {
    return Value(FirstRowCell(source_, field, item, indexed));
  } catch (const std::exception& e) {
    if (indexed) Note("_GetSourceDataPos2 Error in Field " + field + "[" + std::to_string(item) + "]: " + e.what());
    else Note("_GetSourceData2 Error in Field " + field + ": " + e.what());
    return Value::Null();
  }
}

// Here item is the script's argument to A. A failed read gives the empty text, not Null as for the
// grids, and leaves no note.
Value TRVInternalCalculator::ReadAddress(const std::string& field, int item) {
  try {
    return Value(master_.GetData("Address", field, 0, item));
  } catch (const std::exception&) {
    return Value("");
  }
}

std::string TRVInternalCalculator::MasterOverride(const std::string& field, int item, const std::string& value) {
  const TRVBatch* batch = host_->CalcBatch();
  // The row test on master_ has to come before the lookup below, which reads model number and dash
  // code from row 0.
  if (!batch || master_.RowCount() == 0 || batch->MasterOverrides.RowCount() == 0) return value;
  const TRVProductDataGrid& overrides = batch->MasterOverrides;
  // The batch is shared and read-only during runs: read it without moving
  // its cursor.
  const int row = overrides.FindProduct(master_.GetModelNumber(0), master_.GetDashCode(0));
  if (row < 0) return value;
  const int col = overrides.IndexOfColumn("*", field);
  if (col < 0) return value;
  const std::string item_ = overrides.StrInPosition(overrides.CellView(col, row), item);
  // The grid's null marker means that this item has no override, so the master's value stands. A
  // plain read arrives here with item 0 and so takes the first item of the override cell.
  return item_ == overrides.NullValue() ? value : item_;
}

Value TRVInternalCalculator::ReadLink(CallContext& c) {
  const bool indexed = !c.args.empty();
  CheckMember(linkSet_, c, indexed);
  const int position = indexed ? c.Arg(0).ToInt() : 0;
  // Through U a plain name is a user field: U.Width reads UF_Width.
  const std::string field =
      IsObjectName(c.objectName, "U") && !indexed ? "UF_" + std::string(c.member) : std::string(c.member);
  TRVControlLinkList* links = host_->CalcLinks();
  if (!links) throw ERVFormFieldListException(FieldNotFound(field, position));
  TRVLink* link = links->FindLink(field, position);
  TRVFieldValue value;
  // With alternate data on, the link's master value is read; otherwise its own data. Empty data
  // returns at once as empty text, before any conversion to the field's type.
  if (UseAltData) {
    value = link->GetMasterAsVariant();
  } else {
    if (link->GetDataString().empty()) return Value("");
    value = link->GetDataAsVariant();
  }
  const TRVDataType type = link->DataType();
  if ((type == dtFloat || type == dtCurrency) && std::holds_alternative<double>(value) && link->Control()) {
    // The number as the float edit shows it; an edit without a display
    // precision shows the number as it is.
    const TRvcControlTraits traits = link->Control()->GetControlTraits();
    if (traits.IsFloatEdit && traits.DisplayPrecision >= 0) {
      char buf[64];
      // With a precision of 2, 12.3456 becomes "12.35". An indexed read returns that text, and a
      // plain read turns it back into the number 12.35, so scripts calculate with the rounded
      // value the user sees. Precision is capped at 20 digits.
      std::snprintf(buf, sizeof buf, "%.*f", std::min(traits.DisplayPrecision, 20), std::get<double>(value));
      if (indexed) return Value(std::string(buf));
      return Value(Norv_StrToFloat(buf, StoredFormatSettings()));
    }
  }
  return ToScript(value);
}

void TRVInternalCalculator::WriteLink(CallContext& c, const Value& v) {
  const bool indexed = !c.args.empty();
  // This check is outside the try block below, so a name the scan did not record raises a fault
  // even on a plain write.
  CheckMember(linkSet_, c, indexed);
  const int position = indexed ? c.Arg(0).ToInt() : 0;
  const std::string field =
      IsObjectName(c.objectName, "U") && !indexed ? "UF_" + std::string(c.member) : std::string(c.member);
  // Writes to every link found for the field and position, not just the first as a read does. The
  // value is converted once, before the loop, and empty entries in the list are skipped.
  auto store = [&] {
    TRVControlLinkList* links = host_->CalcLinks();
    if (!links) throw ERVFormFieldListException(FieldNotFound(field, position));
    TRVLinkList* list = links->FindLinkList(field, position);
    const TVariant value = ToVariant(v, engine_.Formats());
    for (int i = 0; i < list->Count(); ++i) {
      TRVLink* link = list->GetLink(i);
      if (!link) continue;
      if (UseAltData) link->SetMasterFromVariant(value);
      else link->SetDataFromVariant(value);
    }
  };
  // An indexed write lets its exceptions through to the script, unlike the plain write below.
  if (indexed) return store();
  // A plain write never stops the script: a sheet without the field simply
  // does not get the value.
  try {
    store();
  } catch (const std::exception& e) {
    Note("Write to " + field + " ignored: " + e.what());
  }
}

// ---- compiling ------------------------------------------------------------------

void TRVInternalCalculator::BindCompileNames() {
  // Host objects are fetched anew for each compile. Where the host has no links or rates, the
  // names are still bound, to Nothing, so they exist in every script.
  engine_.BindObject("RVForm", host_->CalcFormObject(engine_));
  engine_.BindVariable("bUseAltData", UseAltData);
  TRVControlLinkList* links = host_->CalcLinks();
  const script::ClassInfo* linkClass = &engine_.Class(kControlLinkListClass);
  const Value linkObject = links ? Value::Object(links, linkClass) : Value::Nothing();
  // Q and U get the same object. ReadLink and WriteLink tell them apart by the name used in the
  // script, which adds the UF_ prefix for U.
  engine_.BindObject("Q", linkObject);
  engine_.BindObject("U", linkObject);
  const Value master = Value::Object(static_cast<TRVProductDataGrid*>(&master_), &engine_.Class(kProductGridClass));
  engine_.BindObject("M", master);
  engine_.BindObject("A", master);
  engine_.BindObject("S", Value::Object(static_cast<TRVProductDataGrid*>(&source_), &engine_.Class(kSourceGridClass)));
  TRVInternalRateList* rates = host_->CalcRates();
  engine_.BindObject("FixedRates", rates ? Value::Object(rates, &engine_.Class(kRateListClass)) : Value::Nothing());
  engine_.DefineConstant("UserCompany", Value(host_->CalcEnvironment().UserCompany));
}

// Repeated before each run, so the limits are those the host gives at that moment and the grid
// names again point to the calculator's own grids.
void TRVInternalCalculator::BindRunNames() {
  engine_.BindObject("dgMaster",
                     Value::Object(static_cast<TRVProductDataGrid*>(&master_), &engine_.Class(kProductGridClass)));
  engine_.BindObject("dgSource",
                     Value::Object(static_cast<TRVProductDataGrid*>(&source_), &engine_.Class(kSourceGridClass)));
  engine_.BindVariable("bUseAltData", UseAltData);
  engine_.SetLimits(host_->CalcLimits());
}

void TRVInternalCalculator::Compile(const std::string& source, const TCalcCompileOptions& options) {
  // Tested before anything is changed, since a new scan or source would replace names and text the
  // running script depends on.
  if (engine_.IsRunning()) throw ERVCalculatorBusy();
  PreScan(source);
  if (options.SourceLines) *options.SourceLines = SplitTextLines(source);
  BindCompileNames();
  engine_.SetSource(source);
  // Without CompileNow the source is only scanned, bound and stored, and Messages keeps its old
  // content. Compile errors can then surface in Execute, which handles them.
  if (!options.CompileNow) return;
  Messages.clear();
  const std::vector<script::Diagnostic> errors = engine_.Compile();
  if (!errors.empty()) {
    // Debug mode takes precedence over RaiseErrors: errors are shown as messages and nothing is
    // thrown. With both off, Compile returns normally and Messages stays empty, so the caller gets
    // no sign of the errors.
    if (host_->CalcEnvironment().Debug) {
      Messages = CompileMessages(errors);
    } else if (options.RaiseErrors) {
      throw ERVCompileError("Compile Error: " + errors.front().message, errors);
    }
  }
  if (!Messages.empty() && Tracing()) host_->ShowSource(source, Messages);
}

// ---- running ----------------------------------------------------------------------

std::string TRVInternalCalculator::ErrorReport(const script::RuntimeError& error) const {
  const std::vector<std::string>& lines = engine_.SourceLines();
  const int failing = error.Line() - 1;
  std::string context;
  if (failing >= 0) {
    for (int i = failing - 1; i <= failing + 1; ++i) {
      if (i < 0 || i >= static_cast<int>(lines.size())) continue;
      context += std::to_string(i) + ". " + (i == failing ? "->" : "") + lines[static_cast<std::size_t>(i)] + "\r\n";
    }
  }
  return std::string(error.what()) + "\r\n\r\nCODE\r\n--------" + context;
}

void TRVInternalCalculator::Execute(const std::string& routine) {
  // Binding names or clearing the trace would pull them from under the run.
  if (engine_.IsRunning()) throw ERVCalculatorBusy();
  BindRunNames();
  // Trace lines and messages from an earlier run are dropped here, so what is shown afterwards
  // belongs to this run. Without tracing the engine is detached from the tracer.
  if (Tracing()) {
    tracer_.SetScripter(&engine_);
    tracer_.Lines().Clear();
    Messages.clear();
  } else {
    tracer_.SetScripter(nullptr);
  }
  try {
    if (!routine.empty()) {
      engine_.Run(routine);
    } else {
      bool handled = false;
      // The hook applies to whole-script runs, not to named routines. Setting handled to true
      // replaces the engine's run, while errors raised in the hook are still caught and reported
      // below.
      if (OnBeforeExecute) OnBeforeExecute(*this, handled);
      if (!handled) engine_.Run();
    }
  } catch (const script::RuntimeError& e) {
    // Flushed before the trace is shown. The report is displayed first and moved into the
    // exception last, because the move empties it; the exception carries the line counted from 0,
    // as in the report.
    tracer_.Flush();
    std::string report = ErrorReport(e);
    if (host_->CalcEnvironment().Debug) host_->ShowTrace(tracer_, report);
    throw ERVScriptError(e.what(), e.Line() - 1, std::move(report), e.ErrorKind());
  } catch (const script::CompileError& e) {
    // The list may be empty, and then the exception's own text is used in place of the first
    // message.
    const std::vector<script::Diagnostic>& errors = e.Errors();
    if (host_->CalcEnvironment().Debug) {
      Messages = CompileMessages(errors);
      host_->ShowSource(engine_.Source(), Messages);
    }
    throw ERVCompileError("Compile Error: " + (errors.empty() ? std::string(e.what()) : errors.front().message),
                          errors);
  }
  tracer_.Flush();
  if (!Messages.empty() && Tracing()) host_->ShowSource(engine_.Source(), Messages);
  // After a successful run the trace is shown in TraceMode alone; debug mode by itself shows it
  // only on failure.
  if (TraceMode) host_->ShowTrace(tracer_, "No Errors Found");
}

// ---- the output scripter ------------------------------------------------------------

TRVOutputScripter::TRVOutputScripter(ICalculationHost* host) : TRVInternalCalculator(host) {
  // The base constructor has already set up the engine and its libraries. These names are bound
  // once here, as Compile and Execute do not bind them again.
  script::Engine& e = Scripter();
  e.BindVariable("Row", Row);
  e.BindVariable("Col", Col);
  e.BindVariable("NeedNewPage", NeedNewPage);
  e.BindVariable("Handled", Handled);
  e.BindVariable("XOffset", XOffset);
  e.BindVariable("YOffset", YOffset);
  e.BindVariable("Page", Page);
  e.BindVariable("ProcessingMultilineData", ProcessingMultilineData);
  e.BindVariable("szData", szData);
}

}  // namespace rv
