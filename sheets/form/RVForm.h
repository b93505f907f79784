// TRVForm: one quote sheet in memory, headless.  It owns its header
// (TRVQuoteInfo), the graphics document of the page backgrounds, its pages,
// calc blocks, rates, Excel mapping and template, the text-file and web
// export definitions and the sheet scripts, and it loads and saves them as
// a ".rvx" file (plain XML or "XRVF", see RVSheetStream.h).
//
// Loading is all or nothing: the file is read into fresh contents, and the
// sheet takes them over (or adds their pages and definitions, without
// Reset) only once everything has been read, so a failed load leaves the
// sheet exactly as it was.  Every load error is an ERVFormException that
// names the file.
//
// A sheet whose header names a Template is a quote derived from that
// template: it carries only its header.  The template is a name, not a
// path: its base name + ".rvx" in the sheet's own folder, found ignoring
// case, and only one level deep (a template that names a template fails).
//
// A sheet is used by one thread at a time; several sheets may be loaded,
// filled and saved on several threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/data/AddressDataGrid.h"
#include "core/data/QuoteInfo.h"
#include "core/data/RateDataGrid.h"
#include "core/xml/Component.h"
#include "core/pagemodel/NgGraphicsDocument.h"
#include "sheets/definitions/RVCalcBlocks.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/form/RVFormEvents.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVPage.h"
#include "sheets/controls/RVRateList.h"
#include "sheets/controls/RepaintDeferral.h"
#include "sheets/form/RVSheetStream.h"
#include "sheets/definitions/RVTextFileDefs.h"
#include "sheets/definitions/RVXLCommands.h"
#include "sheets/controls/SheetEnvironment.h"

namespace rv {

class TNorvXMLNode;
class TNorvXMLWriter;
class TNorvXMLReader;
class TStream;
class TRvcFloatEdit;
class TRvcPopupListEdit;

// The flags of a load.
struct LoadOptions {
  // Read the graphics document of the page backgrounds (the engine skips it).
  bool WithGraphics = true;
  // Replace the sheet's contents (and name the header after the file);
  // without it the pages read are added and what else is read overwrites.
  bool Reset = true;
  // Rescale controls designed at 96 pixels per inch to the environment's.
  bool ScaleToScreen = false;
  // The largest body an "XRVF" file may announce.
  std::int64_t MaxBodyBytes = kDefaultMaxSheetBody;
};

// OnProgress(Position, Max, Start, Caption, Text, SubPosition, SubMax): -1
// and "|" leave a value as it stands.
using TRVFormProgress = std::function<void(int position, int max, bool start, const std::string& caption,
                                           const std::string& text, int subPosition, int subMax)>;

class TRVForm : public TComponent {
public:
  explicit TRVForm(std::shared_ptr<const SheetEnvironment> env = nullptr);
  ~TRVForm() override;

  // The sheet's own copy of the environment it was given: its pages,
  // controls and scripts read it.
  const SheetEnvironment& Environment() const { return *env_; }

  // --- contents ------------------------------------------------------------
  TRVQuoteInfo& QuoteInfo() { return c_->QuoteInfo; }
  TNgGraphicsDocument& QuoteGraphics() { return c_->QuoteGraphics; }
  int PageCount() const { return static_cast<int>(c_->Pages.size()); }
  // Raises EListError outside 0..PageCount()-1.
  TRVPage& GetPage(int index) const;
  // A new last page; its background a copy of background when given.
  TRVPage& AddPage(const std::string& caption, const TNgGraphicsPage* background = nullptr);
  TRVCalcBlockList& CalcBlocks() { return c_->CalcBlocks; }
  TRVInternalRateList& RateList() { return c_->RateList; }
  TRVXLDefinitions& ExcelDefinitions() { return c_->ExcelDefinitions; }
  std::string& ExcelTemplate() { return c_->ExcelTemplate; }  // the template file's bytes
  std::string& ExcelTemplateHash() { return c_->ExcelTemplateHash; }
  // Kept in the file (other installs read it); never traced or shown.
  std::string& ExcelPassword() { return c_->ExcelPassword; }
  TRVTextFileDefs& TextFileDefs() { return c_->TextFileDefs; }
  TRVTextFileDefs2009& TextFileDefs2009() { return c_->TextFileDefs2009; }
  TRVWebDefinitions& WebDefinitions() { return c_->WebDefinitions; }
  std::string& GlobalPrintFunctions() { return c_->GlobalPrintFunctions; }
  std::string& XMLScript() { return c_->XMLScript; }
  bool& EmbedXMLInPDF() { return c_->EmbedXMLInPDF; }
  bool& NeedPotentialAssortments() { return c_->NeedPotentialAssortments; }
  bool& UseRVWB() { return c_->UseRVWB; }

  bool HasExcelOutput() const { return !c_->ExcelTemplate.empty() && c_->ExcelDefinitions.GetPageCount() > 0; }
  bool HasMultiLinePages() const;

  TRVFormProgress OnProgress;

  // Empties the sheet: no pages, the three default calc blocks, every
  // definition and script cleared.
  void Clear();

  // --- files ---------------------------------------------------------------
  void LoadFromFile(const std::string& fileName, const LoadOptions& options = {});
  void LoadFromStream(TStream& stream, const LoadOptions& options = {});
  void LoadFromXMLNode(const TNorvXMLNode& node, const LoadOptions& options = {});
  // Runs after every load (and again when a caller changed the loaded
  // sheet): page backgrounds from the graphics document, the controls
  // registered and their fields merged into the link lists, the standard
  // fields the sheet lacks added, defaults applied, the calc blocks
  // compiled (compile errors wait for the first run) and each control
  // prepared.  Two links of one name in different tables raise.
  void PrepareAfterLoad(bool withGraphics, bool scaleToScreen);
  // Empties the link lists, the rate grid and the table names and registers
  // every control of every page again.
  void RegisterControls();

  // The plain XML, or the "XRVF" stream when compressed.
  void SaveToStream(TStream& stream, bool compressed);
  std::string SaveToBytes(bool compressed);
  // With stampVersion the header's version becomes now (the day number,
  // and the fraction of the day x 65535).  The file is replaced atomically:
  // a failed save leaves the old file whole.
  void SaveToFile(const std::string& fileName, bool compressed, bool stampVersion);
  // The TRVForm element.  embedded (the sheet XML inside another document)
  // leaves the Excel password out.
  void WriteXML(TNorvXMLWriter& writer, bool embedded = false);

  // --- the prepared sheet ----------------------------------------------------
  TRVFormEvents Events;
  // In the sheet designer: unlinked controls are kept.
  bool EditMode = false;
  // The answer to edits that ask whether they may offer defaults.
  bool AllowDefaults = true;

  TRVControlLinkList& GetLinks() { return links_; }
  const std::vector<TRvcFloatEdit*>& GetFloatEdits() const { return floatEdits_; }
  // The distinct tables of the fields, "Picture" left out, sorted.
  const std::vector<std::string>& TableNames() const { return tableNames_; }
  TRVInternalCalculator& Calculator() { return *calculator_; }
  TRVAddressDataGrid& AddressGrid() { return addressGrid_; }
  // One row per rate-bearing float edit.
  TRVRateDataGrid& RateGrid() { return rateGrid_; }

  // --- filling and reading back ------------------------------------------------
  // Fills every field from one row of a product grid: the rates given, the
  // translations of the master grid (altDataGrid), the row's values, the
  // default options of pop-ups and the address grids; then the sheet is not
  // Modified and its OnSetQuoteData block and main block run.  A rate that
  // names no field raises ERVFormFieldListException; script errors reach
  // the caller.
  void SetQuoteData(TRVDataGrid& dataGrid, TRVDataGrid* altDataGrid, TRVRateDataGrid* rates, int row);
  // Values from dataGrid's row, master values from masterGrid's row.
  void SetCompareData(TRVDataGrid& dataGrid, TRVDataGrid& masterGrid, int row);
  // An empty sheet for a new product; false when OnNewProduct refused (the
  // values stay, the status becomes Work In Progress either way).
  bool InitNewProduct(const std::string& modelNumber, const std::string& dashCode, TRVDataGrid* altGrid,
                      bool useAltData);
  // Runs the Translations block against the grid, then the batch's sheet
  // overrides and the defaults.  Nothing without a grid.
  void ApplyTranslations(TRVDataGrid* grid, bool useAltData);
  void Recalculate(bool useAltData);
  void RunCalcBlock(const std::string& name, bool useAltData);

  std::string GetModelNumber() const;
  std::string GetDashCode() const;
  TFormProductInfo GetProductInfo() const;
  // 0 none, 1 Locked, 2 Quoted, 3 Work In Progress.
  std::uint8_t GetStatus() const;
  // Keeps the second byte of the stored status.
  void SetStatus(std::uint8_t status);
  // The rate grid with each rate's current value.
  TRVRateDataGrid& GetRates();
  bool GetModified() const { return modified_; }
  void SetModified(bool flag) { modified_ = flag; }
  bool DefaultsChanged() const { return defaultsChanged_; }
  bool Filling() const { return filling_; }

  // --- missing required fields ---------------------------------------------------
  struct TMissingEntry {
    std::string Text;  // page caption "|" field caption
    TComponent* Control = nullptr;
  };
  void CollectMissingRequired();
  const std::vector<std::string>& MissingPages() const { return missingPages_; }
  const std::vector<std::string>& MissingTables() const { return missingTables_; }
  const std::vector<TMissingEntry>& MissingEntries() const { return missingEntries_; }
  // A tab's caption is red while the sheet is enabled and the page has
  // missing required fields.
  bool TabShowsMissing(int pageIndex) const;

  // --- the controls' notifications ------------------------------------------------
  void ChangeData(TPersistent* sender, const std::string& dataName, int position, const std::string& value);
  void ChangeDefault(TPersistent* sender, const std::string& dataName, int position, const std::string& value);
  void RequiredChanged();
  void LockedClick(int kind);
  // A unit pop-up changed from oldUnit to newUnit: the fields it lists are
  // converted (nothing for a pair that does not convert; empty values stay
  // empty) and compared in the new unit.
  void UnitChanged(TRvcPopupListEdit& unitEdit, const std::string& oldUnit, const std::string& newUnit);
  void UnitMasterChanged(TRvcPopupListEdit& unitEdit);
  void PictureChanged(TrvcPicture& picture);
  // The focused control's typed text reaches its link.
  void CommitActiveControl();
  void ResetAddressGrids();

  // --- display switches -----------------------------------------------------------
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool flag);
  bool Locked() const { return locked_; }
  void SetLocked(bool flag);
  bool PicturesShown() const { return picturesShown_; }
  void SetShowPictures(bool flag);
  bool PicturesLocked() const { return picturesLocked_; }
  void SetPicturesLocked(bool flag);
  bool PicturesPresent() const { return picturesPresent_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool flag);
  double Zoom() const { return zoom_; }
  void SetZoom(double zoom);
  bool DebugMode() const { return debugMode_; }
  // Also the environment's Debug, which the controls and scripts read.
  void SetDebugMode(bool flag);
  bool TraceMode() const { return traceMode_; }
  void SetTraceMode(bool flag);

private:
  // Preparation and filling are units of their own that work on the
  // sheet's state (RVFormPrepare.h, RVFormFill.h).
  friend class TRVFormPreparation;
  friend class TRVFormFilling;
  class CalcHost;
  // Everything a load replaces, held apart so that a load can fill fresh
  // contents and the sheet take them over in one step.
  struct Contents {
    explicit Contents(const SheetEnvironment& env);
    TRVQuoteInfo QuoteInfo;
    TNgGraphicsDocument QuoteGraphics;
    std::vector<std::unique_ptr<TRVPage>> Pages;
    TRVCalcBlockList CalcBlocks;
    TRVInternalRateList RateList;
    TRVXLDefinitions ExcelDefinitions;
    std::string ExcelTemplate, ExcelTemplateHash, ExcelPassword;
    TRVTextFileDefs TextFileDefs;
    TRVTextFileDefs2009 TextFileDefs2009;
    TRVWebDefinitions WebDefinitions;
    std::string GlobalPrintFunctions, XMLScript;
    bool EmbedXMLInPDF = false, NeedPotentialAssortments = false, UseRVWB = false;
  };
  // What a load read, for taking it over without Reset.
  struct LoadResult;

  std::unique_ptr<Contents> NewContents() const;
  void ReadFile(const std::string& fileName, const LoadOptions& options, Contents& into, LoadResult& read,
                bool isTemplate);
  // The sheet's document element, the bytes decoded and parsed into the
  // reader's DOM.
  static const TNorvXMLNode& ParseSheet(std::string_view bytes, const LoadOptions& options, TNorvXMLReader& reader);
  void ReadXMLNode(const TNorvXMLNode& node, const LoadOptions& options, Contents& into, LoadResult& read);
  void ReadExcelInfo(const TNorvXMLNode& node, Contents& into);
  void TakeOver(std::unique_ptr<Contents> loaded, const LoadResult& read, const LoadOptions& options);
  // Every non-picture link and rate row of a derived quote reads the
  // header's main table.
  void ApplyMainTable(Contents& into);
  void Progress(int position, int max, bool start, const std::string& caption, const std::string& text,
                int subPosition, int subMax);

  // A fresh calculator on the sheet's calculation host.
  void NewCalculator();
  // Every control of every page, nested ones included.
  void ForEachControl(const std::function<void(TComponent&)>& f) const;

  std::shared_ptr<SheetEnvironment> env_;
  // Before the pages: the edits it records must be gone first.
  TRepaintDeferral repaints_;
  std::unique_ptr<Contents> c_;

  TRVControlLinkList links_;
  TRVRateDataGrid rateGrid_;
  std::vector<TRvcFloatEdit*> floatEdits_;
  std::vector<std::string> tableNames_;
  std::vector<std::unique_ptr<TRVLink>> ownedLinks_;
  // The page and the control of each registered link.
  struct LinkPlace {
    int Page = -1;
    TComponent* Control = nullptr;
  };
  std::unordered_map<const TRVLink*, LinkPlace> linkPlaces_;
  std::unique_ptr<CalcHost> calcHost_;
  std::unique_ptr<TRVInternalCalculator> calculator_;
  std::vector<std::string> missingPages_, missingTables_;
  std::vector<TMissingEntry> missingEntries_;
  TRVAddressDataGrid addressGrid_;
  bool picturesShown_ = true, debugMode_ = false, modified_ = false, defaultsChanged_ = false;
  bool readOnly_ = false, filling_ = false, picturesPresent_ = false, locked_ = false;
  bool traceMode_ = false, picturesLocked_ = false, enabled_ = true;
  double zoom_ = 1.0;
};

}  // namespace rv
