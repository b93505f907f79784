// TGPMetafileGraphic: the picture class a sheet page names for a background
// image held as a metafile.  There is no metafile engine on this platform
// and stored sheets carry no metafile data (backgrounds live in the page
// model), so the graphic is always empty: it holds nothing, has size 0 and
// draws nothing, and its stream operations do nothing.
#pragma once

#include <string>

class QPainter;
class QRectF;

namespace rv {

class TGPMetafileGraphic {
public:
  // Releases whatever was held; nothing is kept from the file.
  void LoadFromFile(const std::string& fileName);
  // Writes the (empty) stream form: an empty file.
  void SaveToFile(const std::string& fileName) const;
  bool Empty() const { return true; }
  int Width() const { return 0; }
  int Height() const { return 0; }
  // Draws nothing: there is never a metafile to draw.
  void Draw(QPainter& /*canvas*/, const QRectF& /*rect*/) const {}
  void Assign(const TGPMetafileGraphic&) {}
};

}  // namespace rv
