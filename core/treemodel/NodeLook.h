// How a node is drawn, decided by the tree models and painted by the views:
// a row background, the text in coloured pieces, the font style, an image
// and a frame.  Colours are $00BBGGRR values.
#pragma once

#include <string>
#include <vector>

#include "core/base/Colors.h"

namespace rv {

// The row colours of the trees; the text colours are the standard ones.
inline constexpr TColor kTreeSelectedRowColor = 0x00FDF9F4;
inline constexpr TColor kTreeCloseoutRowColor = 0x00E0E0FF;
inline constexpr TColor kTreeInactiveRowColor = 0x00FFE0E0;

struct TRVTextPiece {
  std::string Text;
  TColor Color = clBlack;
  friend bool operator==(const TRVTextPiece&, const TRVTextPiece&) = default;
};

struct TRVNodeLook {
  TColor Background = clNone;  // clNone: the tree's own colour
  std::vector<TRVTextPiece> Pieces;
  bool Bold = false;
  bool StrikeOut = false;
  int ImageIndex = -1;         // -1: no image
  bool Frame = false;          // a silver one-pixel frame inside the cell

  std::string Text() const {
    std::string text;
    for (const auto& piece : Pieces) text += piece.Text;
    return text;
  }
};

}  // namespace rv
