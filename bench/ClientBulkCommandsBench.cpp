// bench-deps: client_core clientport engine_users sheets_form sheets_controls core_data platform_text platform_win
// A default applied to 10,000 products of a 60-field retailer sheet through
// the bulk frame (each product loaded into the sheet, changed, calculated
// and written back) against the same chunks of 1001 fetched (1020) and
// saved (1029) straight through the port with the cell set in the grid,
// both against the real server program on a root of its own, in one run.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "client/ProductCommandsHost.h"
#include "client/ProductDefaults.h"
#include "client/SheetBulkFrame.h"
#include "core/base/LocalTime.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "testsupport/ServerProcess.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Both benchmarks write one new text into Field0 of all 10,000 products, on a server process
// started in a temporary folder. The first runs the client's command with TBenchHost standing in
// for the window, so every product passes through the sheet and its calculations; the second
// fetches and saves grids directly. They share one logged-on port, one sheet and one running
// counter of values, all held by TSetup. The setup writes users and sheets to disk, starts the
// server, logs on, opens the sheet and only then saves the products.
constexpr int kProducts = 10000;
constexpr int kFields = 60;
constexpr const char* kTable = "Shop_General";

// The link names the running program, and two steps up from it is the build folder: /b/bench/prog
// gives /b. This works only where /proc exists, and the program must lie exactly one folder below
// the build folder.
fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }
// The offset keeps every model at six digits, from M100000 to M109999, so text order equals number
// order.
std::string Model(int i) { return "M" + std::to_string(100000 + i); }
std::string Field(int f) { return "Field" + std::to_string(f); }

void WriteSheet(const fs::path& file, const std::string& name, const std::string& table) {
  TRVForm sheet;
  sheet.QuoteInfo().Name = name;
  sheet.QuoteInfo().MainTable = table;
  TRVPage& page = sheet.AddPage("Page");
  for (int f = 0; f < kFields; ++f) {
    // Field0 is a text edit and the rest are number edits. The column types in TSetup follow the
    // same split, so change both together.
    std::unique_ptr<TRvcEdit> edit = f == 0 ? std::make_unique<TRvcEdit>() : std::make_unique<TRvcFloatEdit>();
    edit->Name = "ed" + Field(f);
    edit->RVLink().SetDataName(Field(f));
    edit->RVLink().SetDataTable(table);
    page.AddControl(std::move(edit));
  }
  // The formulas give each product real calculation work. Product 0 is stored with Field1 = 1,
  // Field2 = 2 and Field3 = 3, so they yield Field59 = 3 and Field58 = 6 in place of the stored 59
  // and 58. They name the last two fields, so kFields must not drop below 60.
  sheet.CalcBlocks()
      .GetBlock(sheet.CalcBlocks().IndexOf("ForwardCalcs"))
      .SetText("Q.Field59 = Q.Field1 + Q.Field2\nQ.Field58 = Q.Field3 * 2");
  sheet.SaveToFile(file.string(), false, true);
}

// The window as the command sees it: the products all chosen, every
// question answered yes.
class TBenchHost : public TProductCommandsHost, public TSheetBulkFrame {
public:
  // The lambda captures the parameter because the base is built before the member sheet_ exists;
  // both refer to the caller's form. The host keeps only references, so port, sheet and products
  // must outlive it.
  TBenchHost(TRVClientPort& port, TRVForm& sheet, std::vector<TRVProduct>& products)
      : TSheetBulkFrame(port, [&sheet] { return &sheet; }, [] { return false; }),
        port_(port),
        sheet_(sheet),
        products_(products) {}
  int ShowMessage(const TClientMessage&) override { return 0; }
  TRatesAnswer ConfirmRates(TRatesDialogData&) override { return TRatesAnswer::Keep; }
  bool ReviewListShows(const TRVProduct&) override { return false; }
  void SetGroupEnabled(const std::string&, bool) override {}
  bool MasterUpdateEnabled() override { return true; }
  // The host is its own bulk frame through its second base, so the command's calls end up in the
  // real TSheetBulkFrame code.
  TBulkFrameHost& Frame() override { return *this; }
  TRVClientPort& Port() override { return port_; }
  void FetchRates(TRVRateDataGrid&) override {}
  void SaveRates(TRVRateDataGrid&) override {}
  TRVForm* ActiveSheet() override { return &sheet_; }
  // No master sheet and no master mode: the command works on the retailer sheet alone.
  TRVForm* MasterSheet() override { return nullptr; }
  bool MasterMode() override { return false; }
  void LogEvent(const std::string&) override {}
  void RefreshProductLists() override {}
  std::vector<TRVProduct> CurrentProducts() override { return products_; }
  bool SelectedProduct(TRVProduct&) override { return false; }
  std::string SelectedText() override { return {}; }
  // The selection arguments are ignored: the whole product list is chosen, and true lets the
  // command go on.
  bool SelectProducts(int, bool, const std::string&, std::vector<TRVProduct>& chosen) override {
    chosen = products_;
    return true;
  }
  TRatesAnswer RunRatesDialog(TRatesDialogData&) override { return TRatesAnswer::Cancel; }
  bool AskDecimals(int&, int&) override { return false; }
  void ReviewShownProduct(TRVRateDataGrid&) override {}
  void ReloadShownProduct() override {}
  bool AllowMultiItemEdit() override { return true; }
  bool ShowReviewList(const std::vector<TRVProduct>&) override { return false; }
  bool RetailSpecific() override { return false; }
  // An error the user would see in a window is thrown here, so that a failed command does not pass
  // for a fast one.
  void ShowError(const std::string&, const std::string& text) override { throw std::runtime_error(text); }

private:
  TRVClientPort& port_;
  TRVForm& sheet_;
  std::vector<TRVProduct>& products_;
};

struct TSetup {
  // The process id keeps the folders of two runs at the same time apart.
  fs::path folder = fs::temp_directory_path() / ("rv_bulkbench_" + std::to_string(::getpid()));
  std::unique_ptr<test::TServerProcess> server;
  TRVPrefs client;
  TRVClientPort port;
  TRVForm sheet;
  std::vector<TRVProduct> products;
  int round = 0;

  TSetup() {
    for (const char* sub : {"root/Admin", "root/System/Forms", "root/Databases/Bench.RV5", "client"})
      fs::create_directories(folder / sub);
    TRVUserDefList users;
    users.AddUser("bench", "pw3");
    users.SaveToFile(folder / "root/Admin/RVUsers.bin");
    // Users and both sheets are on disk before the server process starts, so it finds a complete
    // root from the beginning.
    WriteSheet(folder / "root/System/Forms/RVMaster.rvx", "RVMaster", "Master_General");
    WriteSheet(folder / "root/System/Forms/Shop.rvx", "Shop", kTable);
    server = std::make_unique<test::TServerProcess>(BuildFolder() / "bin" / "RVEnterpriseServer", folder);
    client.Dirs.SetRootDir((folder / "client").string());
    // The port holds a pointer to client, which is declared before it and so is destroyed after
    // it.
    port.Prefs = &client;
    port.Port = server->Port();
    port.SetUserName("bench");
    port.InstanceID = "bench-bulk";
    bool administrator = false;
    if (port.Logon("pw3", administrator) != RESULT_OK || port.ChangeDatabase("Bench") != RESULT_OK)
      throw std::runtime_error("log-on");
    // The form is loaded from the very file the server has, because the next request sends its
    // file version along with the sheet name.
    sheet.LoadFromFile((folder / "root/System/Forms/Shop.rvx").string());
    if (port.SetSheet("Shop", static_cast<std::int64_t>(sheet.QuoteInfo().FileVersion)) != RESULT_OK)
      throw std::runtime_error("the sheet did not open");
    // The products go up in ten saves of 1000 rows.
    for (int first = 0; first < kProducts; first += 1000) {
      TRVProductDataGrid grid;
      for (int f = 0; f < kFields; ++f) grid.AddColumn(kTable, Field(f), f == 0 ? dtString : dtFloat);
      grid.AddColumn(kTable, "stdLastRevised", dtDateTime);
      grid.AddColumn(kTable, "stdRVStatus", dtInteger);
      for (int i = first; i < std::min(kProducts, first + 1000); ++i) {
        const int row = grid.AddKeyRow(Model(i), "", false);
        // Numbers repeat every 97 products and differ by field: product 100 gets 100 % 97 + 5 = 8
        // in Field5.
        for (int f = 0; f < kFields; ++f)
          grid.SetCell(grid.IndexOfColumn(kTable, Field(f)), row, f == 0 ? "Wool" : std::to_string(i % 97 + f));
        grid.SetCell(grid.IndexOfColumn(kTable, "stdLastRevised"), row, FloatToStr(Norv_NowUTC()));
        grid.SetCellInt(grid.IndexOfColumn(kTable, "stdRVStatus"), row, 3);
        TRVProduct product(Model(i), "", "");
        product.Checked = true;
        // The product in memory gets the same status, 3, as the stored row, so the list handed to
        // the command agrees with the server.
        product.SetQuoteStatus(3);
        products.push_back(product);
      }
      if (port.SetProducts(false, grid, 0, 1) != RESULT_OK) throw std::runtime_error("not saved");
    }
  }
  // The order matters: the port disconnects while the server still runs, and the server ends
  // before its folder is deleted. The error code overload keeps a failed delete from throwing out
  // of the destructor.
  ~TSetup() {
    port.Disconnect();
    server.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // Each call gives a new text, "Cotton 1", then "Cotton 2". Both benchmarks draw from the same
  // counter, so no pass writes a value that is already stored.
  std::string NextValue() { return "Cotton " + std::to_string(++round); }
};

TSetup& Setup() {
  static TSetup setup;
  return setup;
}

void BM_ApplyDefaultThroughFrame(benchmark::State& state) {
  TSetup& setup = Setup();
  TBenchHost host(setup.port, setup.sheet, setup.products);
  for (auto _ : state) {
    const std::string value = setup.NextValue();
    // The host lists every product as selected, so this one call covers all 10,000.
    ApplyDefaultToSelected(host, setup.sheet, Field(0), 0, value, value);
  }
}

void BM_ChunkedPortRequests(benchmark::State& state) {
  TSetup& setup = Setup();
  for (auto _ : state) {
    const std::string value = setup.NextValue();
    // The step is the frame's own chunk size, so both sides cut the work alike: with 1001 that is
    // nine full chunks and a last one of 991 products.
    for (int first = 0; first < kProducts; first += kBulkChunkSize) {
      TRVProductDataGrid grid;
      // The rows carry only the keys; the request after this fills in the table's values.
      for (int i = first; i < std::min(kProducts, first + kBulkChunkSize); ++i) grid.AddKeyRow(Model(i), "", false);
      setup.port.RetrieveMultipleProducts(false, kTable, grid, false);
      // The column is looked up after the fetch, since the grid was built without any columns.
      const int col = grid.IndexOfColumn(kTable, Field(0));
      for (int row = 0; row < grid.RowCount(); ++row) grid.SetCell(col, row, value);
      setup.port.SetProducts(false, grid, 0, 0);
    }
  }
}

void Repeat(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->UseRealTime()); }

// One iteration is already a full pass over all products, so the count is fixed at one and the
// repeated runs supply the median.
BENCHMARK(BM_ApplyDefaultThroughFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(Repeat);
BENCHMARK(BM_ChunkedPortRequests)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(Repeat);

}  // namespace
}  // namespace rv

int main(int argc, char** argv) {
  using namespace rv::bench;
  ::signal(SIGPIPE, SIG_IGN);
  return RunInterleavedMedians(
      argc, argv, [] { rv::Setup(); },
      [](const TGoalReporter& reporter) {
        // The bound of 3 leaves room for loading, calculating and writing back each product, which
        // the plain requests skip.
        PrintTimeGoal(reporter, "apply-default-vs-requests", "BM_ApplyDefaultThroughFrame/real_time",
                      "BM_ChunkedPortRequests/real_time", TGoalBound::kAtMost, 3);
      });
}
