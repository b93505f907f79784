/*
 * Runs a change report from log-on to log-off. Run opens the session through Start, fetches the
 * master product list and hands over to ProcessSheets, which takes the sheets one by one. For each
 * sheet the script is analysed into a group map, the products worth checking are selected, and
 * each is put into the sheet together with its master row to see which fields differ. Master rows
 * gather in masterData_ across the sheets, so a product already held there is not requested again.
 * Findings, progress and errors leave through the callbacks, and cancelled_ is looked at between
 * sheets and between products.
 */
#include "client/ChangeReporter.h"

#include <algorithm>
#include <stdexcept>

#include "client/ChangeReportScriptParser.h"
#include "core/base/Guid.h"
#include "core/base/LocalTime.h"
#include "core/base/MessageMarkup.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "platform/text/AsciiCase.h"
#include "sheets/controls/RVControlBase.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"

namespace rv {

namespace {

// The place named in errors that concern the run as a whole and not one sheet.
const char* const kWhole = "ChangeReport";
const char* const kMasterTable = "Master_General";

bool Succeeded(int result) { return result >= 2000 && result <= 2999; }

void AddKey(TRVProductDataGrid& keys, const TRVProduct& product) {
  keys.AddKeyRow(product.ModelNumber, product.DashCode, true);
}

}  // namespace

TRVChangeReporter::TRVChangeReporter(const TRVClientPort& port, std::string password, std::string database,
                                     const TChangeReportDefinitions& definitions,
                                     std::vector<std::string> sheetNames, std::string sheetsFolder)
    : password_(std::move(password)),
      database_(std::move(database)),
      definitions_(definitions),
      sheetNames_(std::move(sheetNames)),
      sheetsFolder_(std::move(sheetsFolder)),
      Clock(&Norv_NowUTC) {
  // The same road as the caller's port: the server it talks to, or a
  // second port on the engine linked into this program.
  port_.Host = port.Host;
  port_.Address = port.Address;
  port_.Port = port.Port;
  port_.Service = port.Service;
  port_.TimeOut = port.TimeOut;
  port_.Prefs = port.Prefs;
  port_.ClientEXEVersion = port.ClientEXEVersion;
  port_.ShowPictures = false;
  port_.SetUserName(port.UserName());
  // A session of its own: the engine tells sessions of one user apart by
  // their instance, and the run's log-off must not end the caller's.
  port_.InstanceID = GUIDToString(CreateGUID());
  port_.LocalEngine = port.LocalEngine;
  if (!port.IsRemote()) port_.SetIsRemote(false);
  // ReportSheet joins folder and sheet name directly, so the folder must end in a separator. An
  // empty folder stays empty, which leaves the file name relative.
  if (!sheetsFolder_.empty() && sheetsFolder_.back() != '\\' && sheetsFolder_.back() != '/') sheetsFolder_ += '\\';
}

// Covers an object that is destroyed without Run having been called.
TRVChangeReporter::~TRVChangeReporter() { WipePassword(); }

// An object serves one run: the password is gone after Start, and the change count and a cancel
// are not reset. Only a failed start or a missing master list gives -1; errors within sheets go to
// OnError and leave the result at 0.
int TRVChangeReporter::Run() {
  const bool started = Start();
  WipePassword();  // the session is open (or never will be): the password has done its work
  if (!started) return -1;
  int result = 0;
  try {
    Progress("Retrieving Product Lists", 0);
    bool listed = false;
    // An exception leaves listed false, so a call that throws and one that returns a failure code
    // end in the same error message.
    try {
      listed = Succeeded(port_.RetrieveProductList(true, masterList_));
    } catch (const std::exception&) {
    }
    if (listed) ProcessSheets();
    else {
      Error(kWhole, "Error retrieving Master Product List");
      result = -1;
    }
  } catch (const std::exception& e) {
    Error("UNTRAPPED", e.what());
  }
  // Called before the master data is dropped and the session closed, and also when the master list
  // could not be retrieved, but not when Start failed.
  if (OnFinished) OnFinished(*this);
  masterData_.Clear();
  // The result is already settled here, so a failing log-off does not change it.
  try {
    port_.Logoff();
  } catch (const std::exception&) {
  }
  return result;
}

void TRVChangeReporter::LoadDefinitions(const std::string& fileName) {
  definitions_.Clear();
  definitionsError_.clear();
  try {
    // Reading goes into a local object first, so a file that fails halfway leaves the definitions
    // empty rather than partly filled. The reason is kept for Start to report.
    TChangeReportDefinitions read;
    read.LoadFromFile(fileName);
    definitions_ = read;
  } catch (const std::exception& e) {
    definitionsError_ = e.what();
  }
}

// The definitions are checked before connecting, so a run that has nothing to look for never
// contacts the server.
bool TRVChangeReporter::Start() {
  if (!definitionsError_.empty()) {
    Error(kWhole, "Cannot read the Change Report Definitions: " + definitionsError_);
    return false;
  }
  if (definitions_.Count() == 0) {
    Error(kWhole, "No Change Report Definitions defined");
    return false;
  }
  Progress("Connecting to " + database_, 0);
  try {
    bool isAdministrator = false;
    port_.Logon(password_, isAdministrator);
  } catch (const std::exception&) {
  }
  // The state of the port decides, not the call above: a log-on that throws and one that is
  // refused both end here.
  if (!port_.LoggedOn()) {
    Error(kWhole, "Unable to log onto Ravlen server");
    return false;
  }
  bool changed = false;
  try {
    changed = Succeeded(port_.ChangeDatabase(database_));
  } catch (const std::exception&) {
  }
  if (!changed) {
    Error(kWhole, "Cannot change databases");
    return false;
  }
  lastKeepAlive_ = 0;  // the first product sends one
  return true;
}

void TRVChangeReporter::ProcessSheets() {
  const int count = static_cast<int>(sheetNames_.size());
  // The index is a member because ReportSheet and CompareProducts work out the progress of the
  // whole run from it.
  for (sheetIndex_ = 0; sheetIndex_ < count && !cancelled_; ++sheetIndex_) {
    try {
      ReportSheet(sheetNames_[static_cast<std::size_t>(sheetIndex_)]);
    } catch (const std::exception& e) {
      // One failing sheet does not end the run; the loop goes on with the next.
      Error(caption_, e.what());
    }
  }
}

void TRVChangeReporter::ReportSheet(const std::string& name) {
  if (cancelled_ || SameText(name, RVVersionInfo().MasterSheetName)) return;
  TRVForm sheet;
  try {
    LoadOptions options;
    options.WithGraphics = false;
    sheet.LoadFromFile(sheetsFolder_ + name + ".rvx", options);
  } catch (const std::exception& e) {
    if (OnDebug) OnDebug(e.what());
    // The caption is known only from a loaded sheet, so this error carries the sheet name instead.
    Error(name, std::string("Error loading sheet ") + e.what());
    return;
  }
  if (OnSheetLoaded) OnSheetLoaded(sheet);
  const int count = static_cast<int>(sheetNames_.size());
  caption_ = sheet.QuoteInfo().GetCaption();
  if (OnSheetStart) OnSheetStart(*this, caption_, name, sheetIndex_, count);
  // Each sheet has an equal share of the run: the second of four starts at 0.25. The count cannot
  // be zero, since this is reached from the loop over the names.
  fraction_ = static_cast<double>(sheetIndex_) / count;
  Progress("Retrieving Data", fraction_);
  if (OnSheetProgress) OnSheetProgress(*this, caption_, 0);

  TRVRateDataGrid& rates = sheet.GetRates();
  if (rates.RowCount() > 0) {
    port_.RetrieveRates(rates);
    port_.CheckResult();
  }
  // A hidden sheet: none of its controls is shown while it is filled.
  TRVControlLinkList& links = sheet.GetLinks();
  for (int i = 0; i < links.Count(); ++i)
    for (int k = 0; k < links.GetLinkList(i)->Count(); ++k)
      if (auto* control = dynamic_cast<TRvcControl*>(links.GetLinkList(i)->GetLink(k)->Control()))
        control->Visible = false;
  BuildGroupMap(sheet);

  Progress("Retrieving Master Data", fraction_);
  // The sheet must be set before its list is requested: false below asks for the list of this
  // sheet, where true in Run asked for the master list.
  port_.SetSheet(name, static_cast<std::int64_t>(sheet.QuoteInfo().FileVersion));
  port_.CheckResult();
  TRVProductList sheetList;
  port_.RetrieveProductList(false, sheetList);
  port_.CheckResult();
  const std::vector<std::shared_ptr<TRVProduct>> products = SelectProducts(sheetList);
  // Besides saving the requests, this keeps CompareProducts from dividing by a product count of
  // zero.
  if (products.empty()) return;
  CompareProducts(sheet, sheetList, products);
}

// Each group's masks find the fields that depend on the group; a field
// found by two masks of one group names the group twice, which the change
// keeps once.
void TRVChangeReporter::BuildGroupMap(TRVForm& sheet) {
  groupMap_.Clear();
  TChangeReportScriptParser parser;
  parser.OnDebug = OnDebug;
  // The tree is held here while the parser is in use, because the assignments point to its nodes.
  // Without a tree the map stays empty.
  const std::unique_ptr<script::SyntaxNode> tree = sheet.Calculator().Scripter().SyntaxTree();
  if (tree) parser.Analyse(*tree);
  for (int g = 0; g < definitions_.Count(); ++g) {
    const TChangeReportGroup& group = definitions_.Items(g);
    for (const std::string& mask : group.Masks) {
      std::vector<const TChangeReportAssignment*> found;
      parser.FindAssignments(mask, found);
      // If "Q.Price" depends on "M.Cost", a group "Pricing" with the mask "M.C*" gives it the
      // entry "Pricing", and a later group "Packaging" that also matches makes it
      // "Pricing;Packaging".
      for (const TChangeReportAssignment* assignment : found) groupMap_.AppendGroup(assignment->Target, group.Name);
    }
  }
}

// Keeps the products of the sheet that are worth comparing, and makes sure their master rows have
// been requested before it returns. The list is walked from its end, so the result is in reverse
// order.
std::vector<std::shared_ptr<TRVProduct>> TRVChangeReporter::SelectProducts(const TRVProductList& sheetList) {
  const TDateTime now = Clock();
  std::vector<std::shared_ptr<TRVProduct>> kept;
  for (int i = sheetList.Count() - 1; i >= 0; --i) {
    std::shared_ptr<TRVProduct> entry = sheetList.GetItem(i);
    const std::shared_ptr<TRVProduct> master = masterList_.Find(entry->ModelNumber, entry->DashCode);
    // A product missing from the master list has nothing to be compared with.
    if (!master) continue;
    const std::uint8_t productStatus = master->GetProductStatus();
    if (productStatus == 2 || productStatus == 3) continue;
    // Revised on the sheet after the master: the sheet's values are the newer.
    if (entry->LastRevised > master->LastRevised && !entry->NeedMasterReview) continue;
    // Dates count in days: with a limit of 30, a product last revised on the sheet 31 days ago is
    // left out. A limit of zero or less switches the test off.
    if (definitions_.Limit > 0 && entry->LastRevised < now - definitions_.Limit) continue;
    kept.push_back(std::move(entry));
  }
  FetchMasterData(kept);
  return kept;
}

// Requests master rows only for products masterData_ does not hold yet; when it holds them all,
// the server is not asked.
void TRVChangeReporter::FetchMasterData(const std::vector<std::shared_ptr<TRVProduct>>& products) {
  TRVProductDataGrid keys;
  keys.BeginUpdate();
  for (const auto& product : products)
    if (masterData_.FindProduct(product->ModelNumber, product->DashCode) < 0) AddKey(keys, *product);
  keys.EndUpdate();
  if (keys.RowCount() == 0) return;
  // The same grid carries the keys out and brings the fetched rows back.
  port_.RetrieveMultipleProducts(true, kMasterTable, keys, false);
  port_.CheckResult();
  // The first fetch is taken over whole, columns included; later ones must be merged, as their
  // columns may differ.
  if (masterData_.RowCount() == 0) {
    masterData_.Assign(keys);
    return;
  }
  MergeMasterData(keys);
}

// One row per product; the columns of every sheet's fetch gather here.
void TRVChangeReporter::MergeMasterData(TRVProductDataGrid& fetched) {
  // Missing columns are added before the index table below is built, so every fetched column past
  // the keys has a place to go.
  for (int c = fetched.KeyCount(); c < fetched.ColumnCount(); ++c) {
    const TRVDataColumn& column = fetched.GetColumn(c);
    if (masterData_.IndexOfColumn(column.TableName(), column.FieldName()) < 0)
      masterData_.AddColumn(column.TableName(), column.FieldName(), column.DataType);
  }
  // Maps a column of the fetch to its column in masterData_, as the same field may stand at
  // another position there. The key columns keep -1 and are never used as an index.
  std::vector<int> into(static_cast<std::size_t>(fetched.ColumnCount()), -1);
  for (int c = fetched.KeyCount(); c < fetched.ColumnCount(); ++c)
    into[static_cast<std::size_t>(c)] =
        masterData_.IndexOfColumn(fetched.GetColumn(c).TableName(), fetched.GetColumn(c).FieldName());
  masterData_.BeginUpdate();
  for (int r = 0; r < fetched.RowCount(); ++r)
    if (masterData_.FindProduct(fetched.GetModelNumber(r), fetched.GetDashCode(r)) < 0)
      masterData_.AddKeyRow(fetched.GetModelNumber(r), fetched.GetDashCode(r), false);
  masterData_.EndUpdate();
  // Each row is looked up again after all the keys were added, rather than by a position
  // remembered while adding.
  for (int r = 0; r < fetched.RowCount(); ++r) {
    const int row = masterData_.FindProduct(fetched.GetModelNumber(r), fetched.GetDashCode(r));
    RV_ASSERT(row >= 0);
    for (int c = fetched.KeyCount(); c < fetched.ColumnCount(); ++c)
      masterData_.SetCell(into[static_cast<std::size_t>(c)], row, fetched.GetCell(c, r));
  }
}

void TRVChangeReporter::CompareProducts(TRVForm& sheet, const TRVProductList& sheetList,
                                        const std::vector<std::shared_ptr<TRVProduct>>& products) {
  Progress("Retrieving Product Data", fraction_);
  TRVProductDataGrid rows;
  rows.BeginUpdate();
  for (const auto& product : products) AddKey(rows, *product);
  rows.EndUpdate();
  port_.RetrieveMultipleProducts(false, sheet.QuoteInfo().MainTable, rows, false);
  port_.CheckResult();
  TRVProductDataGrid work;
  // The columns are copied once; the loop then refills this grid so that it holds just the master
  // row of the product at hand.
  work.AssignColumns(masterData_);
  TRVRateDataGrid& rates = sheet.GetRates();
  const int count = static_cast<int>(sheetNames_.size());
  // The share of this sheet spread over its products: for the second of four sheets with 10
  // products, (0.5 - 0.25) / 10 = 0.025 each.
  const double step = ((sheetIndex_ + 1.0) / count - fraction_) / static_cast<double>(products.size());
  const int total = rows.RowCount();
  for (int r = 0; r < total; ++r) {
    Progress("Comparing Products", fraction_);
    // Tested after Progress, so a handler that calls Cancel stops the run before the next product
    // is compared.
    if (cancelled_) return;
    KeepAlive();
    work.ClearRows();
    const std::string model = rows.GetModelNumber(r), dash = rows.GetDashCode(r);
    const int masterRow = masterData_.FindProduct(model, dash);
    if (masterRow < 0) continue;
    work.AppendRowFrom(masterData_, masterRow);
    // This must come before GetSheetGroups, which reads the compare states of the links as they
    // stand after the sheet was filled with this product.
    sheet.SetQuoteData(rows, &work, &rates, r);
    const std::string groups = groupMap_.GetSheetGroups(sheet.GetLinks());
    if (!groups.empty()) {
      const std::shared_ptr<TRVProduct> entry = sheetList.Find(model, dash);
      const std::shared_ptr<TRVProduct> master = masterList_.Find(model, dash);
      if (entry) {
        // A copy, so that giving it the master's status leaves the entry in the sheet list as it
        // was.
        TRVProduct product = *entry;
        if (master) product.SetProductStatus(master->GetProductStatus());
        // Counted before the callback, so a handler that reads ChangeCount finds this change
        // included.
        ++changeCount_;
        if (OnChange) OnChange(*this, sheet.QuoteInfo(), groupMap_, groups, product);
      }
    }
    // A single row counts as complete at once, which avoids dividing by zero; five rows give 0,
    // 0.25, 0.5, 0.75 and 1.
    if (OnSheetProgress) OnSheetProgress(*this, caption_, total == 1 ? 1.0 : static_cast<double>(r) / (total - 1));
    fraction_ += step;
  }
}

// Called for each product, but asks the server for its time only when more than KeepAliveInterval
// has passed. The answer is not used; the call is made for the traffic alone.
void TRVChangeReporter::KeepAlive() {
  const TDateTime now = Clock();
  if (now - lastKeepAlive_ <= KeepAliveInterval) return;
  try {
    port_.GetServerTime();
  } catch (const std::exception&) {
  }
  // Set after a failed call too, so a server that does not answer is tried once per interval and
  // not for every product.
  lastKeepAlive_ = now;
}

void TRVChangeReporter::Progress(const std::string& text, double fraction) {
  if (OnProgress) OnProgress(*this, text, fraction);
}

void TRVChangeReporter::Error(const std::string& where, const std::string& message) {
  if (OnError) OnError(*this, where, message);
}

void TRVChangeReporter::WipePassword() {
  // The characters are overwritten first because clear only sets the length to zero. On an empty
  // password this does nothing, so a second call is harmless.
  std::fill(password_.begin(), password_.end(), '\0');
  password_.clear();
}

// The tests go from worst to best: a run that could not start, then one with errors, then one
// without changes. Errors therefore win over "No Changes found.", and a run with both errors and
// changes still shows the errors.
std::optional<TClientMessage> ChangeReportEndMessage(int result, int changeCount,
                                                     const std::vector<std::string>& errors) {
  constexpr std::size_t kShown = 5;
  std::string details;
  // Of eight errors the first five are shown. Each is escaped so that its own text is not read as
  // markup such as the size tag before it.
  for (std::size_t i = 0; i < errors.size() && i < kShown; ++i) details += "<fs8>" + EscapeMessageMarkup(errors[i]);
  if (result == -1) return TClientMessage{0, "", "<fs9>Error running Change Report" + details, {"OK"}};
  if (result == 0 && !errors.empty())
    return TClientMessage{0, "Change Report", "<fs9>Some sheets could not be checked for changes" + details, {"OK"}};
  if (result == 0 && changeCount == 0)
    return TClientMessage{3, "Change Report Finished", "<fs9>No Changes found.", {"OK"}};
  return std::nullopt;
}

}  // namespace rv
