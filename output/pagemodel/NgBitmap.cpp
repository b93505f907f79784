/*
 * Gives the bitmap object its copying, moving and XML form. Saving writes the bounds, the picture
 * as Base64 bitmap data and then the base class's properties. Loading takes one child element at a
 * time and gets the picture from inline data or from a file in one of the given picture folders.
 * Trouble with an external file is only traced, while inline data that is too large raises
 * ENgError.
 */
#include "output/pagemodel/NgBitmap.h"

#include <QByteArray>
#include <algorithm>
#include <filesystem>

#include "core/xml/XmlWriter.h"
#include "output/pagemodel/NgDebugTrace.h"
#include "output/pagemodel/NgXmlForms.h"
#include "platform/text/PathGuard.h"

namespace rv {

void TNgBitmap::Assign(const TNgGraphicsObject& source) {
  // A source of another class has no picture to give, but still passes on what the base class
  // copies.
  if (auto* bitmap = dynamic_cast<const TNgBitmap*>(&source)) {
    if (bitmap != this) Picture = bitmap->Picture;
    SetBoundsRect(bitmap->GetBoundsRect());
  }
  TNgGraphicsObject::Assign(source);
}

void TNgBitmap::SetBoundsRect(const TNgRect& r) { TNgSides{Left, Top, Right, Bottom}.Set(r); }

void TNgBitmap::MoveBy(double dx, double dy) { TNgSides{Left, Top, Right, Bottom}.Move(dx, dy); }


// ---- XML form ----

namespace {

// Breaks go between lines and not after the last: 100 characters give a line of 76, a break and a
// line of 24. fromRawData borrows the bytes, which stay alive through the conversion.
std::string Base64Lines(const std::string& bytes) {
  QByteArray text = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()) + static_cast<std::size_t>(text.size()) / 38 + 2);
  for (qsizetype i = 0; i < text.size(); i += 76) {
    if (i > 0) out += "\r\n";
    out.append(text.constData() + i, static_cast<std::size_t>(std::min<qsizetype>(76, text.size() - i)));
  }
  return out;
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// Characters outside the Base64 alphabet are skipped.  The decoded size is
// checked before anything is decoded.
std::string DecodeBase64Data(const std::string& text) {
  std::size_t alphabet = 0;
  for (char c : text) alphabet += IsBase64Char(c) ? 1 : 0;
  // Four alphabet characters carry three bytes, so 400 of them count as 300; line breaks and
  // padding add nothing.
  if (alphabet / 4 * 3 > TNgPicture::kMaxEncodedBytes)
    throw ENgError("Bitmap data of about " + std::to_string(alphabet / 4 * 3) + " bytes is too large");
  QByteArray raw = QByteArray::fromBase64(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  return std::string(raw.constData(), static_cast<std::size_t>(raw.size()));
}

// Tries the folders in order, and the first one holding a regular file of that name decides.
void LoadExternalFile(TNgPicture& picture, const std::string& name, const TNgXMLLoadOptions& options) {
  for (const std::string& folder : options.PictureFolders) {
    std::string path;
    try {
      path = ResolveInside(folder, name, TNameCase::IgnoreCase);
    } catch (const EPathRefused& e) {
      DebugTrace("TNgBitmap: external file \"" + name + "\" refused: " + e.what(), kDefaultTraceThreshold);
      // A refused name ends the whole search, not just the attempt in this folder.
      return;
    }
    std::error_code error;
    // With the error code argument a path that cannot be examined does not throw; it counts as
    // absent and the next folder is tried.
    if (!std::filesystem::is_regular_file(path, error)) continue;
    try {
      picture.LoadFromFile(path, true);
    } catch (const std::exception& e) {
      DebugTrace("TNgBitmap: external file \"" + path + "\" not loaded: " + e.what(), kDefaultTraceThreshold);
    }
    // Reached after a failed load too, so a damaged file is not replaced by one from a later
    // folder.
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
  writer.WriteElement("Data", Base64Lines(Picture.ToBitmapBytes()));
  TNgGraphicsObject::WriteXMLProperties(writer);
}

void TNgBitmap::LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) {
  // The base class is offered every child first; a name matching none of the tests below changes
  // nothing here.
  TNgGraphicsObject::LoadXMLProperty(child, options);
  if (child.IsNamed("BoundsRect")) SetBoundsRect(ReadXMLRect(child));
  else if (child.IsNamed("ExternalFile")) LoadExternalFile(Picture, child.GetText(), options);
  else if (child.IsNamed("Data")) Picture.LoadBitmap(DecodeBase64Data(child.GetText()));
}

}  // namespace rv
