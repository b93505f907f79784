// The bodies of the requests on a database's content: product lists,
// product grids loaded and saved, pictures, addresses, categories, rates and
// the imports (BodyFields.h tells how a body is described).  A grid
// travels in its own binary form (core/data/DataGrid.h), in the class the
// caller holds it in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/Addresses.h"
#include "core/data/Categories.h"
#include "core/data/DataGrid.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductXmlImport.h"
#include "core/data/Products.h"
#include "core/xml/XmlDom.h"
#include "engine/protocol/CommonBodies.h"
#include "platform/text/DateTime.h"

namespace rv {

// ---- 1014, 1075: product lists changed since a time stamp --------------------

struct TRetrieveProductListRequest {
  static constexpr std::uint16_t Code = REQUEST_RETRIEVE_PRODUCTLIST;
  bool Master = false;
  double Since = 0;  // the caller's list's time stamp
  template <class TIo>
  void Fields(TIo& io) {
    io.Bool("Master", Master);
    io.Double("Since", Since);
  }
};

// The reply of 2000 (2002: the list is up to date).
struct TProductListReply {
  TRVProductList List{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("List", List);
  }
};

// A negative time stamp leaves its list out.
struct TRetrieveProductListsRequest {
  static constexpr std::uint16_t Code = REQUEST_RETRIEVE_PRODUCTLISTS;
  double MasterSince = -1, SheetSince = -1;
  template <class TIo>
  void Fields(TIo& io) {
    io.Double("MasterSince", MasterSince);
    io.Double("SheetSince", SheetSince);
  }
};

// Each list asked for comes with its own result, and with the list for 2000.
struct TProductListPart {
  bool Asked = false;  // the request's time stamp is not negative
  std::int32_t Result = 0;
  TRVProductList List{};
  template <class TIo>
  void Fields(TIo& io) {
    if (!Asked) return;
    io.I32("Result", Result);
    if (Result == RESULT_OK) io.Object("List", List);
  }
};

struct TRetrieveProductListsReply {
  TProductListPart Master{}, Sheet{};
  explicit TRetrieveProductListsReply(const TRetrieveProductListsRequest& request) {
    Master.Asked = request.MasterSince >= 0;
    Sheet.Asked = request.SheetSince >= 0;
  }
  template <class TIo>
  void Fields(TIo& io) {
    io.Part("Master", Master);
    io.Part("Sheet", Sheet);
  }
};

// ---- 1020, 1076: product grids loaded -------------------------------------------

// What follows the grids of a load, each part left out by older clients:
// whether pictures come too (true when absent), a date nothing uses, and
// whether every dash code of a model is loaded (its potential assortments).
struct TProductLoadTail {
  bool WithPictures = true;
  double UnusedDate = EncodeDate(2500, 1, 1);
  bool AllDashCodes = false;
  template <class TIo>
  void Fields(TIo& io) {
    if (io.Present(1)) io.Bool("WithPictures", WithPictures);
    if (io.Present(8)) io.Double("UnusedDate", UnusedDate);
    if (io.Present(1)) io.Bool("AllDashCodes", AllDashCodes);
  }
};

// Answered with the loaded grid (TGridReply).
struct TRetrieveProductsRequest {
  static constexpr std::uint16_t Code = REQUEST_RETRIEVEPRODUCTS;
  bool Master = false;
  TBodyRef<TRVDataGrid> Grid{};  // the keys and columns asked for
  TProductLoadTail Tail{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Bool("Master", Master);
    io.Object("Grid", Grid);
    io.Part("Tail", Tail);
  }
};

struct TRetrieveRetailProductsRequest {
  static constexpr std::uint16_t Code = REQUEST_RETRIEVE_RETAIL_PRODUCTS;
  TBodyRef<TRVDataGrid> MasterGrid{}, SheetGrid{};
  TProductLoadTail Tail{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("MasterGrid", MasterGrid);
    io.Object("SheetGrid", SheetGrid);
    io.Part("Tail", Tail);
  }
};

struct TRetrieveRetailProductsReply {
  TBodyRef<TRVDataGrid> MasterGrid{}, SheetGrid{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("MasterGrid", MasterGrid);
    io.Object("SheetGrid", SheetGrid);
  }
};

// ---- 1016, 1029: product grids saved and deleted -----------------------------------

struct TSetProductsRequest {
  static constexpr std::uint16_t Code = REQUEST_SETPRODUCTS;
  bool Master = false;
  std::uint8_t ReplaceRows = 0;  // non-zero: the rows replace the stored ones
  TBodyRef<TRVDataGrid> Grid{};
  std::uint8_t AllowNew = 0;  // non-zero: new products are created; absent from older clients
  template <class TIo>
  void Fields(TIo& io) {
    io.Bool("Master", Master);
    io.U8("ReplaceRows", ReplaceRows);
    io.Object("Grid", Grid);
    if (io.Present(1)) io.U8("AllowNew", AllowNew);
  }
};

// One revised date per row of the saved grid, in row order, without a
// count: the caller knows how many rows it sent.
struct TSetProductsReply {
  std::vector<std::string> Revised{};
  template <class TIo>
  void Fields(TIo& io) {
    for (std::string& text : Revised) io.Text("Revised", text);
  }
  static TSetProductsReply ForRows(int rows) {
    TSetProductsReply reply{};
    reply.Revised.resize(static_cast<std::size_t>(rows < 0 ? 0 : rows));
    return reply;
  }
};

struct TDeleteProductsRequest {
  static constexpr std::uint16_t Code = REQUEST_DELETEPRODUCTS;
  bool Master = false;
  TBodyRef<TRVDataGrid> Grid{};  // the keys
  template <class TIo>
  void Fields(TIo& io) {
    io.Bool("Master", Master);
    io.Object("Grid", Grid);
  }
};

// ---- 1035, 1036, 1117, 1118: pictures -----------------------------------------------

namespace detail {
inline void LoadPictureRecord(TStream& stream, TRVPictureInfo& info) {
  if (info.LoadFromStream(stream) != RESULT_OK) throw EStreamError("The picture record is damaged.");
}
inline void SavePictureRecord(TStream& stream, const TRVPictureInfo& info) { info.SaveToStream(stream); }
}  // namespace detail

struct TSetPictureRequest {
  static constexpr std::uint16_t Code = REQUEST_SETPICTURE;
  TRVPictureInfo Picture{};
  TBodyBytes Data{};  // the picture file's bytes
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("Picture", Picture, detail::SavePictureRecord, detail::LoadPictureRecord);
    io.Rest("Data", Data);
  }
};

struct TDeletePictureRequest {
  static constexpr std::uint16_t Code = REQUEST_DELETEPICTURE;
  TRVPictureInfo Picture{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("Picture", Picture, detail::SavePictureRecord, detail::LoadPictureRecord);
  }
};

// Answered with the pictures' captions (TTextsReply).
struct TEnumMasterPicturesRequest {
  static constexpr std::uint16_t Code = REQUEST_ENUM_MASTER_PICS;
  std::string ModelNumber{}, DashCode{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("ModelNumber", ModelNumber);
    io.Text("DashCode", DashCode);
  }
};

struct TSelectAltPictureRequest {
  static constexpr std::uint16_t Code = REQUEST_SELECT_ALT_PICTURE;
  std::string ModelNumber{}, DashCode{}, Field{};
  std::int32_t Index = 0;
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("ModelNumber", ModelNumber);
    io.Text("DashCode", DashCode);
    io.Text("Field", Field);
    io.I32("Index", Index);
  }
};

// ---- 1025, 1031, 1032, 1037, 1044, 1048: addresses -----------------------------------

struct TRetrieveAddressListsRequest {
  static constexpr std::uint16_t Code = REQUEST_RETRIEVEADDRESSLISTS;
  double CompaniesSince = 0, ContactsSince = 0;
  template <class TIo>
  void Fields(TIo& io) {
    io.Double("CompaniesSince", CompaniesSince);
    io.Double("ContactsSince", ContactsSince);
  }
};

struct TRetrieveAddressListsReply {
  bool HasCompanies = false;
  TRVAddressList Companies{};
  bool HasContacts = false;
  TRVAddressList Contacts{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Bool("HasCompanies", HasCompanies);
    if (HasCompanies) io.Object("Companies", Companies);
    io.Bool("HasContacts", HasContacts);
    if (HasContacts) io.Object("Contacts", Contacts);
  }
};

// Both answered with the grid filled or saved (TGridReply).
using TGetAddressDataRequest = TGridRequest<REQUEST_GETADDRESSDATA>;
using TSetAddressesRequest = TGridRequest<REQUEST_SETADDRESSES>;

// Answered, for a success, with the new address's identifier (TGuidReply).
struct TAddAddressRequest {
  static constexpr std::uint16_t Code = REQUEST_ADD_ADDRESS;
  bool IsCompany = false;
  TGUID Parent{};
  std::string Name{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Bool("IsCompany", IsCompany);
    io.Guid("Parent", Parent);
    io.Text("Name", Name);
  }
};

// Kind 0 is a contact, any other a company.
template <std::uint16_t TCode>
struct TAddressRequest {
  static constexpr std::uint16_t Code = TCode;
  std::uint8_t Kind = 0;
  TGUID Address{};
  template <class TIo>
  void Fields(TIo& io) {
    io.U8("Kind", Kind);
    io.Guid("Address", Address);
  }
};

using TDeleteAddressRequest = TAddressRequest<REQUEST_DELETEADDRESS>;
using TReactivateAddressRequest = TAddressRequest<REQUEST_REACTIVATEADDRESS>;

// ---- 1049-1052: categories ---------------------------------------------------------------

struct TRetrieveCategoriesRequest {
  static constexpr std::uint16_t Code = REQUEST_RETRIEVE_CATEGORIES;
  double Since = 0;
  template <class TIo>
  void Fields(TIo& io) {
    io.Double("Since", Since);
  }
};

// The reply of 2000 (2002: the list is up to date).
struct TRetrieveCategoriesReply {
  TBodyRef<TRVCategoryList> List{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("List", List);
  }
};

using TUpdateCategoriesRequest = TGridRequest<REQUEST_UPDATE_CATEGORIES>;
// Answered with the new category's identifier (TGuidReply).
using TAddCategoryRequest = TNameRequest<REQUEST_ADD_CATEGORY>;
using TDeleteCategoriesRequest = TGridRequest<REQUEST_DELETE_CATEGORIES>;

// ---- 1022, 1030: rates ------------------------------------------------------------------

using TRetrieveRatesRequest = TGridRequest<REQUEST_RETRIEVERATES>;
using TSetRatesRequest = TGridRequest<REQUEST_SETRATES>;

// ---- 1077, 1078: imports -------------------------------------------------------------------

namespace detail {
inline void SaveImportDocument(TStream& stream, const TNorvXMLDom& dom) { dom.SaveToStream(stream, 1); }
inline void LoadImportDocument(TStream& stream, TNorvXMLDom& dom) { dom.LoadFromStream(stream); }
}  // namespace detail

// The addresses' document (compressed) and the category lines.
struct TImportAddressesRequest {
  static constexpr std::uint16_t Code = REQUEST_IMPORT_ADDRESSES;
  std::string Database{};
  TBodyRef<TNorvXMLDom> Document{};
  std::vector<std::string> Categories{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Database", Database);
    io.Object("Document", Document, detail::SaveImportDocument, detail::LoadImportDocument);
    io.Lines("Categories", Categories);
  }
};

// The reply of 2000: how the document's addresses and categories map onto
// the database's.
struct TImportAddressesReply {
  TRVXmlFeedSubList Addresses{}, Categories{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("Addresses", Addresses);
    io.Object("Categories", Categories);
  }
};

struct TImportDataRequest {
  static constexpr std::uint16_t Code = REQUEST_IMPORT_DATA;
  std::string Database{};
  bool Merge = false;
  TBodyRef<TRVDataGrid> Grid{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Database", Database);
    io.Bool("Merge", Merge);
    io.Object("Grid", Grid);
  }
};

}  // namespace rv
