// The sheet requests beside opening and creating sheets: templates, renaming
// a custom sheet, the server's obsolete and deleted sheet lists, the sheet
// list and the user-control definitions document.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/base/FolderUtils.h"
#include "core/base/TextTrim.h"
#include "core/data/QuoteInfo.h"
#include "core/xml/XmlWriter.h"
#include "engine/core/Engine.h"
#include "engine/protocol/FileBodies.h"
#include "engine/core/EngineHandlers.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

// The names of a ";"-ended list; blanks drop out later.
std::vector<std::string> SplitNames(const std::string& text) {
  // "a;b;" gives "a", "b" and a last blank, because the loop runs once more with start equal to
  // the size, where substr still answers an empty string. An empty text gives one blank.
  std::vector<std::string> names;
  std::string::size_type start = 0;
  while (start <= text.size()) {
    // Without a further ";" find answers npos, the largest value, so min picks the end of the
    // text; start then passes the size and the loop ends.
    const std::string::size_type end = std::min(text.find(';', start), text.size());
    names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// A file that does not exist yet gives no lines rather than an error, which lets the first merge
// start from nothing. Binary mode and getline cut only at the line feed, so lines written by
// JoinLines come back with their carriage return.
std::vector<std::string> ReadLines(const std::string& fileName) {
  std::vector<std::string> lines;
  std::ifstream in(fileName, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every name gets a line end, the last one too; an empty list gives an empty text.
std::string JoinLines(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\r\n";
  return text;
}

}  // namespace

std::vector<std::string> TRVEngine::GetTemplates() const {
  std::vector<std::string> files;
  Norv_FindFiles(FormsFolder() + "*.rvt", files, ffFullPaths);
  std::sort(files.begin(), files.end(), TextLess());
  std::vector<std::string> lines;
  for (const std::string& file : files) {
    // A new header for each file, so no field of the previous template can show up in this one's
    // line.
    TRVQuoteInfo header;
    try {
      header.LoadFromFile(file);
    } catch (const std::exception&) {
      continue;  // a damaged template is not offered
    }
    lines.push_back(std::filesystem::path(file).filename().string() + "|" + header.Company + "|" + header.Name + "|" +
                    header.Description);
  }
  return lines;
}

// All rights are checked before anything is written, so a refused request leaves both lists as
// they were.
int TRVEngine::MarkSheetsObsolete(const TRVUserID& id, const std::string& obsolete, const std::string& deleted) {
  TRVUserPtr caller;
  if (const int result = GetUser(id, caller); result != RESULT_OK) return result;
  std::vector<std::string> obsoleteNames = SortSheetNames(SplitNames(obsolete)),
                           deletedNames = SortSheetNames(SplitNames(deleted));
  // Anyone allowed custom sheets may retire his custom sheets; every other
  // sheet is retired for everyone, which only an administrator may do.
  if (userDefs_.CheckAdministrator(id.UserName) != RESULT_OK) {
    const std::unique_ptr<TRVUserDef> def = userDefs_.GetEffectiveDef(id.UserName);
    if (!def || !def->AllowCustomQuoteCreation) return ERROR_NOADMINRIGHTS;
    // One name that fails refuses the whole request, in whichever of the two lists it stands.
    for (const auto* names : {&obsoleteNames, &deletedNames})
      for (const std::string& name : *names) {
        const int index = openForms_.SheetList.IndexOfFileName(name);
        // A custom sheet is known by the template named in its entry. A name missing from the
        // sheet list cannot be shown to be custom and is refused as well.
        if (index < 0 || Trim(openForms_.SheetList.GetItem(index).Template).empty()) return ERROR_NOADMINRIGHTS;
      }
  }
  const std::string folder = adminDir_ + "Obsolete/";
  std::filesystem::create_directories(folder);
  // Names are only ever added: the stored lines and the new ones are joined, passed through
  // SortSheetNames and written back as a whole file.
  const auto merge = [&](const std::string& fileName, const std::vector<std::string>& added) {
    std::vector<std::string> lines = ReadLines(folder + fileName);
    lines.insert(lines.end(), added.begin(), added.end());
    WriteFileAtomic(folder + fileName, JoinLines(SortSheetNames(lines)));
  };
  merge("RVServer.obs", obsoleteNames);
  merge("RVServer.del", deletedNames);
  // Comes after both merges, so that the lists loaded include the names just added.
  LoadObsoleteLists();
  return RESULT_OK;
}

std::string TRVEngine::GetUserControlDocument() {
  // Loading and writing share the one userControls_ object, so the lock spans both; otherwise a
  // second request could reload it while the first is still writing it out. The folder is read
  // again for every request.
  std::lock_guard section(userControlSection_);
  userControls_.LoadFromFolder();
  TNorvXMLWriter writer;
  userControls_.SaveToXML(writer);
  return writer.GetXMLText();
}

void RegisterSheetRequestHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  TRVEngine* e = &engine;
  using R = TStream;
  manager.SetHandler(REQUEST_GET_TEMPLATES, [e](const TRVUserID&, R&, R& reply) {
    WriteBody(reply, TLinesReply{.Lines = e->GetTemplates()});
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_RENAME_CUSTOMSHEET, [e](const TRVUserID&, R& request, R&) {
    TRenameCustomSheetRequest rename;
    ReadBody(request, rename);
    // The fields go on as received; UpdateCustomSheet trims them and checks the sheet name.
    return e->UpdateCustomSheet(rename.SheetName, rename.Company, rename.Name, rename.Description);
  });
  manager.SetHandler(REQUEST_DELETESHEETS, [e](const TRVUserID& id, R& request, R&) {
    TDeleteSheetsRequest deletion;
    ReadBody(request, deletion);
    return e->MarkSheetsObsolete(id, deletion.Obsolete, deletion.Deleted);
  });
  manager.SetHandler(REQUEST_GET_QUOTELIST, [e](const TRVUserID&, R&, R& reply) {
    WriteBody(reply, TGetQuoteListReply{.Sheets = std::as_const(e->OpenForms().SheetList)});
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_GET_USERCONTROLS, [e](const TRVUserID&, R&, R& reply) {
    WriteBody(reply, TTextReply{.Text = e->GetUserControlDocument()});
    return RESULT_OK;
  });
}

}  // namespace rv
