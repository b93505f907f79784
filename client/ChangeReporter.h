// TRVChangeReporter: one change-report run.  In a server session of its
// own (the caller's session stays untouched) it loads each chosen sheet as
// a hidden sheet, works out which fields depend on which groups of master
// fields, fills the sheet from each product's stored row with the current
// master data and reports every product whose values would change, with the
// groups of the fields that differ.
//
// The password the user typed is kept in memory for the run alone: never
// written, never logged, and wiped when the run ends.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ChangeReportDefinitions.h"
#include "client/ChangeReportResults.h"
#include "client/SessionCommands.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"
#include "engine/clientport/ClientPort.h"
#include "platform/text/DateTime.h"

namespace rv {

class TRVForm;

class TRVChangeReporter {
public:
  // The session copies the road, host, port and user of port; password is
  // the one typed for it and database the one to report on.
  TRVChangeReporter(const TRVClientPort& port, std::string password, std::string database,
                    const TChangeReportDefinitions& definitions, std::vector<std::string> sheetNames,
                    std::string sheetsFolder);
  ~TRVChangeReporter();
  TRVChangeReporter(const TRVChangeReporter&) = delete;
  TRVChangeReporter& operator=(const TRVChangeReporter&) = delete;

  // Replaces the definitions with those of the file.  A file that cannot
  // be read or is malformed leaves none, and Run reports why and answers -1.
  void LoadDefinitions(const std::string& fileName);
  const TChangeReportDefinitions& Definitions() const { return definitions_; }

  // 0 once the sheets were processed, -1 when the run could not start.
  int Run();
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }
  int ChangeCount() const { return changeCount_; }

  std::function<void(TRVChangeReporter& sender, const std::string& text, double fraction)> OnProgress;
  std::function<void(TRVChangeReporter& sender, const std::string& caption, double fraction)> OnSheetProgress;
  std::function<void(TRVChangeReporter& sender, const std::string& caption, const std::string& sheetName,
                     int sheetIndex, int sheetCount)>
      OnSheetStart;
  std::function<void(TRVChangeReporter& sender, const TRVQuoteInfo& quoteInfo, const TChangeReportGroupList& groups,
                     const std::string& groupsText, const TRVProduct& product)>
      OnChange;
  std::function<void(TRVChangeReporter& sender, const std::string& where, const std::string& message)> OnError;
  std::function<void(TRVChangeReporter& sender)> OnFinished;
  // Handed to every sheet loaded (the window's sheet events).
  std::function<void(TRVForm& sheet)> OnSheetLoaded;
  // Debug lines (a sheet that failed to load; nodes the analysis skipped).
  std::function<void(const std::string& line)> OnDebug;

  // The clock of the age limit and the keep-alive (UTC).
  std::function<TDateTime()> Clock;
  TDateTime KeepAliveInterval = 1.0 / (24 * 60);  // one minute

  TRVClientPort& Port() { return port_; }

private:
  bool Start();
  void ProcessSheets();
  void ReportSheet(const std::string& name);
  void BuildGroupMap(TRVForm& sheet);
  std::vector<std::shared_ptr<TRVProduct>> SelectProducts(const TRVProductList& sheetList);
  void FetchMasterData(const std::vector<std::shared_ptr<TRVProduct>>& products);
  void MergeMasterData(TRVProductDataGrid& fetched);
  void CompareProducts(TRVForm& sheet, const TRVProductList& sheetList,
                       const std::vector<std::shared_ptr<TRVProduct>>& products);
  void KeepAlive();
  void Progress(const std::string& text, double fraction);
  void Error(const std::string& where, const std::string& message);
  void WipePassword();

  TRVClientPort port_;
  std::string password_;
  std::string database_;
  TChangeReportDefinitions definitions_;
  std::string definitionsError_;
  std::vector<std::string> sheetNames_;
  std::string sheetsFolder_;
  TRVProductList masterList_;
  TRVProductDataGrid masterData_;
  TChangeReportGroupList groupMap_;
  bool cancelled_ = false;
  int changeCount_ = 0;
  int sheetIndex_ = 0;
  std::string caption_ = "??";
  double fraction_ = 0;
  TDateTime lastKeepAlive_ = 0;
};

// What the end of a run started from the menu says: an error for -1 or for
// a run that met errors (the first few listed), "No Changes found." for a
// clean run without changes; a clean run that found changes lists them in
// the side bar and says nothing.
std::optional<TClientMessage> ChangeReportEndMessage(int result, int changeCount,
                                                     const std::vector<std::string>& errors = {});

}  // namespace rv
