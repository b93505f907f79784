#include "output/pdf/PdfFontSubset.h"

#include <hb-subset.h>
#include <hb.h>

#include <cstdint>
#include <memory>

#include "platform/fonts/FontMetrics.h"
#include "platform/stream/Stream.h"
#include "platform/text/CodePage.h"

namespace rv {

namespace {

struct TBlobFree {
  void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct TFaceFree {
  void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct TInputFree {
  void operator()(hb_subset_input_t* i) const { hb_subset_input_destroy(i); }
};
using TBlob = std::unique_ptr<hb_blob_t, TBlobFree>;
using TFace = std::unique_ptr<hb_face_t, TFaceFree>;
using TInput = std::unique_ptr<hb_subset_input_t, TInputFree>;

bool HasTable(hb_face_t* face, hb_tag_t tag) {
  TBlob table(hb_face_reference_table(face, tag));
  return hb_blob_get_length(table.get()) > 0;
}

// A PDF reader maps a simple font's codes through the cmap and draws the
// outlines at the widths the dictionary gives: the layout tables (and the
// hinting, which readers scaling glyphs to any size do not run) only make
// the file larger.
void DropUnusedTables(hb_subset_input_t* input) {
  hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "DSIG", "hdmx", "LTSH", "VDMX"})
    hb_set_add(drop, hb_tag_from_string(tag, 4));
}

}  // namespace

std::string TrueTypeSubset(const TFontFaceInfo& info, const TPDFCodeSet& codes) {
  const std::string file = ReadWholeFile(info.File);
  // The blob only borrows the bytes: everything made from it goes before
  // they do.
  TBlob blob(hb_blob_create(file.data(), static_cast<unsigned>(file.size()), HB_MEMORY_MODE_READONLY, nullptr,
                            nullptr));
  TFace face(hb_face_create(blob.get(), static_cast<unsigned>(info.FaceIndex)));
  if (!HasTable(face.get(), HB_TAG('g', 'l', 'y', 'f'))) return {};
  TInput input(hb_subset_input_create_or_fail());
  if (!input) return {};
  hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
  for (int code = 32; code < 256; ++code)
    if (codes.test(static_cast<std::size_t>(code)))
      hb_set_add(unicodes, Win1252ToCodePoint(static_cast<unsigned char>(code)));
  hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING);
  DropUnusedTables(input.get());
  TFace subset(hb_subset_or_fail(face.get(), input.get()));
  if (!subset) return {};
  TBlob bytes(hb_face_reference_blob(subset.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(bytes.get(), &length);
  return length ? std::string(data, length) : std::string();
}

std::string SubsetTag(std::string_view baseName, const TPDFCodeSet& codes) {
  // FNV-1a over the name and the code bits.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  const auto add = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  };
  for (char c : baseName) add(static_cast<unsigned char>(c));
  for (std::size_t code = 0; code < codes.size(); code += 8) {
    unsigned char byte = 0;
    for (std::size_t bit = 0; bit < 8; ++bit)
      if (codes.test(code + bit)) byte |= static_cast<unsigned char>(1u << bit);
    add(byte);
  }
  std::string tag(6, 'A');
  for (char& letter : tag) {
    letter = static_cast<char>('A' + hash % 26);
    hash /= 26;
  }
  return tag;
}

}  // namespace rv
