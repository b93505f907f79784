// The pictures a document's pages show, remembered so that a picture
// several pages show is written once, as an image object each of them
// draws by name, while a picture only one page shows stays an inline image
// of that page.
//
// A page that shows a picture first cannot know whether a later page shows
// it again, so the document holds such a page back (see TPDFDocument's
// PictureWindow).  A picture is remembered for a window of pages after the
// page that last showed it: shown again within it, it is shared; once the
// window has passed with a single showing, it is decided inline and its
// page can be written.  What is remembered is bounded by the window, not
// by the length of the document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/pdf/PdfImages.h"

namespace rv {

class TNgPicture;

struct TPDFPicture {
  TPDFImage Image;          // the form the file holds
  std::string Jpeg;         // the bytes it was shown with, for a JPEG picture
  long long ImageKey = 0;   // the image's identity, for a picture without JPEG bytes
  long LastPage = 0;        // the page that last showed it
  int Showings = 0;
  std::int32_t Object = -1; // its image object, once shared
  int Name = -1;            // the object's resource name: "/Im<Name>"
  bool Inline = false;      // decided: each page that showed it holds it inline
};
using TPDFPictureRef = std::shared_ptr<TPDFPicture>;

class TPDFPictureTable {
public:
  // The picture page shows: a remembered one (its showing counted) or a
  // new one in the form the file is to hold (PDFImageOf).
  TPDFPictureRef Show(const TNgPicture& picture, long page);
  // Forgets the pictures not shown within the window before page; those
  // never shared are decided inline.
  void Expire(long page, int window);
  // Decides every picture not shared inline and forgets all (the end of
  // the document).
  void DecideAll();
  void Clear() { recent_.clear(); }

private:
  std::vector<TPDFPictureRef> recent_;
};

}  // namespace rv
