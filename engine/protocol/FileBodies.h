// The bodies of the requests on files and sheets: single files both ways,
// file lists and information, a sheet's files, preference files, the
// system version list, templates, custom sheets and the sheet list
// (BodyFields.h tells how a body is described).  A file time travels as the
// 64-bit value of core/base/FileTime.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/FileList.h"
#include "core/data/SheetList.h"
#include "engine/protocol/CommonBodies.h"

namespace rv {

// ---- 1011, 1012: one file ------------------------------------------------------

struct TRetrieveFileRequest {
  static constexpr std::uint16_t Code = REQUEST_RETRIEVEFILE;
  std::string Name{};        // under the server's root
  std::uint64_t Time = 0;  // of the caller's copy; 0: none, always sent
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Name", Name);
    io.U64("Time", Time);
  }
};

// The reply of 2000 (2003 when the times match carries no file).
struct TRetrieveFileReply {
  std::uint64_t Time = 0;
  TBodyBytes Content{};
  template <class TIo>
  void Fields(TIo& io) {
    io.U64("Time", Time);
    io.Rest("Content", Content);
  }
};

struct TSendFileRequest {
  static constexpr std::uint16_t Code = REQUEST_SENDFILE;
  std::string Name{};
  std::uint64_t Time = 0;
  TBodyBytes Content{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Name", Name);
    io.U64("Time", Time);
    io.Rest("Content", Content);
  }
};

// ---- 1018, 1019: file lists and information --------------------------------------

struct TRetrieveFileListRequest {
  static constexpr std::uint16_t Code = REQUEST_RETRIEVEFILELIST;
  std::string Mask{};
  bool Recurse = false;
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Mask", Mask);
    io.Bool("Recurse", Recurse);
  }
};

struct TFileListReply {
  TRVFileList List{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("List", List);
  }
};

using TRetrieveFileInfoRequest = TNameRequest<REQUEST_RETRIEVEFILEINFO>;

struct TRetrieveFileInfoReply {
  std::string Path{};  // on the server
  std::uint64_t Time = 0;
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Path", Path);
    io.U64("Time", Time);
  }
};

// ---- 1042, 1043: a sheet's files and a preference file ------------------------------

// The versions of the caller's copies of the sheet file (.rvx) and its
// supplement (.suf); 0 for a copy it lacks.
struct TRetrieveFormRequest {
  static constexpr std::uint16_t Code = REQUEST_RETRIEVEFORM;
  std::string SheetName{};
  std::uint64_t Version = 0, Supplement = 0;
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("SheetName", SheetName);
    io.U64("Version", Version);
    io.U64("Supplement", Supplement);
  }
};

struct TFormFile {
  std::string Name{};  // a plain file name
  std::string Bytes{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Name", Name);
    io.Block("Bytes", Bytes);
  }
};

// The reply of 2000: the files newer than the caller's.
struct TRetrieveFormReply {
  std::vector<TFormFile> Files{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Each("Files", Files);
  }
};

// Answered, for 2000, with the file's bytes (TBytesReply).
struct TRetrieveUserPrefsRequest {
  static constexpr std::uint16_t Code = REQUEST_RETRIEVEUSERPREFS;
  std::string FileName{};
  std::int32_t Version = 0;  // the caller's copy's INCREMENTING_VERSION
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("FileName", FileName);
    io.I32("Version", Version);
  }
};

// ---- 1047, 1061, 1068: lists of the system ------------------------------------------

// Answered with one versioned name per line (TLinesReply).
using TRetrieveSystemVersionListRequest = TEmptyRequest<REQUEST_RETRIEVE_SYSTEMVERSIONLIST>;
// Answered with "file|company|name|description" per template (TLinesReply).
using TGetTemplatesRequest = TEmptyRequest<REQUEST_GET_TEMPLATES>;
using TGetQuoteListRequest = TEmptyRequest<REQUEST_GET_QUOTELIST>;

struct TGetQuoteListReply {
  TBodyRef<TRVQuoteInfoList> Sheets{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("Sheets", Sheets);
  }
};

// ---- 1060, 1103, 1104: custom sheets -------------------------------------------------

// Answered, for 2000, with the new sheet's file name (TTextReply).
struct TCreateCustomSheetRequest {
  static constexpr std::uint16_t Code = REQUEST_CREATE_CUSTOMSHEET;
  std::string Template{}, Company{}, Name{}, Description{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Template", Template);
    io.Text("Company", Company);
    io.Text("Name", Name);
    io.Text("Description", Description);
  }
};

struct TRenameCustomSheetRequest {
  static constexpr std::uint16_t Code = REQUEST_RENAME_CUSTOMSHEET;
  std::string SheetName{}, Company{}, Name{}, Description{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("SheetName", SheetName);
    io.Text("Company", Company);
    io.Text("Name", Name);
    io.Text("Description", Description);
  }
};

// Sheet names, each followed by ";".
struct TDeleteSheetsRequest {
  static constexpr std::uint16_t Code = REQUEST_DELETESHEETS;
  std::string Obsolete{}, Deleted{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Obsolete", Obsolete);
    io.Text("Deleted", Deleted);
  }
};

}  // namespace rv
