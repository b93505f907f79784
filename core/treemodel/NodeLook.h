// How a node is drawn, decided by the tree models and painted by the views:
// a row background, the text in coloured pieces, the font style, an image
// and a frame.  Colours are $00BBGGRR values.
#pragma once

#include <string>
#include <vector>

#include "core/data/Products.h"

namespace rv {

// The tree colours.
inline constexpr TColor kTreeSelectedRowColor = 0x00FDF9F4;
inline constexpr TColor kTreeCloseoutRowColor = 0x00E0E0FF;
inline constexpr TColor kTreeInactiveRowColor = 0x00FFE0E0;
inline constexpr TColor kTreeReviewMissingColor = 0x000000FF;
inline constexpr TColor kTreeReviewOtherColor = 0x0000FFFF;
inline constexpr TColor kTreeNavy = 0x00800000;
inline constexpr TColor kTreeGrey = 0x00808080;
inline constexpr TColor kTreeRed = 0x000000FF;
inline constexpr TColor kTreeBlack = 0x00000000;
inline constexpr TColor kTreeWhite = 0x00FFFFFF;
inline constexpr TColor kTreeSilver = 0x00C0C0C0;

struct TRVTextPiece {
  std::string Text;
  TColor Color = kTreeBlack;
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
