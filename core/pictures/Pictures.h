// Pictures without any widget: loading picture files and packed pictures
// into images, storing packed pictures in the picture folder, packing
// images, shrinking and rotating.  Images are Qt's QImage through Qt Gui,
// which runs headless (the offscreen platform is enough).
//
// A packed picture is the text form in which pictures travel in links,
// product grids and over the wire: base64 (standard alphabet, CR LF after
// every 76 characters) of a TRVPictureInfo record ("PNFO", core/data/
// PictureInfo.h) followed by the image bytes, when there are any.  A packed
// picture never leads a read or a write outside the picture folder: the
// file it names is resolved through the record's LocalFileName, inside
// the one picture folder the caller names.
#pragma once

#include <QImage>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

#include "core/base/PictureLimits.h"
#include "core/data/PictureInfo.h"

namespace rv {

// An image that cannot be decoded or written.
class ERVPictureError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The picture slot: one image (null until something is loaded), the format
// it was decoded from ("JPEG", "BMP", "PNG", "GIF" ...; empty for an image
// made in memory) and, for a JPEG, the bytes it was decoded from, so that
// it is stored again as it came.  Whoever changes Graphic clears Encoded.
struct TRVPicture {
  QImage Graphic;
  std::string Format;
  std::string Encoded;
};

// While one lives, the pictures decoded on its thread are remembered, the
// last few by their bytes: the same bytes decoded again give the same
// image (sharing its pixels, QImage's cacheKey included) without decoding.
// A job that fills a sheet for product after product holds one, so that a
// picture the products share is decoded once however many places show it.
// Memos nest; the innermost is used.
class TPictureDecodeMemo {
public:
  TPictureDecodeMemo();
  ~TPictureDecodeMemo();
  TPictureDecodeMemo(const TPictureDecodeMemo&) = delete;
  TPictureDecodeMemo& operator=(const TPictureDecodeMemo&) = delete;

  // The picture decoded from bytes, or null.
  const TRVPicture* Find(const std::string& bytes) const;
  void Keep(const std::string& bytes, const TRVPicture& picture);
  // The last packed text taken apart (a slot and the page drawing it read
  // the same text in turn): its header's result, the header and the image
  // bytes.
  struct TUnpacked {
    std::string Packed;
    int Result = 0;
    TRVPictureInfo Info;
    std::string Image;
  };
  const TUnpacked* FindUnpacked(const std::string& packed) const;
  void KeepUnpacked(TUnpacked unpacked) { unpacked_ = std::move(unpacked); }
  // The memo of this thread, or null.
  static TPictureDecodeMemo* Current();

private:
  static constexpr std::size_t kEntries = 4;
  struct TEntry {
    std::string Bytes;
    TRVPicture Picture;
  };
  std::deque<TEntry> entries_;  // the most recent first
  TUnpacked unpacked_;
  TPictureDecodeMemo* outer_;
};

// Packed texts larger than this are refused before decoding.
inline constexpr std::size_t kMaxPackedPictureBytes = 64u * 1024 * 1024;

// Answers -4 (picture unchanged) when the name is empty or the file does
// not exist; else loads it (ERVPictureError when it cannot be decoded),
// fills info (when given) with the file name, its folder and its wire file
// time, and answers 0.
int LoadPictureFile(const std::string& fileName, TRVPicture& picture, TRVPictureInfo* info = nullptr);
// Answers the header's result when it is not 2000 (-5 without "PNFO"), -2
// when the header cannot be read, -3 when no image bytes follow it, else
// decodes the image into picture (ERVPictureError when it cannot) and
// answers 0.  info (when given) receives the header.
int LoadPictureFromPackedData(const std::string& packed, TRVPicture& picture, TRVPictureInfo* info = nullptr);
// The same, giving the picture as JPEG bytes; a header without image bytes
// (-3) loads the file the header names in the picture folder of folder (a
// database, or the common pictures) below pictureRoot instead.  Answers the
// first result.
int LoadJPEGFromPackedData(const std::string& packed, std::string& jpeg, const std::string& pictureRoot,
                           const std::string& folder);
// Saves the image bytes of a packed picture unchanged as the file its
// header names in the picture folder of folder below pictureRoot (folders
// created).  Nothing without image bytes.  Raises EPathRefused for a header
// naming no file or one outside that folder, EStreamError when the file
// cannot be written.
void StorePackedPicture(const std::string& packed, const std::string& pictureRoot, const std::string& folder);

// The packed text of a header and image bytes.
std::string PackPicture(const TRVPictureInfo& info, const std::string& imageBytes);
// The image as JPEG bytes (ERVPictureError for a null image).
std::string EncodeJPEG(const QImage& image, int quality = 90);

// When the image is larger than MaxWidth x MaxHeight, it is shrunk in
// place keeping its proportions (to MaxWidth wide when the width exceeds by
// more, else to MaxHeight high).
void ShrinkGraphic(QImage& graphic, int maxWidth, int maxHeight);
void LimitGraphicSize(QImage& graphic, int maxWidth, int maxHeight);
// A quarter turn: clockwise when flag is set, else counter-clockwise.
void RotateGraphic(QImage& graphic, bool flag);
// True when the trimmed name is "MainPicture" ignoring case.
bool IsMainPictureField(const std::string& name);

}  // namespace rv
