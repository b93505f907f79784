// The bodies of the briefcase's synchronisation: the copy uploaded and
// compared with the server's database, the chosen products brought over,
// and one product seen on both sides (BodyFields.h tells how a body is
// described).  A token names the uploaded copy: three digits giving the
// database name's length, the name, then the comparison's own part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/Addresses.h"
#include "core/data/Categories.h"
#include "core/data/DataGrid.h"
#include "core/data/FileList.h"
#include "core/data/Products.h"
#include "engine/protocol/CommonBodies.h"

namespace rv {

// ---- 1063: the copy uploaded and compared ------------------------------------

// The briefcase's pictures and its database folder as an archive.
struct TSyncPrepareRequest {
  static constexpr std::uint16_t Code = REQUEST_SYNC_PREPARE;
  std::string Name{};  // the database's
  TRVFileList Pictures{};
  TBodyBytes Archive{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Name", Name);
    io.Object("Pictures", Pictures);
    io.Rest("Archive", Archive);
  }
};

// The address and category lists of one side, as the engine writes them
// while it holds that side's lock.
struct TSyncSideLists {
  TBodyRef<TRVAddressList> Companies{}, Contacts{};
  TBodyRef<TRVCategoryList> Categories{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("Companies", Companies);
    io.Object("Contacts", Contacts);
    io.Object("Categories", Categories);
  }
};

// The token always; the comparison only for 2000 (2016, a database the
// server did not know, was taken whole).
struct TSyncPrepareReply {
  bool Compared = false;  // the result is 2000
  std::string Token{};
  TBodyRef<TRVProductList> Conflicts{}, BriefcaseOnly{};
  TBodyPart<TSyncSideLists> Briefcase{}, Server{};
  TBodyRef<TRVFileList> PicturesMissing{}, PicturesDiffering{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Token", Token);
    if (!Compared) return;
    io.Object("Conflicts", Conflicts);
    io.Object("BriefcaseOnly", BriefcaseOnly);
    io.Part("Briefcase", Briefcase);
    io.Part("Server", Server);
    io.Object("PicturesMissing", PicturesMissing);
    io.Object("PicturesDiffering", PicturesDiffering);
  }
};

// ---- 1064, 1065: products brought over, one product on both sides -------------

// The chosen products and an archive of their pictures.
struct TSyncExecuteRequest {
  static constexpr std::uint16_t Code = REQUEST_SYNC_EXECUTE;
  std::string Token{};
  TBodyRef<TRVProductList> Products{};
  TBodyBytes Pictures{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Token", Token);
    io.Object("Products", Products);
    io.Rest("Pictures", Pictures);
  }
};

struct TSyncViewItemRequest {
  static constexpr std::uint16_t Code = REQUEST_SYNC_VIEWITEM;
  std::string Token{};
  TRVProduct Product{};
  std::vector<std::string> PictureFields{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Token", Token);
    io.Object("Product", Product);
    io.Texts("PictureFields", PictureFields);
  }
};

struct TSyncViewItemReply {
  TBodyRef<TRVDataGrid> BriefcaseGrid{}, ServerGrid{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("BriefcaseGrid", BriefcaseGrid);
    io.Object("ServerGrid", ServerGrid);
  }
};

}  // namespace rv
