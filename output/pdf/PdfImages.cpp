/*
 * Chooses the form in which a picture's samples are stored and writes them in PDF syntax.
 * PDFImageOf passes a readable JPEG through unchanged, stores other pictures below the pixel limit
 * as raw RGB and encodes the rest as JPEG; ReadJpegInfo supplies size and component count for both
 * JPEG cases. The TPDFImage then goes to AppendInlineImageData as Ascii85 text, or to
 * ImageObjectBody as binary bytes. AppendImagePlacement opens a graphics state with "q", which its
 * caller has to close with "Q" after the image, as AppendInlineImage does.
 */
#include "output/pdf/PdfImages.h"

#include <QImage>
#include <QPainter>

#include <cmath>

#include "core/pictures/Pictures.h"
#include "core/pagemodel/Ascii85.h"
#include "core/pagemodel/PdfNumbers.h"
#include "output/pdf/PdfStrings.h"

namespace rv {

namespace {

unsigned Byte(const std::string& b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
// JPEG stores two-byte numbers high byte first: 0x01 0x2C is 300. Callers check beforehand that
// both bytes are there.
unsigned Word(const std::string& b, std::size_t i) { return Byte(b, i) << 8 | Byte(b, i + 1); }

// C4, C8 and CC lie within the range but are not frame headers: Huffman tables, a reserved code
// and arithmetic coding conditioning.
bool IsFrameMarker(unsigned m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// The picture as 24-bit RGB rows from the top; a transparent picture is laid
// on white first, as it shows on a page.
QImage AsRgb(const QImage& image) {
  if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB888);
  QImage flat(image.size(), QImage::Format_RGB888);
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(0, 0, image);
  painter.end();
  return flat;
}

// Qt pads scan lines to a multiple of four bytes, so each row is copied by itself at three bytes a
// pixel: a row of 5 pixels gives 15 bytes, not 16.
std::string RawRgbBytes(const QImage& rgb) {
  std::string bytes;
  const auto rowBytes = static_cast<std::size_t>(rgb.width()) * 3;
  bytes.reserve(rowBytes * static_cast<std::size_t>(rgb.height()));
  for (int y = 0; y < rgb.height(); ++y) bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rowBytes);
  return bytes;
}

const char* ColourSpaceName(int components) {
  return components == 1 ? "/G" : components == 4 ? "/CMYK" : "/RGB";
}

const char* DeviceSpaceName(int components) {
  return components == 1 ? "/DeviceGray" : components == 4 ? "/DeviceCMYK" : "/DeviceRGB";
}

TPDFImage JpegImage(const TJpegInfo& info, std::string bytes) {
  TPDFImage image;
  image.Width = info.Width;
  image.Height = info.Height;
  image.Components = info.Components;
  image.Jpeg = true;
  image.InvertedCmyk = info.Components == 4 && info.Adobe;
  image.Bytes = std::move(bytes);
  return image;
}

}  // namespace

std::optional<TJpegInfo> ReadJpegInfo(const std::string& b) {
  if (b.size() < 4 || Byte(b, 0) != 0xFF || Byte(b, 1) != 0xD8) return std::nullopt;
  TJpegInfo info;
  std::size_t pos = 2;
  for (;;) {
    // Fill bytes (0xFF) may stand before a marker.
    while (pos < b.size() && Byte(b, pos) == 0xFF && pos + 1 < b.size() && Byte(b, pos + 1) == 0xFF) ++pos;
    if (pos + 4 > b.size() || Byte(b, pos) != 0xFF) return std::nullopt;
    const unsigned marker = Byte(b, pos + 1);
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame header before the data
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;  // markers without a length
      continue;
    }
    const std::size_t length = Word(b, pos + 2);
    // The length counts its own two bytes but not the marker, so less than 2 is malformed and the
    // segment ends at pos + 2 + length.
    if (length < 2 || pos + 2 + length > b.size()) return std::nullopt;
    const std::size_t body = pos + 4;
    // 7 is the length field and the five letters. The segment counts only when it stands before
    // the frame header, where the walk ends.
    if (marker == 0xEE && length >= 7 && b.compare(body, 5, "Adobe") == 0) info.Adobe = true;
    if (IsFrameMarker(marker)) {
      // The length field, a precision byte, height, width and the component count make 8 bytes,
      // which keeps the reads below inside the segment.
      if (length < 8) return std::nullopt;
      info.Height = static_cast<int>(Word(b, body + 1));
      info.Width = static_cast<int>(Word(b, body + 3));
      info.Components = static_cast<int>(Byte(b, body + 5));
      if (info.Width == 0 || info.Height == 0) return std::nullopt;
      if (info.Components != 1 && info.Components != 3 && info.Components != 4) return std::nullopt;
      // Each component adds three bytes to the header, so three components need a length of at
      // least 17.
      if (length < 8 + 3u * static_cast<unsigned>(info.Components)) return std::nullopt;
      return info;
    }
    // A segment at 2 with length 16 puts the next marker at 20.
    pos += 2 + length;
  }
}

// The corners (1, 2) and (3, 5) give 144 by 216 points at (72, 144). The height loses its sign,
// the width keeps it.
TPDFImagePlacement PlacementFromRect(double x1, double y1, double x2, double y2) {
  return TPDFImagePlacement{(x2 - x1) * 72, std::fabs(y2 - y1) * 72, x1 * 72, y1 * 72};
}

TPDFImage PDFImageOf(const QImage& image, const std::string* jpeg) {
  // Bytes that ReadJpegInfo rejects are no error here: the decoded image is used instead.
  if (jpeg)
    if (const auto info = ReadJpegInfo(*jpeg)) return JpegImage(*info, *jpeg);
  if (image.isNull()) throw ERVPictureError("The picture cannot be converted into a 24-bit bitmap");
  // Multiplied as long long, since the product of two large sides can exceed an int. A picture of
  // 100 by 200 is 20000 pixels and stays raw.
  if (static_cast<long long>(image.width()) * image.height() < kRawImagePixelLimit) {
    const QImage rgb = AsRgb(image);
    if (rgb.isNull()) throw ERVPictureError("The picture cannot be converted into a 24-bit bitmap");
    TPDFImage raw;
    raw.Width = rgb.width();
    raw.Height = rgb.height();
    raw.Bytes = RawRgbBytes(rgb);
    return raw;
  }
  // The encoder reads the picture as it is (laid on white when it is
  // transparent): a 24-bit copy first would only be converted back.
  std::string encoded = EncodeJPEG(image, 90);
  const auto info = ReadJpegInfo(encoded);
  if (!info) throw ERVPictureError("The picture cannot be encoded as JPEG");
  return JpegImage(*info, std::move(encoded));
}

void AppendImagePlacement(std::vector<std::string>& lines, const TPDFImagePlacement& placement,
                          const std::string* caption) {
  lines.push_back("% Bitmap");
  if (caption) lines.push_back("% Caption = " + CommentText(*caption));
  lines.push_back("q");
  // PDF draws an image into the unit square, so this matrix scales it to the placement's size and
  // moves its lower-left corner to X, Y.
  lines.push_back(FormatTruncated(2, placement.Width) + " 0 0 " + FormatTruncated(2, placement.Height) + " " +
                  FormatTruncated(2, placement.X) + " " + FormatTruncated(2, placement.Y) + " cm");
}

void AppendInlineImageData(std::vector<std::string>& lines, const TPDFImage& image) {
  lines.push_back("BI");
  lines.push_back("/W " + std::to_string(image.Width));
  lines.push_back("/H " + std::to_string(image.Height));
  lines.push_back("/BPC 8");
  lines.push_back(std::string("/CS ") + ColourSpaceName(image.Components));
  // A reader undoes the filters from left to right: the text encoding first, then the JPEG data.
  lines.push_back(image.Jpeg ? "/F [/A85 /DCT]" : "/F [/A85]");
  if (image.InvertedCmyk) lines.push_back("/Decode [1 0 1 0 1 0 1 0]");
  lines.push_back("ID");
  lines.push_back(Ascii85Encode(image.Bytes.data(), image.Bytes.size(), 80));
  lines.push_back("EI");
}

void AppendInlineImage(std::vector<std::string>& lines, const TPDFImagePlacement& placement,
                       const std::string* caption, const QImage& image, const std::string* jpeg) {
  AppendImagePlacement(lines, placement, caption);
  AppendInlineImageData(lines, PDFImageOf(image, jpeg));
  lines.push_back("Q");
}

std::string ImageObjectBody(const TPDFImage& image) {
  std::string body = "<<\r\n/Type /XObject\r\n/Subtype /Image\r\n/Width " + std::to_string(image.Width) +
                     "\r\n/Height " + std::to_string(image.Height) + "\r\n/BitsPerComponent 8\r\n/ColorSpace " +
                     DeviceSpaceName(image.Components) + "\r\n";
  if (image.Jpeg) body += "/Filter /DCTDecode\r\n";
  if (image.InvertedCmyk) body += "/Decode [1 0 1 0 1 0 1 0]\r\n";
  // /Length covers the image bytes alone, without the line break before "endstream".
  body += "/Length " + std::to_string(image.Bytes.size()) + "\r\n>>\r\nstream\r\n";
  body += image.Bytes;
  body += "\r\nendstream\r\n";
  return body;
}

}  // namespace rv
