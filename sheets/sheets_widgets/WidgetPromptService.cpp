/*
 * Translates a prompt request into the options of the message dialog and returns that dialog's
 * answer from Ask.
 */
#include "sheets/sheets_widgets/WidgetPromptService.h"

#include "core/widgets/QtText.h"

namespace rv {

namespace {

TAlignment DialogAlignment(TPromptAlignment alignment) {
  switch (alignment) {
    case TPromptAlignment::Right: return taRightJustify;
    case TPromptAlignment::Center: return taCenter;
    case TPromptAlignment::Left: break;
  }
  // Reached by Left, and by a value outside the enum.
  return taLeftJustify;
}

}  // namespace

TMessageDlgOptions MessageDlgOptionsFor(const TPromptRequest& request) {
  TMessageDlgOptions options;
  options.Msg = request.Text;
  options.Captions = request.ButtonCaptions;
  options.Results = request.ModalResults;
  // Passed on by number, so the request's kinds must count as the dialog's do.
  options.Kind = static_cast<std::uint8_t>(request.Kind);
  options.Caption = request.Caption;
  options.Alignment = DialogAlignment(request.Alignment);
  options.FontName = request.FontName;
  // Without a picture Graphic keeps its default; a file that cannot be loaded gives a null pixmap,
  // not an error.
  if (!request.Picture.empty()) options.Graphic = QPixmap(ToQString(request.Picture));
  return options;
}

int TWidgetPromptService::Ask(const TPromptRequest& request) { return CustomMessageDlg(MessageDlgOptionsFor(request)); }

}  // namespace rv
