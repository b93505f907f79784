// The one message and question dialog of the system.
//
// Every caller fills a TMessageDlgOptions (only what differs from the
// defaults) and calls CustomMessageDlg or CustomHTMLMessageDlg, which show
// the dialog modally and answer the modal result of the button pressed (2,
// Cancel, when the dialog is closed).  Outside text placed into Msg must be
// escaped first: EscapeMarkupText for the mark-up, EscapeHtmlText for HTML.
//
// Without a GUI (no QApplication, or a call off the GUI thread) nothing is
// shown: the message goes to the program's log (the trace sink) and the
// answer is 2, as if the dialog had been closed.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <cstdint>
#include <string>
#include <vector>

#include "core/widgets/MarkupText.h"
#include "core/widgets/MessageKinds.h"

class QLabel;

namespace rv {

class TColorButton;
class TFormattedLabel;

struct TMessageDlgOptions {
  std::string Msg;                    // line mark-up, or HTML for CustomHTMLMessageDlg
  std::vector<std::string> Captions;  // one button per caption, left to right
  std::vector<int> Results;           // modal result per button; 0 beyond the end
  std::uint8_t Kind = mkInformation;  // chooses the icon and the "*" caption
  std::string Caption = "*";          // "*" takes the kind's caption
  TAlignment Alignment = taLeftJustify;
  std::string FontName = "Arial";     // Arial when the font is not installed
  QPixmap Graphic;                    // shown in place of the kind's icon when not null
  int HtmlWidth = 300;                // width of the HTML text area
};

int CustomMessageDlg(const TMessageDlgOptions& options);
// The same with the mark-up text, buttons and kind given in order, for the
// common short call.
int CustomMessageDlg(const std::string& msg, const std::vector<std::string>& captions,
                     const std::vector<int>& results, std::uint8_t kind, const std::string& caption = "*");
int CustomHTMLMessageDlg(const TMessageDlgOptions& options);

// The dialog itself; CustomMessageDlg builds one per call.
class TdlgCustom : public QDialog {
  Q_OBJECT
public:
  explicit TdlgCustom(QWidget* parent = nullptr);

  // Builds the dialog for the message: font, caption, icon, text, size and
  // buttons.  html chooses the HTML label over the mark-up label.
  void Prepare(const TMessageDlgOptions& options, bool html);

  QLabel* Icon() const { return icon_; }
  TFormattedLabel* TextLabel() const { return textLabel_; }
  QLabel* HtmlLabel() const { return htmlLabel_; }
  const std::vector<TColorButton*>& Buttons() const { return buttons_; }

  // Closing with the close box (or Escape) answers Cancel.
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void SetClientSize(int width, int height);
  void AddButtons(const std::vector<std::string>& captions, const std::vector<int>& results, int textWidth,
                  int textHeight, int textTop);
  void CenterOnScreen();

  QLabel* icon_;
  TFormattedLabel* textLabel_;
  QLabel* htmlLabel_;
  std::vector<TColorButton*> buttons_;
};

}  // namespace rv
