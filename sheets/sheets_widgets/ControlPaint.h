// What the control views show alike: a model colour on screen, the text
// alignment of an edit, the pop-up marker of the kinds that open a list,
// and the bounds, hint and visibility every view reads from its model.
#pragma once

#include <QColor>
#include <QPoint>

#include "sheets/controls/RVControlBase.h"
#include "sheets/controls/RVControls.h"

class QPainter;
class QWidget;

namespace rv {

QColor ShownColor(TColor color);
Qt::Alignment ShownAlignment(TRvcAlignment alignment);

// The marker: a 6 x 6 downward triangle with its top left corner at the
// point, in the background less $1F1F1F.
constexpr int kPopupMarkerSize = 6;
void PaintPopupMarker(QPainter& painter, const QPoint& topLeft, const QColor& background);

// The model's bounds, its hint (when it shows hints) and its visibility.
void ShowPlacement(QWidget& view, const TRvcControl& model);

}  // namespace rv
