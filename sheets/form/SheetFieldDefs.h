// The table definitions a sheet asks of a product database: one list of
// field definitions per table that the sheet's links show (pictures left
// out), each keyed by ModelNumber and DashCode, and by Dyn_Position too for
// a table that holds positional fields.  The engine creates or restructures
// its tables from them when it opens a sheet.
#pragma once

#include "core/fielddefs/FieldDefs.h"

namespace rv {

class TRVControlLinkList;
class TRVForm;
class TRVQuoteInfo;

// Replaces the contents of lists by the definitions of the links, with the
// header's version words and caption.  Every table and field name is first
// checked against the table layer's name rules: a name it would refuse
// raises EDbError naming it, and lists are left as they were.  Answers 0.
int BuildFieldDefListsFromLinks(TRVFieldDefListObjectList& lists, const TRVControlLinkList& links,
                                const TRVQuoteInfo& header);
// The same for a prepared sheet: its link lists and its header.
int BuildFieldDefListsFromForm(TRVFieldDefListObjectList& lists, TRVForm& form);

}  // namespace rv
