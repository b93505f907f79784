/*
 * Holds one sheet page as a scroll box whose first component is the background image and whose
 * later ones are the controls, and moves that page in and out of XML. Loading takes the plain
 * settings straight from their elements; for the controls it checks the class names, turns the XML
 * into component text, builds the objects from it and swaps the new box in. The constructor and
 * the loader both go through TakeScrollBox, which keeps the box, the image pointer, the sheet link
 * and the environment in step. Writing streams the same box back, and the visitor used for
 * environments and visibility leaves the background image out.
 */
#include "sheets/form/RVPage.h"

#include <cassert>
#include <mutex>

#include "core/base/NumberUtils.h"
#include "core/base/TextTrim.h"
#include "core/xml/ComponentText.h"
#include "core/xml/ComponentXml.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlDom.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/XmlChildren.h"

namespace rv {

const TClassInfo& TRvcPicture::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TRvcPicture>("TPicture", &TPersistent::StaticClassInfo()).Binary("Data", &TRvcPicture::Data).Build();
  return info;
}

// Picture is a member of the image, so the getter hands out a pointer into the image itself; the
// const is cast away because the getter is given a const image but must return a mutable object.
const TClassInfo& TRvcImage::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TRvcImage>("TImage", &TRvcControl::StaticClassInfo())
          .Boolean("AutoSize", &TRvcImage::AutoSize, false)
          .Object("Picture", "TPicture", [](const TRvcImage& i) { return const_cast<TRvcPicture*>(&i.Picture); })
          .Boolean("Stretch", &TRvcImage::Stretch, false)
          .Creatable()
          .Build();
  return info;
}

const TClassInfo& TRVScrollBox::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TRVScrollBox>("TRVScrollBox", &TRvcControl::StaticClassInfo()).Creatable().Build();
  return info;
}

void RegisterSheetPageClasses() {
  static std::once_flag once;
  // A throw out of call_once leaves the flag unset, so a failed registration reaches the caller
  // and the next call runs the block again.
  std::call_once(once, [] {
    try {
      RegisterClass(TRVScrollBox::StaticClassInfo());
      RegisterClass(TRvcImage::StaticClassInfo());
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("RVForms.initialization Error: ") + e.what());
    }
  });
}

// The two page classes are matched here by name, ignoring case, so finding them does not depend on
// RegisterSheetPageClasses having run.
const TClassInfo* FindSheetPageClass(std::string_view name) {
  if (SameText(name, "TRVScrollBox")) return &TRVScrollBox::StaticClassInfo();
  if (SameText(name, "TImage")) return &TRvcImage::StaticClassInfo();
  return FindSheetControlClass(name);
}

const TEnumInfo& PageOrientationEnumInfo() {
  static const TEnumInfo info{"TRVPageOrientation", {"rvPortrait", "rvLandscape"}};
  return info;
}

namespace {

// The first class under a Components element that a page may not hold, or
// "" when every one is allowed.
std::string FirstUnknownClass(const TNorvXMLNode& node, int depth) {
  // Nesting beyond MaxXMLDepth is reported like an unknown class: returning the node's own name
  // ends the recursion and makes the load fail.
  if (depth > MaxXMLDepth) return node.Name;
  std::string found;
  ForEachElement(node, [&](const TNorvXMLNode& child) {
    // The search goes depth first and keeps the first hit; later siblings are passed over
    // unchecked. With an unknown B inside an allowed A, followed by an unknown C, the answer is B.
    if (found.empty()) found = FindSheetPageClass(child.Name) ? FirstUnknownClass(child, depth + 1) : child.Name;
  });
  return found;
}

// Visits a parent before its children. Passing over skip passes over its whole subtree too. f must
// not destroy the component it gets, because the walk descends into it straight afterwards.
void EachControl(TComponent& parent, const std::function<void(TComponent&)>& f, const TComponent* skip) {
  for (int i = 0; i < parent.ComponentCount(); ++i) {
    TComponent* c = parent.GetComponent(i);
    if (c == skip) continue;
    f(*c);
    EachControl(*c, f, skip);
  }
}

}  // namespace

TComponent* OwnerOrSheet(const TComponent& c) {
  if (const auto* box = dynamic_cast<const TRVScrollBox*>(&c)) return box->Sheet;
  return c.Owner();
}

// The image has to be in the box before TakeScrollBox runs, since that refuses a box whose
// component 0 is not a TRvcImage. A new page is therefore usable without any load.
TRVPage::TRVPage(const SheetEnvironment& env, TComponent* sheet) : env_(&env), sheet_(sheet) {
  auto box = std::make_unique<TRVScrollBox>();
  box->Font.Name = "Arial";
  auto image = std::make_unique<TRvcImage>();
  image->Name = "BGImage";
  box->AddComponent(std::move(image));
  TakeScrollBox(std::move(box));
}

void TRVPage::TakeScrollBox(std::unique_ptr<TRVScrollBox> box) {
  // A page without its background image cannot place its controls.
  if (box->ComponentCount() == 0 || !dynamic_cast<TRvcImage*>(box->GetComponent(0)))
    throw ERVFormException("The page " + Caption + " has no background image");
  // The checks above throw before any member changes, so a refused box leaves the page as it was.
  // From here on the previous box and its controls are gone, and pointers to them held elsewhere
  // are dead.
  scrollBox_ = std::move(box);
  scrollBox_->Sheet = sheet_;
  // Must be set before ForEachControl runs below, which uses bgImage_ to know what to skip. The
  // static_cast rests on the dynamic_cast check above.
  bgImage_ = static_cast<TRvcImage*>(scrollBox_->GetComponent(0));
  scrollBox_->SetEnvironment(*env_);
  ForEachControl([this](TComponent& c) {
    if (auto* control = dynamic_cast<TRvcControl*>(&c)) control->SetEnvironment(*env_);
  });
  // ForEachControl visits neither the box nor the image, so both are given the environment
  // separately.
  bgImage_->SetEnvironment(*env_);
}

TComponent* TRVPage::AddControl(std::unique_ptr<TComponent> control) {
  if (auto* c = dynamic_cast<TRvcControl*>(control.get())) c->SetEnvironment(*env_);
  return scrollBox_->AddComponent(std::move(control));
}

void TRVPage::ForEachControl(const std::function<void(TComponent&)>& f) const { EachControl(*scrollBox_, f, bgImage_); }

// An element that is absent leaves its field as it was, one that is repeated overwrites the
// earlier value, and an unrecognised name is ignored. Caption is read first because the error
// messages below quote it.
void TRVPage::LoadFromXMLNode(const TNorvXMLNode& node) {
  Caption = node.GetAttribute("Caption");
  ForEachElement(node, [&](const TNorvXMLNode& child) {
    const std::string text = child.GetText();
    if (child.IsNamed("ColumnCount")) MultiLineCountX = StrToInt(text);
    else if (child.IsNamed("RowCount")) MultiLineCountY = StrToInt(text);
    else if (child.IsNamed("ColumnOffset")) MultiLineOffsetX = Norv_StrToFloat(text, StoredFormatSettings());
    else if (child.IsNamed("RowOffset")) MultiLineOffsetY = Norv_StrToFloat(text, StoredFormatSettings());
    else if (child.IsNamed("Orientation")) {
      const int value = StrToEnum(PageOrientationEnumInfo(), text);
      if (value < 0) throw ERVFormException("The page " + Caption + " has an unknown orientation " + text);
      PrintOrientation = static_cast<TRVPageOrientation>(value);
    } else if (child.IsNamed("MultiLineScript")) MultiLineScript = text;
    else if (child.IsNamed("OnBeforeDataPrintScript")) OnBeforeDataPrintScript = text;
    else if (child.IsNamed("OnGetDataPrintScript")) OnGetDataPrintScript = text;
    else if (child.IsNamed("OnAfterDataPrintScript")) OnAfterDataPrintScript = text;
    else if (child.IsNamed("Components")) ReadComponents(child);
  });
}

void TRVPage::ReadComponents(const TNorvXMLNode& components) {
  const TNorvXMLNode* root = nullptr;
  ForEachElement(components, [&](const TNorvXMLNode& child) {
    // The first element is taken as the root and any after it are ignored. With none at all, the
    // page keeps the box it already has.
    if (!root) root = &child;
  });
  if (!root) return;
  if (!SameText(root->Name, "TRVScrollBox"))
    throw ERVFormException("The components of page " + Caption + " start with " + root->Name +
                           ", not with TRVScrollBox");
  // Checked before anything is made, so the message names the class.
  const std::string unknown = FirstUnknownClass(*root, 0);
  if (!unknown.empty()) throw ERVFormException("Unknown class " + unknown + " on page " + Caption);

  std::vector<std::string> lines;
  XMLNodeToDFMText(*root, lines);
  std::string text;
  for (const auto& l : lines) text.append(l).append("\r\n");
  TComponentTextOptions options;
  options.SkipUnknownProperties = true;
  // The reader resolves names through the same lookup as the check above, so the two agree on
  // which classes a page may hold.
  options.ResolveClass = [](std::string_view name) { return FindSheetPageClass(name); };
  std::unique_ptr<TComponent> made = ReadComponentText(text, options);
  auto* box = dynamic_cast<TRVScrollBox*>(made.get());
  assert(box);  // the root's class was checked above
  // Ownership passes from the base-class pointer to the typed one: made lets go here and the next
  // line wraps the same object again.
  made.release();
  TakeScrollBox(std::unique_ptr<TRVScrollBox>(box));

  // The background comes from the graphics document, and stands at the
  // origin: a page saved with it elsewhere moves every control with it.
  bgImage_->Picture.Data.clear();
  // Subtracting the image's offset keeps the distance between image and controls. With the image
  // at (10, 20), a control at (50, 60) moves to (40, 40) and the image to (0, 0).
  const int dx = bgImage_->Left, dy = bgImage_->Top;
  if (dx != 0 || dy != 0) {
    bgImage_->Left = bgImage_->Top = 0;
    // RVControlCount and GetRVControl leave the image out, so it is not shifted a second time.
    // Controls nested inside others keep their own Left and Top.
    for (int i = 0; i < RVControlCount(); ++i)
      if (auto* c = dynamic_cast<TRvcControl*>(GetRVControl(i))) {
        c->Left -= dx;
        c->Top -= dy;
      }
  }
  scrollBox_->HorzScrollPosition = scrollBox_->VertScrollPosition = 0;
}

void TRVPage::WriteXML(TNorvXMLWriter& writer) const {
  writer.StartElementAttrs("TRVPage", {XMLFormatAttribute("Caption", Caption)});
  writer.WriteElement("ColumnCount", std::to_string(MultiLineCountX));
  writer.WriteElement("RowCount", std::to_string(MultiLineCountY));
  writer.WriteElement("ColumnOffset", FloatToStr(MultiLineOffsetX));
  writer.WriteElement("RowOffset", FloatToStr(MultiLineOffsetY));
  writer.WriteElement("Orientation", EnumToStr(PageOrientationEnumInfo(), PrintOrientation));
  const std::pair<const char*, const std::string*> scripts[] = {
      {"MultiLineScript", &MultiLineScript},
      {"OnBeforeDataPrintScript", &OnBeforeDataPrintScript},
      {"OnGetDataPrintScript", &OnGetDataPrintScript},
      {"OnAfterDataPrintScript", &OnAfterDataPrintScript},
  };
  // Empty scripts are left out; a newly made page that reads the result keeps its empty default
  // for them.
  for (const auto& [name, script] : scripts)
    if (!script->empty()) writer.WriteElement(name, *script);
  // Positions are written as seen with the page scrolled to its origin.
  const int h = scrollBox_->HorzScrollPosition, v = scrollBox_->VertScrollPosition;
  // The method is const, yet it changes the box while writing: the scroll positions go to zero for
  // WriteComponent and are put back after it.
  scrollBox_->HorzScrollPosition = scrollBox_->VertScrollPosition = 0;
  WriteComponent(writer, *scrollBox_);
  scrollBox_->HorzScrollPosition = h;
  scrollBox_->VertScrollPosition = v;
  writer.EndElement();
}

// Visible is worked out afresh, not restored: a control that is neither edit nor draw shows after
// enabling even if it was hidden before the page was disabled. Components that are not TRvcControl
// are left alone.
void TRVPage::SetEnabled(bool flag) {
  enabled_ = flag;
  ForEachControl([flag](TComponent& c) {
    auto* control = dynamic_cast<TRvcControl*>(&c);
    if (!control) return;
    if (!flag) control->Visible = false;
    else if (auto* edit = dynamic_cast<TRvcEdit*>(control)) edit->Visible = (edit->Options() & soVisible) != 0;
    else if (auto* draw = dynamic_cast<TRvcDraw*>(control)) draw->Visible = (draw->Options() & soVisible) != 0;
    else control->Visible = true;
  });
}

}  // namespace rv
