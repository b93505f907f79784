// bench-deps: client_core sheets_widgets clientport engine_users core_data
// Switching products on a retailer sheet of 60 fields against the real
// server program, in one run: 200 switches through the client's product
// work (the product and its master row loaded into the sheet, the sheet
// shown, one field edited, the edit saved), against the same 1076 and 1029
// requests sent straight through the port with a repaint of a plain widget
// of the sheet's size.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <QWidget>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchQt.h"
#include "client/ProductSheetWork.h"
#include "core/base/LocalTime.h"
#include "core/codes/RequestCodes.h"
#include "core/data/ProductDataGrid.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "testsupport/ServerProcess.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Sets up a whole client and server under a temporary folder, then times two ways of switching
// products over the same port. TSetup writes the user list and two sheets, starts the server on
// that folder, logs on and stores 20 products in a master and a retail table. The first benchmark
// drives the work object, the sheet and its view; the second builds the grids by hand and calls
// the port directly. Both reach the one fixture through Setup(), so they share its connection and
// stored products. main releases it through Holder() once the goal is printed.
constexpr int kFields = 60;
constexpr int kProducts = 20;
constexpr int kSwitches = 200;

// Goes two levels up from the running program: for /b/bench/x this answers /b, and TSetup then
// looks for the server in /b/bin.
fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

std::string Field(int i) { return "Value" + std::to_string(i); }
// With 20 products the numbers run from P100 to P119.
std::string Model(int i) { return "P" + std::to_string(100 + i); }

// The master tables hold the edition's own fields.
const char* const kMasterFields[] = {"Price", "CasePack", "Weight"};

// Builds a one-page sheet with a number edit per field, each linked to the field of the same name
// in the given table, and writes it as name.rvx. An empty script leaves the calculation blocks
// untouched.
void SaveSheet(const fs::path& forms, const std::string& name, const std::string& table,
               const std::vector<std::string>& fields, const std::string& script) {
  TRVForm sheet;
  sheet.QuoteInfo().Name = name;
  sheet.QuoteInfo().MainTable = table;
  TRVPage& page = sheet.AddPage("Page");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    auto edit = std::make_unique<TRvcFloatEdit>();
    edit->Name = "ed" + fields[i];
    // Thirty edits go in a column, 22 apart, and the next column starts 200 further right. Field
    // 31 lands at Top 4 + 1 * 22 = 26 and Left 8 + 1 * 200 = 208.
    edit->Top = 4 + static_cast<int>(i % 30) * 22;
    edit->Left = 8 + static_cast<int>(i / 30) * 200;
    edit->RVLink().SetDataName(fields[i]);
    edit->RVLink().SetDataTable(table);
    // The page takes the edit over here and the local pointer is empty afterwards, so name,
    // position and links have to be set before.
    page.AddControl(std::move(edit));
  }
  if (!script.empty()) sheet.CalcBlocks().GetBlock(sheet.CalcBlocks().IndexOf("Translations")).SetText(script);
  sheet.SaveToFile((forms / (name + ".rvx")).string(), false, true);
}

// Sends one product as a grid of a single key row. Columns are added first, since the cells are
// then addressed by column index. Field i gets base + i: the master row of product 3, with base
// 300, holds 300, 301 and 302. A refused save throws, so no timing starts on a partly filled
// database.
void SaveProduct(TRVClientPort& port, bool master, const std::string& table, const std::vector<std::string>& fields,
                 const std::string& model, double base) {
  TRVProductDataGrid grid;
  for (const std::string& field : fields) grid.AddColumn(table, field, dtFloat);
  grid.AddColumn(table, "stdLastRevised", dtDateTime);
  const int row = grid.AddKeyRow(model, "", false);
  for (std::size_t i = 0; i < fields.size(); ++i)
    grid.SetCell(grid.IndexOfColumn(table, fields[i]), row, FloatToStr(base + static_cast<double>(i)));
  grid.SetCell(grid.IndexOfColumn(table, "stdLastRevised"), row, FloatToStr(Norv_NowUTC()));
  if (port.SetProducts(master, grid, 0, 1) != RESULT_OK) throw std::runtime_error("not saved: " + model);
}

// Member order matters, because members are destroyed in reverse: port keeps a pointer to prefs,
// so prefs is declared before it, and work, which is built on port, comes last.
struct TSetup {
  // The process id keeps runs that overlap out of each other's folder.
  fs::path folder = fs::temp_directory_path() / ("rv_productbench_" + std::to_string(::getpid()));
  std::unique_ptr<test::TServerProcess> server;
  TRVPrefs prefs;
  TRVClientPort port;
  TRVForm master, retail;
  std::unique_ptr<TRVFormView> view;
  std::unique_ptr<QWidget> plain;
  std::unique_ptr<TProductSheetWork> work;

  TSetup() {
    // Folders, user list and both sheets are on disk before the server process is started on this
    // root.
    for (const char* sub : {"root/Admin", "root/System/Forms", "root/Databases/Bench.RV5", "client"})
      fs::create_directories(folder / sub);
    TRVUserDefList users;
    users.AddUser("ann", "pw1");
    users.SaveToFile((folder / "root/Admin/RVUsers.bin").string());
    const fs::path forms = folder / "root/System/Forms";
    const std::vector<std::string> masterFields(std::begin(kMasterFields), std::end(kMasterFields));
    std::vector<std::string> fields;
    std::string script;
    for (int i = 0; i < kFields; ++i) {
      fields.push_back(Field(i));
      // Every retail field is computed from a master field, the three taking turns: field 4 gives
      // "Q.Value4 = M.CasePack * 5".
      script += "Q." + Field(i) + " = M." + kMasterFields[i % 3] + " * " + std::to_string(i + 1) + "\n";
    }
    SaveSheet(forms, "RVMaster", "Master_General", masterFields, "");
    SaveSheet(forms, "Retail", "Retail_General", fields, script);
    server = std::make_unique<test::TServerProcess>((BuildFolder() / "bin" / "RVEnterpriseServer").string(),
                                                     folder.string());
    prefs.Dirs.SetRootDir((folder / "client").string());
    port.Prefs = &prefs;
    // The port number comes from the server object, so the server has to be constructed before the
    // client can be pointed at it.
    port.Port = server->Port();
    port.SetUserName("ann");
    port.InstanceID = "ann-bench";
    bool administrator = false;
    // The database is chosen only after a successful log-on, as the second call is skipped when
    // the first fails.
    if (port.Logon("pw1", administrator) != RESULT_OK || port.ChangeDatabase("Bench") != RESULT_OK)
      throw std::runtime_error("log-on");
    master.LoadFromFile((forms / "RVMaster.rvx").string());
    retail.LoadFromFile((forms / "Retail.rvx").string());
    // The version sent is the one read from the sheet file, so retail must be loaded before this
    // call.
    if (port.SetSheet("Retail", static_cast<std::int64_t>(retail.QuoteInfo().FileVersion)) != RESULT_OK)
      throw std::runtime_error("the retailer sheet did not open");
    // Each model number is stored in both tables, so a switch finds a master row and a retail row.
    // Product 2 starts at 200 in the master table and at 400 in the retail one.
    for (int p = 0; p < kProducts; ++p) {
      SaveProduct(port, true, "Master_General", masterFields, Model(p), p * 100.0);
      SaveProduct(port, false, "Retail_General", fields, Model(p), p * 200.0);
    }
    work = std::make_unique<TProductSheetWork>(port);
    view = std::make_unique<TRVFormView>(retail, nullptr);
    view->resize(800, 700);
    view->show();
    plain = std::make_unique<QWidget>();
    // Taking the view's size makes both benchmarks repaint the same area.
    plain->resize(view->size());
    plain->show();
  }
  // The view goes before the form it was built on, and the port disconnects while the server still
  // runs. The folder goes last, once the server object is gone; the error code keeps a failed
  // removal from throwing out of the destructor.
  ~TSetup() {
    view.reset();
    plain.reset();
    port.Disconnect();
    server.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

// Keeps the fixture in a place that main can empty, so that its widgets and server end at a chosen
// moment and not during static destruction.
std::unique_ptr<TSetup>& Holder() {
  static std::unique_ptr<TSetup> setup;
  return setup;
}
// Builds the fixture on the first call and hands out the same one until Holder() is reset; a call
// after that would start a new server.
TSetup& Setup() {
  if (!Holder()) Holder() = std::make_unique<TSetup>();
  return *Holder();
}

// Load, show, edit one field, save: what choosing the next product does.
void BM_ProductSwitches(benchmark::State& state) {
  TSetup& s = Setup();
  for (auto _ : state) {
    for (int i = 0; i < kSwitches; ++i) {
      // Successive switches always name a different product, and each of the 20 is loaded ten
      // times in a pass.
      s.work->LoadProduct(s.master, &s.retail, Model(i % kProducts), "");
      s.view->SetEnabled(true);
      s.view->RefreshControls();
      s.view->repaint();
      TRVControlLinkList& links = s.retail.GetLinks();
      links.SetData(std::to_string(i), "Value0", 0);
      // The edit is made by code, so the link and the sheet are both marked as modified before the
      // save is asked for. The link exists because the sheet was built with Value0 as its first
      // field.
      links.FindLink("Value0", 0)->SetModified(true);
      s.retail.SetModified(true);
      s.work->UpdateCurrentProduct(s.retail, false, false, "ann");
    }
  }
}

// The same requests with nothing between them but a plain repaint.
void BM_PortRequests(benchmark::State& state) {
  TSetup& s = Setup();
  for (auto _ : state) {
    for (int i = 0; i < kSwitches; ++i) {
      // Fresh grids each time, holding just the key of the wanted product; one call then fetches
      // for both of them.
      TRVProductDataGrid masterGrid, retailGrid;
      masterGrid.AddKeyRow(Model(i % kProducts), "", true);
      retailGrid.AddKeyRow(Model(i % kProducts), "", true);
      s.port.RetrieveRetailProducts("Retail_General", masterGrid, retailGrid, false);
      s.plain->repaint();
      // The save carries two columns, the edited field and the revision time, and not the 60
      // fields of the sheet.
      TRVProductDataGrid save;
      save.AddColumn("Retail_General", "Value0", dtFloat);
      save.AddColumn("Retail_General", "stdLastRevised", dtDateTime);
      const int row = save.AddKeyRow(Model(i % kProducts), "", false);
      save.SetCell(save.IndexOfColumn("*", "Value0"), row, std::to_string(i));
      save.SetCell(save.IndexOfColumn("*", "stdLastRevised"), row, FloatToStr(Norv_NowUTC()));
      s.port.SetProducts(false, save, 0, 0);
    }
  }
}

// Real time is needed because the server works in its own process, whose effort does not show in
// this program's CPU time.
void Repeat(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->UseRealTime()); }

// One iteration already holds 200 switches, so a single one makes a run.
BENCHMARK(BM_ProductSwitches)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(Repeat);
BENCHMARK(BM_PortRequests)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(Repeat);

}  // namespace
}  // namespace rv

// SIGPIPE is ignored before the connection exists: a write to a socket the server has closed then
// fails with an error, where the default action would end the program.
int main(int argc, char** argv) {
  using namespace rv::bench;
  ::signal(SIGPIPE, SIG_IGN);
  return RunOffscreenMedians(
      argc, argv, [] { rv::Setup(); },
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "product-switch-vs-requests", "BM_ProductSwitches/real_time",
                      "BM_PortRequests/real_time", TGoalBound::kAtMost, 3);
        // Released after the goal is printed, which disconnects, stops the server and deletes the
        // folder.
        rv::Holder().reset();
      });
}
