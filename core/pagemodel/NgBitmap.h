// TNgBitmap: a picture placed in a rectangle of the page.
#pragma once

#include "core/pagemodel/NgGraphicsObject.h"
#include "core/pagemodel/NgPicture.h"

namespace rv {

class TNgBitmap : public TNgGraphicsObject {
public:
  std::string ClassName() const override { return "TNgBitmap"; }
  void Assign(const TNgGraphicsObject& source) override;

  TNgPicture Picture;
  double Left = 0, Top = 0, Right = 1, Bottom = 1;
  // Set by sheet rendering; not stored.
  std::string Description = "EMBEDDED LOGO";

  double Width() const { return Right - Left; }
  double Height() const { return Bottom - Top; }
  void SetWidth(double v) { Right = Left + v; }
  void SetHeight(double v) { Bottom = Top + v; }
  // The four sides as given (not normalised).
  void SetBoundsRect(const TNgRect& r);

  TNgRect GetBoundsRect() const override { return TNgRect{Left, Top, Right, Bottom}; }
  void MoveBy(double dx, double dy) override;
  // Always writes its own element; the picture goes out as a Windows bitmap
  // converted from whatever the picture holds.
  void SaveToXML(TNorvXMLWriter& writer) const override;

protected:
  // The picture stretched into the rectangle (through the draw transform);
  // nothing for an empty picture or a rectangle without area.  The picture
  // was decoded once, by the bounded reader, when it was loaded.
  void DrawContent(const TNgTransform* transform, const TNgRect* clipRect) override;
  void LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) override;
  void WriteXMLProperties(TNorvXMLWriter& writer) const override;
};

}  // namespace rv
