#include "client/client_widgets/AttachmentList.h"

#include <QListWidget>

namespace rv {

void FillAttachmentList(QListWidget& list, const std::vector<std::string>& titles) {
  list.clear();
  for (const std::string& title : titles) {
    auto* item = new QListWidgetItem(QString::fromStdString(title), &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

std::vector<std::string> CheckedAttachments(const QListWidget& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->checkState() == Qt::Checked) out.push_back(list.item(i)->text().toStdString());
  return out;
}

}  // namespace rv
