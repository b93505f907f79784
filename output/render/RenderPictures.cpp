/*
 * Turns a slot's text into a picture ready to place, either directly or through the cache. Both
 * ways decode the text first and then shrink the image to the slot's limit. The cache saves the
 * shrinking, not the decoding, since it needs the decoded image's key to look up an entry. A text
 * that yields no picture gives a result with Found false instead of an error.
 */
#include "output/render/RenderPictures.h"

#include <algorithm>
#include <exception>

#include "core/pictures/Pictures.h"
#include "sheets/controls/SheetEnvironment.h"

namespace rv {

namespace {

// The picture a packed text holds, or the file its header names, read
// only inside the sheet's picture folder.  False when there is none or it
// cannot be read.
bool LoadRenderPicture(const std::string& text, const SheetEnvironment& env, TRVPicture& picture,
                       TRVPictureInfo& info) {
  try {
    int result = LoadPictureFromPackedData(text, picture, &info);
    // Only this result leads on to the file named by the header; other nonzero results count as no
    // picture.
    if (result == -3) {
      std::string jpeg;
      if (LoadJPEGFromPackedData(text, jpeg, env.PictureFolder, env.PictureDatabase) != 0 || jpeg.empty())
        return false;
      picture.Graphic = QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()));
      picture.Format = "JPEG";
      picture.Encoded = std::move(jpeg);
      result = picture.Graphic.isNull() ? -1 : 0;
    }
    return result == 0 && !picture.Graphic.isNull();
  } catch (const std::exception&) {
    return false;  // unreadable pictures are left out
  }
}

TSlotPicture FitToSlot(TRVPicture picture, const TRVPictureInfo& info, int side) {
  TSlotPicture slot;
  const QSize before = picture.Graphic.size();
  LimitGraphicSize(picture.Graphic, side, side);
  slot.Found = true;
  // The encoded bytes are kept only while they match the image. A 1600 by 1200 JPEG limited to
  // 1200 is shrunk, so its bytes are dropped.
  if (picture.Graphic.size() == before && picture.Format == "JPEG") slot.Jpeg = std::move(picture.Encoded);
  slot.Graphic = std::move(picture.Graphic);
  slot.Info = info;
  return slot;
}

}  // namespace

TSlotPicture LoadSlotPicture(const std::string& text, const SheetEnvironment& env, int side) {
  TRVPicture picture;
  TRVPictureInfo info;
  if (!LoadRenderPicture(text, env, picture, info)) return {};
  return FitToSlot(std::move(picture), info, side);
}

// The reference points at the front entry or the shared empty picture. Use it before the next Get,
// which may move, replace or relabel that entry.
const TSlotPicture& TRenderPictureCache::Get(const std::string& text, const SheetEnvironment& env, int side) {
  TRVPicture picture;
  TRVPictureInfo info;
  if (!LoadRenderPicture(text, env, picture, info)) return none_;
  const long long key = picture.Graphic.cacheKey();
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const TEntry& e) { return e.ImageKey == key && e.Side == side; });
  if (it != entries_.end()) {
    // Moves the hit to the front and keeps the order of the rest: with a, b, c and a hit on c the
    // order becomes c, a, b. The last entry is thus the one unused for longest.
    if (it != entries_.begin()) std::rotate(entries_.begin(), it, it + 1);
  } else {
    if (entries_.size() >= kEntries) entries_.pop_back();
    entries_.push_front(TEntry{key, side, FitToSlot(std::move(picture), info, side)});
  }
  // Set on a hit as well, because two texts can share an image and still have different headers.
  entries_.front().Picture.Info = info;
  return entries_.front().Picture;
}

}  // namespace rv
