/*
 * Keeps one decoded image, the encoded bytes it may have come with and the record of its source in
 * step, and converts them to and from the packed text of a data link. A new link value reaches
 * LinkDataChanged, which empties the slot, loads the text and picks a background colour from the
 * record. Rotating, shrinking and pasting change the pixels and drop the encoded bytes, so that
 * GetPackedData encodes what is now shown. Nothing here writes back to the link; the owner learns
 * of edits through the callbacks and fetches the packed text itself.
 */
#include "sheets/controls/RVPictureHolder.h"

#include <filesystem>

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"

namespace rv {

namespace {

constexpr int kHiddenMasterSize = 8;

// TColor holds red in its lowest byte: 0x00BFFFFF gives red 255, green 255 and blue 191, the pale
// yellow.
QColor QColorOf(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A blank table name counts as not sheet-specific, so a picture without a source record keeps the
// white background.
bool IsSheetSpecificTable(const std::string& table) {
  const std::string t = Trim(table);
  return !t.empty() && !SameText(t, kMasterGeneralTable) && !SameText(t, "Master01");
}

}  // namespace

// The handler captures this, so the link must not outlive the holder or be handed to another one.
TrvcPicture::TrvcPicture() : link_(nullptr) {
  link_.SetDataTable("Picture");
  link_.SetDataName(kMainPictureField);
  link_.SetDataType(dtPicture);
  link_.OnDataChange = [this](TRVLink* l, const std::string& v) { LinkDataChanged(l, v); };
  Color = clWhite;
}

void TrvcPicture::Clear() {
  info_.Clear();
  picture_ = TRVPicture();
  Changed();
}

// Loads into locals first, so an error code or an exception from the decoder leaves the old
// picture and its record untouched.
int TrvcPicture::LoadFromFile(const std::string& fileName) {
  if (Trim(fileName).empty()) return -4;
  TRVPicture loaded;
  TRVPictureInfo info;
  const int result = LoadPictureFile(fileName, loaded, &info);
  if (result != 0) return result;
  picture_ = std::move(loaded);
  info_ = std::move(info);
  Changed();
  return 0;
}

// Codes other than 0 and -3 leave the slot as it was; LinkDataChanged therefore clears it
// beforehand.
int TrvcPicture::LoadFromPackedData(const std::string& text) {
  TRVPicture loaded;
  TRVPictureInfo info;
  const int result = LoadPictureFromPackedData(text, loaded, &info);
  if (result == 0) {
    picture_ = std::move(loaded);
    info_ = std::move(info);
    Changed();
  } else if (result == -3) {
    // Only the header came: its file, when it lies inside the picture folder.
    std::string file;
    // A refused path leaves file empty, and the code below then empties the slot instead of
    // failing the load.
    try {
      const SheetEnvironment& env = Environment();
      if (!env.PictureFolder.empty())
        file = info.LocalFileName(env.PictureFolder, info.FoundFolder(env.PictureDatabase));
    } catch (const EPathRefused& e) {
      Norv_DebugStr(std::string("TrvcPicture: picture file refused: ") + e.what());
    }
    // With the error code passed in, an unreadable path counts as no regular file and does not
    // throw. A file that exists but cannot be decoded still throws out of LoadFromFile.
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec) && LoadFromFile(file) == 0)
      info_.SetFromFileName(file);
    else
      Clear();
  }
  // Still -3 when the named file was loaded, so a caller that needs to know whether there is an
  // image must ask GetPictureKind.
  return result;
}

std::string TrvcPicture::SaveImageBytes() const {
  switch (GetPictureKind()) {
    case pkEmpty: return {};
    case pkJPEG:
      // Handing back the original bytes spares an untouched JPEG another lossy encoding. After an
      // edit Encoded is empty while the format is still JPEG, and the case falls through to encode
      // the current pixels.
      if (!picture_.Encoded.empty()) return picture_.Encoded;
      [[fallthrough]];
    default:
      // Bitmaps and every other kind (PNG, GIF ...) travel as JPEG: a kind
      // stored header-only would be lost on the way.
      return EncodeJPEG(picture_.Graphic, kPackedJPEGQuality);
  }
}

std::string TrvcPicture::GetPackedData() const { return PackPicture(info_, SaveImageBytes()); }

// The image decides before the format text does: a null or zero-sized graphic is empty whatever
// Format says.
TRVPictureKind TrvcPicture::GetPictureKind() const {
  if (picture_.Graphic.isNull() || picture_.Graphic.width() == 0 || picture_.Graphic.height() == 0) return pkEmpty;
  if (picture_.Format == "JPEG") return pkJPEG;
  if (picture_.Format == "BMP") return pkBitmap;
  return pkOtherGraphic;
}

// The kinds that may be shrunk and that get the type, size and rotate menu entries; a PNG, for
// example, is not among them.
bool TrvcPicture::IsImageKind() const {
  const TRVPictureKind kind = GetPictureKind();
  return kind == pkJPEG || kind == pkBitmap;
}

void TrvcPicture::SetGraphic(const QImage& image) {
  picture_.Graphic = image;
  picture_.Format = "BMP";
  GraphicChanged();
}

void TrvcPicture::ResetLinkType() {
  link_.SetDataType(dtPicture);
  link_.SetDataSize(0);
}

// True when either side exceeds the maximum. With 1000, an image of 1000 x 800 is not larger, one
// of 400 x 1001 is.
bool TrvcPicture::LargerThan(int maximum) const {
  return !picture_.Graphic.isNull() && (picture_.Graphic.width() > maximum || picture_.Graphic.height() > maximum);
}

void TrvcPicture::ApplyMaximumResolution(int maximum) {
  if (!IsImageKind() || !LargerThan(maximum)) return;
  ShrinkGraphic(picture_.Graphic, maximum, maximum);
  GraphicChanged();
}

// Works on a copy of the preferences, which the resize service may alter while asking; the copy
// taken before shows whether it did.
void TrvcPicture::PictureLoaded() {
  const SheetEnvironment& env = Environment();
  TPictureResizeChoice prefs{env.MaximumPictureResolution, env.ResizePictures};
  const TPictureResizeChoice before = prefs;
  bool resize = false;
  switch (prefs.ResizePictures) {
    case rsAskResize:
      if (IsImageKind() && LargerThan(prefs.MaximumResolution) && env.PictureResize)
        resize = env.PictureResize->Ask(picture_.Graphic.width(), picture_.Graphic.height(), prefs);
      break;
    // No size test is needed here, because ApplyMaximumResolution leaves small images and other
    // kinds alone.
    case rsAlwaysResize: resize = true; break;
    case rsNeverResize: break;
  }
  if (resize) ApplyMaximumResolution(prefs.MaximumResolution);
  // Changed preferences are saved even when the user declined to shrink this picture.
  if ((resize || prefs.MaximumResolution != before.MaximumResolution ||
       prefs.ResizePictures != before.ResizePictures) && env.PictureResize)
    env.PictureResize->SavePreferences(prefs);
  if (OnPictureChanged) OnPictureChanged(this);
}

void TrvcPicture::Rotate(bool left) {
  if (picture_.Graphic.isNull()) return;
  // RotateGraphic turns clockwise with its flag set.
  RotateGraphic(picture_.Graphic, !left);
  GraphicChanged();
  if (OnPictureRotated) OnPictureRotated(this);
}

void TrvcPicture::SetShowPicture(bool show) {
  showPicture_ = show;
  Color = show ? clWhite : kHiddenPictureGrey;
  Changed();
}

void TrvcPicture::SetLocked(bool locked) {
  if (locked == locked_) return;
  locked_ = locked;
  Color = locked ? kHiddenPictureGrey : clWhite;
  Changed();
}

// Disabling empties the slot, and enabling does not bring the picture back: the next link value
// has to load it.
void TrvcPicture::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) Clear();
}

void TrvcPicture::LinkDataChanged(TRVLink*, const std::string& value) {
  // Clearing first keeps the previous record's picture from staying visible when the new value is
  // empty or fails to load.
  Clear();
  if (value.empty() || !enabled_) return;
  try {
    LoadFromPackedData(value);
  } catch (const std::exception& e) {
    // A field that holds no picture shows an empty slot.
    Norv_DebugStr(std::string("TrvcPicture: ") + e.what());
    Clear();
  }
  if (!showPicture_) Color = kHiddenPictureGrey;
  else if (IsMainPictureField(info_.FieldName) && IsSheetSpecificTable(info_.TableName)) Color = kSheetPictureColor;
  else Color = clWhite;
  // The load has already asked for a repaint, but before the colour was chosen, so another is
  // needed.
  Changed();
}

// --- menu actions -----------------------------------------------------------------

bool TrvcPicture::DeletePicture(bool masterQuestion) {
  if (!OnDeletePicture) return false;
  try {
    TPromptRequest ask;
    ask.Text = masterQuestion ? "Are you sure you want to use the master picture?"
                              : "Are you sure you want to delete this picture?";
    ask.ButtonCaptions = {"Yes", "No"};
    // Answers pair with the captions by position, so both lists must keep the same order.
    ask.ModalResults = {ModalResult::Yes, ModalResult::No};
    ask.Kind = TPromptKind::Confirmation;
    ask.FontName = "Arial";
    ask.DefaultResult = ModalResult::No;
    if (Environment().Prompts->Ask(ask) != ModalResult::Yes) return false;
    // The owner deletes first and the slot is cleared after it returns; if the handler throws, the
    // image stays in place.
    OnDeletePicture(this);
  } catch (const std::exception& e) {
    Norv_DebugStr(std::string("TrvcPicture: the picture was not deleted: ") + e.what());
    TPromptRequest report;
    report.Text = std::string("The picture was not deleted: ") + e.what();
    report.ButtonCaptions = {"OK"};
    report.ModalResults = {ModalResult::Ok};
    report.Kind = TPromptKind::Error;
    report.DefaultResult = ModalResult::Ok;
    // A failure to show the error message is swallowed, so the caller still gets false and no
    // exception.
    try {
      Environment().Prompts->Ask(report);
    } catch (const std::exception&) {
    }
    return false;
  }
  Clear();
  return true;
}

// Reads the table name again after the owner's handler has run, since that handler can change the
// record through GetPictureInfo or a load.
void TrvcPicture::SetMasterColour() {
  const std::string table = Trim(info_.TableName);
  Color = !table.empty() && !SameText(table, kMasterGeneralTable) ? kSheetPictureColor : clWhite;
  Changed();
}

void TrvcPicture::UseMasterPicture() {
  DeletePicture(true);
  if (OnUseMasterPicture) OnUseMasterPicture(this);
  SetMasterColour();
}

void TrvcPicture::HideMasterPicture() {
  QImage hidden(kHiddenMasterSize, kHiddenMasterSize, QImage::Format_RGB32);
  hidden.fill(QColorOf(kSheetPictureColor));
  SetGraphic(hidden);
  if (OnPictureChanged) OnPictureChanged(this);
}

bool TrvcPicture::ResizePicture() {
  const SheetEnvironment& env = Environment();
  if (!LargerThan(env.MaximumPictureResolution) || !env.PictureResize) return false;
  // Asks whatever the stored resize preference is, because the user chose this action; declining
  // changes and saves nothing.
  TPictureResizeChoice prefs{env.MaximumPictureResolution, env.ResizePictures};
  if (!env.PictureResize->Ask(picture_.Graphic.width(), picture_.Graphic.height(), prefs)) return false;
  ApplyMaximumResolution(prefs.MaximumResolution);
  env.PictureResize->SavePreferences(prefs);
  if (OnPictureResized) OnPictureResized(this);
  return true;
}

void TrvcPicture::PastePicture(const QImage& clipboardImage) {
  if (clipboardImage.isNull()) return;
  // The pasted image must not keep the table, field or file details of the picture it replaces.
  info_.Clear();
  SetGraphic(clipboardImage);
  PictureLoaded();
}

void TrvcPicture::SelectAltPicture(int tag) {
  if (!OnSelectAltPicture) return;
  OnSelectAltPicture(this, tag);
  SetMasterColour();
}

void TrvcPicture::Click() {
  if (OnPictureClick) OnPictureClick(this);
}

// Rebuilds the whole menu on each call. Items start hidden and disabled, and show makes one
// visible and sets whether it can be chosen.
std::vector<TPictureMenuItem> TrvcPicture::UpdateMenu(bool clipboardHasImage) {
  std::vector<TPictureMenuItem> m = {
      {"pupChange", "Load Picture..."},
      {"pupClear", "Delete Picture"},
      {"pupUseMaster", "Use Main Master Picture"},
      {"pupUseAltPic", "Use Alternate Master Picture"},
      {"pupRetailClear", "Delete Picture"},
      {"pupHideMaster", "Clear Picture"},
      {"pupLine1", "-"},
      {"pupType", "Picture Type: "},
      {"pupSizeInfo", "Picture Size: "},
      {"pupResize", "Resize Picture"},
      {"pupRotateLeft", "Rotate Picture Left"},
      {"pupRotateRight", "Rotate Picture Right"},
      {"pupLine2", "-"},
      {"pupCopy", "Copy"},
      {"pupPaste", "Paste"},
      {"pupLineComp", "-"},
      {"pupComp", "Make Composite"},
      {"pupCompAlts", "Make Composite From Master Pictures"},
      {"pupCompAssts", "Make Composite From Assortments"},
  };
  // Positions in the list above; an item added or moved there must be added or moved here too.
  enum { iChange, iClear, iUseMaster, iUseAlt, iRetailClear, iHideMaster, iLine1, iType, iSize, iResize, iLeft,
         iRight, iLine2, iCopy, iPaste, iLineComp, iComp, iCompAlts, iCompAssts };
  const bool writable = !ReadOnly;
  const bool hasGraphic = GetPictureKind() != pkEmpty;
  const bool canDelete = writable && hasGraphic && PicturesUnlocked;
  auto show = [&m](int i, bool enabled) {
    m[static_cast<std::size_t>(i)].Visible = true;
    m[static_cast<std::size_t>(i)].Enabled = enabled;
  };
  show(iChange, writable);
  if (OnMakeComposite) show(iComp, writable);
  // Resizing and rotating are offered for a master slot or a sheet's own picture, not for a master
  // picture merely shown on a sheet.
  bool editableSlot = IsMasterPicture;
  if (IsMasterPicture) {
    show(iClear, canDelete);
    m[iType].Caption.clear();
    if (OnMakeCompositeFromMasters) show(iCompAlts, writable);
    if (OnMakeCompositeFromAssortments) show(iCompAssts, writable);
  } else {
    // Empty names are dropped, so positions count the kept ones: from "A", "" and "B", the name
    // "B" becomes the second entry.
    AltPictures.clear();
    if (OnGetAltPictures) {
      std::vector<std::string> names;
      OnGetAltPictures(this, names);
      for (const std::string& name : names)
        if (!name.empty()) AltPictures.push_back(name);
    }
    if (!AltPictures.empty()) show(iUseAlt, writable);
    if (!SheetMainTable.empty() && SameText(info_.TableName, SheetMainTable)) {
      editableSlot = true;
      // In the main picture field, removing the sheet's own picture is offered as going back to
      // the master; in other fields it is a plain delete.
      show(IsMainPictureField(link_.DataName()) ? iUseMaster : iRetailClear, canDelete);
      const bool hidden =
          picture_.Graphic.width() == kHiddenMasterSize && picture_.Graphic.height() == kHiddenMasterSize;
      m[iType].Caption = hidden ? "Master Picture Hidden" : "Using Sheet Specific Picture";
    } else {
      show(iHideMaster, writable);
      m[iType].Caption = "Using Master Picture";
    }
  }
  if (IsImageKind()) {
    show(iLine1, true);
    if (!m[iType].Caption.empty()) show(iType, true);
    if (picture_.Graphic.width() > kHiddenMasterSize && picture_.Graphic.height() > kHiddenMasterSize) {
      show(iSize, true);
      m[iSize].Caption = "Picture Size: " + std::to_string(picture_.Graphic.width()) + " x " +
                         std::to_string(picture_.Graphic.height()) + " pixels";
    }
    if (editableSlot) {
      if (LargerThan(Environment().MaximumPictureResolution)) show(iResize, writable);
      show(iLeft, writable);
      show(iRight, writable);
    }
  }
  show(iLine2, true);
  show(iCopy, hasGraphic);
  show(iPaste, writable && clipboardHasImage);
  // Items keep their visibility here, so a disabled menu still shows the picture's type and size.
  if (!MenuEnabled)
    for (TPictureMenuItem& item : m) item.Enabled = false;
  return m;
}

// The result points into the caller's list, which must outlive it. The first match wins, hidden or
// not: "Delete Picture" finds pupClear, never pupRetailClear, which has to be looked up by name.
const TPictureMenuItem* TrvcPicture::FindMenuItem(const std::vector<TPictureMenuItem>& menu, const std::string& name) {
  for (const TPictureMenuItem& item : menu)
    if (SameText(item.Name, name) || SameText(item.Caption, name)) return &item;
  Norv_DebugStr("Bad puItem " + name);
  return nullptr;
}

const TClassInfo& TrvcPicture::StaticClassInfo() {
  // Built once, on the first call, and chained to the base control's class information.
  static const TClassInfo info =
      TClassBuilder<TrvcPicture>("TrvcPicture", &TRvcControl::StaticClassInfo())
          .Object("RVLink", "TRVLink", [](const TrvcPicture& p) { return const_cast<TRVLink*>(&p.link_); })
          .Boolean("IsMasterPicture", &TrvcPicture::IsMasterPicture, false)
          .Boolean("MultilineControl", &TrvcPicture::MultilineControl, false)
          .Creatable()
          .Build();
  return info;
}

}  // namespace rv
