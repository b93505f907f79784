#include "output/reports/HtmlTextDraw.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRect>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QVariant>
#include <cmath>
#include <string>

#include "platform/text/CodePage.h"

namespace rv {

namespace {

// Report and cell texts come from definitions and data that others wrote:
// an <img> or link in them must not make the report read a file.  The
// document loads no resource, and pictures are laid out by a handler that
// takes no room and draws nothing (the stock one falls back to reading the
// named file itself).
class TResourcelessDocument : public QTextDocument {
protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

class TNoPictureHandler : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

public:
  QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat&) override { return {0, 0}; }
  void drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) override {}
};

std::string AlignedText(std::string_view text, unsigned char horzAlign) {
  if (horzAlign == htHorzRight) return "<P align=\"right\">" + std::string(text) + "</P>";
  if (horzAlign == htHorzCenter) return "<P align=\"center\">" + std::string(text) + "</P>";
  return std::string(text);
}

}  // namespace

THtmlTextSize DrawHTMLText(QPainter& painter, const QRect& rect, std::string_view text, bool draw,
                           unsigned char vertAlign, unsigned char horzAlign) {
  TResourcelessDocument doc;
  doc.setUndoRedoEnabled(false);
  doc.setDocumentMargin(0);
  TNoPictureHandler pictures;
  doc.documentLayout()->registerHandler(QTextFormat::ImageObject, &pictures);
  doc.documentLayout()->setPaintDevice(painter.device());
  doc.setDefaultFont(painter.font());
  doc.setTextWidth(rect.width());
  doc.setHtml(QString::fromStdString(Win1252ToUtf8(AlignedText(text, horzAlign))));
  const THtmlTextSize size{static_cast<int>(std::ceil(doc.idealWidth())),
                           static_cast<int>(std::ceil(doc.size().height()))};
  if (!draw) return size;

  QRect target = rect;
  if (size.Height < rect.height()) {
    if (vertAlign == htVertCenter) target.setTop(rect.top() + (rect.height() - size.Height) / 2);
    if (vertAlign == htVertBottom) target.setTop(rect.bottom() + 1 - size.Height);
  }
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.translate(target.topLeft());
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, painter.pen().color());
  context.clip = QRectF(0, 0, target.width(), rect.bottom() + 1 - target.top());
  doc.documentLayout()->draw(&painter, context);
  painter.restore();
  return size;
}

}  // namespace rv

#include "HtmlTextDraw.moc"
