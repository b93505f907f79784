// TRVInternalCalculator: turns a sheet's calc blocks (or an output job's
// script) into one Basic program on its own interpreter, binds what the
// scripts see (the product grids as M, A, S, dgMaster and dgSource, the
// sheet's fields as Q and U, its rates as FixedRates, the edition and
// company constants), compiles it and runs the main block or a named
// routine.  TRVOutputScripter adds the position and paging variables of
// printed pages.
//
// The calculator does not know the sheet: what it needs of it comes
// through a calculation host (the links, the rates, the RVForm object, the
// batch, the environment, the step budget, and a sink for compile messages
// and traces).  Nothing is ever shown from here: errors raise.
//
// Product fields are members no class declares: a pre-scan of the source
// finds the names written after M, Q, U, A and S, and the objects answer
// exactly those, resolved by the name the script reached them through.
//
// One calculator is used by one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/data/ProductDataGrid.h"
#include "platform/script/Engine.h"
#include "platform/text/AsciiCase.h"
#include "sheets/calc/ScriptTracer.h"

namespace rv {

class TRVBatch;
class TRVControlLinkList;
class TRVInternalRateList;
class TNorvScriptLibrary;
class TRVCalcLibrary;
struct SheetEnvironment;

// A compile error outside debug mode: "Compile Error: <message>" of the
// first error; Diagnostics holds them all.
class ERVCompileError : public std::runtime_error {
public:
  ERVCompileError(const std::string& message, std::vector<script::Diagnostic> diagnostics)
      : std::runtime_error(message), diagnostics_(std::move(diagnostics)) {}
  const std::vector<script::Diagnostic>& Diagnostics() const { return diagnostics_; }

private:
  std::vector<script::Diagnostic> diagnostics_;
};

// A script stopped at run time.  what() is the interpreter's message, Line
// the failing source line counted from 0, Report the message with the lines
// around the failure:
//   message CR LF CR LF "CODE" CR LF "--------" "4. prev" CR LF "5. ->fail" ...
class ERVScriptError : public std::runtime_error {
public:
  ERVScriptError(const std::string& message, int line, std::string report, script::RuntimeError::Kind kind)
      : std::runtime_error(message), line_(line), report_(std::move(report)), kind_(kind) {}
  int Line() const { return line_; }
  const std::string& Report() const { return report_; }
  script::RuntimeError::Kind ErrorKind() const { return kind_; }

private:
  int line_;
  std::string report_;
  script::RuntimeError::Kind kind_;
};

// A run was asked while the calculator's script still runs (paused in the
// debugger, whose window keeps the rest of the program responsive): the
// engine runs one program at a time, so the second run is refused whole.
class ERVCalculatorBusy : public std::runtime_error {
public:
  ERVCalculatorBusy()
      : std::runtime_error("The sheet's script is still running (paused in the debugger); "
                           "finish or reset that run first") {}
};

// What the calculator needs of the sheet (or job) it calculates for.
class ICalculationHost {
public:
  virtual ~ICalculationHost() = default;
  // The sheet's fields (Q and U); nullptr: none.
  virtual TRVControlLinkList* CalcLinks() { return nullptr; }
  // The sheet's rates (FixedRates); nullptr: none.
  virtual TRVInternalRateList* CalcRates() { return nullptr; }
  // The RVForm object the scripts see; Nothing when the host has none.
  virtual script::Value CalcFormObject(script::Engine&) { return script::Value::Nothing(); }
  // The batch whose master overrides M reads through; changed only between
  // runs; nullptr: none.
  virtual const TRVBatch* CalcBatch() { return nullptr; }
  virtual const SheetEnvironment& CalcEnvironment();
  // The folder SavePictureAsJpeg writes into (a sheet answers its
  // environment's picture root); '' refuses every save.
  virtual std::string CalcPictureFolder() { return {}; }
  // Step budget and call depth of every run.
  virtual script::Limits CalcLimits() { return {}; }
  // Compile messages beside their source (debug or trace mode).
  virtual void ShowSource(const std::string& /*source*/, const std::vector<std::string>& /*messages*/) {}
  // A recorded trace with its message: a run-time report, "No Errors Found".
  virtual void ShowTrace(const TScriptTracer& /*tracer*/, const std::string& /*message*/) {}
  // A note of debug or trace mode (a dropped GOSUB, a write to a missing
  // field, a source the pre-scan could not read).
  virtual void TraceNote(const std::string& /*text*/) {}
};

struct TCalcCompileOptions {
  // Receives the source's lines when given.
  std::vector<std::string>* SourceLines = nullptr;
  // Compile at once; else the first Execute compiles.
  bool CompileNow = true;
  // Raise a compile error outside debug mode instead of dropping it.
  bool RaiseErrors = false;
};

class TRVInternalCalculator {
public:
  using TBeforeExecute = std::function<void(TRVInternalCalculator& sender, bool& handled)>;

  // host may be nullptr (no sheet: no fields, rates, batch or sink).
  explicit TRVInternalCalculator(ICalculationHost* host = nullptr);
  virtual ~TRVInternalCalculator();
  TRVInternalCalculator(const TRVInternalCalculator&) = delete;
  TRVInternalCalculator& operator=(const TRVInternalCalculator&) = delete;

  // Owners register their own libraries, objects and functions on it
  // before Compile.
  script::Engine& Scripter() { return engine_; }
  ICalculationHost& Host() { return *host_; }
  void SetHost(ICalculationHost* host);
  void SetFormatSettings(const TFormatSettings& fs) { engine_.SetFormatSettings(fs); }

  TRVProductDataGrid& MasterGrid() { return master_; }
  TRVProductTransferSourceDataGrid& SourceGrid() { return source_; }
  // Copies the grid's columns and rows, or clears for nullptr.
  void SetMasterGrid(const TRVDataGrid* grid);
  void SetSourceGrid(const TRVDataGrid* grid);

  bool UseAltData = false;
  bool TraceMode = false;
  TBeforeExecute OnBeforeExecute;

  // Member names the last pre-scan found ("*X" for an indexed use).
  std::vector<std::string> MasterNames, LinkNames, AddressNames, SourceNames;
  // Compile messages of debug mode: "Line n: Compile Error: ...".
  std::vector<std::string> Messages;
  TScriptTracer& Tracer() { return tracer_; }
  TRVCalcLibrary& CalcLibrary() { return *calcLibrary_; }
  TNorvScriptLibrary& ScriptLibrary() { return *scriptLibrary_; }

  void Compile(const std::string& source, const TCalcCompileOptions& options = {});
  // Runs routine, or the main block for "" (after OnBeforeExecute).
  // Raises ERVScriptError for a run-time error (budget overruns and unknown
  // routines included) and ERVCompileError when the program does not
  // compile.
  // ERVCalculatorBusy while a run of this calculator is still going on.
  void Execute(const std::string& routine = {});

  // Debug mode of the host's environment, or TraceMode.
  bool Tracing() const;

private:
  void PreScan(const std::string& source);
  void RegisterMembers();
  void BindCompileNames();
  void BindRunNames();
  std::string ErrorReport(const script::RuntimeError& error) const;
  void Note(const std::string& text);

  // Members of the grids and the link list.
  script::Value ReadGrid(script::CallContext& c);
  script::Value ReadMaster(const std::string& field, int item, bool indexed);
  script::Value ReadSource(const std::string& field, int item, bool indexed);
  script::Value ReadAddress(const std::string& field, int item);
  script::Value ReadLink(script::CallContext& c);
  void WriteLink(script::CallContext& c, const script::Value& value);
  std::string MasterOverride(const std::string& field, int item, const std::string& value);
  void CheckMember(const std::unordered_set<std::string, TextHash, TextEqual>& names, script::CallContext& c,
                   bool indexed) const;

  ICalculationHost* host_;
  script::Engine engine_;
  std::shared_ptr<TRVCalcLibrary> calcLibrary_;
  std::shared_ptr<TNorvScriptLibrary> scriptLibrary_;
  TRVProductDataGrid master_;
  TRVProductTransferSourceDataGrid source_;
  TScriptTracer tracer_;
  // Every name registered so far, per list: registrations stay for the
  // life of the calculator, as the lists are rebuilt by each Compile.
  std::unordered_set<std::string, TextHash, TextEqual> masterSet_, linkSet_, addressSet_, sourceSet_;
};

// The calculator of printed and rendered pages: Row, Col, NeedNewPage,
// Handled, XOffset, YOffset, Page, ProcessingMultilineData and szData are
// script variables bound to these fields; the job reads and sets them
// between routine calls.
class TRVOutputScripter : public TRVInternalCalculator {
public:
  explicit TRVOutputScripter(ICalculationHost* host = nullptr);

  std::int32_t Row = 0;
  std::int32_t Col = 0;
  bool NeedNewPage = false;
  bool Handled = false;
  double XOffset = 0;
  double YOffset = 0;
  std::int32_t Page = 0;
  bool ProcessingMultilineData = false;
  std::string szData;
};

}  // namespace rv
