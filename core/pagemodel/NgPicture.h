// The picture a bitmap object holds: the encoded bytes in their own format
// (BMP, JPEG, PNG, ...) and the decoded image.  Reading is bounded: the
// encoded size and the decoded image size are checked before memory is
// taken, so a damaged or hostile sheet cannot exhaust memory.
#pragma once

#include <cstddef>
#include <string>

#include <QImage>

#include "core/base/PictureLimits.h"

namespace rv {

class TNgPicture {
public:
  // Largest encoded picture accepted (bytes).
  static constexpr std::size_t kMaxEncodedBytes = 64u * 1024u * 1024u;
  // Largest decoded image accepted (megabytes, as the image reader counts).
  static constexpr int kMaxDecodedMegabytes = kMaxDecodedPictureMegabytes;

  bool Empty() const { return image_.isNull(); }
  // "BMP", "JPEG", "PNG", ... ; empty for an empty picture.
  const std::string& Format() const { return format_; }
  // The picture in its own format.
  const std::string& Data() const { return data_; }
  const QImage& Image() const { return image_; }
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }

  void Clear();
  // Any format the image reader knows.  Raises ENgError when the bytes are
  // too many, not a picture, or the image would be too large.
  void LoadFromBytes(const std::string& bytes);
  // An image made in memory (format "IMAGE", no encoded form), or with jpeg
  // the JPEG bytes it was decoded from (format "JPEG", kept as they are).
  void SetImage(const QImage& image, const std::string& jpeg = {});
  // A Windows bitmap (BMP file form) only.
  void LoadBitmap(const std::string& bytes);
  // Reads a file after checking its size, as any picture or (bitmapOnly) as
  // a Windows bitmap.
  void LoadFromFile(const std::string& fileName, bool bitmapOnly = false);
  // The picture as a Windows bitmap in BMP file form: the bytes themselves
  // for a bitmap, a conversion for any other format (the picture itself is
  // not changed); empty for an empty picture.
  std::string ToBitmapBytes() const;

private:
  void Decode(const std::string& bytes, const char* formatHint);

  std::string format_;
  std::string data_;
  QImage image_;
};

}  // namespace rv
