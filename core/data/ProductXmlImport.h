// TRVXmlFeeder: reads product XML (a database export or an outside feed)
// into product grids.  The file is never held whole: products are read one
// at a time while the reader streams through it, each into a small
// one-product tree that the import reuses from product to product, and
// imported into the grid by the same rules as ImportProductNode (which batch
// files use, for their master overrides).
//
// The client's database import runs: ReadDatabaseName; optionally a first
// pass to list the products; ReadAddressesAndCategories, whose addresses
// and category names the engine turns into substitution lists; then
// ImportProducts in chunks of MaxRows rows, each chunk saved before the
// next.  ImportProducts rereads the file from its start for every chunk
// (it skips the products before it); ImportProductChunks reads the file
// once and hands each chunk to the caller as it fills, so a chunked import
// stays linear in the file size.
//
// Threads: an importer works on the thread that calls it and never serves
// an event queue; OnReadProgress is called on that thread.
// ImportProductChunksAsync runs the whole import on a worker thread so that
// a window never waits for it.  One importer serves one thread at a time.
//
// Outside input is handled as data only: element names become column names
// only when they are plain identifiers; a picture is fetched only from an
// http or https address (through the picture handler, which limits time and
// size and may be switched off) or read from a path inside the picture
// folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Guid.h"
#include "core/base/RecordLists.h"
#include "core/xml/XmlDom.h"
#include "platform/stream/Stream.h"

namespace rv {

class TRVPictureInfo;
class TRVProductDataGrid;
class TRVProductRowWriter;
struct TRVImportColumnCache;

struct TRVXMLSub {
  std::string Key;
  TGUID ID;
};

// Keys (identifier texts of a file's companies and contacts, or category
// names) to GUIDs of this database, compared ignoring case.
// Stream form: int32 count, then per entry the key as a word string and the
// GUID as 16 bytes.
class TRVXmlFeedSubList : public TvknRecordList<TRVXMLSub> {
public:
  // Replaces the GUID of an existing key or appends the pair.
  int Add(const std::string& key, const TGUID& id);
  // The all-zero GUID when the key is absent.
  TGUID Lookup(const std::string& key) const;
  int IndexOf(const std::string& key) const;
  void SetGUID(int index, const TGUID& id) { At(index).ID = id; }
  void SaveToStream(TStream& stream) const;
  // Clears first; counts and lengths are checked (EStreamError).
  void LoadFromStream(TStream& stream);
};

// The picture side of the import: decoding, shrinking and packing images
// and fetching them from the web, which a headless picture library
// provides (core/pictures).  Errors decoding an image raise.
class TRVImportPictureHandler {
public:
  virtual ~TRVImportPictureHandler() = default;
  // The packed picture text of a local image file.
  virtual std::string PackPictureFile(const std::string& path, const TRVPictureInfo& info) = 0;
  // The packed picture text of the image at an http or https address;
  // nothing when the fetch fails, is refused or downloads are off.
  virtual std::optional<std::string> FetchPicture(const std::string& url, const TRVPictureInfo& info) = 0;
};

// A text of product XML as the import stores it, by its element: digits
// only for bar codes, unisex as "both", yes/no flags as "y" or "n".
std::string AdjustProductXmlText(std::string_view element, const std::string& text);

// True for a plain identifier (a letter or "_", then letters, digits and
// "_", at most 128 bytes): the only element names that become column names.
bool IsSafeColumnName(std::string_view name);

class TRVXmlFeeder {
public:
  TRVXmlFeeder();
  ~TRVXmlFeeder();
  TRVXmlFeeder(const TRVXmlFeeder&) = delete;
  TRVXmlFeeder& operator=(const TRVXmlFeeder&) = delete;

  // Fired at the start of every Product and Address element: the element
  // name followed by a blank and each attribute value, and the stream's
  // position and size.
  std::function<void(const std::string& text, std::int64_t position, std::int64_t size)> OnReadProgress;
  // Pictures named in the file are skipped when no handler is set.
  TRVImportPictureHandler* Pictures = nullptr;

  // The DBName of the first RVDatabase element, "" when the file has none
  // (never the name an earlier call read).
  std::string ReadDatabaseName(TStream& stream);
  // Empties addresses, gives it one child "Addresses" holding the file's
  // Address elements (sorted), and fills categoryNames with the distinct
  // category names of the products (sorted, once each ignoring case).
  void ReadAddressesAndCategories(TStream& stream, TNorvXMLDom& addresses, std::vector<std::string>& categoryNames);
  // Skips skip products, imports the following ones into grid and stops
  // after the product that brings the grid to maxRows rows (after one
  // product when maxRows <= 0).  pictureFolder is the folder local picture
  // paths are taken relative to.  Answers the products imported by this
  // call.  Reader errors and picture decoding errors pass out.
  int ImportProducts(TStream& stream, const TRVXmlFeedSubList& addressSubs, const TRVXmlFeedSubList& categorySubs,
                     TRVProductDataGrid& grid, int skip, int maxRows, const std::string& pictureFolder);
  // Reads the whole stream from its position once: every maxRows products
  // (at least 1) the grid is handed to onChunk and cleared for the next
  // chunk; the last, smaller chunk is handed over when not empty.  Answers
  // the products imported.
  int ImportProductChunks(TStream& stream, const TRVXmlFeedSubList& addressSubs,
                          const TRVXmlFeedSubList& categorySubs, TRVProductDataGrid& grid, int maxRows,
                          const std::string& pictureFolder,
                          const std::function<void(TRVProductDataGrid& chunk)>& onChunk);
  // Imports one Product element; an empty model number takes the node's
  // ModelNumber and DashCode attributes.  Outside ImportProducts there are
  // no substitution lists: identifiers and category texts are kept as they
  // stand.
  void ImportProductNode(const TNorvXMLNode& node, TRVProductDataGrid& grid, const std::string& modelNumber,
                         const std::string& dashCode);

  // Ends a running import after the current product (any thread); the
  // next call starts afresh.
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }
  // Pictures the last calls refused (a scheme other than http/https, a path
  // outside the picture folder, a file that is not there).
  int RefusedPictures() const { return refusedPictures_; }

private:
  struct CallScope;
  int Collect(TStream& stream, TRVProductDataGrid& grid, int skip, int maxRows,
              const std::function<bool(TRVProductDataGrid&)>& onFull);
  // One product's rules, over a DOM node (ImportProductNode) or the light
  // tree a streaming import reuses for every product (see the source).
  template <typename TNode>
  void ImportProduct(const TNode& node, TRVProductDataGrid& grid, const std::string& modelNumber,
                     const std::string& dashCode);
  template <typename TNode>
  void ImportPicture(const TNode& child, TRVProductDataGrid& grid, TRVProductRowWriter& w, const std::string& model,
                     const std::string& dash, bool packed);
  void Progress(const std::string& name, const TNorvXMLAttributeList* attrs, std::int64_t pos, std::int64_t size);

  std::string databaseName_;
  const TRVXmlFeedSubList* addressSubs_ = nullptr;
  const TRVXmlFeedSubList* categorySubs_ = nullptr;
  std::string pictureFolder_;
  std::unique_ptr<TRVImportColumnCache> columnCache_;  // only during a streaming import
  std::atomic<bool> cancelled_{false};
  std::atomic<int> refusedPictures_{0};
};

// Runs ImportProductChunks on a worker thread; every argument must outlive
// the future, and onChunk and the progress call-back are called on the
// worker.  The future answers the products imported or passes the error on.
std::future<int> ImportProductChunksAsync(TRVXmlFeeder& feeder, TStream& stream,
                                          const TRVXmlFeedSubList& addressSubs,
                                          const TRVXmlFeedSubList& categorySubs, TRVProductDataGrid& grid,
                                          int maxRows, const std::string& pictureFolder,
                                          std::function<void(TRVProductDataGrid& chunk)> onChunk);

}  // namespace rv
