// One run of a report script: a fresh calculator engine (the general and
// calculation libraries) with the report and dialog libraries, the
// report's names and objects bound, the script compiled and its main block
// run.  The engine goes with the run, also on failure.
#include <memory>
#include <string>

#include "core/data/Addresses.h"
#include "core/data/DataGrid.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/QuoteInfo.h"
#include "output/dialogs/DialogScriptLibrary.h"
#include "output/reports/RVReportLibrary.h"
#include "output/reports/RVScriptableReports.h"
#include "sheets/calc/RVCalcLibrary.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/form/FormScriptClass.h"
#include "sheets/form/RVForm.h"

namespace rv {

using script::Value;

namespace {

// What the calculator sees of a report run: its step budget and the sheet
// the report belongs to (RVForm), nothing else.
class TReportCalcHost : public ICalculationHost {
public:
  TReportCalcHost(TRVForm* form, std::int64_t steps) : form_(form), steps_(steps) {}
  script::Value CalcFormObject(script::Engine& e) override {
    return form_ ? Value::Object(form_, &e.Class(kFormClass)) : Value::Nothing();
  }
  script::Limits CalcLimits() override {
    script::Limits limits;
    limits.maxSteps = steps_;
    return limits;
  }

private:
  TRVForm* form_;
  std::int64_t steps_;
};

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string source;
  for (const std::string& line : lines) source += line + "\r\n";
  return source;
}

}  // namespace

void TRVScriptableReport::Run(const std::string& dbName, TRVDataGrid* data, TRVQuoteInfo* quoteInfo,
                              TRVAddressList* companyList, TRVAddressList* contactList, int inputRow) {
  ClearData();
  auto* products = dynamic_cast<TRVProductDataGrid*>(data);
  if (products)
    for (int row = 0; row < products->RowCount(); ++row)
      Products.emplace_back(products->GetModelNumber(row), products->GetDashCode(row));

  TReportCalcHost host(Form, StepBudget);
  TRVInternalCalculator calculator(&host);
  RegisterFormScriptClass(calculator);
  script::Engine& e = calculator.Scripter();
  e.AddLibrary(std::make_shared<TRVReportLibrary>());
  e.AddLibrary(std::make_shared<TNorvDialogScriptLibrary>());
  e.DefineConstant("DBName", Value(dbName));
  for (const std::string& pair : FieldConstants) {
    const std::size_t eq = pair.find('=');
    if (eq == std::string::npos) continue;
    e.DefineConstant(pair.substr(0, eq), Value(pair.substr(eq + 1)));
  }
  e.DefineConstant("InputRow", Value(static_cast<std::int32_t>(inputRow < 0 ? 0 : inputRow)));
  e.BindObject("Report", Value::Object(this, &e.Class(kReportClass)));
  if (data)
    e.BindObject("dgData", products ? Value::Object(products, &e.Class(kProductGridClass))
                                    : Value::Object(data, &e.Class(kDataGridClass)));
  if (quoteInfo) e.BindObject("QuoteInfo", Value::Object(quoteInfo, &e.Class(kQuoteInfoClass)));
  if (companyList) e.BindObject("CompanyList", Value::Object(companyList, &e.Class(kAddressListClass)));
  if (contactList) e.BindObject("ContactList", Value::Object(contactList, &e.Class(kAddressListClass)));

  calculator.Compile(JoinLines(Script), {.RaiseErrors = true});
  calculator.Execute();
}

}  // namespace rv
