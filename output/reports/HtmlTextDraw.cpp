#include "output/reports/HtmlTextDraw.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRect>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QTextOption>
#include <QVariant>
#include <algorithm>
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

// A text the mark-up engine would lay out exactly as plain text: no tags,
// entities, line breaks or runs of white space, none at either end.  Such
// texts (most cell values) skip the HTML parser.
bool IsPlainText(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  char previous = 0;
  for (const char c : text) {
    if (c == '<' || c == '>' || c == '&' || static_cast<unsigned char>(c) < ' ' || (c == ' ' && previous == ' '))
      return false;
    previous = c;
  }
  return true;
}

Qt::Alignment Alignment(unsigned char horzAlign) {
  if (horzAlign == htHorzRight) return Qt::AlignRight;
  if (horzAlign == htHorzCenter) return Qt::AlignHCenter;
  return Qt::AlignLeft;
}

std::string AlignedText(std::string_view text, unsigned char horzAlign) {
  if (horzAlign == htHorzRight) return "<P align=\"right\">" + std::string(text) + "</P>";
  if (horzAlign == htHorzCenter) return "<P align=\"center\">" + std::string(text) + "</P>";
  return std::string(text);
}

}  // namespace

namespace {

// The painter's page for a text: clipped to rect, moved down as vertAlign
// says when the text is lower than rect.
template <class Paint>
void PaintAligned(QPainter& painter, const QRect& rect, const THtmlTextSize& size, unsigned char vertAlign,
                  Paint paint) {
  QRect target = rect;
  if (size.Height < rect.height()) {
    if (vertAlign == htVertCenter) target.setTop(rect.top() + (rect.height() - size.Height) / 2);
    if (vertAlign == htVertBottom) target.setTop(rect.bottom() + 1 - size.Height);
  }
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.translate(target.topLeft());
  paint(target);
  painter.restore();
}

// Plain text laid out in lines as the document would, without building a
// document: most cell values are plain.
THtmlTextSize DrawPlainText(QPainter& painter, const QRect& rect, std::string_view text, bool draw,
                            unsigned char vertAlign, unsigned char horzAlign) {
  QTextLayout layout(QString::fromStdString(Win1252ToUtf8(text)), painter.font(), painter.device());
  QTextOption option(Alignment(horzAlign));
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  double height = 0, width = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLeadingIncluded(true);
    line.setLineWidth(rect.width());
    line.setPosition(QPointF(0, height));
    height += line.height();
    width = std::max(width, line.naturalTextWidth());
  }
  layout.endLayout();
  const THtmlTextSize size{static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
  if (draw)
    PaintAligned(painter, rect, size, vertAlign, [&](const QRect&) { layout.draw(&painter, QPointF(0, 0)); });
  return size;
}

}  // namespace

THtmlTextSize DrawHTMLText(QPainter& painter, const QRect& rect, std::string_view text, bool draw,
                           unsigned char vertAlign, unsigned char horzAlign) {
  if (IsPlainText(text)) return DrawPlainText(painter, rect, text, draw, vertAlign, horzAlign);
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
  if (draw)
    PaintAligned(painter, rect, size, vertAlign, [&](const QRect& target) {
      QAbstractTextDocumentLayout::PaintContext context;
      context.palette.setColor(QPalette::Text, painter.pen().color());
      context.clip = QRectF(0, 0, target.width(), rect.bottom() + 1 - target.top());
      doc.documentLayout()->draw(&painter, context);
    });
  return size;
}

}  // namespace rv

#include "HtmlTextDraw.moc"
