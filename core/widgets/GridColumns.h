// Column widths of the table views that client dialogs show.
#pragma once

class QTableView;

namespace rv {

// Widens or narrows one column so that all columns together fill the view's
// client width less 2 pixels; an index past the last column means column 0.
// A view without columns is left alone.
void StretchGridColumn(QTableView& view, int column);

}  // namespace rv
