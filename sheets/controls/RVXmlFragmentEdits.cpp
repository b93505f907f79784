/*
 * Turns the stored fragment into grid rows, lines or display text and back, and runs the pop-up
 * that edits it. Reading goes through ReadFragment, which wraps the value and lists its child
 * elements; each dialog's GetXML writes the same form again. A click or a key fills the dialog
 * from the link and asks for the pop-up, and CancelMode later hands the dialog's value to
 * OnChangeData. The text on display is derived from the stored value and is not parsed back. The
 * fabric edit needs its option lists first, as they translate between IDs and names.
 */
#include "sheets/controls/RVXmlFragmentEdits.h"

#include <algorithm>
#include <exception>

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr const char* kFabricFieldName = "FabricContent";

// Holds copies, so nothing points into the reader's DOM once ReadFragment has returned.
struct TFragmentChild {
  std::string Element;
  std::string NameAttribute;
  std::string Text;
};

// The children of the wrapped value, in order; false (and traced) when the
// value is no well-formed fragment.
bool ReadFragment(const std::string& value, const std::string& fieldName, std::vector<TFragmentChild>& children,
                  const char* who) {
  children.clear();
  // With the outer tags restored, a value holding one inner close-and-reopen pair reads as two
  // children, and an empty value as one child without text. The name is escaped because it lands
  // inside an attribute.
  const std::string document =
      "<Table><Field name=\"" + XMLEscape(fieldName) + "\">" + value + "</Field></Table>";
  try {
    TNorvXMLReader reader;
    reader.BuildDom = true;
    reader.ParseString(document);
    const TNorvXMLDom& dom = reader.Dom();
    // Thrown inside the try, so a wrong root count ends in the same trace and false as a parse
    // error.
    if (dom.ChildCount() != 1) throw ENorvXMLError("no single root element");
    const TNorvXMLNode* root = dom.GetChildNode(0);
    for (int i = 0; i < root->ChildCount(); ++i) {
      const TNorvXMLNode* child = root->GetChildNode(i);
      children.push_back({child->Name, child->GetAttribute("name"), child->GetText()});
    }
    return true;
  } catch (const std::exception& e) {
    Norv_DebugStr(std::string(who) + ": the value is no XML fragment (" + e.what() + "): " + value);
    // The loop may have added some children before the exception; callers get all of them or none.
    children.clear();
    return false;
  }
}

// Gives at least one item: "40,12,3" gives three, "40," gives "40" and an empty one, and empty
// text gives a single empty item.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

// A stored line may have fewer than three parts; the missing ones read as empty.
std::string Item(const std::vector<std::string>& items, std::size_t i) { return i < items.size() ? items[i] : ""; }

std::string NameOf(const std::string& line) { return OptionName(line); }

// Cuts at the first "=", so "Cotton=12" gives "12"; a line without "=" has an empty ID.
std::string IdOf(const std::string& line) {
  const std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

// The name an option list gives an ID; empty when unknown.
std::string NameForId(const TRateSectionItems& options, const std::string& id) {
  // Without this check an empty ID would match the first line that has no "=".
  if (Trim(id).empty()) return {};
  for (const std::string& line : options)
    if (IdOf(line) == id) return NameOf(line);
  return {};
}

// The reverse of NameForId, used when rows are written. The match is exact, and the first line
// wins where two share a name.
std::string IdForName(const TRateSectionItems& options, const std::string& name) {
  if (Trim(name).empty()) return {};
  for (const std::string& line : options)
    if (NameOf(line) == name) return IdOf(line);
  return {};
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

// --- the fabric dialog ---------------------------------------------------------

void TRVKWXFabricDlg::SetOptionLists(const TRateSectionItems& contents, const TRateSectionItems& types) {
  contents_ = contents;
  types_ = types;
  contentNames_.clear();
  typeNames_.clear();
  for (const std::string& line : contents_) contentNames_.push_back(NameOf(line));
  for (const std::string& line : types_) typeNames_.push_back(NameOf(line));
}

std::string TRVKWXFabricDlg::ContentName(const std::string& id) const { return NameForId(contents_, id); }
std::string TRVKWXFabricDlg::TypeName(const std::string& id) const { return NameForId(types_, id); }

bool TRVKWXFabricDlg::SetXML(const std::string& value) {
  rows_.assign(kMinRows, TRow{});
  if (Trim(value).empty()) return true;
  std::vector<TFragmentChild> children;
  if (!ReadFragment(value, kFabricFieldName, children, "TRVKWXFabricDlg")) return false;
  // The grid grows past kMinRows but does not shrink below it: 3 children leave 10 rows, 12
  // children give 12.
  if (children.size() > rows_.size()) rows_.resize(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    const TFragmentChild& c = children[i];
    // A foreign child is passed over but still uses up its index, so its row stays blank.
    if (c.Element != "Field" || !SameText(c.NameAttribute, kFabricFieldName)) continue;
    const std::vector<std::string> items = SplitCommas(c.Text);
    // Stored order is percent, content ID, type ID, while the columns run content, type, percent.
    // "40,12,3" puts "40" in colPercent and the names of 12 and 3 in the other two.
    rows_[i][colPercent] = Item(items, 0);
    rows_[i][colContent] = ContentName(Item(items, 1));
    rows_[i][colType] = TypeName(Item(items, 2));
  }
  return true;
}

std::string TRVKWXFabricDlg::GetXML() const {
  TNorvXMLWriter writer;
  bool any = false;
  for (const TRow& row : rows_) {
    // Blank rows are not written, so gaps close up: rows 0 and 3 come back as rows 0 and 1.
    if (std::all_of(row.begin(), row.end(), [](const std::string& s) { return Trim(s).empty(); })) continue;
    any = true;
    const std::string text = Trim(row[colPercent]) + "," + IdForName(contents_, row[colContent]) + "," +
                             IdForName(types_, row[colType]);
    writer.WriteElementAttrs(
        "Field", {XMLFormatAttribute("name", kFabricFieldName), XMLFormatAttribute("type", "string")}, text);
  }
  if (!any) return {};
  const std::vector<std::string> lines = writer.Lines();
  std::string body;
  // Starts at 1 because the writer's first line is not part of the stored value.
  for (std::size_t i = 1; i < lines.size(); ++i) body += (i > 1 ? "\r\n" : "") + lines[i];
  Norv_DebugStr("KWXFABRIC XML 1: " + body);
  // Drops the first opening tag, which ReadFragment puts back. If there is no ">", npos + 1 wraps
  // to 0 and the body stays whole.
  body = body.substr(std::min(body.size(), body.find('>') + 1));
  Norv_DebugStr("KWXFABRIC XML 2: " + body);
  // Drops the last closing tag in the same way; one row of 40, 12 and 3 is thus stored as plain
  // "40,12,3".
  const std::size_t last = body.rfind('<');
  body = Trim(last == std::string::npos ? body : body.substr(0, last));
  Norv_DebugStr("KWXFABRIC XML 3: " + body);
  return body;
}

std::string TRVKWXFabricDlg::GetDisplayText(const std::string& value) const {
  if (Trim(value).empty()) return {};
  std::vector<TFragmentChild> children;
  if (!ReadFragment(value, kFabricFieldName, children, "TRVKWXFabricDlg")) return value;
  std::string text;
  for (const TFragmentChild& c : children) {
    if (c.Element != "Field" || !SameText(c.NameAttribute, kFabricFieldName)) continue;
    const std::vector<std::string> items = SplitCommas(c.Text);
    // A missing percent shows as "0%", though the stored value keeps it empty.
    const std::string percent = items.empty() || items[0].empty() ? "0" : items[0];
    const std::string name = ContentName(Item(items, 1));
    const std::string type = TypeName(Item(items, 2));
    // These two entries stand for no content, so just the percent and type are shown, as in "40%
    // Knit|".
    if (name != "N/A" && name != "<Clear>") text += percent + "% " + name + " " + type + "|";
    else text += percent + "% " + type + "|";
  }
  return text;
}

// --- the pop-up pattern -------------------------------------------------------------

void TRvcXmlFragmentEdit::DoEnter() {
  SetFocusedFlag(true);
  SetSelection(static_cast<int>(Text().size()), 0);
}

void TRvcXmlFragmentEdit::Open(bool byClick, bool screenPoint, int x, int y) {
  // The dialog is filled before the view is asked to show it, and the flag is set before the
  // request so that a CancelMode arriving during it still commits.
  PrepareDialog(byClick);
  dialogVisible_ = true;
  TRvcPopupRequest request;
  request.Kind = PopupKind();
  request.ScreenPoint = screenPoint;
  request.X = x;
  request.Y = y;
  RequestPopup(request);
}

// Typed characters never reach the text: Tab passes through, any other key opens the dialog at a
// point two thirds across and halfway down the control.
TKeyPressResult TRvcXmlFragmentEdit::KeyPress(char ch) {
  if (ReadOnly || Locked()) return TKeyPressResult::Dropped;
  if (ch == '\t') return TKeyPressResult::Accepted;
  Open(false, false, Width / 3 * 2, Height / 2);
  return TKeyPressResult::Dropped;
}

void TRvcXmlFragmentEdit::Click(int screenX, int screenY) {
  TRvcEdit::Click(screenX, screenY);
  if (!ReadOnly && !Locked()) Open(true, true, screenX, screenY);
}

void TRvcXmlFragmentEdit::CancelMode() {
  if (!dialogVisible_) return;
  // Cleared before the handlers run, so a CancelMode they trigger returns at once and commits
  // nothing twice.
  dialogVisible_ = false;
  const std::string value = DialogValue();
  // An unchanged value is still reported when the link has a CalcProc. The focus request below
  // follows in either case.
  if ((value != RVLink().GetDataString() || !RVLink().CalcProc.empty()) && OnChangeData)
    OnChangeData(this, RVLink().DataName(), RVLink().DataPosition(), value);
  if (OnRequestFocus) OnRequestFocus(this);
}

// --- the fabric edit -------------------------------------------------------------

TRvcKWXFabricEdit::TRvcKWXFabricEdit() {
  RVLink().SetDataType(dtXML);
  ShowPopupMarker = true;
}

// The into argument is one of the two option members, so SetOptionLists sees the new list beside
// the other one. With no section or no handler the old list stays; OnNeedRateSection must
// therefore be set before the section names.
void TRvcKWXFabricEdit::ReloadOptions(const std::string& section, TRateSectionItems& into) {
  if (!section.empty() && OnNeedRateSection) {
    // Filled apart from the member, so the old list stays in place until the handler has returned.
    TRateSectionItems fresh;
    OnNeedRateSection(this, section, true, fresh);
    into = std::move(fresh);
    dialog_.SetOptionLists(contentOptions_, typeOptions_);
  }
  // The names shown come from the lists, so the text is rebuilt even though the data is the same.
  SetText(FormatText(RVLink().GetDataString()));
}

void TRvcKWXFabricEdit::SetRateSectionContents(const std::string& section) {
  rateSectionContents_ = Trim(section);
  ReloadOptions(rateSectionContents_, contentOptions_);
}

void TRvcKWXFabricEdit::SetRateSectionTypes(const std::string& section) {
  rateSectionTypes_ = Trim(section);
  ReloadOptions(rateSectionTypes_, typeOptions_);
}

void TRvcKWXFabricEdit::PrepareDialog(bool) {
  // The lists must come first: SetXML turns IDs into names through them.
  dialog_.SetOptionLists(contentOptions_, typeOptions_);
  dialog_.SetXML(RVLink().GetDataString());
}

void TRvcKWXFabricEdit::FormatText(const std::string& data, std::string& text) const {
  text = dialog_.GetDisplayText(data);
}

// The display text carries names, not IDs, so the stored value is returned whatever text is passed
// in.
void TRvcKWXFabricEdit::UnformatText(const std::string&, std::string& data) const { data = RVLink().GetDataString(); }

void TRvcKWXFabricEdit::FormatData(const std::string& value, int kind, std::string& text, int index) {
  if (kind != fkHoverHint) return TRvcEdit::FormatData(value, kind, text, index);
  // The hint puts each fabric on its own line.
  text = ReplaceAll(Trim(FormatText(value)), "|", "\r\n");
}

const TClassInfo& TRvcKWXFabricEdit::StaticClassInfo() {
  // Built once, at the first call. Setting either property by name goes through its setter and so
  // reloads the options.
  static const TClassInfo info =
      TClassBuilder<TRvcKWXFabricEdit>("TRvcKWXFabricEdit", &TRvcEdit::StaticClassInfo())
          .StringAccess("RateSectionContents", [](const TRvcKWXFabricEdit& e) { return e.RateSectionContents(); },
                        [](TRvcKWXFabricEdit& e, std::string v) { e.SetRateSectionContents(v); })
          .StringAccess("RateSectionTypes", [](const TRvcKWXFabricEdit& e) { return e.RateSectionTypes(); },
                        [](TRvcKWXFabricEdit& e, std::string v) { e.SetRateSectionTypes(v); })
          .Creatable()
          .Build();
  return info;
}

// --- the point form ----------------------------------------------------------------

std::vector<std::string> TPointFormDialog::ParseXML(const std::string& value, const std::string& dataName) {
  std::vector<std::string> points;
  std::vector<TFragmentChild> children;
  if (!ReadFragment(value, dataName, children, "TPointFormDialog")) {
    // Keeps an unreadable value visible as one point instead of losing it.
    if (!Trim(value).empty()) points.push_back(value);
    return points;
  }
  // Points are stored escaped inside CDATA; the reader gives CDATA as it
  // stands, so the text is unescaped here once (else "&" would gain an
  // "amp;" with every edit).
  for (const TFragmentChild& c : children) {
    std::string text = Trim(XMLUnescape(c.Text));
    if (!text.empty()) points.push_back(std::move(text));
  }
  return points;
}

// Writes what ParseXML reads: the points "A" and "B" become two CDATA sections with a closing and
// a new opening Field tag between them. Blank lines are dropped.
std::string TPointFormDialog::GetXML(const std::string& dataName) const {
  std::string value;
  for (const std::string& line : Lines) {
    const std::string t = XMLEscape(Trim(line));
    if (t.empty()) continue;
    // Still empty means this is the first point, whose opening tag is left out of the stored form.
    if (!value.empty())
      value += "</Field>\r\n<Field " + XMLFormatAttribute("name", dataName) + " " +
               XMLFormatAttribute("type", "string") + ">";
    value += "<![CDATA[" + t + "]]>";
  }
  return value;
}

std::string TPointFormDialog::CaptionFor(const std::string& dataName) {
  std::string caption;
  for (std::size_t i = 0; i < dataName.size(); ++i) {
    // Each capital after the first character gets a space, so a run is split too: "FOBPoint" gives
    // "F O B Point".
    if (i > 0 && dataName[i] >= 'A' && dataName[i] <= 'Z') caption += ' ';
    caption += dataName[i];
  }
  return caption;
}

TRvcPointFormEdit::TRvcPointFormEdit() {
  RVLink().SetDataType(dtXML);
  ShowPopupMarker = true;
}

void TRvcPointFormEdit::PrepareDialog(bool byClick) {
  if (byClick) dialog_.Caption = TPointFormDialog::CaptionFor(RVLink().DataName());
  // Replaces the lines at every opening, so nothing carries over from an earlier one.
  dialog_.SetXML(RVLink().GetDataString(), RVLink().DataName());
}

void TRvcPointFormEdit::FormatText(const std::string& data, std::string& text) const {
  text.clear();
  if (Trim(data).empty()) return;
  // The bar stands between points, with none at the end, unlike the fabric text.
  for (const std::string& point : TPointFormDialog::ParseXML(data, RVLink().DataName()))
    text += (text.empty() ? "" : "|") + point;
}

void TRvcPointFormEdit::UnformatText(const std::string&, std::string& data) const { data = RVLink().GetDataString(); }

void TRvcPointFormEdit::FormatData(const std::string& value, int kind, std::string& text, int index) {
  if (kind != fkHoverHint) return TRvcEdit::FormatData(value, kind, text, index);
  // Each bar starts a new bullet and the first is added below: "A|B" gives "- A" and "- B" on two
  // lines, while empty text gets no bullet.
  text = ReplaceAll(FormatText(value), "|", "\r\n- ");
  if (!text.empty()) text = "- " + text;
}

const TClassInfo& TRvcPointFormEdit::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TRvcPointFormEdit>("TRvcPointFormEdit", &TRvcEdit::StaticClassInfo()).Creatable().Build();
  return info;
}

}  // namespace rv
