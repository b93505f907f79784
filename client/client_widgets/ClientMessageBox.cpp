/*
 * Turns a client message into options for the message dialog, shows it and translates the dialog's
 * answer into a button index. Both ways of asking build their options with ClientMessageOptions
 * and decode the result alike, so they differ just in who shows the dialog.
 */
#include "client/client_widgets/ClientMessageBox.h"

#include <QPainter>

#include "client/client_widgets/ToolbarImages.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageDialog.h"

namespace rv {
namespace {

// Button i answers 100 + i, so the press maps back to its index.
constexpr int kFirstResult = 100;
constexpr int kConnectedPicture = 56, kNotConnectedPicture = 57;

// The network pictures of the session box: two linked screens, lit green
// while connected and grey with a red cross when not.
QPixmap NetworkPicture(bool connected) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor screen = connected ? QColor(40, 150, 70) : QColor(130, 130, 130);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(screen);
  p.drawRect(2, 4, 12, 10);
  p.drawRect(18, 16, 12, 10);
  p.setPen(QPen(screen.darker(), 2));
  p.drawLine(8, 14, 8, 21);
  p.drawLine(8, 21, 18, 21);
  if (!connected) {
    p.setPen(QPen(QColor(200, 30, 30), 3));
    p.drawLine(10, 17, 16, 25);
    p.drawLine(16, 17, 10, 25);
  }
  return pixmap;
}

QPixmap MessagePicture(int index) {
  // These two indexes are settled before the toolbar list is looked at, so they get the drawn
  // picture whatever the list holds there. Any other index outside the list gives a null pixmap.
  if (index == kConnectedPicture || index == kNotConnectedPicture) return NetworkPicture(index == kConnectedPicture);
  const auto& images = ToolbarImageList();
  return index >= 0 && index < images.size() ? images[index] : QPixmap();
}

}  // namespace

TMessageDlgOptions ClientMessageOptions(const TClientMessage& message) {
  TMessageDlgOptions o;
  o.Msg = message.Text;
  o.Captions = message.Buttons;
  // Results run parallel to Captions: three buttons answer 100, 101 and 102.
  for (std::size_t i = 0; i < message.Buttons.size(); ++i) o.Results.push_back(kFirstResult + static_cast<int>(i));
  o.Kind = message.Kind;
  o.Caption = message.Caption.empty() ? "*" : message.Caption;
  o.Graphic = MessagePicture(message.Picture);
  return o;
}

int ShowClientMessage(const TClientMessage& message) {
  const int result = CustomMessageDlg(ClientMessageOptions(message));
  // A result of 102 becomes index 2; anything below 100 belongs to no button and becomes -1.
  return result >= kFirstResult ? result - kFirstResult : -1;
}

int AskClientMessage(TDialogPrompts& prompts, const TClientMessage& message) {
  const int result = prompts.Message(ClientMessageOptions(message));
  return result >= kFirstResult ? result - kFirstResult : -1;
}

}  // namespace rv
