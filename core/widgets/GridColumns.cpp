#include "core/widgets/GridColumns.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace rv {

void StretchGridColumn(QTableView& view, int column) {
  QHeaderView* header = view.horizontalHeader();
  const int count = header->count();
  if (count == 0) return;
  if (column < 0 || column >= count) column = 0;
  int others = 0;
  for (int c = 0; c < count; ++c)
    if (c != column && !header->isSectionHidden(c)) others += header->sectionSize(c);
  // The cells' area: the row captions and scroll bars are outside it.
  const int width = view.viewport()->width() - 2 - others;
  header->resizeSection(column, std::max(width, header->minimumSectionSize()));
}

}  // namespace rv
