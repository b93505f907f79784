// The pieces sheet rendering shares between its files: a control's
// rectangle in inches, the page-model font of a control font, alignment.
#pragma once

#include "core/pagemodel/NgFont.h"
#include "core/pagemodel/NgGeometry.h"
#include "core/pagemodel/NgEnums.h"
#include "output/render/SheetRender.h"

namespace rv {

class TRvcFont;
enum class TRvcAlignment : int;

// The control's bounds moved by the scroll positions, in inches (the
// placement's offsets not added).
TNgRect ControlRect(const TRvcControl& control, const TRenderPlacement& at);
// Name, whole point size and style; the colour when withColor, else black.
TNgFont RenderFont(const TRvcFont& font, bool withColor);
TAlignment RenderAlignment(TRvcAlignment alignment);

}  // namespace rv
