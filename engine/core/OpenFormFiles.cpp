// The sheet files on the server as the engine reads them (the open sheets'
// contents, a sheet's tables and product columns), makes (custom sheets: a
// header naming a template) and rewrites (their header updates).  Every
// file is written by the sheet's own save, which replaces the file whole or
// leaves the old one.  The engine never shows a sheet: each is a headless
// one made and freed on the calling thread.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/base/Guid.h"
#include "core/base/TextTrim.h"
#include "engine/core/NameRule.h"
#include "engine/core/OpenForms.h"
#include "core/codes/RequestCodes.h"
#include "platform/text/AsciiCase.h"
#include "core/data/ProductDataGrid.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/SheetFieldDefs.h"
#include "sheets/form/SheetGridRoutines.h"

namespace rv {
namespace {

std::shared_ptr<const SheetEnvironment> EnvironmentFor(const std::string& formsFolder) {
  auto env = std::make_shared<SheetEnvironment>(SheetEnvironment::Headless());
  env->FormsFolder = formsFolder;
  return env;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// What the engine reads of a sheet: no graphics, controls rescaled to the
// environment (nothing moves headless), prepared.
LoadOptions EngineLoad(bool reset) {
  LoadOptions options;
  options.WithGraphics = false;
  options.ScaleToScreen = true;
  options.Reset = reset;
  return options;
}

std::unique_ptr<TRVForm> LoadHiddenSheet(const std::string& file) {
  auto form = std::make_unique<TRVForm>(EnvironmentFor(FolderOf(file)));
  form->LoadFromFile(file, EngineLoad(true));
  return form;
}

// "nil" leaves the header's text as it is.
void ReplaceUnlessNil(std::string& field, const std::string& value) {
  if (!SameText(value, "nil")) field = value;
}

}  // namespace

std::string FoldGuidToSheetID(const TGUID& guid) {
  std::uint8_t bytes[16];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(guid.D1 >> (8 * i));
  for (int i = 0; i < 2; ++i) bytes[4 + i] = static_cast<std::uint8_t>(guid.D2 >> (8 * i));
  for (int i = 0; i < 2; ++i) bytes[6 + i] = static_cast<std::uint8_t>(guid.D3 >> (8 * i));
  for (int i = 0; i < 8; ++i) bytes[8 + i] = guid.D4[static_cast<std::size_t>(i)];
  std::string id;
  for (int group = 0; group < 4; ++group) {
    unsigned sum = 0;
    for (int i = 0; i < 4; ++i) sum += bytes[group * 4 + i];
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", sum % 256);
    id += digits;
  }
  return id;
}

void LoadSheetContent(const std::string& sheetFile, const std::vector<std::string>& addOnFiles,
                      TRVOpenFormData& data) {
  const auto form = LoadHiddenSheet(sheetFile);
  if (!addOnFiles.empty()) {
    for (const std::string& addOn : addOnFiles) form->LoadFromFile(addOn, EngineLoad(false));
    form->PrepareAfterLoad(false, true);
  }
  data.Rates.Assign(form->GetRates());
  BuildFieldDefListsFromForm(data.FieldDefs, *form);
  data.Header = form->QuoteInfo();
}

void TRVOpenFormDataList::GetSheetTables(const std::string& sheetName, std::vector<std::string>& list) const {
  const auto form = LoadHiddenSheet(SheetFile(sheetName, ".rvx"));
  const TRVControlLinkList& links = form->GetLinks();
  for (int i = 0; i < links.Count(); ++i) {
    const TRVLinkList* fieldLinks = links.GetLinkList(i);
    if (!fieldLinks || fieldLinks->Count() == 0) continue;
    const std::string& table = fieldLinks->GetLink(0)->DataTable();
    if (Trim(table).empty()) continue;
    if (std::none_of(list.begin(), list.end(), [&](const std::string& t) { return SameText(t, table); }))
      list.push_back(table);
  }
}

void TRVOpenFormDataList::LoadSheetProductColumns(const std::string& sheetName, TRVProductDataGrid& grid) const {
  const auto form = LoadHiddenSheet(SheetFile(sheetName, ".rvx"));
  TFormToGridOptions options;
  options.Mode = 1;
  FormToNewProductGrid(grid, *form, options);
}

std::string TRVOpenFormDataList::SheetFile(const std::string& sheetName, const char* ext) const {
  const auto path = ResolveRequestName(FormsFolder, sheetName, ext);
  if (!path) throw std::invalid_argument("Not a sheet name: " + sheetName);
  return *path;
}

void TRVOpenFormDataList::CreateCustomSheet(const std::string& templateName, const std::string& company,
                                            const std::string& name, const std::string& description,
                                            std::string& fileName, const std::string& id) {
  TRVForm form(EnvironmentFor(FormsFolder));
  TRVQuoteInfo& header = form.QuoteInfo();
  header.LoadFromFile(SheetFile(templateName, kTemplateExt));
  header.Name = Trim(name);
  header.Company = Trim(company);
  header.Description = Trim(description);
  const std::string identifier = id.empty() ? FoldGuidToSheetID(CreateGUID()) : id;
  header.MainTable = "Custom_" + identifier;
  header.Template = Trim(templateName + kTemplateExt);
  fileName = Trim(("Custom_" + identifier + "_" + Trim(name)).substr(0, 32)) + ".rvx";
  header.FileName = SheetBaseName(fileName);
  form.SaveToFile(FormsFolder + fileName, false, true);
}

int TRVOpenFormDataList::UpdateSheetInfo(const std::string& sheetName, const std::string& company,
                                         const std::string& name, const std::string& description) {
  const auto path = ResolveRequestName(FormsFolder, SheetBaseName(sheetName), ".rvx");
  if (!path || !std::filesystem::is_regular_file(*path)) return ERROR_INVALIDFILENAME;
  TRVForm form(EnvironmentFor(FormsFolder));
  TRVQuoteInfo& header = form.QuoteInfo();
  header.LoadFromFile(*path);
  // Only a custom sheet is its header alone; saving any other sheet from
  // its header would drop its pages.
  if (Trim(header.Template).empty()) return ERROR_INVALIDFILENAME;
  ReplaceUnlessNil(header.Company, company);
  ReplaceUnlessNil(header.Name, name);
  ReplaceUnlessNil(header.Description, description);
  form.SaveToFile(*path, false, true);
  TWriteLock lock(Sync());
  SheetList.AddOrUpdateFile(*path, true);
  return RESULT_OK;
}

}  // namespace rv
