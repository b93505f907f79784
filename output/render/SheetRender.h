// Sheet rendering: a quote sheet, as it stands, turned into a page-model
// document.  The background is a copy of the sheet's own drawing with the
// frames and headings of its grids; each page then gets a "Data" layer with
// the values, check marks and pictures of the product that fills the sheet.
//
// Positions are the controls' model rectangles (unscrolled: the scroll box's
// positions are added back) over the sheet environment's pixels per inch,
// so the output is the same on every machine and in every program.  Nothing
// here keeps state between calls (a picture cache, RenderPictures.h, is the
// caller's); the objects made belong to the document.
#pragma once

#include <string>

#include "core/pagemodel/NgGraphicsDocument.h"
#include "core/pagemodel/NgGraphicsObject.h"

namespace rv {

struct SheetEnvironment;
class TComponent;
class TRVForm;
class TRVLink;
class TRVOutputScripter;
class TRenderPictureCache;
class TRvcControl;
class TrvcGrid;
class TrvcAddressGrid;

// What RenderSheet puts out (bits of its Flags).
enum TRenderFlag : int {
  rfBackground = 1,   // the sheet's drawing and the frames of its grids
  rfSingleLine = 2,   // controls outside the multi-line block
  rfMultiLine = 4,    // controls of the multi-line block
  rfPictures = 8,     // picture slots
};

// The name of the layer that holds a page's values.
inline constexpr const char* kDataLayerName = "Data";

// Fills document: with rfBackground it becomes a copy of the sheet's
// drawing and gets the grid frames; with any flag above rfBackground every
// page gets a "Data" layer (pages the document lacks are appended).  The
// offsets (inches) move the data layer only.  markRequired frames every
// value-bearing control, filled yellow for a required field.  With a
// scripter, each value is first asked of its page's "OnGetData_Page<n>"
// routine; a script error passes to the caller, and what was added stays.
// With pictures, a picture met lately is not decoded again (a caller
// rendering the sheet for many products keeps one cache for all).
void RenderSheet(TRVForm& sheet, TNgGraphicsDocument& document, int flags, double offsetX, double offsetY,
                 bool markRequired, TRVOutputScripter* scripter = nullptr, TRenderPictureCache* pictures = nullptr);

// The position of a control's rectangle: its scroll box's scroll positions
// (pixels) and the offsets (inches) of the data layer.
struct TRenderPlacement {
  int ScrollX = 0, ScrollY = 0;
  double OffsetX = 0, OffsetY = 0;
};

// The objects of one edit, check mark or picture slot on layer.  prefix
// leads a picture's description.
void RenderControl(TRvcControl& control, TNgGraphicsList& layer, const std::string& text, const std::string& prefix,
                   bool markRequired, const TRenderPlacement& at, int flags, TRenderPictureCache* pictures = nullptr);

// The text a control puts out: the scripter's answer when its page routine
// handles it, else the link's value.  pageIndex picks the routine.
std::string GetControlOutputText(TRvcControl& control, TRVLink& link, TRVOutputScripter* scripter, int pageIndex);

// A grid's frame, header row and row lines (background) and its cell values
// (data); the same for an address grid.
void RenderGridFrame(TrvcGrid& grid, TNgGraphicsList& layer, const TRenderPlacement& at);
void RenderGridData(TrvcGrid& grid, TNgGraphicsList& layer, const TRenderPlacement& at);
void RenderAddressGridFrame(TrvcAddressGrid& grid, TNgGraphicsList& layer, const TRenderPlacement& at);
void RenderAddressGridData(TrvcAddressGrid& grid, TNgGraphicsList& layer, const TRenderPlacement& at);

// One line of 6-point Arial at the foot of the page, across its content;
// nothing for an empty text.
void AddPageFootText(TNgGraphicsPage& page, const std::string& text);

// The pixels per inch rendering works with: the environment's (96 unless
// the sheet's program says otherwise), never the machine's display.
TNgScreenResolution GetScreenResolution(const SheetEnvironment& env);

// The largest rectangle of proportions width : height that fits in rect,
// centred in it.
TNgRect FitRectKeepAspect(const TNgRect& rect, double width, double height);

}  // namespace rv
