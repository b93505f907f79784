/*
 * Fills and reads back a check list of attachment titles, and puts one- or two-button questions to
 * the user. The list widget itself holds the check marks, so nothing is stored here.
 */
#include "client/client_widgets/OutputDialogParts.h"

#include <QListWidget>

#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageKinds.h"

namespace rv {

void FillAttachmentList(QListWidget& list, const std::vector<std::string>& titles) {
  list.clear();
  for (const std::string& title : titles) {
    auto* item = new QListWidgetItem(QString::fromStdString(title), &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An item gets a check box only once it has a check state, so even the unchecked state must be
    // set.
    item->setCheckState(Qt::Unchecked);
  }
}

std::vector<std::string> CheckedAttachments(const QListWidget& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->checkState() == Qt::Checked) out.push_back(list.item(i)->text().toStdString());
  return out;
}

int AskOutputQuestion(TDialogPrompts* prompts, const std::string& caption, const std::string& text, std::uint8_t kind,
                      const std::vector<std::string>& buttons) {
  TMessageDlgOptions options;
  options.Msg = text;
  options.Caption = caption;
  options.Kind = kind;
  options.Captions = buttons;
  // Results pair with captions by position: the first of two buttons answers mrYes, the second
  // mrNo.
  options.Results = buttons.size() == 2 ? std::vector<int>{mrYes, mrNo} : std::vector<int>{mrOk};
  return (prompts ? *prompts : UserPrompts()).Message(options);
}

}  // namespace rv
