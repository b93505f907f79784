// The demo quote: the demo retailer's sheet filled from the demo product
// and written as PDF, for a newcomer to see what the system makes.  The
// demo files live in one folder: "Demo Retailer.rvx" (the sheet) and
// "Demo Products.xml" (the product); the product's picture is drawn here.
#pragma once

#include <QImage>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace rv {

class TRVForm;
class TRVProductDataGrid;

// The output cannot be written or the demo files cannot be read: one line
// naming the path and the reason.
class EDemoQuoteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TDemoQuoteResult {
  std::string FileName;
  int PageCount = 0;
  std::string OutlineTitle;  // the first page's
};

// The demo product's picture, drawn (a kettle on white).
QImage DrawDemoPicture();

// The demo sheet loaded and the demo product with its picture, ready for
// the PDF job, in a private temporary root (its registry inside) that is
// removed with the object.  With copies above 1 the product comes that
// many times, for measuring long jobs: each copy is the product's row with
// a model number of its own ("RVD-100-2"), its picture included as it is.  Raises EDemoQuoteError when a demo file is missing
// or holds no product.
class TDemoQuoteInput {
public:
  explicit TDemoQuoteInput(const std::string& demoFolder, int copies = 1);
  ~TDemoQuoteInput();
  TDemoQuoteInput(const TDemoQuoteInput&) = delete;
  TDemoQuoteInput& operator=(const TDemoQuoteInput&) = delete;

  TRVForm& Sheet();
  TRVProductDataGrid& Products();

private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// Writes outFile from the demo folder's files, in a private temporary
// root (its registry inside) that is removed afterwards.  Nothing is left
// at outFile when it fails.
TDemoQuoteResult WriteDemoQuote(const std::string& demoFolder, const std::string& outFile);

// The program: "RVDemoQuote OUT".  Prints what was written to out; one
// line to err and 1 on failure (2 for a wrong command line).
int RunDemoQuote(int argc, char** argv, const std::string& demoFolder, std::ostream& out, std::ostream& err);

}  // namespace rv
