// TrvcPicture: the picture slot of a sheet, and the container in which the
// engine and the imports turn packed picture text into an image and back.
// It holds one image (QImage, through core/pictures; no widget, so request
// threads may use their own holders) and the TRVPictureInfo that says
// where the picture's file lies.  The context menu is a model of 19 items
// that the view shows; the view also feeds in the clipboard's image.
#pragma once

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "core/data/PictureInfo.h"
#include "core/pictures/Pictures.h"
#include "sheets/controls/RVControlBase.h"
#include "sheets/controls/RVLink.h"

namespace rv {

// Picture kinds.
enum TRVPictureKind : int { pkOtherGraphic = 0, pkEmpty = 1, pkJPEG = 2, pkBitmap = 3 };

// The pale yellow of a sheet-specific picture (and of a hidden master).
constexpr TColor kSheetPictureColor = 0x00BFFFFF;
constexpr TColor kHiddenPictureGrey = 0x00ECECEC;
constexpr int kPackedJPEGQuality = 85;

struct TPictureMenuItem {
  const char* Name;
  std::string Caption;
  bool Visible = false;
  bool Enabled = false;
};

class TrvcPicture : public TRvcControl {
public:
  using TNotify = std::function<void(TrvcPicture*)>;

  TrvcPicture();

  // --- published --------------------------------------------------------
  TRVLink& RVLink() { return link_; }
  const TRVLink& RVLink() const { return link_; }
  bool IsMasterPicture = false;
  bool MultilineControl = false;

  // --- the picture ---------------------------------------------------------
  void Clear();
  // LoadPictureFile's code: 0 loaded, -4 no such file (nothing changed).
  // ERVPictureError for a file that cannot be decoded; the slot stays.
  int LoadFromFile(const std::string& fileName);
  // LoadPictureFromPackedData's code (0, -2, -3, -5 ...).  A header without
  // image bytes loads the file it names inside the picture folder of the
  // environment's database (or the common pictures) below its picture
  // root, or empties the slot.  ERVPictureError as for files.
  int LoadFromPackedData(const std::string& text);
  // The info record and the image as JPEG (a JPEG as it came, any other
  // kind encoded at quality 85), in the packed text form.
  std::string GetPackedData() const;
  // The image bytes GetPackedData stores; empty for an empty slot.
  std::string SaveImageBytes() const;
  const TRVPictureInfo& GetPictureInfo() const { return info_; }
  TRVPictureInfo& GetPictureInfo() { return info_; }
  const QImage& GetGraphic() const { return picture_.Graphic; }
  const QImage* GetGraphicOrNil() const { return picture_.Graphic.isNull() ? nullptr : &picture_.Graphic; }
  TRVPictureKind GetPictureKind() const;
  // Takes an image (the clipboard's) as a bitmap.
  void SetGraphic(const QImage& image);

  virtual void ResetLinkType();
  // Shrinks a JPEG or bitmap larger than the maximum to fit it.
  void ApplyMaximumResolution(int maximum);
  void ApplyMaximumResolution() { ApplyMaximumResolution(Environment().MaximumPictureResolution); }
  bool LargerThan(int maximum) const;
  // After a load: shrinks as the preferences say (asking through the
  // environment's resize service), then OnPictureChanged.
  void PictureLoaded();
  void Rotate(bool left);

  // --- state ------------------------------------------------------------
  bool ShowPicture() const { return showPicture_; }
  void SetShowPicture(bool show);
  bool MenuEnabled = true;
  bool PicturesUnlocked = true;
  bool Locked() const { return locked_; }
  void SetLocked(bool locked);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // The main table of the sheet that holds the slot (its quote info).
  std::string SheetMainTable;

  void LinkDataChanged(TRVLink* link, const std::string& value);

  // --- menu actions ---------------------------------------------------------
  // True when the picture was deleted; an error while asking or deleting is
  // reported and the picture kept.
  bool DeletePicture(bool masterQuestion = false);
  void UseMasterPicture();
  void HideMasterPicture();
  // True when the picture was shrunk.
  bool ResizePicture();
  // The view's paste: the clipboard's image loads as a bitmap.
  void PastePicture(const QImage& clipboardImage);
  void SelectAltPicture(int tag);
  void Click();

  // The 19 items, in menu order, as opening the menu leaves them;
  // AltPictures receives the submenu's names (Tag = index + 1).
  std::vector<TPictureMenuItem> UpdateMenu(bool clipboardHasImage);
  std::vector<std::string> AltPictures;
  // The item of that name or caption; nullptr (and traced) when none.
  static const TPictureMenuItem* FindMenuItem(const std::vector<TPictureMenuItem>& menu, const std::string& name);

  // --- call-backs (set by the sheet) ----------------------------------------
  std::function<void(TrvcPicture*, std::vector<std::string>&)> OnGetAltPictures;
  std::function<void(TrvcPicture*, int index)> OnSelectAltPicture;
  TNotify OnPictureChanged, OnDeletePicture, OnUseMasterPicture, OnPictureClick, OnPictureResized,
      OnPictureRotated, OnMakeComposite, OnMakeCompositeFromMasters, OnMakeCompositeFromAssortments;
  // Set by the view: the picture, its colour or its visibility changed.
  TNotify OnRepaint;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

private:
  bool IsImageKind() const;
  void GraphicChanged() {
    picture_.Encoded.clear();
    Changed();
  }
  void Changed() {
    if (OnRepaint) OnRepaint(this);
  }
  void SetMasterColour();

  TRVLink link_;
  TRVPicture picture_;
  TRVPictureInfo info_;
  bool showPicture_ = true;
  bool locked_ = false;
  bool enabled_ = true;
};

}  // namespace rv
