/*
 * Works out captions and colours for two combo boxes as plain data. Each function starts from the
 * default look and changes only what differs.
 */
#include "core/treemodel/ComboLook.h"

#include "core/base/TextFields.h"
#include "core/treemodel/ProductTexts.h"

namespace rv {

TRVComboLook RetailerComboLook(const TRVQuoteInfo& sheet, bool showCompany) {
  TRVComboLook look;
  look.Caption = "  " + DoubleAmpersands(showCompany ? sheet.GetCaption() : Norv_ProperCase(sheet.Name));
  return look;
}

TRVComboLook ProductComboLook(const TRVProduct* product, bool treeHasNodes) {
  TRVComboLook look;
  // Tested before the product, because an empty tree has no product either and needs its own red
  // text.
  if (!treeHasNodes) {
    look.Caption = "No Products Created";
    look.FontColor = clRed;
    return look;
  }
  if (!product) {
    look.Caption = "No Product Selected";
    look.FontColor = clBlack;
    return look;
  }
  if (product->HighlightColor != clNone) look.Color = product->HighlightColor;
  // Comes after the highlight, so an inactive or closeout colour replaces the product's own.
  if (product->GetProductStatus() == kProductStatusInactive) {
    look.Color = kTreeInactiveRowColor;
    look.StrikeOut = true;
  } else if (product->GetProductStatus() == kProductStatusCloseout) {
    look.Color = kTreeCloseoutRowColor;
  }
  look.Caption = "  " + DoubleAmpersands(ProductNodeText(*product));
  return look;
}

}  // namespace rv
