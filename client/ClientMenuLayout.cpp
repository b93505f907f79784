/*
 * Builds the menu bar and the pop-ups as constant tables, so nothing is set up at run time. Small
 * constexpr helpers make one entry each, and two accessors hand the tables out as spans. Nesting
 * is held by position alone: a reader walks the entries in order, goes one level down at an opener
 * and one level up at an End.
 */
#include "client/ClientMenuLayout.h"

#include <array>

namespace rv {
namespace {

using A = TClientAction;
using K = TMenuEntryKind;

// Count_ stands for "no command". It lies one past the last row of kClientActions, so a reader
// must look at Kind before calling ActionInfo.
constexpr TMenuEntry Menu(std::string_view caption) { return {K::Menu, A::Count_, caption}; }
// The Caption field carries the pop-up's name here, not text to display.
constexpr TMenuEntry Popup(std::string_view name) { return {K::Popup, A::Count_, name}; }
constexpr TMenuEntry Holder(std::string_view caption) { return {K::Holder, A::Count_, caption}; }
constexpr TMenuEntry Text(std::string_view caption) { return {K::Text, A::Count_, caption}; }
// The caption stays empty because the command's own row supplies it, so a changed caption needs no
// edit here.
constexpr TMenuEntry Sub(A action) { return {K::SubMenu, action, {}}; }
constexpr TMenuEntry Item(A action) { return {K::Item, action, {}}; }
constexpr TMenuEntry Sep() { return {K::Separator, A::Count_, {}}; }
// Closes the innermost open level, whichever kind of entry opened it.
constexpr TMenuEntry End() { return {K::End, A::Count_, {}}; }

// Each opener needs its own End; one too few would nest the next menu inside the current one. In
// Edit, the End after DeleteMultipleProducts closes only Delete, so the separator that follows
// belongs to Edit, while the two Ends after CreateMultipleFromBatch close Batch and then Edit.
constexpr auto kMenuBar = std::to_array<TMenuEntry>({
    Menu("&File"), Item(A::SelectDatabase), Sep(), Item(A::ExportQuotes), Sep(), Item(A::PrintQuotes),
    Item(A::PrintBlankQuote), Item(A::PrinterSetup), Sep(), Item(A::Preferences), Item(A::ReportPrefs), Sep(),
    Item(A::Exit), End(),

    Menu("&Edit"), Item(A::CreateNewProduct), Item(A::DuplicateProduct),
    Sub(A::Delete), Item(A::DeleteProduct), Sep(), Item(A::DeleteMultipleProducts), End(),
    Sep(), Item(A::FindProduct), Item(A::DebugOpenSheet), Item(A::FindAssortments),
    Sub(A::Batch), Item(A::BatchLoad), Item(A::BatchClear), Sep(), Item(A::BatchCreate), Item(A::BatchAddRemove),
    Sep(), Item(A::CreateMultipleFromBatch), End(), End(),

    Menu("&View"), Item(A::MasterSheet), Item(A::QuoteSheet), Sep(), Item(A::SetRetailersDisplayed),
    Item(A::SortProductList), Sep(), Item(A::ShowInactiveProducts), Item(A::ShowPictures), Item(A::ZoomIn), Sep(),
    Item(A::ViewLastSheet1), Item(A::ViewLastSheet2), Item(A::ViewLastSheet3), Item(A::ViewLastSheet4),
    Item(A::ViewLastSheet5), Item(A::ViewLastSheet6), Item(A::ViewLastSheet7), Item(A::ViewLastSheet8),
    Item(A::ViewLastSheet9), Item(A::ViewLastSheet10), End(),

    Menu("F&ormat"), Item(A::CreateMultipleProducts), Item(A::ReviewMultipleProducts), Sep(),
    Sub(A::UpdateFromMaster), Item(A::UpdateMasterCurrent), Sep(), Item(A::UpdateMasterSelected), End(),
    Item(A::UpdateRates), Sep(), Item(A::Notes), Item(A::SetTemplateExportName),
    Sub(A::AddDecimalPlaces), Item(A::SetDecimalPrecision), Sep(), Item(A::SetDecimalPrecisionMultiple), End(),
    Sub(A::SetStatus), Item(A::SetProductStatus), Sep(), Item(A::SetProductStatusMultiple), End(), End(),

    Menu("&Reports"), Holder("&Master Reports"), End(), Holder("&Retailer Reports"), End(),
    Holder("&Custom Reports"), End(), Item(A::ChangeReport), End(),

    Menu("&Tools"), Item(A::ProfitCalculator), Sep(), Item(A::DatabaseManagement),
    Sub(A::CustomQuoteSheets), Item(A::CreateCustomQuote), Sep(), Item(A::RenameCustomQuote),
    Item(A::DeleteCustomQuote), End(), Item(A::TransferData), Sep(), Item(A::UseMyOwnDefaults),
    Item(A::UseOtherDefaults), Sep(), Item(A::UpdateFromInternet), Item(A::InternetSettings), Sep(),
    Item(A::Upgrade), End(),

    Menu("&Help"), Item(A::Help), Item(A::ContactInfo), Sep(), Item(A::ConnectionStatus), End(),

    Menu("&Debug"), Item(A::DebugLogProcesses), Item(A::DebugShowFormats), Item(A::DebugRecalc),
    Item(A::ViewDebugger), Item(A::RefreshSheet), Item(A::DebugFillData), Item(A::SheetNameToClipboard), Sep(),
    Item(A::Test), Item(A::SaveQuoteSheetListText), End(),
});

// SetRetailersDisplayed and the CustomQuoteSheets sub-menu stand in the menu bar too, so a command
// can have several entries and its value does not identify one place.
constexpr auto kPopups = std::to_array<TMenuEntry>({
    Popup("PopupProductOptions"), Item(A::ProductSortModel), Item(A::ProductSortName), Item(A::ProductSortDate),
    Sep(), Item(A::ProductGroupNone), Item(A::ProductGroupCategory), Item(A::ProductGroupStatus),
    Item(A::ProductGroupUser), Item(A::ProductGroupBatch), Sep(), Item(A::ProductArrangeNone),
    Item(A::ProductArrangeCreated), Item(A::ProductArrangeUncreated), End(),

    Popup("PopupRetailerOptions"), Item(A::SetRetailersDisplayed), Sep(), Sub(A::CustomQuoteSheets),
    Item(A::CreateCustomQuote), Sep(), Item(A::RenameCustomQuote), Item(A::DeleteCustomQuote), End(), End(),

    // The status pop-up's three entries are its own (their handlers set
    // the product status), not commands of the window.
    Popup("PopupProductStatus"), Text("Work In Progress"), Text("Locked"), Text("Quoted"), End(),
});

}  // namespace

// The spans view tables of static storage duration, so they stay valid for the whole run.
std::span<const TMenuEntry> ClientMenuBarLayout() { return kMenuBar; }
std::span<const TMenuEntry> ClientPopupLayout() { return kPopups; }

}  // namespace rv
