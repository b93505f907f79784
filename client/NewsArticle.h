// TRVNews: one news article of the news folder.  Articles are HTML files
// ("*.htm*") that carry their settings as comment lines:
//   <!--TITLE=text-->       the title (default: the file name without extension)
//   <!--DATE=YYYYMMDD-->    the date (default and when unreadable: the file's date)
//   <!--POPUP=n-->          how many more showings open the viewer (unreadable: 0)
//   <!--TIMEOUT=YYYYMMDD--> when it expires (unreadable: the file's date + 90 days)
//   <!--NO_DELETE=TRUE-->   the user may not delete it
// Every line is examined for every marker; a later marker wins.
#pragma once

#include <string>
#include <vector>

#include "platform/text/DateTime.h"

namespace rv {

struct TRVNews {
  std::string FileName;  // relative to the news folder
  std::string Title;
  TDateTime Date = 0;
  int Popup = 0;
  TDateTime Timeout = 0;  // 0: none
  bool NoDelete = false;
};

// Reads the article newsDir + fileName.  The file must exist (its date is
// the default): raises ENorvError naming it when it cannot be read.
TRVNews LoadNewsArticle(const std::string& newsDir, const std::string& fileName);

// The article files of the folder ("*.htm*", ignoring case), in name order.
std::vector<std::string> ListNewsFiles(const std::string& newsDir);

// Orders articles by date, oldest first; dates within a millisecond count as
// equal and keep their order.
void SortNewsByDate(std::vector<TRVNews>& articles);

}  // namespace rv
