// TWindowReportHost: the main window as a report run sees it.  The product
// on screen and the lists come from the product tree, the choice from the
// product selection dialog (for a report), the rows, queries and standard
// fields from the session's port (requests 1020, 1097 and 1098).
#pragma once

#include "client/ReportRun.h"
#include "core/data/QuoteInfo.h"

class QWidget;

namespace rv {

class TClientMainWindow;
class TRVAddressList;
class TRVForm;

class TWindowReportHost : public TReportRunHost {
public:
  // sheet: the active sheet's header (the master sheet's without one).
  TWindowReportHost(TClientMainWindow& window, const TRVQuoteInfo* sheet, std::string database);
  ~TWindowReportHost() override;
  // The active sheet, whose picture controls name the picture fields.
  void SetSheet(TRVForm* sheet) { form_ = sheet; }
  // The session's address lists the reports read.
  void SetAddressLists(TRVAddressList* companies, TRVAddressList* contacts) {
    companies_ = companies;
    contacts_ = contacts;
  }

  bool CurrentProduct(std::string& model, std::string& dash) override;
  void Warn(const std::string& caption, const std::string& text) override;
  bool SelectProducts(TProductKeys& chosen) override;
  std::string DatabaseName() override { return database_; }
  std::string MainTable() override { return sheet_.MainTable; }
  std::vector<std::string> PictureFields() override;
  void FetchProducts(TRVProductDataGrid& grid) override;
  void ApplyBatchOverrides(TRVProductDataGrid& grid) override;
  void RunQuery(const std::string& database, const std::string& sql, TRVDataGrid& grid) override;
  void GetStandardFields(const TRVDataGrid& keys, TRVDataGrid& result) override;
  void SetBusy(bool busy) override;
  void Progress(const std::string& text, double percent) override;
  TRVQuoteInfo* QuoteInfo() override { return &sheet_; }
  TRVAddressList* Companies() override { return companies_; }
  TRVAddressList* Contacts() override { return contacts_; }

private:
  TClientMainWindow& window_;
  TRVQuoteInfo sheet_;
  std::string database_;
  int busy_ = 0;
  TRVForm* form_ = nullptr;
  TRVAddressList *companies_ = nullptr, *contacts_ = nullptr;
};

}  // namespace rv
