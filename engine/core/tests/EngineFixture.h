// A server root for the engine tests: a forms folder with the master sheet
// and one add-on, two product databases (Alpha, Beta), a users file, and a
// registry store of its own.  The quote-sheet reader is stood in for by a
// loader that gives the master sheet three tables.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>

#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "engine/core/Engine.h"
#include "platform/db/tests/SqliteShell.h"
#include "platform/text/AsciiCase.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/TempFolder.h"

namespace rv {

// A test writes the files it needs and then calls Start. Until then engine_ is null, so LogOn must
// come later.
class EngineFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("RAVLEN_REGISTRY", (root_ + "/registry.ini").c_str(), 1);
    prefs_.Dirs.SetRootDir(root_);
    prefs_.Dirs.SetSystemDir(root_ + "/System");
    prefs_.Dirs.SetDatabaseDir(root_ + "/Databases");
    std::filesystem::create_directories(Forms());
    std::filesystem::create_directories(Dbs() + "Alpha.RV5");
    std::filesystem::create_directories(Dbs() + "Beta.RV5");
    std::filesystem::create_directories(prefs_.Dirs.GetAdminDir());
    // Extras gets a file below and Missing gets none, so the add-on list also names a sheet that
    // cannot be found. The setting is global, which is why TearDown clears it.
    RVVersionInfo().MasterSheetAddOns = "Extras;Missing";
    WriteSheet("RVMaster", 0x0001000500000000ull);
    WriteSheet("Extras", 0x0001000100000000ull);
    // Stands in whenever the engine reads a sheet's content. It notes the add-ons and counts the
    // read, then fills in the field definitions and the rates the test has asked for. It captures
    // this fixture, so it must not stay installed after the test.
    InstallSheetContentLoader([this](const std::string&, const std::vector<std::string>& addOns, TRVOpenFormData& d) {
      addOnsSeen_ = addOns;
      const std::string base = SheetBaseName(d.FileName);
      ++loads_[UpperCase(base)];
      if (SameText(base, RVVersionInfo().MasterSheetName))
        MasterDefs(d.FieldDefs);
      else
        SheetDefs(d.Header.MainTable, d.FieldDefs);
      // The index operator makes an empty list for a sheet without rates, so the loop then simply
      // does nothing.
      for (const TRate& r : sheetRates_[UpperCase(base)])
        d.Rates.AddRate(r.table, r.name, r.friendly, 0, 0, r.defaultValue);
    });
  }
  void TearDown() override {
    // The engine goes first, while the loader and the registry variable it was started with are
    // still in place.
    engine_.reset();
    InstallSheetContentLoader({});
    RVVersionInfo().MasterSheetAddOns.clear();
    ::unsetenv("RAVLEN_REGISTRY");
  }

  std::string Forms() const { return root_ + "/System/Forms/"; }
  std::string Dbs() const { return root_ + "/Databases/"; }
  std::string DbFile(const std::string& name) const { return Dbs() + name + ".RV5/" + db::Database::kFileName; }
  // Reads the database file from outside the engine, so a test sees what was really stored and not
  // what the engine holds in memory.
  std::string Shell(const std::string& name, const std::string& sql) const {
    return db::RunSqliteShell(DbFile(name), sql);
  }

  // A header-only sheet file.
  void WriteSheet(const std::string& name, std::uint64_t version, const std::string& mainTable = "Master_General",
                  const std::string& ext = ".rvx") {
    TRVQuoteInfo header;
    header.Name = name;
    header.MainTable = mainTable;
    header.FileVersion = version;
    // The record is built in a stream of its own because its length has to be written before it.
    // In the file it follows 24 bytes: the 8-byte mark, 12 zero bytes and the 4-byte length.
    TMemoryStream record;
    header.WriteToStream(record);
    TMemoryStream file;
    file.WriteBytes("RVFMRVFM");
    file.WriteBytes(std::string(12, '\0'));
    file.WriteI32(static_cast<std::int32_t>(record.Size()));
    file.WriteBytes(record.Bytes());
    WriteFileAtomic(Forms() + name + ext, file.Bytes());
  }

  // Both tables have the same two keys and a Carton field; the standard fields go to
  // Master_General alone.
  static void MasterDefs(TRVFieldDefListObjectList& lists) {
    lists.Clear();
    for (const std::string table : {"Master_General", "Master_Packing"}) {
      auto l = std::make_unique<TRVFieldDefList>();
      l->VersionDate = 40000;
      l->KeyFields = {"ModelNumber", "DashCode"};
      l->AddFieldDef(table, "", "ModelNumber", "", dtString, 16, "");
      l->AddFieldDef(table, "", "DashCode", "", dtString, 16, "");
      if (table == "Master_General")
        for (const TRVStdField& f : RVStdFieldNames) {
          const std::string name(f.Name);
          // The keys are already in the list from above, so adding them again from the standard
          // fields would define them twice.
          if (name != "ModelNumber" && name != "DashCode") l->AddFieldDef(table, "", name, "", f.DataType, f.Size, "");
        }
      l->AddFieldDef(table, "", "Carton", "", dtString, 20, "");
      lists.Add(std::move(l));
    }
  }

  // A sheet's one table: the keys and two fields.
  static void SheetDefs(const std::string& table, TRVFieldDefListObjectList& lists) {
    lists.Clear();
    auto l = std::make_unique<TRVFieldDefList>();
    l->VersionDate = 40000;
    l->KeyFields = {"ModelNumber", "DashCode"};
    l->AddFieldDef(table, "", "ModelNumber", "", dtString, 16, "");
    l->AddFieldDef(table, "", "DashCode", "", dtString, 16, "");
    l->AddFieldDef(table, "", "Price", "", dtFloat, 0, "");
    lists.Add(std::move(l));
  }

  // clerk/pw1, boss/pw2 (administrator), off (disabled), the group Sales.
  void WriteUsersFile(bool withServerAccount = false) {
    // FindName can be dereferenced at once below because each name has just been added.
    TRVUserDefList defs;
    defs.AddUser("clerk", "pw1");
    defs.AddUser("boss", "pw2");
    defs.FindName("boss")->Administrator = true;
    defs.AddUser("off", "pw3");
    defs.FindName("off")->Enabled = false;
    defs.AddUser("Sales", "grp");
    defs.FindName("Sales")->IsGroup = true;
    if (withServerAccount) defs.AddUser(kServerAccountName, "own");
    defs.SaveToFile(prefs_.Dirs.GetAdminDir() + "RVUsers.bin");
  }

  TRVEngine& Start(TRVSystemManager* manager = nullptr) {
    // When called again, the new engine is built before the assignment destroys the old one, so
    // for a moment both exist on the same root. Reset engine_ first where that matters.
    engine_ = std::make_unique<TRVEngine>(prefs_.Dirs, manager);
    return *engine_;
  }

  // Just fills in an identity and logs nobody on, so it also serves for callers the engine should
  // not know.
  static TRVUserID Caller(const std::string& name, std::uint64_t connection = 1, const std::string& instance = "i1") {
    TRVUserID id;
    id.UserName = name;
    id.Address = "127.0.0.1";
    id.InstanceID = instance;
    id.ConnectionID = connection;
    return id;
  }

  // Drops the database list and the administrator flag that Logon hands back; the result code is
  // what remains.
  int LogOn(const TRVUserID& id, const std::string& password) {
    std::vector<std::string> dbs;
    bool admin = false;
    return engine_->Logon(id, password, dbs, admin);
  }

  // Must stay the first member: root_ is initialized from it, and as members are destroyed in
  // reverse order the folder outlives the engine.
  test::TempFolder temp_{"rvengine"};
  const std::string root_ = temp_.path();
  TRVPrefs prefs_;
  std::unique_ptr<TRVEngine> engine_;
  // The add-ons of the latest read; each read overwrites them.
  std::vector<std::string> addOnsSeen_;
  // What the stand-in reader gives each sheet (by upper-cased base name),
  // and how often it read it.
  struct TRate {
    std::string table, name, friendly;
    double defaultValue;
  };
  // Looked up at the moment a sheet is read, so rates must be entered before that, under the
  // upper-cased name.
  std::map<std::string, std::vector<TRate>> sheetRates_;
  std::map<std::string, int> loads_;
};

}  // namespace rv
