// The check list of attachment reports both output dialogs show.
#pragma once

#include <string>
#include <vector>

class QListWidget;

namespace rv {

// One unchecked entry per title.
void FillAttachmentList(QListWidget& list, const std::vector<std::string>& titles);
std::vector<std::string> CheckedAttachments(const QListWidget& list);

}  // namespace rv
