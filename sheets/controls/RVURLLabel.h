// TNorvURLLabel: a label on a sheet page that links to a web page or a mail
// address.  A URL underlines the caption and gives the hand cursor; a click
// hands the URL to the environment's opener, but only for http, https and
// mailto addresses: text from a sheet file never starts a program or opens
// a local file.
#pragma once

#include <functional>
#include <string>

#include "sheets/controls/RVControlBase.h"

namespace rv {

// True for an address the label may open: http://, https:// or mailto:
// (ignoring case), with something after the scheme and no control bytes.
bool IsOpenableURL(const std::string& url);

class TNorvURLLabel : public TRvcControl {
public:
  TNorvURLLabel();

  std::string Caption;
  // Sets the caption and has the view show it (loading and scripts set it
  // so too).
  void SetCaption(const std::string& caption);
  int Alignment = 0;  // taLeftJustify
  bool AutoSize = true;
  int Layout = 0;     // tlTop
  bool ShowAccelChar = true;
  bool Transparent = true;
  bool WordWrap = false;

  const std::string& URL() const { return url_; }
  // Stored trimmed; a URL underlines the font and gives crHandPoint, an
  // empty one removes the underline (other styles stay) and gives crDefault.
  void SetURL(const std::string& url);

  std::function<void(TNorvURLLabel*)> OnClick;
  // For the view: the URL or the caption changed (underline, cursor, text).
  std::function<void(TNorvURLLabel*)> OnRepaint;
  // OnClick, then the URL to the environment's opener when it may be
  // opened; true when it was handed over.
  bool Click();

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

private:
  std::string url_;
};

}  // namespace rv
