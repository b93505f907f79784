/*
 * Renders a sheet into a page document in up to two passes chosen by the flags. The background
 * pass takes over the sheet's graphics and adds the grid frames to the lowest layer; the data pass
 * then puts the values into a data layer on each page. For edits, check marks and pictures the
 * text comes from the output script if it handles the control, otherwise from the link, and
 * RenderControl draws it. Control positions are in screen pixels and become inches in ControlRect,
 * which the frames and single controls share. The background has to come first because it assigns
 * the whole document.
 */
#include "output/render/SheetRender.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/pictures/Pictures.h"
#include "core/pagemodel/NgBitmap.h"
#include "core/pagemodel/NgLine.h"
#include "core/pagemodel/NgShape.h"
#include "core/pagemodel/NgText.h"
#include "output/render/OutputScriptObjects.h"
#include "output/render/RenderPictures.h"
#include "output/render/RenderParts.h"
#include "platform/text/AsciiCase.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/controls/RVPictureHolder.h"

namespace rv {

namespace {

// Pictures are limited to 300 pixels per inch of the slot's larger side,
// never more than 1200 pixels, which bounds printed and PDF output.
constexpr double kPicturePixelsPerInch = 300;
constexpr int kMaxPicturePixels = 1200;

bool HasFlag(int flags, int flag) { return (flags & flag) != 0; }

// Whether the control belongs to the pass the flags ask for.
bool Selected(const TRvcControl& control, bool multilineControl, int flags) {
  // A control is in one of the two groups, so a caller can draw single-line and multi-line
  // controls in separate passes. Hidden controls belong to neither.
  const bool single = HasFlag(flags, rfSingleLine), multi = HasFlag(flags, rfMultiLine);
  return control.Visible && (multilineControl ? multi : single);
}

TNgRect Offset(TNgRect r, const TRenderPlacement& at) {
  return TNgRect{r.Left + at.OffsetX, r.Top + at.OffsetY, r.Right + at.OffsetX, r.Bottom + at.OffsetY};
}

// The box is drawn for optional fields too, and the yellow fill marks the required ones. Callers
// add it before the value, so the text lies on top of the fill.
void AddRequiredFrame(TNgGraphicsList& layer, const TNgRect& r, const TRVLink& link) {
  auto box = std::make_unique<TNgBox>(r.Left, r.Top, r.Right, r.Bottom);
  if (link.Required) {
    box->Brush.Color = clYellow;
    box->Brush.Style = TBrushStyle::bsSolid;
    box->Fill = true;
  }
  layer.Add(std::move(box));
}

void RenderEdit(TRvcEdit& edit, TNgGraphicsList& layer, const std::string& text, const TNgRect& r) {
  auto t = std::make_unique<TNgText>();
  t->Left = r.Left;
  t->Top = r.Top;
  t->Right = r.Right;
  t->Bottom = r.Bottom;
  t->Font = RenderFont(edit.Font, false);
  t->ScreenWidths = true;
  t->TextType = TNgTextType::ttParagraph;
  t->SetClipping(TNgTextClipping::tcClip);
  // Memo edits wrap and fill from the top; other edits stay on one line at the bottom of their
  // rectangle.
  const bool memo = edit.IsMemoEdit();
  t->VertAlignment = memo ? TVertAlignment::vaTop : TVertAlignment::vaBottom;
  t->WordWrap = memo;
  t->HorzAlignment = RenderAlignment(edit.Alignment);
  // In field-name mode the text is the overlay text and not a value, so the edit's value format
  // must not be applied to it.
  t->SetCaption(edit.ShowFieldNames() ? text : edit.FormatText(text));
  layer.Add(std::move(t));
}

void RenderCheckMark(TRvcDraw& mark, TNgGraphicsList& layer, const std::string& text, const TNgRect& r,
                     bool markRequired) {
  // The required frame has the same rectangle, so the mark's own border is left out when that
  // frame is drawn.
  if (!markRequired && mark.Bordered) layer.Add(std::make_unique<TNgBox>(r.Left, r.Top, r.Right, r.Bottom));
  if (!mark.IsOnValue(text)) return;
  // The pen width is in screen pixels and is turned into inches by the horizontal resolution.
  const double pen = static_cast<double>(mark.PenWidth) / GetScreenResolution(mark.Environment()).X;
  auto line = [&](double x0, double y0, double x1, double y1, TColor color) {
    auto l = std::make_unique<TNgSingleLine>(x0, y0, x1, y1);
    l->PenSize = pen;
    l->PenColor = color;
    layer.Add(std::move(l));
  };
  switch (mark.CheckType) {
    case ctCheck:
      line(r.Left, r.Top, r.Right, r.Bottom, clBlack);
      line(r.Left, r.Bottom, r.Right, r.Top, mark.PenColor);
      break;
    case ctCircle: {
      auto e = std::make_unique<TNgEllipse>();
      e->SetBoundsRect(r);
      e->PenSize = pen;
      e->PenColor = clBlack;
      e->Fill = false;
      layer.Add(std::move(e));
      break;
    }
    case ctStrikethrough: {
      const double middle = r.Top + (r.Bottom - r.Top) / 2;
      line(r.Left, middle, r.Right, middle, clBlack);
      break;
    }
  }
}

void RenderPicture(TrvcPicture& slot, TNgGraphicsList& layer, const std::string& text, const std::string& prefix,
                   const TNgRect& r, TRenderPictureCache* pictures) {
  // A slot of 2 by 3 inches gives 600 and 900, so the limit is 900 pixels; a side of 5 inches
  // would give 1500 and is cut to 1200.
  const int side = std::min(kMaxPicturePixels, std::max(static_cast<int>(std::lround((r.Right - r.Left) * kPicturePixelsPerInch)),
                                                        static_cast<int>(std::lround((r.Bottom - r.Top) * kPicturePixelsPerInch))));
  TSlotPicture loaded;
  // The reference binds to the cache's entry or to loaded, without a copy. That is why loaded is
  // declared outside the expression: it has to live until the bitmap is filled.
  const TSlotPicture& picture =
      pictures ? pictures->Get(text, slot.Environment(), side) : (loaded = LoadSlotPicture(text, slot.Environment(), side));
  if (!picture.Found) return;
  const TNgScreenResolution ppi = GetScreenResolution(slot.Environment());
  auto bitmap = std::make_unique<TNgBitmap>();
  bitmap->Picture.SetImage(picture.Graphic, picture.Jpeg);
  // The picture's pixel size is converted with each axis's own resolution, so its proportions stay
  // right where the two resolutions differ.
  bitmap->SetBoundsRect(FitRectKeepAspect(r, static_cast<double>(picture.Graphic.width()) / ppi.X,
                                          static_cast<double>(picture.Graphic.height()) / ppi.Y));
  bitmap->Description = prefix + FormatCaptionWithNote(picture.Info.ModelNumber, picture.Info.DashCode, "") + " - " +
                        slot.RVLink().DataName();
  layer.Add(std::move(bitmap));
}

// "<UPC or EAN> - " before picture descriptions of the sheets that ask
// for it (their file names begin "KWX_").
std::string PicturePrefix(TRVForm& sheet) {
  const std::string& name = sheet.QuoteInfo().FileName;
  // The length is tested before the prefix is compared, and the comparison ignores case. Other
  // sheets get no prefix.
  if (name.size() < 4 || !SameText(std::string_view(name).substr(0, 4), "KWX_")) return "";
  const int field = sheet.GetLinks().IndexOf("UPCorEAN", 0);
  // A sheet without the field, or with an empty link list for it, gets no prefix; this test also
  // guards the GetLink(0) below.
  if (field < 0 || sheet.GetLinks().GetLinkList(field)->Count() == 0) return "";
  return Trim(sheet.GetLinks().GetLinkList(field)->GetLink(0)->GetDataString()) + " - ";
}

TRenderPlacement PagePlacement(const TRVPage& page, double offsetX, double offsetY) {
  return TRenderPlacement{page.ScrollBox().HorzScrollPosition, page.ScrollBox().VertScrollPosition, offsetX, offsetY};
}

void RenderBackground(TRVForm& sheet, TNgGraphicsDocument& document) {
  // Assigning replaces the document's content, so data layers must be added after this.
  document.Assign(sheet.QuoteGraphics());
  // The form and the graphics can differ in page count; the loop stops at the shorter one.
  for (int i = 0; i < sheet.PageCount() && i < document.PageCount(); ++i) {
    const TRVPage& page = sheet.GetPage(i);
    TNgGraphicsPage& target = document.GetPage(i);
    // The frames go to layer 0, so a page without layers needs one first.
    if (target.LayerCount() == 0) target.AddLayer("Background");
    TNgGraphicsList& layer = target.GetLayer(0);
    const TRenderPlacement at = PagePlacement(page, 0, 0);
    for (int c = 0; c < page.RVControlCount(); ++c) {
      TComponent* control = page.GetRVControl(c);
      if (auto* grid = dynamic_cast<TrvcGrid*>(control))
        RenderGridFrame(*grid, layer, at);
      else if (auto* address = dynamic_cast<TrvcAddressGrid*>(control))
        RenderAddressGridFrame(*address, layer, at);
    }
  }
}

void RenderDataPage(TRVForm& sheet, int index, TNgGraphicsList& layer, int flags, const TRenderPlacement& at,
                    bool markRequired, TRVOutputScripter* scripter, const std::string& prefix,
                    TRenderPictureCache* pictures) {
  const TRVPage& page = sheet.GetPage(index);
  for (int c = 0; c < page.RVControlCount(); ++c) {
    TComponent* control = page.GetRVControl(c);
    if (auto* edit = dynamic_cast<TRvcEdit*>(control)) {
      // Field-name mode asks the link for its overlay text and bypasses the output script.
      const std::string text = edit->ShowFieldNames() ? edit->RVLink().GetOverlayText(edit->Environment())
                                                      : GetControlOutputText(*edit, edit->RVLink(), scripter, index);
      RenderControl(*edit, layer, text, "", markRequired, at, flags);
    } else if (auto* mark = dynamic_cast<TRvcDraw*>(control)) {
      RenderControl(*mark, layer, GetControlOutputText(*mark, mark->RVLink(), scripter, index), "", markRequired,
                    at, flags);
    } else if (auto* picture = dynamic_cast<TrvcPicture*>(control)) {
      RenderControl(*picture, layer, GetControlOutputText(*picture, picture->RVLink(), scripter, index), prefix,
                    markRequired, at, flags, pictures);
    } else if (auto* grid = dynamic_cast<TrvcGrid*>(control)) {
      // Grids get neither the flags nor the scripter: their values are drawn in any data pass and
      // come straight from the links.
      RenderGridData(*grid, layer, at);
    } else if (auto* address = dynamic_cast<TrvcAddressGrid*>(control)) {
      RenderAddressGridData(*address, layer, at);
    }
  }
}

}  // namespace

TNgScreenResolution GetScreenResolution(const SheetEnvironment& env) {
  // Each axis falls back to 96 on its own when the environment has no positive value for it.
  return TNgScreenResolution{env.PixelsPerInchX > 0 ? env.PixelsPerInchX : 96,
                             env.PixelsPerInchY > 0 ? env.PixelsPerInchY : 96};
}

// The scroll position is added back so that a control lands at its place on the page however far
// the page is scrolled. At 96 pixels per inch, Left 20 with a scroll of 76 gives 1 inch.
TNgRect ControlRect(const TRvcControl& control, const TRenderPlacement& at) {
  const TNgScreenResolution ppi = GetScreenResolution(control.Environment());
  const double x = control.Left + at.ScrollX, y = control.Top + at.ScrollY;
  return TNgRect{x / ppi.X, y / ppi.Y, (x + control.Width) / ppi.X, (y + control.Height) / ppi.Y};
}

TNgFont RenderFont(const TRvcFont& font, bool withColor) {
  TNgFont f;
  f.Name = font.Name;
  f.Size = font.Size();
  // The mask keeps the four lowest style bits and drops the rest.
  f.Style = static_cast<TNgFontStyles>(font.Style & 0x0F);
  f.Color = withColor ? font.Color : clBlack;
  return f;
}

TAlignment RenderAlignment(TRvcAlignment alignment) {
  switch (alignment) {
    case TRvcAlignment::RightJustify:
      return TAlignment::taRightJustify;
    case TRvcAlignment::Center:
      return TAlignment::taCenter;
    default:
      return TAlignment::taLeftJustify;
  }
}

TNgRect FitRectKeepAspect(const TNgRect& rect, double width, double height) {
  const double rw = rect.Right - rect.Left, rh = rect.Bottom - rect.Top;
  // A size of zero or less has no proportions and would divide by zero below, so the whole
  // rectangle is returned.
  if (width <= 0 || height <= 0) return rect;
  // The smaller ratio fits both ways, and it enlarges as well as shrinks. A 1 by 1 picture in a 4
  // by 2 rectangle gets scale 2 and is centred with 1 inch free on either side.
  const double scale = std::min(rw / width, rh / height);
  const double w = width * scale, h = height * scale;
  const double left = rect.Left + (rw - w) / 2, top = rect.Top + (rh - h) / 2;
  return TNgRect{left, top, left + w, top + h};
}

std::string GetControlOutputText(TRvcControl& control, TRVLink& link, TRVOutputScripter* scripter, int pageIndex) {
  if (scripter) {
    // Page numbers in routine names start at 0, so the first page's routine is OnGetData_Page0.
    const std::string routine = "OnGetData_Page" + std::to_string(pageIndex);
    if (scripter->Scripter().HasRoutine(routine)) {
      BindOutputScriptControl(*scripter, control, link);
      // Both are cleared before each run; otherwise the answer for the previous control would pass
      // as this one's.
      scripter->Handled = false;
      scripter->szData.clear();
      scripter->Execute(routine);
      // A handled empty text counts as an answer, so a script can blank out a value. If the script
      // does not set Handled, the link's own text is used.
      if (scripter->Handled) return scripter->szData;
    }
  }
  return link.GetDataString();
}

void RenderControl(TRvcControl& control, TNgGraphicsList& layer, const std::string& text, const std::string& prefix,
                   bool markRequired, const TRenderPlacement& at, int flags, TRenderPictureCache* pictures) {
  // The frame lies where the control's value is drawn, offsets included.
  const TNgRect r = Offset(ControlRect(control, at), at);
  if (auto* edit = dynamic_cast<TRvcEdit*>(&control)) {
    // The frame does not depend on the text, so an empty required field is still marked.
    if (markRequired) AddRequiredFrame(layer, r, edit->RVLink());
    if (Selected(*edit, edit->MultilineControl(), flags) && !text.empty()) RenderEdit(*edit, layer, text, r);
  } else if (auto* mark = dynamic_cast<TRvcDraw*>(&control)) {
    if (markRequired) AddRequiredFrame(layer, r, mark->RVLink());
    // Unlike the edit, the mark is rendered for an empty text as well, because it may still have a
    // border to draw and decides by itself which values count as on.
    if (Selected(*mark, mark->MultilineControl, flags)) RenderCheckMark(*mark, layer, text, r, markRequired);
  } else if (auto* picture = dynamic_cast<TrvcPicture*>(&control)) {
    if (markRequired) AddRequiredFrame(layer, r, picture->RVLink());
    // Pictures need their own flag besides the one for their line group.
    if (HasFlag(flags, rfPictures) && Selected(*picture, picture->MultilineControl, flags))
      RenderPicture(*picture, layer, text, prefix, r, pictures);
  }
}

void RenderSheet(TRVForm& sheet, TNgGraphicsDocument& document, int flags, double offsetX, double offsetY,
                 bool markRequired, TRVOutputScripter* scripter, TRenderPictureCache* pictures) {
  if (HasFlag(flags, rfBackground)) RenderBackground(sheet, document);
  // Ends the work when no data pass is asked for. The comparison relies on the data flags having
  // values above rfBackground.
  if (flags <= rfBackground) return;
  // Done before the first page, as GetControlOutputText looks up routines in this engine.
  if (scripter) DeclareOutputScriptNames(*scripter, sheet);
  const std::string prefix = PicturePrefix(sheet);
  for (int i = 0; i < sheet.PageCount(); ++i) {
    // Without a background pass the document may have too few pages. Missing ones are added at the
    // size of the sheet's pages, so page i of both belongs together.
    while (document.PageCount() <= i) {
      TNgGraphicsPage& added = document.GetPage(document.AddPage());
      added.Width = sheet.GetPage(i).WidthInches();
      added.Height = sheet.GetPage(i).HeightInches();
    }
    TNgGraphicsPage& target = document.GetPage(i);
    TNgGraphicsList& layer = target.GetLayer(target.AddLayer(kDataLayerName));
    RenderDataPage(sheet, i, layer, flags, PagePlacement(sheet.GetPage(i), offsetX, offsetY), markRequired,
                   scripter, prefix, pictures);
  }
}

void AddPageFootText(TNgGraphicsPage& page, const std::string& text) {
  if (text.empty()) return;
  const TNgRect bounds = page.GetBoundsRect();
  auto t = std::make_unique<TNgText>();
  t->Font.Name = "Arial";
  t->Font.Size = 6;
  t->Bottom = page.Height;
  // The band is 6 / 36 inch, twice the height of the 6 point type (6 / 72 inch). On an 11 inch
  // page it runs from about 10.83 to 11, with the text at its bottom.
  t->Top = page.Height - 6.0 / 36.0;
  t->Left = bounds.Left;
  t->Right = bounds.Right;
  t->VertAlignment = TVertAlignment::vaBottom;
  // Without clipping, a foot text too large for this low band is still drawn whole.
  t->SetClipping(TNgTextClipping::tcNone);
  t->SetCaption(text);
  // The text goes to the lowest layer, which a page without layers does not have yet.
  if (page.LayerCount() == 0) page.AddLayer("Background");
  page.GetLayer(0).Add(std::move(t));
}

}  // namespace rv
