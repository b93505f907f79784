// The prompt service of sheets on screen: every question of the sheet's
// controls asked with the system's message dialog.
#pragma once

#include "core/widgets/MessageDialog.h"
#include "sheets/controls/SheetEnvironment.h"

namespace rv {

// The dialog's options for a question: text, buttons and their results,
// kind, caption, alignment, font and picture as the question gives them.
TMessageDlgOptions MessageDlgOptionsFor(const TPromptRequest& request);

class TWidgetPromptService : public IPromptService {
public:
  int Ask(const TPromptRequest& request) override;
};

}  // namespace rv
