/*
 * Moves a picture and its four page sides between objects and a sheet's XML. Writing puts out the
 * bounds, the picture as Base64 bitmap data, then the base class's properties. Reading takes one
 * child element per LoadXMLProperty call and fills the same Picture either from inline data or
 * from a file in the caller's folders. Oversized inline data raises ENgError, while an external
 * file that is refused, missing or unloadable only leaves a trace.
 */
#include "core/pagemodel/NgBitmap.h"

#include <filesystem>
#include <stdexcept>

#include "core/codec/Base64.h"
#include "core/xml/XmlWriter.h"
#include "core/pagemodel/NgDebugTrace.h"
#include "core/pagemodel/NgXmlForms.h"
#include "platform/text/PathGuard.h"

namespace rv {

void TNgBitmap::Assign(const TNgGraphicsObject& source) {
  if (auto* bitmap = dynamic_cast<const TNgBitmap*>(&source)) {
    if (bitmap != this) Picture = bitmap->Picture;
    SetBoundsRect(bitmap->GetBoundsRect());
  }
  // Runs for every source class, so a source that is no TNgBitmap still hands over what the base
  // class copies.
  TNgGraphicsObject::Assign(source);
}

// TNgSides holds references, so the temporary writes straight into this object's four fields.
void TNgBitmap::SetBoundsRect(const TNgRect& r) { TNgSides{Left, Top, Right, Bottom}.Set(r); }

void TNgBitmap::MoveBy(double dx, double dy) { TNgSides{Left, Top, Right, Bottom}.Move(dx, dy); }


// ---- XML form ----

namespace {

// Characters outside the Base64 alphabet are skipped.  Decoding stops at
// the largest picture the model takes.
std::string DecodeBase64Data(const std::string& text) {
  try {
    return Base64Decode(text, TNgPicture::kMaxEncodedBytes);
  } catch (const std::length_error&) {
    throw ENgError("Bitmap data of more than " + std::to_string(TNgPicture::kMaxEncodedBytes) +
                   " bytes is too large");
  }
}

void LoadExternalFile(TNgPicture& picture, const std::string& name, const TNgXMLLoadOptions& options) {
  for (const std::string& folder : options.PictureFolders) {
    std::string path;
    try {
      path = ResolveInside(folder, name, TNameCase::IgnoreCase);
    } catch (const EPathRefused& e) {
      DebugTrace("TNgBitmap: external file \"" + name + "\" refused: " + e.what(), kDefaultTraceThreshold);
      // A refused name ends the whole search; later folders are not tried.
      return;
    }
    std::error_code error;
    // The error_code form keeps a failed query from throwing; the folder is then passed over like
    // one without the file.
    if (!std::filesystem::is_regular_file(path, error)) continue;
    try {
      picture.LoadFromFile(path, true);
    } catch (const std::exception& e) {
      DebugTrace("TNgBitmap: external file \"" + path + "\" not loaded: " + e.what(), kDefaultTraceThreshold);
    }
    // The first folder that holds the file decides, even when loading it failed.
    return;
  }
  DebugTrace("TNgBitmap: external file \"" + name + "\" not found", kDefaultTraceThreshold);
}

}  // namespace

void TNgBitmap::SaveToXML(TNorvXMLWriter& writer) const {
  writer.StartElement("TNgBitmap");
  WriteXMLProperties(writer);
  writer.EndElement();
}

void TNgBitmap::WriteXMLProperties(TNorvXMLWriter& writer) const {
  WriteXMLRect(writer, "BoundsRect", GetBoundsRect());
  // A picture of another kind (a JPEG logo) goes out as a bitmap converted
  // from it; the object keeps its own picture.
  writer.WriteElement("Data", Base64Encode(Picture.ToBitmapBytes(), 76));
  TNgGraphicsObject::WriteXMLProperties(writer);
}

void TNgBitmap::LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) {
  TNgGraphicsObject::LoadXMLProperty(child, options);
  if (child.IsNamed("BoundsRect")) SetBoundsRect(ReadXMLRect(child));
  else if (child.IsNamed("ExternalFile")) LoadExternalFile(Picture, child.GetText(), options);
  else if (child.IsNamed("Data")) Picture.LoadBitmap(DecodeBase64Data(child.GetText()));
}

}  // namespace rv
