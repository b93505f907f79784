// The pictures of a sheet's picture slots: the picture a slot's text holds
// (packed picture data, or a header naming a file inside the sheet's
// picture folder), decoded and shrunk to the slot's pixel limit; and a
// cache for a job that renders the same sheet for product after product,
// so that a picture many products share is shrunk once and comes out as
// the very same image each time (a PDF writes it once).
#pragma once

#include <QImage>
#include <cstddef>
#include <deque>
#include <string>

#include "core/data/PictureInfo.h"

namespace rv {

struct SheetEnvironment;

struct TSlotPicture {
  bool Found = false;  // the text holds a picture that could be read
  QImage Graphic;      // at most side pixels wide and high
  std::string Jpeg;    // the JPEG bytes when they still describe Graphic, else empty
  TRVPictureInfo Info;
};

// Decodes the text's picture; unreadable pictures are not found.
TSlotPicture LoadSlotPicture(const std::string& text, const SheetEnvironment& env, int side);

// The last pictures met, by the image decoded and the slot size: the
// decoding itself is saved by a TPictureDecodeMemo (core/pictures), which
// gives the same image for the same bytes.  The picture handed out holds
// the text's own header.  Not safe to share between threads.
class TRenderPictureCache {
public:
  const TSlotPicture& Get(const std::string& text, const SheetEnvironment& env, int side);

private:
  // A job shows a few pictures per product; distinct pictures are each
  // shrunk once anyway, so a few entries hold what repeats.
  static constexpr std::size_t kEntries = 8;
  struct TEntry {
    long long ImageKey = 0;
    int Side = 0;
    TSlotPicture Picture;
  };
  std::deque<TEntry> entries_;  // the most recent first
  TSlotPicture none_;
};

}  // namespace rv
