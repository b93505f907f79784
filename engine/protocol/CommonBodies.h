// The bodies that many requests share in form: none at all, one name, two
// names, one grid, and the replies of one text, one list of texts, lines,
// bytes, a grid or an identifier
// (BodyFields.h tells how a body is described).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/codes/RequestCodes.h"
#include "core/data/DataGrid.h"
#include "engine/protocol/BodyFields.h"

namespace rv {

template <std::uint16_t TCode>
struct TEmptyRequest {
  static constexpr std::uint16_t Code = TCode;
  template <class TIo>
  void Fields(TIo&) {}
};

template <std::uint16_t TCode>
struct TNameRequest {
  static constexpr std::uint16_t Code = TCode;
  std::string Name{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Name", Name);
  }
};

// A source and a target: a database duplicated or renamed.
template <std::uint16_t TCode>
struct TSourceTargetRequest {
  static constexpr std::uint16_t Code = TCode;
  std::string Source{}, Target{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Source", Source);
    io.Text("Target", Target);
  }
};

// A grid: addresses, categories or rates.
template <std::uint16_t TCode>
struct TGridRequest {
  static constexpr std::uint16_t Code = TCode;
  TBodyRef<TRVDataGrid> Grid{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("Grid", Grid);
  }
};

struct TTextReply {
  std::string Text{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Text", Text);
  }
};

struct TTextsReply {
  std::vector<std::string> Texts{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Texts("Texts", Texts);
  }
};

struct TLinesReply {
  std::vector<std::string> Lines{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Lines("Lines", Lines);
  }
};

struct TBytesReply {
  TBodyBytes Bytes{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Rest("Bytes", Bytes);
  }
};

// The reply of every request that answers one grid.
struct TGridReply {
  TBodyRef<TRVDataGrid> Grid{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object("Grid", Grid);
  }
};

struct TGuidReply {
  TGUID ID{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Guid("ID", ID);
  }
};

}  // namespace rv
