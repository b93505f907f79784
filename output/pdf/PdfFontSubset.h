// The font programs a PDF embeds: a TrueType face cut down by HarfBuzz's
// subsetter to the glyphs of the codes a document shows, so that a reader
// draws the very face the pages were measured with, whether or not it has
// that face (or any face of the name) installed.
#pragma once

#include <string>
#include <string_view>

#include "output/pdf/PdfShownCodes.h"

namespace rv {

struct TFontFaceInfo;

// The face's program holding only the glyphs of the Windows-1252 codes
// (and the empty glyph 0), with a Unicode cmap for them, horizontal
// metrics and no hinting or layout tables: what a font descriptor's
// /FontFile2 holds.  Empty for a face that cannot be embedded so: one
// without TrueType outlines, or one the subsetter refuses.  Raises
// EStreamError when the face's file cannot be read.
std::string TrueTypeSubset(const TFontFaceInfo& face, const TPDFCodeSet& codes);

// The six capital letters that tag the name of a subset ("ABCDEF+Arial"),
// the same for the same name and codes, so that a file is written alike
// every time and two subsets of a document are told apart.
std::string SubsetTag(std::string_view baseName, const TPDFCodeSet& codes);

}  // namespace rv
