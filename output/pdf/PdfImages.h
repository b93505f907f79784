// Pictures in a PDF file: small ones as raw RGB bytes, large ones and JPEG
// files as DCT data; as inline images of a contents stream (the data in an
// Ascii85 block) or as image objects (XObjects) that pages draw by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace rv {

// What the frame header of a JPEG file says.
struct TJpegInfo {
  int Width = 0;
  int Height = 0;
  int Components = 0;  // 1 grey, 3 colour, 4 CMYK
  bool Adobe = false;  // an Adobe APP14 marker: CMYK is stored inverted
};

// Walks the markers up to the first frame header, each length checked
// against the bytes there are; nothing for bytes that are not a JPEG file
// of 1, 3 or 4 components.
std::optional<TJpegInfo> ReadJpegInfo(const std::string& bytes);

// Pictures of fewer pixels than this go out as raw RGB bytes.
constexpr long long kRawImagePixelLimit = 20001;

// Where an image goes: the "cm" operands, in points.
struct TPDFImagePlacement {
  double Width = 0, Height = 0, X = 0, Y = 0;
};

// A picture as the file holds it: its samples' form and bytes.
struct TPDFImage {
  int Width = 0, Height = 0;
  int Components = 3;          // 1 grey, 3 RGB, 4 CMYK
  bool Jpeg = false;           // Bytes are a JPEG file (DCT data), else raw 8-bit RGB samples
  bool InvertedCmyk = false;   // an Adobe CMYK JPEG, stored inverted
  std::string Bytes;
};

// jpeg (when given and readable) as it is; otherwise the image as raw RGB
// below kRawImagePixelLimit pixels and as a JPEG of quality 90 from there.
// Raises ERVPictureError when the image can be neither converted nor
// encoded.
TPDFImage PDFImageOf(const QImage& image, const std::string* jpeg = nullptr);

// Appends "% Bitmap", "% Caption = <caption>" (when there is one), "q" and
// the placement: what comes before the image itself.
void AppendImagePlacement(std::vector<std::string>& lines, const TPDFImagePlacement& placement,
                          const std::string* caption);
// Appends the inline image: its dictionary, "ID", the Ascii85 block, "EI".
void AppendInlineImageData(std::vector<std::string>& lines, const TPDFImage& image);
// The placement, the inline image of PDFImageOf(image, jpeg) and "Q".
void AppendInlineImage(std::vector<std::string>& lines, const TPDFImagePlacement& placement,
                       const std::string* caption, const QImage& image, const std::string* jpeg = nullptr);

// The image as an object's dictionary and binary stream (everything
// between "<n> 0 obj" and "endobj").
std::string ImageObjectBody(const TPDFImage& image);

// The placement of a rectangle X1, Y1, X2, Y2 in inches of PDF page space:
// lower-left corner (X1, Y1), X2 - X1 wide and |Y2 - Y1| high.
TPDFImagePlacement PlacementFromRect(double x1, double y1, double x2, double y2);

}  // namespace rv
