/*
 * Connects script calls to the dialog host and to the process-wide result list. A dialog function
 * turns its script arguments into a request, lets the host fill a fresh result object, stores that
 * object and hands the script its index. The script passes the index to NorvDlgResults, whose
 * accessors check the class before they give the object out. The message dialog is the exception:
 * its answer goes straight back and nothing is stored. Result classes are registered before the
 * list, because the list's accessors need their class descriptions.
 */
#include "output/dialogs/DialogScriptLibrary.h"

#include <string>
#include <vector>

namespace rv {

using script::CallContext;
using script::ClassInfo;
using script::Engine;
using script::ScriptFault;
using script::Value;

namespace {

// An argument that must be an array: anything else is the engine's own type
// mismatch, so the script sees the same error as for any other conversion.
const script::ArrBuf& ArrayOf(const Value& v) {
  if (!v.IsArray()) throw ScriptFault(std::string("Type mismatch: cannot convert ") + v.TypeName() + " to Array");
  return *v.RawArray();
}

std::vector<std::string> TextArray(const Value& v) {
  std::vector<std::string> out;
  for (const Value& item : ArrayOf(v).items) out.push_back(item.ToString());
  return out;
}

std::vector<int> IntArray(const Value& v) {
  std::vector<int> out;
  for (const Value& item : ArrayOf(v).items) out.push_back(item.ToInt());
  return out;
}

// The frame of the four dialogs: arguments 0 (caption) and from first on
// ButtonCaptions, ButtonResults, DefaultButton, MinWidth, MinHeight.
TScriptDlgFrame FrameOf(const CallContext& c, std::size_t first) {
  // All callers pass 4 as first, so the frame takes argument 0 and arguments 4 to 8. That fills
  // the nine arguments the four functions are defined with; a new frame field means changing those
  // counts too.
  TScriptDlgFrame f;
  f.Caption = c.Arg(0).ToString();
  f.ButtonCaptions = TextArray(c.Arg(first));
  f.ButtonResults = IntArray(c.Arg(first + 1));
  f.DefaultButton = c.Arg(first + 2).ToInt();
  f.MinWidth = c.Arg(first + 3).ToInt();
  f.MinHeight = c.Arg(first + 4).ToInt();
  return f;
}

// Shared by the radio and the check list dialog, which take the same arguments: 1 is the question,
// 2 the items and 3 the default item, between the caption and the rest of the frame.
TChoiceDlgRequest ChoiceOf(const CallContext& c) {
  TChoiceDlgRequest r;
  r.Frame = FrameOf(c, 4);
  r.Question = c.Arg(1).ToString();
  r.Items = TextArray(c.Arg(2));
  r.DefaultItem = c.Arg(3).ToInt();
  return r;
}

template <class R>
Value Store(std::shared_ptr<R> result, const TScriptDlgFrame& frame) {
  // The caption has to be set before the move, since result is empty afterwards. The script
  // receives the index that Add returns.
  result->Caption = frame.Caption;
  return Value(NorvDlgResults().Add(std::move(result)));
}

// Returns a shared pointer, so the object stays alive for the caller even when another thread
// clears the list right after the lookup. Negative indexes and those at or past the end become a
// script error here, which is why the accessors need no null check.
std::shared_ptr<TNorvDlgResult> ResultAt(const Value& index) {
  const int i = index.ToInt();
  auto r = NorvDlgResults().Get(i);
  if (!r) throw ScriptFault("List index out of bounds (" + std::to_string(i) + ")");
  return r;
}

// The typed accessor: the object at the index when it is of class R, else
// the script error "Expected <kind> but got <class>".
template <class R>
Value Typed(const CallContext& c, const ClassInfo& cls, const char* kind) {
  // The base pointer r is kept beside the cast one, because the error text still needs the
  // object's real class name after the cast has failed.
  std::shared_ptr<TNorvDlgResult> r = ResultAt(c.Arg(0));
  auto typed = std::dynamic_pointer_cast<R>(r);
  if (!typed) throw ScriptFault(std::string("Expected ") + kind + " but got " + r->ClassName());
  // The script value shares ownership of the result, so it remains usable after
  // NorvDlgResults.Clear.
  return Value::Owned(std::move(typed), &cls);
}

// Each entry of the included list expands to one DefineConstant call, with the entry's name turned
// into text by the # operator. All four macros must exist before the include, and the parameter
// has to be called e because the macro bodies use that name.
void DefineConstants(Engine& e) {
#define RV_MODAL_RESULT(name, value) e.DefineConstant(#name, Value(value));
#define RV_MSG_BUTTON(name, value) e.DefineConstant(#name, Value(value));
#define RV_MSG_TYPE(name, value) e.DefineConstant(#name, Value(value));
#define RV_EDIT_KIND(name, value) e.DefineConstant(#name, Value(value));
#include "output/dialogs/DialogConstants.def"
}

// Carries the class descriptions from their registration to the list's accessors, which attach
// them to the objects they return. The pointers must stay valid as long as scripts can call those
// accessors.
struct TResultClasses {
  ClassInfo* Radio;
  ClassInfo* CheckList;
  ClassInfo* Edit;
  ClassInfo* Browse;
};

TResultClasses RegisterResultClasses(Engine& e) {
  // The base class gets no methods of its own here; scripts read the modal result through the
  // list's Result method instead.
  ClassInfo& base = e.Class("TNorvDlgResult");
  ClassInfo& radio = e.Class("TNorvRadioDlgResult");
  radio.Inherits(base, script::UpcastOf<TNorvRadioDlgResult, TNorvDlgResult>);
  radio.Method("SelectedText", 0, [](CallContext& c) { return Value(c.Self<TNorvRadioDlgResult>().SelectedText); });
  radio.Method("ItemIndex", 0, [](CallContext& c) { return Value(c.Self<TNorvRadioDlgResult>().ItemIndex); });
  ClassInfo& checks = e.Class("TNorvCheckListDlgResult");
  checks.Inherits(base, script::UpcastOf<TNorvCheckListDlgResult, TNorvDlgResult>);
  checks.Method("Checked", 1, [](CallContext& c) {
    // An index without a check state answers false rather than raising an error, as Checked tests
    // the range itself.
    return Value(c.Self<TNorvCheckListDlgResult>().Checked(c.Arg(0).ToInt()));
  });
  ClassInfo& edit = e.Class("TNorvEditDlgResult");
  edit.Inherits(base, script::UpcastOf<TNorvEditDlgResult, TNorvDlgResult>);
  edit.Method("Answer", 1, [](CallContext& c) { return Value(c.Self<TNorvEditDlgResult>().Answer(c.Arg(0).ToInt())); });
  ClassInfo& browse = e.Class("TNorvBrowseDlgResult");
  browse.Inherits(base, script::UpcastOf<TNorvBrowseDlgResult, TNorvDlgResult>);
  browse.Method("Directory", 0, [](CallContext& c) { return Value(c.Self<TNorvBrowseDlgResult>().Directory); });
  return {&radio, &checks, &edit, &browse};
}

void RegisterResultList(Engine& e, const TResultClasses& cls) {
  ClassInfo& list = e.Class("TNorvDlgResultList");
  // Works for every kind of result, since ModalResult belongs to the base class and no cast is
  // needed.
  list.Method("Result", 1, [](CallContext& c) { return Value(ResultAt(c.Arg(0))->ModalResult); });
  list.Method("Clear", 0, [](CallContext&) {
    NorvDlgResults().Clear();
    return Value();
  });
  // cls is captured by value: the struct passed in is gone once Register returns, while these
  // lambdas run later.
  list.Method("RadioResult", 1, [cls](CallContext& c) { return Typed<TNorvRadioDlgResult>(c, *cls.Radio, "RadioDlg"); });
  list.Method("EditResult", 1, [cls](CallContext& c) { return Typed<TNorvEditDlgResult>(c, *cls.Edit, "EditDlg"); });
  list.Method("CheckListResult", 1, [cls](CallContext& c) {
    return Typed<TNorvCheckListDlgResult>(c, *cls.CheckList, "CheckListDlg");
  });
  list.Method("BrowseResult", 1, [cls](CallContext& c) {
    return Typed<TNorvBrowseDlgResult>(c, *cls.Browse, "BrowseDlg");
  });
  // The bound object is the static list of the process, so every engine with this library sees the
  // same results and the same indexes, and a Clear in one script empties the list for all.
  e.BindObject("NorvDlgResults", Value::Object(&NorvDlgResults(), &list));
}

}  // namespace

// host_ is never null after this: without a host a plain TScriptDialogHost takes its place, so the
// script functions can call it unchecked.
TNorvDialogScriptLibrary::TNorvDialogScriptLibrary(std::shared_ptr<TScriptDialogHost> host)
    : host_(host ? std::move(host) : std::make_shared<TScriptDialogHost>()) {}

void TNorvDialogScriptLibrary::Register(Engine& e) {
  DefineConstants(e);
  RegisterResultList(e, RegisterResultClasses(e));
  // The host outlives the engine's calls: the library owns it and the engine
  // keeps the library.
  TScriptDialogHost* host = host_.get();
  e.DefineFunction("NorvRadioDlg", 9, [host](CallContext& c) {
    // The arguments are converted before the host is called, so a type mismatch ends the call with
    // no dialog shown and no result stored.
    const TChoiceDlgRequest r = ChoiceOf(c);
    auto result = std::make_shared<TNorvRadioDlgResult>();
    host->RadioDialog(r, *result);
    // The result is stored only after the dialog has returned, so no other script can find a
    // half-filled object in the list.
    return Store(std::move(result), r.Frame);
  });
  e.DefineFunction("NorvCheckListDlg", 9, [host](CallContext& c) {
    const TChoiceDlgRequest r = ChoiceOf(c);
    auto result = std::make_shared<TNorvCheckListDlgResult>();
    host->CheckListDialog(r, *result);
    return Store(std::move(result), r.Frame);
  });
  e.DefineFunction("NorvEditDlg", 9, [host](CallContext& c) {
    TEditDlgRequest r;
    r.Frame = FrameOf(c, 4);
    r.Labels = TextArray(c.Arg(1));
    r.Values = TextArray(c.Arg(2));
    r.Kinds = IntArray(c.Arg(3));
    auto result = std::make_shared<TNorvEditDlgResult>();
    // The labels are copied into the result before the host runs, so the host can already rely on
    // them and the answers can later be matched to their questions.
    result->Labels = r.Labels;
    host->EditDialog(r, *result);
    return Store(std::move(result), r.Frame);
  });
  e.DefineFunction("NorvBrowseDlg", 9, [host](CallContext& c) {
    TBrowseDlgRequest r;
    r.Frame = FrameOf(c, 4);
    r.Question = c.Arg(1).ToString();
    r.Directory = c.Arg(2).ToString();
    r.SubFolder = c.Arg(3).ToString();
    auto result = std::make_shared<TNorvBrowseDlgResult>();
    host->BrowseDialog(r, *result);
    return Store(std::move(result), r.Frame);
  });
  // The arguments are the text, the message type and an array of buttons. The host's return value
  // is the script's answer, so there is no index to look up.
  e.DefineFunction("NorvMessageDlg", 3, [host](CallContext& c) {
    return Value(host->MessageDialog(c.Arg(0).ToString(), c.Arg(1).ToInt(), IntArray(c.Arg(2))));
  });
}

}  // namespace rv
