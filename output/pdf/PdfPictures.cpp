/*
 * Keeps recently shown pictures in a list, so that repeated showings share one TPDFPicture. Show
 * finds or adds the entry, counts the showing and stamps the page; Expire and DecideAll drop
 * entries, marking those without an Object as inline. Holders of a returned reference see that
 * decision in the shared entry.
 */
#include "output/pdf/PdfPictures.h"

#include <algorithm>

#include "core/pagemodel/NgPicture.h"

namespace rv {

namespace {

bool IsJpeg(const TNgPicture& picture) { return picture.Format() == "JPEG" && !picture.Data().empty(); }

// The same picture: the same JPEG bytes, or the very image (an image copied
// without a change keeps its key).
bool Shows(const TPDFPicture& known, const TNgPicture& picture) {
  if (IsJpeg(picture)) return known.Jpeg == picture.Data();
  return known.Jpeg.empty() && known.ImageKey == picture.Image().cacheKey();
}

}  // namespace

TPDFPictureRef TPDFPictureTable::Show(const TNgPicture& picture, long page) {
  auto it = std::find_if(recent_.begin(), recent_.end(), [&](const TPDFPictureRef& p) { return Shows(*p, picture); });
  TPDFPictureRef shown;
  if (it != recent_.end()) {
    shown = *it;
  } else {
    shown = std::make_shared<TPDFPicture>();
    const bool jpeg = IsJpeg(picture);
    shown->Image = PDFImageOf(picture.Image(), jpeg ? &picture.Data() : nullptr);
    if (jpeg) shown->Jpeg = picture.Data();
    else shown->ImageKey = picture.Image().cacheKey();
    recent_.push_back(shown);
  }
  ++shown->Showings;
  shown->LastPage = page;
  return shown;
}

void TPDFPictureTable::Expire(long page, int window) {
  // With a window of 3, a picture last shown on page 5 is kept at page 8 and dropped at page 9.
  const auto passed = [&](const TPDFPictureRef& p) { return page - p->LastPage > window; };
  // Marking comes before erasing, because the table gives up its references below.
  for (const TPDFPictureRef& p : recent_)
    if (passed(p) && p->Object < 0) p->Inline = true;
  recent_.erase(std::remove_if(recent_.begin(), recent_.end(), passed), recent_.end());
}

void TPDFPictureTable::DecideAll() {
  for (const TPDFPictureRef& p : recent_)
    if (p->Object < 0) p->Inline = true;
  recent_.clear();
}

}  // namespace rv
