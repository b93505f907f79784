// Build-time tool: makes the demo install that the server program carries
// as its default root, and packs it into one archive.
//
//   rv_make_default_root <archive> <work folder>
//
// The install is this project's own: server settings (ServerEnabled), the
// master sheet "RVMaster.rvx" (the standard fields, a price, the main
// picture and freight rates) and the product database "Demo" (a dozen products, three
// categories, a company and a contact), made through the engine itself.
// No user is written: the demo logs on with the built-in account.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "core/codec/RVCompression.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "core/settings/Prefs.h"
#include "engine/core/Engine.h"
#include "engine/core/OpenForms.h"
#include "core/codes/RequestCodes.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVPictureHolder.h"
#include "platform/win/TraceSink.h"
#include "sheets/form/RVForm.h"

namespace fs = std::filesystem;
using namespace rv;

namespace {

// The master sheet's own fields beside the standard ones.
struct TDemoField {
  const char* Name;
  TRVDataType Type;
  int Size;
};
constexpr TDemoField kDemoFields[] = {
    {"Description", dtString, 60}, {"UPC", dtString, 14}, {"Price", dtCurrency, 0},
    {"CasePack", dtInteger, 0},     {"Weight", dtFloat, 0},
};

struct TDemoProduct {
  const char* Model;
  const char* Dash;
  const char* Name;
  const char* Price;
  const char* CasePack;
};
constexpr TDemoProduct kProducts[] = {
    {"KT-100", "", "Kettle, 1.7 l, steel", "29.90", "4"},
    {"KT-100", "W", "Kettle, 1.7 l, white", "27.90", "4"},
    {"TS-220", "", "Toaster, two slots", "34.50", "6"},
    {"TS-240", "", "Toaster, four slots", "49.00", "4"},
    {"BL-300", "", "Blender, 600 W", "59.00", "2"},
    {"MX-410", "", "Hand mixer, five speeds", "24.75", "6"},
    {"CF-500", "", "Coffee maker, ten cups", "44.90", "2"},
    {"GR-610", "", "Coffee grinder", "19.95", "6"},
    {"LM-700", "", "Desk lamp, LED", "22.00", "8"},
    {"LM-710", "B", "Floor lamp, black", "64.00", "1"},
    {"FN-800", "", "Table fan, 30 cm", "31.50", "4"},
    {"HT-900", "", "Fan heater, 2 kW", "39.90", "2"},
};


void WriteMasterSheet(const std::string& file) {
  TRVForm sheet;
  TRVQuoteInfo& header = sheet.QuoteInfo();
  header.Name = "RVMaster";
  header.Company = "Demo Supplier";
  header.Description = "Master data of the demo install";
  header.MainTable = "Master_General";
  TRVPage& page = sheet.AddPage("General");
  int top = 20;
  auto add = [&](const std::string& field, TRVDataType type, int size) {
    auto edit = std::make_unique<TRvcEdit>();
    edit->Name = "ed" + field;
    edit->Left = 140;
    edit->Top = top;
    edit->Width = 200;
    edit->Height = 21;
    edit->RVLink().SetDataName(field);
    edit->RVLink().SetDataTable("Master_General");
    edit->RVLink().SetDataType(type);
    if (size > 0) edit->RVLink().SetDataSize(size);
    page.AddControl(std::move(edit));
    top += 28;
  };
  for (const TRVStdField& f : RVStdFieldNames)
    if (f.Name == "ModelNumber" || f.Name == "DashCode" || f.Name == "stdProductName")
      add(std::string(f.Name), f.DataType, f.Size);
  for (const TDemoField& f : kDemoFields) add(f.Name, f.Type, f.Size);
  // The product's main picture beside the fields.
  auto picture = std::make_unique<TrvcPicture>();
  picture->Name = "picMain";
  picture->Left = 380;
  picture->Top = 20;
  picture->Width = 200;
  picture->Height = 150;
  picture->RVLink().SetDataName("MainPicture");
  picture->RVLink().SetDataTable("Picture");
  page.AddControl(std::move(picture));
  TRVRateSection* freight = sheet.RateList().AddSection("Freight", "2026-01-01", false);
  freight->AddChild("Sea", "SEA", "0.85");
  freight->AddChild("Air", "AIR", "3.40");
  TRVRateSection* duty = sheet.RateList().AddSection("Duty", "2026-01-01", false);
  duty->AddChild("Standard", "STD", "0.045");
  sheet.SaveToFile(file, true, true);
}

void FillDemoDatabase(TRVEngine& engine) {
  if (engine.CreateDatabase("Demo") != RESULT_OK) throw std::runtime_error("the database Demo cannot be made");
  TRVUserID id;
  id.UserName = kServerAccountName;
  id.Address = "127.0.0.1";
  id.InstanceID = "default-root";
  id.ConnectionID = 1;
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> database;
  // The built-in account works on the database through an internal session.
  TRVUserID internal = id;
  if (engine.OpenInternalSession(internal, "Demo", user, database) != RESULT_OK)
    throw std::runtime_error("no session on the database Demo");

  TRVCategoryDataGrid categories;
  for (const char* category : {"Kitchen", "Lighting", "Climate"}) categories.AddCategory({}, category, 1);
  if (!IsResultCode(database->UpdateCategories(categories, nullptr)))
    throw std::runtime_error("the demo categories cannot be saved");

  TGUID company, contact;
  if (!IsResultCode(database->AddAddress(true, MakeCompanyTypeGUID(ctManufacturer), company, "Demo Supplier Ltd.")) ||
      !IsResultCode(database->AddAddress(false, company, contact, "Alex Example")))
    throw std::runtime_error("the demo company and contact cannot be saved");

  TRVProductDataGrid grid;
  grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);  // stamped by the save
  grid.AddColumn("Master_General", "stdProductName", dtString);
  grid.AddColumn("Master_General", "Price", dtCurrency);
  grid.AddColumn("Master_General", "CasePack", dtInteger);
  // Columns are kept in order as they are added: their places are known once all are there.
  const int name = grid.IndexOfColumn("Master_General", "stdProductName");
  const int price = grid.IndexOfColumn("Master_General", "Price");
  const int casePack = grid.IndexOfColumn("Master_General", "CasePack");
  for (const TDemoProduct& p : kProducts) {
    const int row = grid.AddKeyRow(p.Model, p.Dash, false);
    grid.SetCell(name, row, p.Name);
    grid.SetCell(price, row, p.Price);
    grid.SetCell(casePack, row, p.CasePack);
  }
  if (const int saved = user->SaveProducts(true, grid, false, false, true, false); !IsResultCode(saved))
    throw std::runtime_error("the demo products cannot be saved: " + RequestCodeToStr(static_cast<std::uint16_t>(saved)));
  engine.CloseInternalSession(internal, database);
}

void Pack(const std::string& root, const std::string& archiveFile) {
  TRVCompression archive;
  archive.OpenFile(archiveFile, kArchiveWrite);
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) archive.CompressFile(entry.path().string(), root, {}, kMethodZlib);
  archive.CloseFile();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: rv_make_default_root <archive> <work folder>\n";
    return 2;
  }
  const std::string archiveFile = fs::absolute(argv[1]).string();
  const fs::path work = fs::absolute(argv[2]);
  const std::string root = (work / "root").string() + "/";
  try {
    fs::remove_all(work);
    fs::create_directories(root + "Admin/Settings");
    for (const char* folder : {"Admin/Server Logs", "Programs", "System/bin", "System/Forms", "Databases", "Pictures",
                               "Temp"})
      fs::create_directories(root + folder);
    // The engine's trace would drown the build's output.
    DiscardTrace();
    // The tool's own registry: nothing of the machine's is read or written.
    ::setenv("RAVLEN_REGISTRY", (work / "registry.ini").c_str(), 1);

    TRVPrefs prefs;
    prefs.SetFolderRoot(root + "Admin/");
    prefs.SetUseRegistry(false);
    prefs.ServerPrefs.ServerEnabled = true;
    // Only the server's settings are stored: the folders follow the root
    // wherever the install is unpacked.
    prefs.ServerPrefs.Save();

    WriteMasterSheet(root + "System/Forms/RVMaster.rvx");

    prefs.Dirs.SetRootDir(root);
    {
      TRVEngine engine(prefs.Dirs);
      FillDemoDatabase(engine);
    }
    // What the engine made at start-up besides the install's own content.
    fs::remove(root + "Admin/RVUsers.bin");
    Pack(root, archiveFile);
  } catch (const std::exception& e) {
    std::cerr << "rv_make_default_root: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
