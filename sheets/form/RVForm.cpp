/*
 * Loads, holds and saves a quote sheet, whose parts live together in one Contents object, c_. Each
 * load reads into a fresh Contents while a LoadResult notes which sections were present; then link
 * names are checked, TakeOver replaces or merges, and PrepareAfterLoad runs. A file may name a
 * template, which then supplies the sheet apart from the header. Saving writes the same contents
 * as XML, plain or encoded. The calculator reaches the sheet through CalcHost; it and the links
 * point into the pages, so Clear and the destructor drop them first.
 */
#include "sheets/form/RVForm.h"

#include <cmath>

#include "core/base/FileTime.h"
#include "core/base/ListError.h"
#include "core/base/TextTrim.h"
#include "core/codec/Base64.h"
#include "core/xml/Component.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlDom.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/text/WinPath.h"
#include "platform/win/Digest.h"
#include "platform/win/TraceSink.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/controls/XmlChildren.h"
#include "sheets/calc/RVCalcLibrary.h"
#include "sheets/form/FormScriptClass.h"
#include "sheets/form/RVFormFill.h"
#include "sheets/form/RVFormPrepare.h"

namespace rv {

// Tells a section that was missing from one that was read with default values, which a fresh
// Contents alone cannot show. TakeOver needs this when merging, so that a missing section leaves
// the current one alone.
struct TRVForm::LoadResult {
  // The header element as read, for the version rule of a load without
  // Reset; a derived quote's header is taken over whole instead.
  std::unique_ptr<TNorvXMLNode> Header;
  bool HeaderAssigned = false;
  bool Graphics = false, CalcBlocks = false, Rates = false, GlobalPrint = false, XMLScript = false;
  bool ExcelDefinitions = false, ExcelPassword = false, ExcelTemplate = false;
  bool TextDefs2009 = false, TextDefs = false, Web = false;
  bool EmbedXMLInPDF = false, NeedPotentialAssortments = false, UseRVWB = false;
};

namespace {

void AddDefaultCalcBlocks(TRVCalcBlockList& blocks) {
  blocks.Clear();
  blocks.Add("Translations", "", cdirTranslation);
  blocks.Add("ForwardCalcs", "", cdirForward);
  blocks.Add("ReverseCalcs", "", cdirReverse);
}

// Ignores case; other text, an empty element included, counts as false.
bool TextIsTrue(const TNorvXMLNode& node) { return SameText(node.GetText(), "True"); }

// A bare name gives ".", "/q" gives "/" and "/forms/q" gives "/forms". The root needs its own case
// because cutting at position 0 would leave an empty folder.
std::string FolderOf(const std::string& fileName) {
  const std::string native = FromWindowsPath(fileName);
  const std::size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : native.substr(0, slash);
}

// The template file of a derived quote: only the name's base name + ".rvx"
// (".rvt" for a custom sheet's template) in the quote's own folder,
// whatever folders the name spells.
std::string TemplatePath(const std::string& fileName, const std::string& templateName) {
  const std::string base = SheetBaseName(templateName);
  // These names would point at the folder itself or its parent, or at nothing.
  if (base.empty() || base == "." || base == "..")
    throw ERVFormException("Invalid template name " + templateName, fileName);
  const std::string folder = FolderOf(fileName);
  const std::string wanted = TemplateFileName(templateName);
  const auto found = FindNameInFolder(folder, wanted);
  if (!found) throw ERVFormException("Template file not found: " + wanted, fileName);
  // Joins the name as found in the folder, not as wanted.
  return JoinPath(folder, *found);
}

}  // namespace

TRVForm::Contents::Contents(const SheetEnvironment& env) {
  RateList.Folder = env.FormsFolder;
  // A sheet whose file has no block list therefore still has these three blocks.
  AddDefaultCalcBlocks(CalcBlocks);
}

// What the calculator sees of the sheet.
class TRVForm::CalcHost : public ICalculationHost {
public:
  explicit CalcHost(TRVForm& form) : form_(form) {}
  TRVControlLinkList* CalcLinks() override { return &form_.links_; }
  // Looks through c_ on each call because a load with Reset or a Clear puts another Contents
  // there; a pointer kept from an earlier call would then dangle.
  TRVInternalRateList* CalcRates() override { return &form_.c_->RateList; }
  const TRVBatch* CalcBatch() override { return form_.env_->Batch.get(); }
  const SheetEnvironment& CalcEnvironment() override { return *form_.env_; }
  // Scripts reach the sheet's controls through RVForm.
  script::Value CalcFormObject(script::Engine& e) override {
    return script::Value::Object(&form_, &e.Class(kFormClass));
  }
  // Pictures a script saves go below the picture root, nowhere else (the
  // library confines the name to this folder).
  std::string CalcPictureFolder() override { return form_.env_->PictureFolder; }
  void TraceNote(const std::string& text) override { TraceWrite(text); }
  void ShowSource(const std::string& source, const std::vector<std::string>& messages) override {
    // Traces may be unset, and then sources and traces are dropped.
    if (form_.env_->Traces) form_.env_->Traces->ShowSource(source, messages);
  }
  void ShowTrace(const TScriptTracer& tracer, const std::string& message) override {
    if (form_.env_->Traces) form_.env_->Traces->ShowTrace(tracer, message);
  }

private:
  TRVForm& form_;
};

// The form works on its own copy of the environment, or on a default one when given null, so env_
// is never null. NewContents reads env_, so env_ must be declared before c_ in the class.
TRVForm::TRVForm(std::shared_ptr<const SheetEnvironment> env)
    : env_(env ? std::make_shared<SheetEnvironment>(*env) : std::make_shared<SheetEnvironment>()),
      c_(NewContents()) {
  RegisterSheetPageClasses();
  NewCalculator();
}

TRVForm::~TRVForm() {
  // The calculator and the link lists point into the pages: they go first.
  calculator_.reset();
  links_.Clear();
}

void TRVForm::NewCalculator() {
  // The host is made once and outlives the calculators that point to it.
  if (!calcHost_) calcHost_ = std::make_unique<CalcHost>(*this);
  calculator_ = std::make_unique<TRVInternalCalculator>(calcHost_.get());
  // Each calculator has an engine of its own, so the form class must be registered again on every
  // new one, before scripts that use RVForm compile.
  RegisterFormScriptClass(*calculator_);
  calculator_->TraceMode = traceMode_;
  // Events is read when a script runs, so a handler set after this point, or changed later, still
  // takes effect without a new calculator.
  calculator_->OnBeforeExecute = [this](TRVInternalCalculator& sender, bool& handled) {
    if (Events.OnBeforeExecute) Events.OnBeforeExecute(sender, handled);
  };
}

void TRVForm::ForEachControl(const std::function<void(TComponent&)>& f) const {
  for (const auto& page : c_->Pages) page->ForEachControl(f);
}

std::unique_ptr<TRVForm::Contents> TRVForm::NewContents() const { return std::make_unique<Contents>(*env_); }

TRVPage& TRVForm::GetPage(int index) const {
  // Must come before the cast, which would turn a negative index into a huge one.
  CheckListIndex(index, c_->Pages.size());
  return *c_->Pages[static_cast<std::size_t>(index)];
}

// The reference stays good when further pages are added, since the list holds pointers and the
// pages themselves do not move. It ends when the contents are replaced.
TRVPage& TRVForm::AddPage(const std::string& caption, const TNgGraphicsPage* background) {
  c_->Pages.push_back(std::make_unique<TRVPage>(*env_, this));
  TRVPage& page = *c_->Pages.back();
  page.Caption = caption;
  if (background) page.Background.Assign(*background);
  return page;
}

bool TRVForm::HasMultiLinePages() const {
  for (const auto& p : c_->Pages)
    if (p->IsMultiLine()) return true;
  return false;
}

// The order matters: links, edits and the calculator go while the pages they refer to still exist,
// and only then is c_ replaced. NewCalculator also carries over the trace mode.
void TRVForm::Clear() {
  links_.Clear();
  linkPlaces_.clear();
  floatEdits_.clear();
  tableNames_.clear();
  ownedLinks_.clear();
  rateGrid_.Clear();
  missingPages_.clear();
  missingTables_.clear();
  missingEntries_.clear();
  NewCalculator();
  c_ = NewContents();
  modified_ = defaultsChanged_ = false;
  AllowDefaults = true;
}

void TRVForm::Progress(int position, int max, bool start, const std::string& caption, const std::string& text,
                       int subPosition, int subMax) {
  if (OnProgress) OnProgress(position, max, start, caption, text, subPosition, subMax);
}

// --- loading -------------------------------------------------------------

void TRVForm::LoadFromFile(const std::string& fileName, const LoadOptions& options) {
  // Reading goes into separate contents, so a bad file or a name clash throws before the current
  // sheet is touched. From TakeOver on there is no way back to the old contents.
  std::unique_ptr<Contents> fresh = NewContents();
  LoadResult read;
  ReadFile(fileName, options, *fresh, read, false);
  try {
    // When merging, the current pages are checked together with the new ones, because they will
    // share one sheet.
    TRVFormPreparation::CheckLinkNames({&fresh->Pages, options.Reset ? nullptr : &c_->Pages});
  } catch (const std::exception& e) {
    throw ERVFormException(e.what(), fileName);
  }
  // A name the form already has is kept.
  if (Name.empty()) SetUniqueComponentName(*this, SheetBaseName(fileName));
  TakeOver(std::move(fresh), read, options);
  PrepareAfterLoad(options.WithGraphics, options.ScaleToScreen);
}

// Runs once for a plain sheet and twice for a derived quote: the inner call reads the template
// into the same Contents, then the quote's header is laid over it.
void TRVForm::ReadFile(const std::string& fileName, const LoadOptions& options, Contents& into, LoadResult& read,
                       bool isTemplate) {
  Progress(0, 4, true, "Loading Quote Sheet Template", "Loading...", 0, -1);
  try {
    const std::string bytes = ReadWholeFile(fileName);
    if (!IsSheetFileStart(bytes)) throw ERVFormException("Unknown File Type", fileName);
    TNorvXMLReader reader;
    const TNorvXMLNode& root = ParseSheet(bytes, options, reader);
    // The header is read alone first because its Template decides whether the rest of this file is
    // used. For a derived quote everything but the header is ignored.
    TRVQuoteInfo header;
    if (const TNorvXMLNode* element = root.FindChild("TRVQuoteInfo")) header.LoadFromXMLNode(*element, true);
    const std::string templateName = Trim(header.Template);
    if (templateName.empty()) {
      ReadXMLNode(root, options, into, read);
    } else {
      // One level only: a template of a template (the quote itself
      // included) would let files lead each other round in circles.
      if (isTemplate)
        throw ERVFormException("The template " + SheetBaseName(fileName) + " names a template of its own (" +
                                   templateName + ")",
                               fileName);
      ReadFile(TemplatePath(fileName, templateName), options, into, read, true);
      // The quote's header, dated by its file, versioned by its template.
      const std::uint64_t templateVersion = into.QuoteInfo.FileVersion;
      into.QuoteInfo.Assign(header);
      into.QuoteInfo.FileVersion = templateVersion;
      into.QuoteInfo.FileTime = Norv_GetFileTime(fileName);
      // read.Header still holds the template's header at this point; the flag makes TakeOver use
      // the quote's instead.
      read.HeaderAssigned = true;
      ApplyMainTable(into);
    }
    // The inner call for a template sets its own name here too, but the outer call comes last, so
    // the quote's name stands.
    if (options.Reset) into.QuoteInfo.FileName = SheetBaseName(fileName);
  } catch (const ERVFormException& e) {
    // Closes the progress display opened at the start; the normal exit and the other handler do
    // the same, so it is never left open by an error.
    Progress(-1, 100, false, "|", "|", 0, -1);
    // An error that already names a file passes unchanged, so a fault in the template is reported
    // under the template's name and not the quote's.
    if (!e.FileName().empty()) throw;
    throw ERVFormException(e.Text(), fileName);
  } catch (const std::exception& e) {
    Progress(-1, 100, false, "|", "|", 0, -1);
    throw ERVFormException(e.what(), fileName);
  }
  Progress(-1, 100, false, "|", "|", 0, -1);
}

// Starts at the beginning whatever the stream's position. Templates are followed only by ReadFile,
// so a derived quote read here gets its header and whatever else the stream itself holds.
void TRVForm::LoadFromStream(TStream& stream, const LoadOptions& options) {
  stream.SetPosition(0);
  const std::string bytes = stream.ReadBytes(stream.Remaining());
  std::unique_ptr<Contents> fresh = NewContents();
  LoadResult read;
  // Must outlive the node that ParseSheet returns, which belongs to its DOM.
  TNorvXMLReader reader;
  ReadXMLNode(ParseSheet(bytes, options, reader), options, *fresh, read);
  TRVFormPreparation::CheckLinkNames({&fresh->Pages, options.Reset ? nullptr : &c_->Pages});
  TakeOver(std::move(fresh), read, options);
  PrepareAfterLoad(options.WithGraphics, options.ScaleToScreen);
}

// Takes a node already parsed, for instance a sheet inside a larger document. ReadXMLNode checks
// the element name, since ParseSheet is not involved.
void TRVForm::LoadFromXMLNode(const TNorvXMLNode& node, const LoadOptions& options) {
  std::unique_ptr<Contents> fresh = NewContents();
  LoadResult read;
  ReadXMLNode(node, options, *fresh, read);
  TRVFormPreparation::CheckLinkNames({&fresh->Pages, options.Reset ? nullptr : &c_->Pages});
  TakeOver(std::move(fresh), read, options);
  PrepareAfterLoad(options.WithGraphics, options.ScaleToScreen);
}

// The returned node lives in the reader's DOM, so the caller must keep the reader for as long as
// it uses the node.
const TNorvXMLNode& TRVForm::ParseSheet(std::string_view bytes, const LoadOptions& options,
                                        TNorvXMLReader& reader) {
  // No result means the bytes are not in the encoded form, and they are then parsed as plain XML.
  // MaxBodyBytes is the caller's limit passed to the decoder.
  const std::optional<std::string> decoded = DecodeSheetStream(bytes, options.MaxBodyBytes);
  reader.BuildDom = true;
  // Elements whose presence alone counts (SingleItemPerFile) are empty.
  reader.DomOptions = roIncludeEmptyTags;
  reader.ParseString(decoded ? std::string_view(*decoded) : bytes);
  const TNorvXMLNode* root = reader.Dom().DocumentElement();
  if (!root) throw ERVFormException("Invalid RVForm Node: ");
  if (!root->IsNamed("TRVForm")) throw ERVFormException("Invalid RVForm Node: " + root->Name);
  return *root;
}

void TRVForm::ReadXMLNode(const TNorvXMLNode& node, const LoadOptions& options, Contents& into,
                          LoadResult& read) {
  if (!node.IsNamed("TRVForm")) throw ERVFormException("Invalid RVForm Node: " + node.Name);
  // Sections may come in any order and unknown ones are skipped. Pages add up in document order,
  // while a repeated text section such as XMLScript keeps the last one.
  ForEachElement(node, [&](const TNorvXMLNode& child) {
    if (child.IsNamed("TRVQuoteInfo")) {
      into.QuoteInfo.LoadFromXMLNode(child, true);
      // Copied because the reader and its DOM are gone by the time TakeOver needs the header.
      read.Header = std::make_unique<TNorvXMLNode>();
      read.Header->Assign(child);
    } else if (child.IsNamed("TRVPage")) {
      into.Pages.push_back(std::make_unique<TRVPage>(*env_, this));
      into.Pages.back()->LoadFromXMLNode(child);
    } else if (child.IsNamed("GlobalPrintFunctions")) {
      into.GlobalPrintFunctions = child.GetText();
      read.GlobalPrint = true;
    } else if (child.IsNamed("WebDefinitions")) {
      into.WebDefinitions.LoadFromXML(child);
      read.Web = true;
    } else if (child.IsNamed("TextFileExportDefs2009")) {
      into.TextFileDefs2009.LoadFromXML(child);
      read.TextDefs2009 = true;
    } else if (child.IsNamed("TextFileExportDefs")) {
      into.TextFileDefs.LoadFromXML(child);
      read.TextDefs = true;
    } else if (child.IsNamed("ExcelInfo")) {
      ReadExcelInfo(child, into);
      // Joined with the earlier value, so a second ExcelInfo without some part does not undo the
      // first.
      read.ExcelDefinitions = read.ExcelDefinitions || child.FindChild("ExcelDefinitions");
      read.ExcelPassword = read.ExcelPassword || child.FindChild("ExcelPassword");
      read.ExcelTemplate = read.ExcelTemplate || child.FindChild("ExcelTemplate");
    } else if (child.IsNamed("XMLScript")) {
      into.XMLScript = child.GetText();
      read.XMLScript = true;
    } else if (child.IsNamed("RateList")) {
      into.RateList.LoadFromXML(child);
      read.Rates = true;
    } else if (child.IsNamed("TRVCalcBlockList")) {
      into.CalcBlocks.LoadFromNode(child);
      read.CalcBlocks = true;
    } else if (child.IsNamed("TNgGraphicsDocument") && options.WithGraphics) {
      // Without WithGraphics the element is skipped and its flag stays false, so a merge keeps the
      // current graphics and a Reset leaves none.
      TNgXMLLoadOptions pictures;
      for (const std::string& folder : {env_->FormsFolder, env_->PictureFolder})
        if (!folder.empty()) pictures.PictureFolders.push_back(folder);
      into.QuoteGraphics.LoadFromXML(child, true, pictures);
      read.Graphics = true;
    } else if (child.IsNamed("EmbedXMLInPDF")) {
      into.EmbedXMLInPDF = TextIsTrue(child);
      read.EmbedXMLInPDF = true;
    } else if (child.IsNamed("NeedPotentialAssortments")) {
      into.NeedPotentialAssortments = TextIsTrue(child);
      read.NeedPotentialAssortments = true;
    } else if (child.IsNamed("PageCreatorInfo")) {
      const TNorvXMLNode* useRVWB = child.FindChild("UseRVWB");
      // PageCreatorInfo without UseRVWB means false and still counts as read, so a merge switches
      // the setting off.
      into.UseRVWB = useRVWB && TextIsTrue(*useRVWB);
      read.UseRVWB = true;
    }
  });
}

void TRVForm::ReadExcelInfo(const TNorvXMLNode& node, Contents& into) {
  ForEachElement(node, [&](const TNorvXMLNode& child) {
    if (child.IsNamed("ExcelDefinitions")) {
      into.ExcelDefinitions.LoadFromNode(child);
    } else if (child.IsNamed("ExcelPassword")) {
      into.ExcelPassword = child.GetText();
    } else if (child.IsNamed("ExcelTemplate")) {
      into.ExcelTemplate = Base64Decode(child.Text);
      into.ExcelTemplateHash = Trim(child.GetAttribute("hash"));
      // A hash in the file is kept as read; only a missing one is computed, from the decoded bytes
      // and not from the Base64 text.
      if (into.ExcelTemplateHash.empty()) {
        TMemoryStream bytes(into.ExcelTemplate);
        into.ExcelTemplateHash = StreamMD5Hex(bytes);
      }
    }
  });
}

// Points the template's fields at the derived quote's own table. Fields of the table Picture, in
// whatever case, keep it. This has to happen before preparation, which builds the grid cell links
// from the table set here.
void TRVForm::ApplyMainTable(Contents& into) {
  const std::string& table = into.QuoteInfo.MainTable;
  auto take = [&](TRVLink& link) {
    if (!SameText(link.DataTable(), "Picture")) link.SetDataTable(table);
  };
  for (const auto& page : into.Pages)
    page->ForEachControl([&](TComponent& c) {
      if (auto* edit = dynamic_cast<TRvcEdit*>(&c)) take(edit->RVLink());
      else if (auto* draw = dynamic_cast<TRvcDraw*>(&c)) take(draw->RVLink());
      else if (auto* grid = dynamic_cast<TrvcGrid*>(&c)) {
        // The cell links are built from the grid's table at preparation.
        if (!SameText(grid->DataTable, "Picture")) grid->DataTable = table;
      }
    });
}

// With Reset the new contents replace the old, and sections missing from the file have their
// defaults. Otherwise pages and graphics are appended, and each other section replaces the current
// one only if it was read.
void TRVForm::TakeOver(std::unique_ptr<Contents> loaded, const LoadResult& read, const LoadOptions& options) {
  if (options.Reset) {
    c_ = std::move(loaded);
    return;
  }
  Contents& to = *c_;
  Contents& from = *loaded;
  // Tested first because a derived quote sets both: its own header is taken whole, while a plain
  // sheet's header is merged from the saved node.
  if (read.HeaderAssigned) to.QuoteInfo.Assign(from.QuoteInfo);
  else if (read.Header) to.QuoteInfo.LoadFromXMLNode(*read.Header, false);
  // Moves the pointers only, so links into the new pages stay good; loaded keeps empty slots that
  // nothing reads again.
  for (auto& page : from.Pages) to.Pages.push_back(std::move(page));
  if (read.Graphics)
    for (int i = 0; i < from.QuoteGraphics.PageCount(); ++i)
      to.QuoteGraphics.GetPage(to.QuoteGraphics.AddPage()).Assign(from.QuoteGraphics.GetPage(i));
  if (read.CalcBlocks) to.CalcBlocks = std::move(from.CalcBlocks);
  if (read.Rates) {
    // The list moves as a whole, folder included, so the sheet's current folder is put in first to
    // survive the move.
    from.RateList.Folder = to.RateList.Folder;
    to.RateList = std::move(from.RateList);
  }
  if (read.GlobalPrint) to.GlobalPrintFunctions = std::move(from.GlobalPrintFunctions);
  if (read.XMLScript) to.XMLScript = std::move(from.XMLScript);
  if (read.ExcelDefinitions) to.ExcelDefinitions = std::move(from.ExcelDefinitions);
  if (read.ExcelPassword) to.ExcelPassword = std::move(from.ExcelPassword);
  // Bytes and hash move together, since the hash describes exactly these bytes.
  if (read.ExcelTemplate) {
    to.ExcelTemplate = std::move(from.ExcelTemplate);
    to.ExcelTemplateHash = std::move(from.ExcelTemplateHash);
  }
  if (read.TextDefs2009) to.TextFileDefs2009 = std::move(from.TextFileDefs2009);
  if (read.TextDefs) to.TextFileDefs = std::move(from.TextFileDefs);
  if (read.Web) to.WebDefinitions = std::move(from.WebDefinitions);
  // This element is written only when true, so a file saved with it off has none, and merging such
  // a file leaves the current value as it is.
  if (read.EmbedXMLInPDF) to.EmbedXMLInPDF = from.EmbedXMLInPDF;
  if (read.NeedPotentialAssortments) to.NeedPotentialAssortments = from.NeedPotentialAssortments;
  if (read.UseRVWB) to.UseRVWB = from.UseRVWB;
}

// --- saving --------------------------------------------------------------

void TRVForm::WriteXML(TNorvXMLWriter& writer, bool embedded) {
  Contents& c = *c_;
  // The list of associated files is rebuilt from the rate list before each save, so files no
  // longer used drop out. This changes the header, so the method cannot be const.
  c.QuoteInfo.ClearAssociatedFiles();
  for (const std::string& file : c.RateList.ExternalFiles) c.QuoteInfo.AddAssociatedFile(file);

  writer.StartElement("TRVForm");
  c.QuoteInfo.WriteXML(writer);
  // A derived quote carries only its header: the rest is its template's.
  if (Trim(c.QuoteInfo.Template).empty()) {
    c.QuoteGraphics.SaveToXML(writer);
    if (c.EmbedXMLInPDF) writer.WriteElement("EmbedXMLInPDF", "True");
    if (c.NeedPotentialAssortments) writer.WriteElement("NeedPotentialAssortments", "True");
    writer.StartElement("PageCreatorInfo");
    // The enclosing element is written even when empty, which lets a reader tell a setting that is
    // off from one that is missing.
    if (c.UseRVWB) writer.WriteElement("UseRVWB", "True");
    writer.EndElement();
    for (const auto& page : c.Pages) page->WriteXML(writer);
    c.CalcBlocks.WriteXML(writer);
    if (c.RateList.SectionCount() > 0 || !c.RateList.ExternalFiles.empty()) c.RateList.WriteXML(writer);
    if (!c.GlobalPrintFunctions.empty()) writer.WriteElement("GlobalPrintFunctions", c.GlobalPrintFunctions);
    if (c.ExcelDefinitions.GetPageCount() > 0 || !c.ExcelTemplate.empty()) {
      writer.StartElement("ExcelInfo");
      c.ExcelDefinitions.WriteXML(writer);
      // An embedded sheet leaves out the password; the definitions and the template are still
      // written.
      if (!embedded && !c.ExcelPassword.empty()) writer.WriteElement("ExcelPassword", c.ExcelPassword);
      writer.WriteElementAttrs("ExcelTemplate", {XMLFormatAttribute("hash", c.ExcelTemplateHash)},
                               Base64Encode(c.ExcelTemplate, 76, "\r\n"));
      writer.EndElement();
    }
    // Blanks alone count as no script. CDATA lets the script keep its < and & as typed.
    if (!Trim(c.XMLScript).empty()) {
      writer.StartElement("XMLScript");
      writer.WriteCDATA(c.XMLScript);
      writer.EndElement();
    }
    c.TextFileDefs2009.SaveToXML(writer);
    c.TextFileDefs.SaveToXML(writer);
    c.WebDefinitions.SaveToXML(writer);
  }
  writer.EndElement();
}

std::string TRVForm::SaveToBytes(bool compressed) {
  TNorvXMLWriter document;
  WriteXML(document);
  if (!compressed) return document.GetXMLText();
  TNorvXMLWriter header;
  // Must follow WriteXML, which refreshes the associated files in the header. Written earlier, the
  // separate header could disagree with the one inside the document.
  c_->QuoteInfo.WriteXML(header);
  return EncodeSheetStream(header.GetXMLText(), document.GetXMLText());
}

void TRVForm::SaveToStream(TStream& stream, bool compressed) { stream.WriteBytes(SaveToBytes(compressed)); }

// With stampVersion the header's version becomes the time of saving: the major part is the day
// number, the minor part the share of the day gone by, scaled to 65535. At 18:00 that is 0.75 *
// 65535, cut to 49151. The stamp must come before SaveToBytes to be in the file.
void TRVForm::SaveToFile(const std::string& fileName, bool compressed, bool stampVersion) {
  if (stampVersion) {
    const TDateTime now = Now();
    const double day = std::floor(now);
    // Keeps the low 16 bits, so day 65536 would start again at 0.
    c_->QuoteInfo.SetVersionMajor(static_cast<std::uint16_t>(static_cast<std::int64_t>(day) & 0xFFFF));
    c_->QuoteInfo.SetVersionMinor(static_cast<std::uint16_t>((now - day) * 65535));
  }
  // The bytes are complete before the file is touched, so an error while building them leaves the
  // old file as it was.
  WriteFileAtomic(fileName, SaveToBytes(compressed));
}

// --- preparation and filling (RVFormPrepare.cpp, RVFormFill.cpp) ------------

void TRVForm::PrepareAfterLoad(bool withGraphics, bool scaleToScreen) {
  // The helper lives for this one statement, so what it prepares must be stored in the form. The
  // filling calls below work the same way.
  TRVFormPreparation(*this).PrepareAfterLoad(withGraphics, scaleToScreen);
}

void TRVForm::RegisterControls() { TRVFormPreparation(*this).RegisterControls(); }

void TRVForm::SetQuoteData(TRVDataGrid& dataGrid, TRVDataGrid* altDataGrid, TRVRateDataGrid* rates, int row) {
  TRVFormFilling(*this).SetQuoteData(dataGrid, altDataGrid, rates, row);
}

void TRVForm::SetCompareData(TRVDataGrid& dataGrid, TRVDataGrid& masterGrid, int row) {
  TRVFormFilling(*this).SetCompareData(dataGrid, masterGrid, row);
}

bool TRVForm::InitNewProduct(const std::string& modelNumber, const std::string& dashCode, TRVDataGrid* altGrid,
                             bool useAltData) {
  return TRVFormFilling(*this).InitNewProduct(modelNumber, dashCode, altGrid, useAltData);
}

void TRVForm::ApplyTranslations(TRVDataGrid* grid, bool useAltData) {
  TRVFormFilling(*this).ApplyTranslations(grid, useAltData);
}

void TRVForm::Recalculate(bool useAltData) { TRVFormFilling(*this).Recalculate(useAltData); }

void TRVForm::RunCalcBlock(const std::string& name, bool useAltData) {
  TRVFormFilling(*this).RunCalcBlock(name, useAltData);
}

// The getters call static functions on a const form, so asking for the model, dash code, product
// or status needs no filling object.
std::string TRVForm::GetModelNumber() const { return TRVFormFilling::GetModelNumber(*this); }
std::string TRVForm::GetDashCode() const { return TRVFormFilling::GetDashCode(*this); }
TFormProductInfo TRVForm::GetProductInfo() const { return TRVFormFilling::GetProductInfo(*this); }
std::uint8_t TRVForm::GetStatus() const { return TRVFormFilling::GetStatus(*this); }
void TRVForm::SetStatus(std::uint8_t status) { TRVFormFilling(*this).SetStatus(status); }
// The helper is gone when this returns, so the grid referred to has to live outside it.
TRVRateDataGrid& TRVForm::GetRates() { return TRVFormFilling(*this).GetRates(); }

}  // namespace rv

