/*
 * Holds a table as a list of columns, each with its own descriptor and a cell store that may be
 * shorter than rows_; the part not stored counts as empty cells. Rows and columns are numbered
 * from 1, and selected row 0 means no selection. Design properties, CallMethod and the typed
 * methods lead to the same few routines, so the checks sit there. User actions first ask
 * UserCanReach, then change the grid and only then call the handler, while SetCell and
 * SetSelectedRow on their own notify nobody. The clipboard and the saved file both get their text
 * from WriteTableText.
 */
#include "workbench/controls/QVSpreadControl.h"

#include <cmath>

#include "host/MessageRegistry.h"
#include "host/MissingValues.h"
#include "host/ProgIds.h"
#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"
#include "platform/Services.h"
#include "platform/TextCase.h"
#include "workbench/controls/ControlText.h"
#include "workbench/controls/RangeText.h"
#include "workbench/services/ShownValue.h"

namespace zuno::workbench {
namespace {

// A design key that names a column far beyond any real table is a typing error, not a grid.
constexpr int32_t kMaxDesignColumns = 1000;

// Used both when a descriptor comes in (Append) and when one goes out (ColDesc, GetTableData), so
// a caller that changes its object does not change the grid's column.
FieldDescPtr CopyDesc(const FieldDesc& desc) {
    FieldDescPtr copy = New<FieldDesc>(ProgIds::kFieldDesc);
    copy->CopyFrom(desc);
    return copy;
}

bool IsNumeric(ValueType t) { return t == ValueType::Number || t == ValueType::Long; }

// Decides what AllCellsValid accepts in a numeric column. The missing-value marks are ordinary
// finite numbers to isfinite, so they need their own test. Text can sit in a numeric column,
// because UserEditCell keeps what it could not convert; it passes if NumberText::Whole reads it.
// An Empty cell ends in the default case and fails.
bool IsFiniteNumberCell(const Variant& v) {
    switch (v.Type()) {
        case ValueType::Number: {
            double d = v.AsDouble();
            return std::isfinite(d) && d != Missing::kNumber;
        }
        case ValueType::Long:
            return v.AsLong() != Missing::kLong;
        case ValueType::Text:
            return NumberText::Whole(v.AsText()).has_value();
        default:
            return false;
    }
}

// One field of the saved table: tabs and line breaks of a text would split the row.
// A text in the saved table stays one field: a tab or line break (a sample name typed so)
// would split its row or the header line.
std::string OnOneLine(std::string text) {
    // Each character is replaced one for one, so a CR LF pair becomes two spaces.
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return text;
}

// Empty cells and missing-value marks give an empty field rather than a number; the writer still
// puts the tab before it, so later columns stay in place.
std::string CellText(const Variant& v, const std::string& format) {
    switch (v.Type()) {
        case ValueType::Empty:
            return {};
        case ValueType::Number:
            if (v.AsDouble() == Missing::kNumber) return {};
            return ControlText::FormatNumber(v.AsDouble(), format);
        case ValueType::Long:
            if (v.AsLong() == Missing::kLong) return {};
            return ControlText::FormatNumber(v.AsLong(), format);
        default:
            return OnOneLine(v.AsText());
    }
}

int32_t SaveFailedCode() {
    int32_t code = 0;
    // Errors raised while asking the registry are swallowed and leave code at 0, which leads to
    // the fallback below. A failed save thus still gets a code of its own, and 0 stays free to
    // mean success in SaveToFile.
    TrapErrors([&] {
        if (!ComponentRuntime::IsRegistered(ProgIds::kMessageRegistry)) return;
        auto registry = CreateObject<MessageRegistry>(ProgIds::kMessageRegistry);
        code = registry->MessageCode(
            registry->RegisterMessage("QVSpread", "SaveFailed", "The table could not be saved", 0));
    });
    return code != 0 ? code : ErrorNumbers::kPathFileAccessError;  // no message registry answers
}

template <class F, class... A>
void Notify(const F& handler, A... args) {
    F copy = handler;  // a handler may replace the handlers
    if (copy) copy(args...);
}

}  // namespace

const ControlPropertyTable& QVSpreadControl::Table() {
    using C = QVSpreadControl;
    using Indexes = std::vector<Variant>;
    // col(n).attr: the design keys of each column.
    IndexedProperties columns;
    columns.get = [](const ControlBase& c, const std::string& key, Variant& out) {
        int32_t n = 0;
        std::string attr;
        return SplitColumnKey(key, n, attr) && static_cast<const C&>(c).GetColumnKey(n, attr, out);
    };
    columns.set = [](ControlBase& c, const std::string& key, const Variant& value) {
        int32_t n = 0;
        std::string attr;
        return SplitColumnKey(key, n, attr) && static_cast<C&>(c).PutColumnKey(n, attr, value);
    };
    // Lists seven keys per column, so two columns give 14 names. The alias "caption" is understood
    // by the getter and setter but left out here, so the same value is not listed twice.
    columns.names = [](const ControlBase& c) {
        std::vector<std::string> names;
        for (int32_t n = 1; n <= static_cast<const C&>(c).ColCount(); ++n) {
            for (const char* attr : {"id", "vartype", "name", "unit", "format", "width", "visible"})
                names.push_back("col(" + std::to_string(n) + ")." + attr);
        }
        return names;
    };
    // Built on the first call and shared by all controls of this class, which is why the accessors
    // take the control as an argument instead of capturing one.
    static const ControlPropertyTable table(
        &ControlBase::Table(),
        {
            columns,
            PropertyOf<C>(
                "nrcols", [](const C& c) { return c.ColCount(); },
                [](C& c, const Variant& v) { c.SetColCount(v.AsLong()); }, {"colcount"}),
            PropertyOf<C>(
                "RowCount", [](const C& c) { return c.rows_; },
                [](C& c, const Variant& v) { c.SetRowCount(v.AsLong()); }, {"nrrows"}),
            PropertyOf<C>(
                "SelectedRow", [](const C& c) { return c.selectedRow_; },
                [](C& c, const Variant& v) { c.SetSelectedRow(v.AsLong()); }),
            FieldOf<C>("popupcode", &C::popupCode_),
            FieldOf<C>("enablepopup", &C::popupEnabled_),
            UnlistedPropertyOf<C>(
                "allcellsvalid", [](const C& c) { return c.AllCellsValid(); }, nullptr),
            UnlistedPropertyOf<C>(
                "cell",
                [](const C& c, const Indexes& indexes) {
                    // The count is checked before indexes[0] and indexes[1] are read; the order is
                    // column, then row.
                    RequireArgs(indexes, 2, "Cell");
                    return c.Cell(indexes[0].AsLong(), indexes[1].AsLong());
                },
                [](C& c, const Indexes& indexes, const Variant& v) {
                    RequireArgs(indexes, 2, "Cell");
                    c.SetCell(indexes[0].AsLong(), indexes[1].AsLong(), v);
                }),
        },
        {"rowselect",   "colselect",  "multiselect",    "multirow",  "selectmode",
         "selection",   "rowcaption", "showrowcaption", "rowheader", "colcaption",
         "captionbold", "headerbold", "cellvalidation", "validat",   "gridcolor",
         "gridline",    "scroll",     "allow",          "editmode",  "autosize"});
    return table;
}

QVSpreadControl::QVSpreadControl() : ControlBase(Table()) {}
QVSpreadControl::~QVSpreadControl() = default;

void* QVSpreadControl::QueryInterface(const InterfaceId& iid) {
    if (iid == QVSpread::kIID) return static_cast<QVSpread*>(this);
    if (iid == kIID) return this;
    return ControlBase::QueryInterface(iid);
}

// The message gives the number asked for and the current count, such as "column 7 of 5".
void QVSpreadControl::RaiseNoColumn(int32_t col) const {
    RaiseAbout(ErrorNumbers::kSubscriptOutOfRange,
               "column " + std::to_string(col) + " of " + std::to_string(ColCount()));
}

void QVSpreadControl::RaiseNoRow(int32_t row) const {
    RaiseAbout(ErrorNumbers::kSubscriptOutOfRange,
               "row " + std::to_string(row) + " of " + std::to_string(rows_));
}

Variant QVSpreadControl::Cell(int32_t col, int32_t row) const {
    const Column& c = Col(col);
    // The check must come before the cast to size_t: row 0 would otherwise become a huge index
    // instead of -1.
    CheckRow(row);
    return c.cells.Get(static_cast<size_t>(row - 1));
}

void QVSpreadControl::SetCell(int32_t col, int32_t row, const Variant& value) {
    Column& c = Col(col);
    CheckRow(row);
    WriteCell(c, row, value);
}

// Expects a row already checked against rows_, as both callers do. With 100 rows, writing row 3 of
// a column with nothing stored grows it to 100 cells, so writing rows 4 to 100 needs no further
// resize.
void QVSpreadControl::WriteCell(Column& c, int32_t row, const Variant& value) {
    // The whole column at once, so a column filled row by row allocates once.
    if (c.cells.size() < static_cast<size_t>(row)) c.cells.resize(static_cast<size_t>(rows_));
    c.cells.Set(static_cast<size_t>(row - 1), value);
}

void QVSpreadControl::SetRowCount(int32_t rows) {
    if (rows < 0)
        RaiseAbout(ErrorNumbers::kInvalidPropertyValue, "row count " + std::to_string(rows));
    // New rows hold nothing until a cell is written, so growing costs nothing per cell.
    for (Column& c : cols_)
        if (c.cells.size() > static_cast<size_t>(rows)) c.cells.resize(static_cast<size_t>(rows));
    rows_ = rows;
    // A selection past the new end is dropped, not moved to the last row: with row 8 selected,
    // cutting 10 rows to 5 leaves 0. No handler is called.
    if (selectedRow_ > rows_) selectedRow_ = 0;
}

// A column made only by count starts as a Number column, so AllCellsValid checks its cells until
// another type is set.
QVSpreadControl::Column QVSpreadControl::NewColumn() const {
    Column c;
    c.desc = New<FieldDesc>(ProgIds::kFieldDesc);
    c.desc->SetType(ValueType::Number);
    return c;
}

// Shrinking drops columns from the right together with their cells. Growing goes through NewColumn
// so that each added column gets a descriptor of its own. The row count stays as it is in both
// cases.
void QVSpreadControl::SetColCount(int32_t cols) {
    if (cols < 0)
        RaiseAbout(ErrorNumbers::kInvalidPropertyValue, "column count " + std::to_string(cols));
    if (cols < ColCount()) {
        cols_.resize(cols);
        return;
    }
    while (ColCount() < cols) cols_.push_back(NewColumn());
}

void QVSpreadControl::AddRow() { SetRowCount(rows_ + 1); }

void QVSpreadControl::DeleteRow(int32_t row) {
    CheckRow(row);
    // A column whose stored cells end before this row has nothing to erase; its missing tail
    // simply gets one row shorter when rows_ drops.
    for (Column& c : cols_)
        if (static_cast<size_t>(row) <= c.cells.size()) c.cells.Erase(static_cast<size_t>(row - 1));
    --rows_;
    // The selection follows its row. After deleting row 3, a selected row 5 becomes 4, row 3
    // becomes 0 and row 2 stays.
    if (selectedRow_ == row)
        selectedRow_ = 0;
    else if (selectedRow_ > row)
        --selectedRow_;
}

// Only visible numeric columns are judged; hidden columns and columns of other types cannot make
// the table invalid. With no rows the answer is true.
bool QVSpreadControl::AllCellsValid() const {
    for (const Column& c : cols_) {
        if (!c.visible || !IsNumeric(c.desc->Type())) continue;
        // Comparing sizes finds cells that were never written without reading them: 7 stored cells
        // in a table of 10 rows mean three empty ones.
        if (c.cells.size() < static_cast<size_t>(rows_)) return false;  // an empty cell
        for (size_t r = 0; r < c.cells.size(); ++r)
            if (!IsFiniteNumberCell(c.cells.Get(r))) return false;
    }
    return true;
}

void QVSpreadControl::SetColFormat(int32_t col, const std::string& format) {
    Col(col).desc->SetFormat(format);
}

void QVSpreadControl::SetColUnit(int32_t col, const std::string& unit) {
    Col(col).desc->SetUnit(unit);
}

void QVSpreadControl::SetColVisible(int32_t col, bool visible) { Col(col).visible = visible; }

FieldDescPtr QVSpreadControl::ColDesc(int32_t col) const { return CopyDesc(*Col(col).desc); }

int32_t QVSpreadControl::ColWidth(int32_t col) const { return Col(col).width; }
bool QVSpreadControl::ColVisible(int32_t col) const { return Col(col).visible; }
bool QVSpreadControl::IsKeyColumn(int32_t col) const { return Col(col).key; }

// Removes the columns with their descriptors, not just the rows. Handlers and popup settings stay.
void QVSpreadControl::Clear() {
    cols_.clear();
    rows_ = 0;
    selectedRow_ = 0;
}

// The shared path of AddColumn and AddKeyColumn, which differ only in the key flag. Both checks
// run before anything is added, so a raised error leaves the grid unchanged. The returned count is
// also the number of the new column, which starts with no stored cells whatever rows_ is.
int32_t QVSpreadControl::Append(const FieldDescPtr& desc, int32_t width, bool key) {
    if (!desc) RaiseAbout(ErrorNumbers::kObjectNotSet, "column descriptor");
    if (width < 0)
        RaiseAbout(ErrorNumbers::kInvalidPropertyValue, "column width " + std::to_string(width));
    Column c;
    // The grid keeps its own copy: the module goes on changing its descriptors.
    c.desc = CopyDesc(*desc);
    c.width = width;
    c.key = key;
    cols_.push_back(std::move(c));
    return ColCount();
}

int32_t QVSpreadControl::AddColumn(const FieldDescPtr& desc, int32_t width) {
    return Append(desc, width, false);
}

int32_t QVSpreadControl::AddKeyColumn(const FieldDescPtr& desc, int32_t width) {
    return Append(desc, width, true);
}

// Hidden columns are included here, unlike in the text from WriteTableText.
zuno::TableData QVSpreadControl::GetTableData() const {
    zuno::TableData data;
    for (const Column& c : cols_) {
        data.descriptors.push_back(CopyDesc(*c.desc));
        data.columns.push_back(c.cells.Values());
        // Pads a column that stores fewer cells than rows_, so that all columns of the result have
        // the same length.
        data.columns.back().resize(static_cast<size_t>(rows_));
    }
    return data;
}

void QVSpreadControl::SetSelectedRow(int32_t row) {
    // Zero skips the check because it clears the selection and is no row number.
    if (row != 0) CheckRow(row);
    selectedRow_ = row;
}

// Copy is carried out here at once, while save, print and graph are only passed to their handlers.
// A command that matches none of them is recorded and otherwise ignored; the caller's string is
// not changed.
void QVSpreadControl::HandleMenu(std::string& command) {
    lastMenuCommand_ = command;
    // Matching ignores case and outer blanks, so " Save Table " is taken as "save table";
    // lastMenuCommand_ keeps the text as it came.
    const std::string c = ToLowerAscii(AsciiText::Trim(command));
    if (c == "save" || c == "save table")
        Notify(onSaveRequest_);
    else if (c == "copy")
        PlatformServices::GetClipboard().SetText(TableText());
    else if (c == "print")
        Notify(onPrintRequest_);
    else if (c == "graph" || c == "show graph")
        Notify(onShowGraphRequest_);
}

// Writes a header line and then one line per row, with visible columns only. A table without rows
// still gives its header line.
void QVSpreadControl::WriteTableText(const std::function<void(std::string_view)>& write) const {
    // A day of scans is a table of millions of cells: the text goes out in pieces of about
    // 64 KB instead of being held whole.
    constexpr size_t kPiece = 64 * 1024;
    std::string text;
    bool first = true;
    for (const Column& c : cols_) {
        if (!c.visible) continue;
        // The tab goes before each visible column except the first. Testing a flag instead of the
        // column's position matters when the leading columns are hidden; otherwise the line would
        // begin with a tab.
        if (!first) text += '\t';
        first = false;
        // A column without a name is headed by its ID.
        const std::string name = c.desc->Name().empty() ? c.desc->ID() : c.desc->Name();
        text += OnOneLine(ShownValue::Captioned(ShownValue::Name(name), c.desc->Unit()));
    }
    text += '\n';
    for (int32_t r = 0; r < rows_; ++r) {
        first = true;
        for (const Column& c : cols_) {
            if (!c.visible) continue;
            if (!first) text += '\t';
            first = false;
            // A cell beyond the stored ones adds no text, but its tab is already written. Two
            // visible columns holding 1.5 and nothing thus give "1.5", a tab and the line end.
            if (static_cast<size_t>(r) < c.cells.size())
                text += CellText(c.cells.Get(static_cast<size_t>(r)), c.desc->Format());
        }
        text += '\n';
        // The size is tested only after a complete row, so a piece ends at a line end and may
        // exceed 64 KB by up to one row.
        if (text.size() >= kPiece) {
            write(text);
            text.clear();
        }
    }
    if (!text.empty()) write(text);
}

// Joins the pieces again for callers that need a single string, as the clipboard does.
std::string QVSpreadControl::TableText() const {
    std::string text;
    WriteTableText([&](std::string_view piece) { text += piece; });
    return text;
}

// Returns 0 on success and a message code otherwise; errors do not leave this method. The trapped
// error number only tells that the save failed and is not handed on. An empty path fails before
// any file is touched.
int32_t QVSpreadControl::SaveToFile(const std::string& path) {
    if (path.empty()) return SaveFailedCode();
    // Replaced as a whole: a failed save leaves the previous table file as it was.
    const int32_t failed = TrapErrors([&] {
        AtomicFile::ReplaceInPieces(path, [&](const AtomicFile::PieceWriter& write) {
            WriteTableText([&](std::string_view piece) { write(piece); });
        });
    });
    return failed != 0 ? SaveFailedCode() : 0;
}

void QVSpreadControl::SetOnRowSelectionChanged(std::function<void(bool)> handler) {
    onRowSelectionChanged_ = std::move(handler);
}
void QVSpreadControl::SetOnCellChanged(std::function<void(int32_t, int32_t)> handler) {
    onCellChanged_ = std::move(handler);
}
void QVSpreadControl::SetOnSaveRequest(std::function<void()> handler) {
    onSaveRequest_ = std::move(handler);
}
void QVSpreadControl::SetOnShowGraphRequest(std::function<void()> handler) {
    onShowGraphRequest_ = std::move(handler);
}
void QVSpreadControl::SetOnPrintRequest(std::function<void()> handler) {
    onPrintRequest_ = std::move(handler);
}

bool QVSpreadControl::UserSelectRow(int32_t row) {
    if (!UserCanReach()) return false;
    // A row outside the table raises here, before the handler is called. Row 0 is allowed and
    // reports false, meaning that nothing is selected now. Selecting the row that is already
    // selected still notifies.
    SetSelectedRow(row);
    Notify(onRowSelectionChanged_, row != 0);
    return true;
}

bool QVSpreadControl::UserEditCell(int32_t col, int32_t row, const Variant& value) {
    if (!UserCanReach()) return false;
    Column& c = Col(col);
    CheckRow(row);
    Variant typed = value;
    Variant converted;
    // A value that cannot be converted to the column's type is stored as typed instead of being
    // refused, so the user's entry stays visible and AllCellsValid can judge it.
    if (TrapErrors([&] { converted = RangeText::Convert(value, c.desc->Type()); }) == 0)
        typed = converted;
    WriteCell(c, row, typed);
    // Comes last because the handler may read the new cell, or even remove columns and leave the
    // reference c dangling; c must not be used after this call.
    Notify(onCellChanged_, col, row);
    return true;
}

bool QVSpreadControl::UserRequestSave() {
    if (!UserCanReach()) return false;
    Notify(onSaveRequest_);
    return true;
}

bool QVSpreadControl::UserRequestGraph() {
    if (!UserCanReach()) return false;
    Notify(onShowGraphRequest_);
    return true;
}

bool QVSpreadControl::UserRequestPrint() {
    if (!UserCanReach()) return false;
    Notify(onPrintRequest_);
    return true;
}

// For "col(12).width" the closing mark is found at position 6, so the two characters from position
// 4 give n = 12 and the text from position 8 gives "width". When false is returned, n and attr are
// untouched. The range of n is left to the callers.
bool QVSpreadControl::SplitColumnKey(const std::string& key, int32_t& n, std::string& attr) {
    if (key.rfind("col(", 0) != 0) return false;
    size_t close = key.find(").");
    if (close == std::string::npos) return false;
    auto parsed = NumberText::WholeInteger<int32_t>(key.substr(4, close - 4));
    if (!parsed) return false;
    n = *parsed;
    attr = key.substr(close + 2);
    return true;
}

// Reading goes through Col(n) and does not add columns, unlike PutColumnKey. An attribute that is
// not known returns false and leaves out as it was.
bool QVSpreadControl::GetColumnKey(int32_t n, const std::string& attr, Variant& out) const {
    const Column& c = Col(n);
    if (attr == "id")
        out = Variant(c.desc->ID());
    else if (attr == "vartype")
        out = Variant(static_cast<int32_t>(c.desc->Type()));
    else if (attr == "name" || attr == "caption")
        out = Variant(c.desc->Name());
    else if (attr == "unit")
        out = Variant(c.desc->Unit());
    else if (attr == "format")
        out = Variant(c.desc->Format());
    else if (attr == "width")
        out = Variant(c.width);
    else if (attr == "visible")
        out = Variant(c.visible);
    else
        return false;
    return true;
}

bool QVSpreadControl::PutColumnKey(int32_t n, const std::string& attr, const Variant& value) {
    static const char* const kAttrs[] = {"id",   "vartype", "name",  "caption",
                                         "unit", "format",  "width", "visible"};
    bool known = false;
    for (const char* a : kAttrs) known = known || attr == a;
    // An unknown attribute is turned away before the grid may grow, so a misspelt key does not add
    // columns.
    if (!known) return false;
    // Must precede the growth below, which would otherwise create as many columns as the key asks
    // for. With two columns present, a key for column 5 adds columns 3, 4 and 5.
    if (n < 1 || n > kMaxDesignColumns)
        RaiseAbout(ErrorNumbers::kSubscriptOutOfRange, "column " + std::to_string(n));
    // Design keys may name a column before nrcols made room for it; nothing set is dropped.
    if (n > ColCount()) SetColCount(n);
    Column& c = Col(n);
    if (attr == "id")
        c.desc->SetID(value.AsText());
    else if (attr == "vartype") {
        int32_t t = value.AsLong();
        // The number is checked before the cast, since static_cast would accept any integer as a
        // ValueType.
        if (t < 0 || t > 5)
            RaiseAbout(ErrorNumbers::kInvalidPropertyValue, "vartype " + std::to_string(t));
        c.desc->SetType(static_cast<ValueType>(t));
    } else if (attr == "name" || attr == "caption")
        c.desc->SetName(value.AsText());
    else if (attr == "unit")
        c.desc->SetUnit(value.AsText());
    else if (attr == "format")
        c.desc->SetFormat(value.AsText());
    else if (attr == "width") {
        int32_t w = value.AsLong();
        if (w < 0)
            RaiseAbout(ErrorNumbers::kInvalidPropertyValue, "column width " + std::to_string(w));
        c.width = w;
    } else
        c.visible = value.AsBool();
    return true;
}

// Returns true once a name is handled, and passes other names to ControlBase. Names are compared
// in lower case. Methods without a result, such as addrow or clear, leave out untouched.
bool QVSpreadControl::CallMethod(const std::string& key, const std::vector<Variant>& args,
                                 Variant& out) {
    if (key == "addrow")
        AddRow();
    else if (key == "deleterow") {
        RequireArgs(args, 1, "DeleteRow");
        DeleteRow(args[0].AsLong());
    } else if (key == "clear")
        Clear();
    else if (key == "allcellsvalid")
        out = Variant(AllCellsValid());
    else if (key == "savetofile") {
        RequireArgs(args, 1, "SaveToFile");
        out = Variant(SaveToFile(args[0].AsText()));
    } else if (key == "print")
        Print();
    else if (key == "handlemenu") {
        RequireArgs(args, 1, "HandleMenu");
        // HandleMenu takes a reference it could change, so it gets a local copy; the arguments are
        // const.
        std::string command = args[0].AsText();
        HandleMenu(command);
    } else if (key == "userselectrow") {
        RequireArgs(args, 1, "UserSelectRow");
        out = Variant(UserSelectRow(args[0].AsLong()));
    } else if (key == "usereditcell") {
        RequireArgs(args, 3, "UserEditCell");
        out = Variant(UserEditCell(args[0].AsLong(), args[1].AsLong(), args[2]));
    } else if (key == "userrequestsave")
        out = Variant(UserRequestSave());
    else if (key == "userrequestgraph")
        out = Variant(UserRequestGraph());
    else if (key == "userrequestprint")
        out = Variant(UserRequestPrint());
    else
        return ControlBase::CallMethod(key, args, out);
    return true;
}

// Clearing the handlers also frees whatever they captured. User actions still work afterwards, but
// Notify finds an empty handler and calls nothing.
void QVSpreadControl::OnReleaseExtender() {
    onRowSelectionChanged_ = nullptr;
    onCellChanged_ = nullptr;
    onSaveRequest_ = nullptr;
    onShowGraphRequest_ = nullptr;
    onPrintRequest_ = nullptr;
}

}  // namespace zuno::workbench
