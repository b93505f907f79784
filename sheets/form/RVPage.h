// One page of a quote sheet, headless: its tab caption, background page,
// the scroll box that holds its controls (the background image "BGImage"
// first), multi-line values, print scripts and orientation; and how a page
// is read from and written to the sheet XML (TRVPage element, its
// Components as component text).
//
// Reading makes only the classes a sheet page may hold (the scroll box,
// the background image and the sheet control classes): any other class
// name fails the load with ERVFormException naming class and page.
// Properties a class does not have are skipped, so sheets written by other
// versions still load.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/pagemodel/NgGraphicsDocument.h"
#include "sheets/controls/RVControlBase.h"

namespace rv {

class TNorvXMLNode;
class TNorvXMLWriter;

// The error of sheet loading.  Text() is the message without the file;
// what() names the file when one is known.
class ERVFormException : public std::runtime_error {
public:
  explicit ERVFormException(const std::string& text, const std::string& fileName = {})
      : std::runtime_error(fileName.empty() ? text : text + " (" + fileName + ")"), text_(text), file_(fileName) {}
  const std::string& Text() const { return text_; }
  const std::string& FileName() const { return file_; }

private:
  std::string text_;
  std::string file_;
};

// The picture of the background image; never written for a sheet page.
class TRvcPicture : public TPersistent {
public:
  std::string Data;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

// The platform's image control, as sheet pages stream it ("TImage").
class TRvcImage : public TRvcControl {
public:
  bool AutoSize = false;
  bool Stretch = false;
  TRvcPicture Picture;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

// The root of a page's components ("TRVScrollBox").
class TRVScrollBox : public TRvcControl {
public:
  int HorzScrollPosition = 0;  // not streamed
  int VertScrollPosition = 0;
  // The sheet whose page holds the box (the page owns the box, so no owner
  // leads there); nullptr for a page of no sheet.  Not streamed.
  TComponent* Sheet = nullptr;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

// The component above c: its owner, or for a page's scroll box the sheet
// the box points to.  Walking up from a control on a page reaches its sheet.
TComponent* OwnerOrSheet(const TComponent& c);

// Registers TRVScrollBox and TImage by name (once; any thread).
void RegisterSheetPageClasses();
// The class of that name that a sheet page may hold; nullptr otherwise.
const TClassInfo* FindSheetPageClass(std::string_view name);

enum TRVPageOrientation : int { rvPortrait = 0, rvLandscape = 1 };
const TEnumInfo& PageOrientationEnumInfo();

class TRVPage {
public:
  // The environment must outlive the page; its controls get it too.  sheet
  // is the sheet the page belongs to, which its scroll box points to.
  explicit TRVPage(const SheetEnvironment& env = SheetEnvironment::Headless(), TComponent* sheet = nullptr);
  TRVPage(const TRVPage&) = delete;
  TRVPage& operator=(const TRVPage&) = delete;

  std::string Caption;
  TNgGraphicsPage Background;
  std::string MultiLineScript, OnBeforeDataPrintScript, OnGetDataPrintScript, OnAfterDataPrintScript;
  double MultiLineOffsetX = 0, MultiLineOffsetY = 0;  // inches
  int MultiLineCountX = 1, MultiLineCountY = 1;
  TRVPageOrientation PrintOrientation = rvPortrait;

  bool IsMultiLine() const { return MultiLineCountX > 1 || MultiLineCountY > 1; }
  double WidthInches() const { return Background.Width; }
  double HeightInches() const { return Background.Height; }

  TRVScrollBox& ScrollBox() const { return *scrollBox_; }
  TRvcImage& BGImage() const { return *bgImage_; }
  // The controls on the scroll box, the background image not counted.
  int RVControlCount() const { return scrollBox_->ComponentCount() - 1; }
  TComponent* GetRVControl(int index) const { return scrollBox_->GetComponent(index + 1); }
  // Takes the control over as the last one of the page.
  TComponent* AddControl(std::unique_ptr<TComponent> control);
  // Every control, nested ones included, the background image not.
  void ForEachControl(const std::function<void(TComponent&)>& f) const;
  // Disabled, every control hides; enabled, an edit or check mark shows
  // only when its Options hold soVisible, every other control shows.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool flag);

  // Reads a TRVPage element.  Numbers that cannot be read, an orientation
  // that is no member name, an unknown class or a Components root that is
  // no scroll box raise (ERVFormException for the class errors).
  void LoadFromXMLNode(const TNorvXMLNode& node);
  void WriteXML(TNorvXMLWriter& writer) const;

private:
  void ReadComponents(const TNorvXMLNode& components);
  void TakeScrollBox(std::unique_ptr<TRVScrollBox> box);

  const SheetEnvironment* env_;
  TComponent* sheet_;
  std::unique_ptr<TRVScrollBox> scrollBox_;
  TRvcImage* bgImage_ = nullptr;
  bool enabled_ = true;
};

}  // namespace rv
