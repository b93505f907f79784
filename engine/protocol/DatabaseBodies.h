// The bodies of the requests on whole databases: create, delete, optimise,
// repair, duplicate, rename, quotes deleted, backup and restore archives,
// the XML export, merges, sizes, queries, table names and the quote
// history (BodyFields.h tells how a body is described).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/RecordLists.h"
#include "core/data/Products.h"
#include "engine/protocol/CommonBodies.h"

namespace rv {

// ---- 1007-1009, 1053, 1055, 1057: one or two database names -------------------

using TCreateDatabaseRequest = TNameRequest<REQUEST_CREATEDATABASE>;
// What could not be removed comes back as a text (TTextReply), when any.
using TDeleteDatabaseRequest = TNameRequest<REQUEST_DELETEDATABASE>;
// Answered with the errors found (TTextsReply).
using TOptimizeDatabaseRequest = TNameRequest<REQUEST_OPTIMIZEDATABASE>;
using TRepairDatabaseRequest = TNameRequest<REQUEST_REPAIR_DATABASE>;
using TDuplicateDatabaseRequest = TSourceTargetRequest<REQUEST_DUPLICATE_DATABASE>;
using TRenameDatabaseRequest = TSourceTargetRequest<REQUEST_RENAME_DATABASE>;

struct TDeleteQuotesRequest {
  static constexpr std::uint16_t Code = REQUEST_DELETE_QUOTES;
  std::string Name{};
  std::uint8_t Flags = 0;
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Name", Name);
    io.U8("Flags", Flags);
  }
};

// ---- 1058, 1059: backup and restore ---------------------------------------------

// Mode 1 answers the archive's bytes (TBytesReply); the others leave it on
// the server.  The password protects the archive.
struct TBackupDatabaseRequest {
  static constexpr std::uint16_t Code = REQUEST_BACKUP_DATABASE;
  std::string Name{};
  std::uint8_t Mode = 0;
  std::string Password{};
  std::uint8_t Options = 0;
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Name", Name);
    io.U8("Mode", Mode);
    io.Text("Password", Password);
    io.U8("Options", Options);
  }
};

// Mode 0 names an archive on the server; any other carries the archive.
// Answered, for 2000, with the restore's error text (TBytesReply).
struct TRestoreDatabaseRequest {
  static constexpr std::uint16_t Code = REQUEST_RESTORE_DATABASE;
  std::uint8_t Mode = 0;
  std::string Name{}, Password{};
  std::string ArchiveFile{};
  TBodyBytes Archive{};
  template <class TIo>
  void Fields(TIo& io) {
    io.U8("Mode", Mode);
    io.Text("Name", Name);
    io.Text("Password", Password);
    if (Mode == 0)
      io.Text("ArchiveFile", ArchiveFile);
    else
      io.Rest("Archive", Archive);
  }
};

// ---- 1056: the XML export ----------------------------------------------------------

// With option 1 the document comes back (TBytesReply).
struct TExportMasterRequest {
  static constexpr std::uint16_t Code = REQUEST_EXPORT_MASTER;
  std::string Name{}, Target{};
  std::uint8_t Options = 0;
  std::uint8_t Format = 0;  // the client's concern
  bool HasProducts = false;
  TBodyRef<TRVModelDashList> Products{};  // every product when not given
  std::string DbName{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Name", Name);
    io.Text("Target", Target);
    io.U8("Options", Options);
    io.U8("Format", Format);
    io.Bool("HasProducts", HasProducts);
    if (HasProducts) io.Object("Products", Products);
    io.Text("DbName", DbName);
  }
};

// ---- 1062, 1066: merges and sizes -------------------------------------------------

struct TMergeDatabasesRequest {
  static constexpr std::uint16_t Code = REQUEST_MERGE_DATABASES;
  std::vector<std::string> Sources{};
  std::string Destination{};
  std::uint8_t Mode = 0;
  bool MergeSheets = false;
  template <class TIo>
  void Fields(TIo& io) {
    io.Texts("Sources", Sources);
    io.Text("Destination", Destination);
    io.U8("Mode", Mode);
    io.Bool("MergeSheets", MergeSheets);
  }
};

struct TGetDatabaseSizesRequest {
  static constexpr std::uint16_t Code = REQUEST_GET_DBSIZES;
  TBodyRef<TRVDatabaseSizeList> List{};
  std::uint8_t Options = 0;
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("List", List);
    io.U8("Options", Options);
  }
};

struct TGetDatabaseSizesReply {
  TBodyRef<TRVDatabaseSizeList> List{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("List", List);
  }
};

// ---- 1097, 1098, 1102, 1122: queries, fields, tables, history ----------------------

struct TRunQueryRequest {
  static constexpr std::uint16_t Code = REQUEST_RUN_QUERY;
  std::string Database{}, Sql{};
  template <class TIo>
  void Fields(TIo& io) {
    io.WordText("Database", Database);
    io.WordText("Sql", Sql);
  }
};

// Answered with a grid of the products' standard fields (TGridReply).
struct TGetStandardFieldsRequest {
  static constexpr std::uint16_t Code = REQUEST_GET_STANDARDFIELDS;
  TBodyRef<TRVModelDashList> Products{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("Products", Products);
  }
};

// Answered with the names (TTextsReply).
using TGetTableNamesRequest = TNameRequest<REQUEST_GETTABLENAMES>;

struct TUpdateHistoryRequest {
  static constexpr std::uint16_t Code = REQUEST_UPDATE_HISTORY;
  std::vector<std::string> Databases{};
  template <class TIo>
  void Fields(TIo& io) {
    io.WordTexts("Databases", Databases);
  }
};

}  // namespace rv
