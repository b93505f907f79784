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
#include <vector>

#include "core/data/QuoteInfo.h"
#include "core/xml/Component.h"
#include "output/pagemodel/NgGraphicsDocument.h"
#include "sheets/RVCalcBlocks.h"
#include "sheets/RVPage.h"
#include "sheets/RVRateList.h"
#include "sheets/RVSheetStream.h"
#include "sheets/RVTextFileDefs.h"
#include "sheets/RVXLCommands.h"
#include "sheets/SheetEnvironment.h"

namespace rv {

class TNorvXMLNode;
class TNorvXMLWriter;
class TNorvXMLReader;
class TStream;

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
  // Runs after every load: page backgrounds from the graphics document,
  // controls rescaled to the screen.
  void PrepareAfterLoad(bool withGraphics, bool scaleToScreen);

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

private:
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

  std::shared_ptr<const SheetEnvironment> env_;
  std::unique_ptr<Contents> c_;
};

}  // namespace rv
