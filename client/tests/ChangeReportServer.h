// The real server program on a temporary root for the change-report tests:
// database "Alpha", a master sheet (Price, CasePack, Weight), a retailer
// sheet "Retail" whose script copies those master fields into Price, Pack
// and Weight, products P1-P3 saved on the master and on the sheet, and then
// P1's master price and P2's case pack changed.  The user "ann" is logged
// on to Alpha through Port().
//
// A test program that includes it defines RV_SERVER_PROGRAM.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/LocalTime.h"
#include "core/data/ProductDataGrid.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv::test {

class TChangeReportServer {
public:
  static constexpr const char* kPassword = "Typed-Secret-7";

  TChangeReportServer() {
    namespace fs = std::filesystem;
    for (const char* folder : {"root/Admin", "root/System/Forms", "root/Databases/Alpha.RV5", "client"})
      fs::create_directories(temp_ / folder);
    TRVUserDefList users;
    users.AddUser("ann", kPassword);
    users.AddUser("bob", "bob-pw");
    users.SaveToFile(temp_ / "root/Admin/RVUsers.bin");
    SaveSheet("RVMaster", "Master_General", {"Price", "CasePack", "Weight"}, "");
    SaveSheet("Retail", "Retail_General", {"Price", "Pack", "Weight"},
              "Q.Price = M.Price * 2\nQ.Pack = M.CasePack\nQ.Weight = M.Weight\n");
    server_ = std::make_unique<TServerProcess>(RV_SERVER_PROGRAM, temp_.path());
    client_.Dirs.SetRootDir(temp_ / "client");
    Open(port_, "ann", kPassword);
    for (const char* model : {"P1", "P2", "P3"}) SaveMaster(port_, model, "10", "4");
    TRVForm retail;
    retail.LoadFromFile(FormsFolder() + "Retail.rvx");
    if (port_.SetSheet("Retail", static_cast<std::int64_t>(retail.QuoteInfo().FileVersion)) != RESULT_OK)
      throw std::runtime_error("the retailer sheet did not open");
    for (const char* model : {"P1", "P2", "P3"})
      Save(port_, false, "Retail_General", model, {{"Price", "20"}, {"Pack", "4"}, {"Weight", "2.5"}});
    // Another user changes the master after the sheet was saved (the
    // server stamps each save).
    TRVClientPort other;
    Open(other, "bob", "bob-pw");
    SaveMaster(other, "P1", "12", "4");
    SaveMaster(other, "P2", "10", "6");
    other.Logoff();
  }

  const std::string& Folder() const { return temp_.path(); }
  std::string FormsFolder() const { return temp_ / "root/System/Forms/"; }
  TRVClientPort& Port() { return port_; }
  // What sqlite3 reads from the live tables of Alpha: the first file of
  // its folder that holds the table asked for.
  std::string Query(const std::string& sql) const {
    const std::string folder = Folder() + "/root/Databases/Alpha.RV5";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().extension() == ".sqlite-wal") continue;
      auto run = RunCommand("sqlite3 -readonly " + ShellQuote(entry.path().string()) + " " + ShellQuote(sql) +
                            " 2>/dev/null");
      if (run.exitCode != 0) continue;
      while (!run.output.empty() && (run.output.back() == '\n' || run.output.back() == '\r')) run.output.pop_back();
      return run.output;
    }
    throw std::runtime_error("no table in " + folder + " answers " + sql);
  }
  // Another session on Alpha, for a second user.
  void Open(TRVClientPort& port, const std::string& user, const std::string& password) {
    port.Prefs = &client_;
    port.Port = server_->Port();
    port.SetUserName(user);
    port.InstanceID = user + "-instance";
    bool administrator = false;
    if (port.Logon(password, administrator) != RESULT_OK || port.ChangeDatabase("Alpha") != RESULT_OK)
      throw std::runtime_error("no session for " + user);
  }

  void SaveSheet(const std::string& name, const std::string& table, const std::vector<std::string>& fields,
                 const std::string& script) {
    TRVForm sheet;
    sheet.QuoteInfo().Name = name;
    sheet.QuoteInfo().MainTable = table;
    TRVPage& page = sheet.AddPage("Page");
    for (const std::string& field : fields) {
      auto edit = std::make_unique<TRvcFloatEdit>();
      edit->Name = "ed" + field;
      edit->RVLink().SetDataName(field);
      edit->RVLink().SetDataTable(table);
      page.AddControl(std::move(edit));
    }
    if (!script.empty()) sheet.CalcBlocks().GetBlock(sheet.CalcBlocks().IndexOf("Translations")).SetText(script);
    sheet.SaveToFile(FormsFolder() + name + ".rvx", false, true);
  }

  static void Save(TRVClientPort& port, bool master, const std::string& table, const std::string& model,
                   const std::map<std::string, std::string>& values) {
    TRVProductDataGrid grid;
    for (const auto& [field, value] : values) grid.AddColumn(table, field, dtFloat);
    grid.AddColumn(table, "stdLastRevised", dtDateTime);
    const int row = grid.AddKeyRow(model, "", false);
    for (const auto& [field, value] : values) grid.SetCell(grid.IndexOfColumn(table, field), row, value);
    grid.SetCell(grid.IndexOfColumn(table, "stdLastRevised"), row, FloatToStr(Norv_NowUTC()));
    if (port.SetProducts(master, grid, 0, 1) != RESULT_OK) throw std::runtime_error("not saved: " + model);
  }
  static void SaveMaster(TRVClientPort& port, const char* model, const char* price, const char* pack) {
    Save(port, true, "Master_General", model, {{"Price", price}, {"CasePack", pack}, {"Weight", "2.5"}});
  }

private:
  TempFolder temp_{"rv_changereport_"};
  std::unique_ptr<TServerProcess> server_;
  TRVPrefs client_;
  TRVClientPort port_;
};

}  // namespace rv::test
