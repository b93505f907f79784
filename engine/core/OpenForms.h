// The sheets opened on the engine: for every sheet some logged-on user has
// open, its header, field definitions and rates, taken from the sheet file
// once, and the header list of the forms folder (FormsList.xml).
//
// A sheet file is read into a headless sheet made and freed on the calling
// thread (LoadSheetContent); tests may stand in for that reader
// (InstallSheetContentLoader).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/base/ThreadList.h"
#include "core/data/QuoteInfo.h"
#include "core/data/RateDataGrid.h"
#include "core/data/SheetList.h"
#include "core/fielddefs/FieldDefs.h"

namespace rv {

struct TGUID;
class TRVProductDataGrid;

// A custom sheet's template file.
inline constexpr const char* kTemplateExt = ".rvt";

class TRVOpenFormData {
public:
  TRVRateDataGrid Rates;
  TRVFieldDefListObjectList FieldDefs;
  TRVQuoteInfo Header;
  std::string FileName;  // without folder, with its extension

  // Reads the header and lets the content loader fill the rest; the master
  // sheet (by the edition's name) gets its existing add-ons, last first.
  // Failures pass out.
  explicit TRVOpenFormData(const std::string& fileName);
};

// Fills data's Rates and FieldDefs (and may refine its Header) from the
// sheet file, loading the add-on files into the same sheet without reset
// (the master sheet's; empty for every other sheet).  Raises on failure.
using TRVSheetContentLoader = std::function<void(const std::string& sheetFile,
                                                 const std::vector<std::string>& addOnFiles, TRVOpenFormData& data)>;
// The reader of the sheet files: a sheet without graphics, the add-ons
// merged into it and the sheet prepared again, its rate grid copied, the
// field definitions of its links, its header.
void LoadSheetContent(const std::string& sheetFile, const std::vector<std::string>& addOnFiles,
                      TRVOpenFormData& data);
// A stand-in for LoadSheetContent; an empty one restores it.
void InstallSheetContentLoader(TRVSheetContentLoader loader);

// AddOpenForm's answers below this are failures.
inline constexpr int kOpenFormFailureLimit = -10000;
inline constexpr int kOpenFormBlankName = -10002;
inline constexpr int kOpenFormFailed = -10003;

class TRVOpenFormDataList : public TRVThreadList<TRVOpenFormData> {
public:
  using TFormChanged = std::function<void(const std::string& fileName)>;

  explicit TRVOpenFormDataList(const std::string& formsFolder);

  std::string FormsFolder;  // with a trailing "/"
  TRVQuoteInfoList SheetList;
  TFormChanged OnFormChanged;

  void UpdateSheetList(bool force);
  // The entry's index for a new one, minus the index of an existing one
  // (0 for the first), or a failure below kOpenFormFailureLimit; data is
  // the entry whenever the answer is not a failure.
  int AddOpenForm(const std::string& fileName, std::shared_ptr<TRVOpenFormData>& data);
  int IndexOfForm(const std::string& name) const;
  // FormsFolder + the file name of the open entry of that name; "" when
  // none is open.
  std::string OpenFormPath(const std::string& name) const;
  void RemoveOpenForm(const std::string& name);
  // The master sheet's entry (the first); empty when none is open.
  std::shared_ptr<TRVOpenFormData> GetMasterData() const;
  bool IsOpen(const std::string& fileName) const;
  std::uint64_t GetSheetVersion(const std::string& name) const;
  void RefreshSheet(const std::string& fileName, bool force);

  // Sheet files (OpenFormFiles.cpp); the names are base names that passed
  // the name rule.  Files are replaced whole or not at all.
  //
  // A sheet holding only a header that names templateName + ".rvt", with
  // the trimmed texts, its main table "Custom_" + the identifier (id, else
  // a new one); fileName receives its file name.  A missing template raises.
  void CreateCustomSheet(const std::string& templateName, const std::string& company, const std::string& name,
                         const std::string& description, std::string& fileName, const std::string& id);
  // Replaces each text of a custom sheet's header that is not "nil"
  // (ignoring case) and stamps its version; 2000, or 3013 when the file is
  // missing or is no custom sheet (a sheet with contents is never
  // rewritten from its header alone).
  int UpdateSheetInfo(const std::string& sheetName, const std::string& company, const std::string& name,
                      const std::string& description);
  // The table of the first link of each of the sheet's fields, appended
  // when list lacks it (ignoring case).  A sheet that cannot be read raises.
  void GetSheetTables(const std::string& sheetName, std::vector<std::string>& list) const;
  // grid: the sheet's product columns and one row of its values.
  void LoadSheetProductColumns(const std::string& sheetName, TRVProductDataGrid& grid) const;

private:
  std::string SheetFile(const std::string& sheetName, const char* ext) const;
  int CreateEntry(const std::string& fileName, std::shared_ptr<TRVOpenFormData>& data, const std::string& what);
};

// The custom sheet identifier of a GUID: for each group of four of its
// sixteen bytes (memory layout), the byte sum modulo 256 as two upper-case
// hexadecimal digits.
std::string FoldGuidToSheetID(const TGUID& guid);

}  // namespace rv
