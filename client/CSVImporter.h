// TCSVImporter: master data read from a CSV file whose columns are not
// fixed.  An import script (".cis", Basic) maps every data line onto
// product fields and addresses; the importer reads the file record by
// record, runs the script's "Data" and "Addresses" routines for each data
// line and gathers what they set: products into a grid, companies and
// contacts into an addresses document, category names into a list.
//
// Two kinds of pass share one importer, so that the script's globals and
// the addresses found live across them: the address pass (flag 1) reads
// every line and only collects addresses; product passes (flag 2) read a
// chunk of lines each into a fresh grid, whose address columns name the
// GUIDs the address pass gave.
//
// What a script may reach is exactly what is registered here and in the
// two script libraries: no file is written and no process started by an
// import script (a script synced from the server runs with nobody
// watching).  Pictures come only from inside the CSV file's folder.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "core/xml/XmlDom.h"
#include "platform/text/AsciiCase.h"
#include "sheets/calc/NorvScriptLibrary.h"

namespace rv {

namespace script {
class Engine;
}
class TScriptTracer;

class ECSVImportError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum TCSVImportFlags : std::uint8_t { cfAddresses = 1, cfProducts = 2 };

// The model number a product row holds until the script sets one: it sorts
// after real model numbers.
inline constexpr char kCSVUnsetModel[] = "ZZZZZZZZZZZZZZZZZZZZZZ";
inline constexpr char kNullGUIDText[] = "{00000000-0000-0000-0000-000000000000}";

class TCSVImporter {
public:
  TCSVImporter();
  ~TCSVImporter();
  TCSVImporter(const TCSVImporter&) = delete;
  TCSVImporter& operator=(const TCSVImporter&) = delete;

  // The script source (the ".cis" file's text); compiled at the first line.
  void SetScript(std::string source);

  // The longest side a loaded picture keeps.
  int MaximumPictureResolution = 1200;
  // Statements one run of a script routine may execute.
  std::int64_t StepBudget = 2'000'000;
  // Non-empty: debug mode; the script's trace of each pass is written there.
  std::string DebugTraceFile;

  // Reads fileName; data lines (record numbers above firstRow, blank ones
  // skipped) are handed to the script until maxRows were processed (-1: no
  // limit).  Raises ECSVImportError for a missing file, the script's and
  // the reader's errors as they are.
  void Import(const std::string& fileName, int firstRow, std::uint8_t flags, int maxRows);

  TRVProductDataGrid& Grid() { return grid_; }
  TNorvXMLDom& Addresses() { return addresses_; }
  const std::vector<std::string>& Categories() const { return categories_; }
  // The record number of the last data line the last load processed (the
  // first row given when it processed none), and how many it processed.
  int LastLine() const { return lastLine_; }
  int LinesProcessed() const { return processed_; }
  // The lines a product pass left out, "Line N: why", gathered over every
  // pass of this importer.
  const std::vector<std::string>& Errors() const { return errors_; }

private:
  void Register();
  void DoRow(int lineNumber, bool& goOn, const std::vector<std::string_view>& fields);
  void RunRoutine(const char* name);
  void CheckProductRow(int lineNumber);
  void SetRVData(std::string_view field, std::string_view value);
  std::string CSVData(std::string_view column) const;
  void SetAddress(int companyType, std::string_view field, std::string_view value);
  void LoadPicture(const std::string& table, const std::string& field, const std::string& file);
  void ResolveAddresses();
  // key: the address's CompanyKey, which its companies_ entry is under.
  TNorvXMLNode* FindCompany(const TNorvXMLNode& address, const std::string& key) const;
  void StoreAddressIDs(const TNorvXMLNode& address, const std::string& companyID, const std::string& contactID);
  // The grid column (table, field), added as kind when missing.  Indexes
  // are kept per pass until a column is added (which reorders them).
  int Column(const std::string& table, const std::string& field, TRVDataType kind);
  // A text column's index kept between lines: looked up again only once
  // columns_ was emptied.
  struct TCachedColumn {
    int Index = -1;
    std::uint32_t Generation = 0;
  };
  int CachedColumn(TCachedColumn& cache, std::string_view table, std::string_view field);

  std::unique_ptr<script::Engine> scripter_;
  std::unique_ptr<TScriptTracer> tracer_;
  TRVProductDataGrid grid_;
  TNorvXMLDom addresses_{"Root"};
  TNorvXMLDom tempAddresses_{"TempAddresses"};
  // The companies of addresses_ by type and name (ignoring case), in order.
  std::unordered_map<std::string, std::vector<TNorvXMLNode*>> companies_;
  TScriptStringList header_, data_;
  // Trimmed name (ignoring case) -> first position.
  std::unordered_map<std::string, int, TextHash, TextEqual> headerIndex_;
  struct TFieldRef {
    std::string Table, Field;
    std::int32_t Item = 0;
    TCachedColumn Column;
  };
  struct TExactHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // SetRVData's field texts as parsed.
  std::unordered_map<std::string, TFieldRef, TExactHash, std::equal_to<>> fieldRefs_;
  std::unordered_map<std::string, int> columns_;  // "table.field" -> column index
  // Counts the times columns_ was emptied, so a field's column is looked up
  // again only after that.
  std::uint32_t columnsGeneration_ = 1;
  // The columns of each company type's address IDs.
  struct TAddressColumns {
    TCachedColumn Company, Contact;
  };
  std::array<TAddressColumns, kCompanyTypeCount> addressColumns_;
  std::vector<int> unsetRows_;                            // product rows the script gave no model number
  std::int32_t dataRow_ = 0;
  std::vector<std::string> categories_;
  std::vector<std::string> errors_;
  std::string fileName_, folder_;
  std::uint8_t flags_ = 0;
  int firstRow_ = 0, rowsLeft_ = -1, lastLine_ = 0, processed_ = 0;
};

}  // namespace rv
