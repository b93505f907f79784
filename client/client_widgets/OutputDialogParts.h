// What the export and print dialogs share: the check list of attachment
// reports and their questions to the user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;

namespace rv {

// One unchecked entry per title.
void FillAttachmentList(QListWidget& list, const std::vector<std::string>& titles);
std::vector<std::string> CheckedAttachments(const QListWidget& list);

class TDialogPrompts;

// A question in the message dialog (font Arial) through prompts (the
// user's when null): two buttons answer mrYes or mrNo, one mrOk.
int AskOutputQuestion(TDialogPrompts* prompts, const std::string& caption, const std::string& text, std::uint8_t kind,
                      const std::vector<std::string>& buttons);

}  // namespace rv
