/*
 * Shows one recorded page at a time as an image scaled by the current zoom. Prepare resets the
 * page and zoom, and the arrows, the typed number and the zoom box then change currentPage_ or
 * zoom_ and end in ShowPage, which fetches the page through OnGetPage and redraws everything that
 * depends on the two. Pages count from 0 inside and from 1 on screen. The remaining buttons only
 * call the callbacks the owner has set, which must be in place before Prepare.
 */
#include "output/output_widgets/DlgPrintPreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

#include "output/output_widgets/PrinterDevice.h"
#include "output/print/SharedPrinter.h"

namespace rv {

namespace {

// These texts are also the items' data, which Prepare searches with ZoomValueText. They must stay
// in that shortest form: "1.0" would not match the "1" it yields, and a second 100% item would be
// added.
const char* const kZoomItems[] = {"0.25", "0.5", "0.75", "1", "1.5", "2"};

// Enter on the page number takes it when the key is released.
class TEnterReleaseFilter : public QObject {
public:
  // The parent owns the filter, so it lives as long as the edit it is installed on.
  TEnterReleaseFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), onEnter_(std::move(onEnter)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) onEnter_();
    }
    // The event is passed on, so the edit still handles the key itself.
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> onEnter_;
};

}  // namespace

std::string ZoomValueText(double value) {
  // The shortest text that reads back as the same double is at most 24 characters long, so 32 are
  // enough.
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

std::string ZoomItemText(double value) {
  // One decimal is formatted and then dropped if it is zero: 0.25 gives "25.0" and so "25%", 0.125
  // gives "12.5%".
  QString text = QString::number(value * 100, 'f', 1);
  if (text.endsWith(".0")) text.chop(2);
  return text.toStdString() + "%";
}

TdlgPrintPreview::TdlgPrintPreview(QWidget* parent) : QDialog(parent) {
  setObjectName("dlgPrintPreview");
  setWindowTitle("Print Preview");
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  auto* top = new QHBoxLayout;
  btnBack = AddButton("btnBack", "<", "Previous Page");
  top->addWidget(btnBack);
  edPageNum = new QLineEdit(this);
  edPageNum->setObjectName("edPageNum");
  edPageNum->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edPageNum));
  edPageNum->setMaximumWidth(60);
  edPageNum->installEventFilter(new TEnterReleaseFilter(edPageNum, [this] { TakeTypedPage(); }));
  // The signal comes on Enter as well as on leaving the field. On Enter the field still has the
  // focus, and the key filter takes the number, so only the leaving case is handled here.
  connect(edPageNum, &QLineEdit::editingFinished, this, [this] {
    if (!edPageNum->hasFocus()) TakeTypedPage();
  });
  top->addWidget(edPageNum);
  lblPageCount = new QLabel("of 0", this);
  lblPageCount->setObjectName("lblPageCount");
  top->addWidget(lblPageCount);
  btnNext = AddButton("btnNext", ">", "Next Page");
  top->addWidget(btnNext);
  btnPrintSetup = AddButton("btnPrintSetup", "Setup", "Printer Setup...");
  btnPrint = AddButton("btnPrint", "Print", "Print...");
  btnExcel = AddButton("btnExcel", "Excel", "Export To Excel");
  btnPDF = AddButton("btnPDF", "PDF", "Export To PDF");
  btnCustomize = AddButton("btnCustomize", "Customize", "Customize Report");
  for (QToolButton* b : {btnPrintSetup, btnPrint, btnExcel, btnPDF, btnCustomize}) top->addWidget(b);
  cbZoom = new QComboBox(this);
  cbZoom->setObjectName("cbZoom");
  for (const char* item : kZoomItems) {
    const double value = std::stod(item);
    cbZoom->addItem(QString::fromStdString(ZoomItemText(value)), QString(item));
  }
  top->addWidget(cbZoom);
  top->addStretch();

  sbPreview = new QScrollArea(this);
  sbPreview->setObjectName("sbPreview");
  QPalette cream = sbPreview->palette();
  cream.setColor(QPalette::Window, QColor(255, 251, 240));
  sbPreview->setPalette(cream);
  sbPreview->setBackgroundRole(QPalette::Window);
  imgPreview = new QLabel;
  imgPreview->setObjectName("imgPreview");
  // The pixmap is stretched to the label, whose size ShowPage sets for each page.
  imgPreview->setScaledContents(true);
  sbPreview->setWidget(imgPreview);
  StatusBar = new QStatusBar(this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(sbPreview, 1);
  layout->addWidget(StatusBar);

  connect(btnBack, &QToolButton::clicked, this, [this] { MovePage(-1); });
  connect(btnNext, &QToolButton::clicked, this, [this] { MovePage(1); });
  connect(btnPrint, &QToolButton::clicked, this, [this] {
    if (OnPrint) OnPrint();
  });
  connect(btnExcel, &QToolButton::clicked, this, [this] {
    if (OnExcel) OnExcel();
  });
  connect(btnPDF, &QToolButton::clicked, this, [this] {
    if (OnPDF) OnPDF();
  });
  connect(btnCustomize, &QToolButton::clicked, this, [this] {
    if (OnCustomize) OnCustomize();
  });
  connect(btnPrintSetup, &QToolButton::clicked, this, [this] {
    // The order matters: the setup is shown only if there is a printer, and the report is told
    // only if the setup returned true.
    if (IsPrinterAvailable() && ShowPrinterSetup(Printer(), this) && OnPrinterSetup) OnPrinterSetup();
  });
  // The activated signal comes from the user's choice alone, so setting the index in Prepare does
  // not draw the page a second time.
  connect(cbZoom, &QComboBox::activated, this, [this](int index) { SelectZoom(index); });
}

QToolButton* TdlgPrintPreview::AddButton(const char* name, const char* text, const char* hint) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(hint);
  return button;
}

void TdlgPrintPreview::Prepare(int pageCount, int pixelsPerInchX, int pixelsPerInchY) {
  pageCount_ = pageCount;
  // A resolution of 0 or less falls back to 96, which also keeps the zoom's division valid.
  pixelsPerInchX_ = pixelsPerInchX > 0 ? pixelsPerInchX : 96;
  pixelsPerInchY_ = pixelsPerInchY > 0 ? pixelsPerInchY : 96;
  // A button without a callback is hidden, and this is decided only here.
  btnExcel->setVisible(static_cast<bool>(OnExcel));
  btnPDF->setVisible(static_cast<bool>(OnPDF));
  btnCustomize->setVisible(static_cast<bool>(OnCustomize));
  currentPage_ = 0;
  lblPageCount->setText(QString("of %1").arg(pageCount_));
  // The page at its real size on a screen of 96 pixels per inch.
  zoom_ = 96.0 / pixelsPerInchX_;
  // At 600 pixels per inch the zoom is 96 / 600 = 0.16, which is not in the list, so "16%" is put
  // in front. At 96 it is 1 and the existing item is found. A later call with the same resolution
  // finds the item added before.
  const QString text = QString::fromStdString(ZoomValueText(zoom_));
  int index = cbZoom->findData(text);
  if (index < 0) {
    cbZoom->insertItem(0, QString::fromStdString(ZoomItemText(zoom_)), text);
    index = 0;
  }
  cbZoom->setCurrentIndex(index);
  ShowPage();
}

void TdlgPrintPreview::Execute(int pageCount, int pixelsPerInchX, int pixelsPerInchY) {
  Prepare(pageCount, pixelsPerInchX, pixelsPerInchY);
  setWindowState(windowState() | Qt::WindowMaximized);
  exec();
}

void TdlgPrintPreview::ShowPage() {
  edPageNum->setText(QString::number(currentPage_ + 1));
  // Without a page source, or with no pages at all, the image is cleared instead.
  if (OnGetPage && currentPage_ >= 0 && currentPage_ < pageCount_) {
    const TDevicePicture& page = OnGetPage(currentPage_);
    imgPreview->setPixmap(QPixmap::fromImage(page.ToImage(zoom_)));
    // A page 5100 pixels wide at zoom 0.16 gets a label 816 pixels wide.
    imgPreview->resize(static_cast<int>(std::lround(page.PixelWidth() * zoom_)),
                       static_cast<int>(std::lround(page.PixelHeight() * zoom_)));
  } else {
    imgPreview->clear();
  }
  // With no pages both tests fail, 0 < -1 and 0 > 0, and both arrows are disabled.
  btnNext->setEnabled(currentPage_ < pageCount_ - 1);
  btnBack->setEnabled(currentPage_ > 0);
  sbPreview->horizontalScrollBar()->setValue(0);
  sbPreview->verticalScrollBar()->setValue(0);
}

void TdlgPrintPreview::MovePage(int delta) {
  const int page = currentPage_ + delta;
  // A step past either end is ignored, and the view keeps its scroll position.
  if (page < 0 || page >= pageCount_) return;
  currentPage_ = page;
  ShowPage();
}

void TdlgPrintPreview::SelectZoom(int index) {
  if (index < 0 || index >= cbZoom->count()) return;
  zoom_ = cbZoom->itemData(index).toString().toDouble();
  ShowPage();
}

void TdlgPrintPreview::TakeTypedPage() {
  // An empty field keeps the page shown.
  const QString text = edPageNum->text();
  // Redrawing puts the current number back into the field. Leaving early for zero pages also
  // matters to the clamp below, whose upper bound must not be under 1.
  if (text.isEmpty() || pageCount_ <= 0) {
    ShowPage();
    return;
  }
  bool ok = false;
  long long typed = text.toLongLong(&ok);
  // The validator lets only digits in, so a failed conversion means a number too large for the
  // type, and it counts as the last page.
  if (!ok) typed = pageCount_;
  // With 12 pages, "99" becomes 12 and so index 11, and "0" becomes 1 and so index 0.
  currentPage_ = static_cast<int>(std::clamp<long long>(typed, 1, pageCount_)) - 1;
  ShowPage();
}

}  // namespace rv
