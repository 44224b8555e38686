#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/Control.h"
#include "host/FieldDesc.h"

namespace zuno {

// A copy of a table's cells, columns included: columns[c - 1][r - 1] is Cell(c, r).
struct TableData {
    std::vector<FieldDescPtr> descriptors;
    std::vector<std::vector<Variant>> columns;
};

// A grid with typed columns. Design keys (set by name): nrcols, col(n).id, col(n).vartype,
// col(n).name, col(n).unit, col(n).width, col(n).visible, popupcode, enablepopup. Cells are
// addressed (column, row) from 1; outside the grid raises subscript out of range (9). Changes
// from code raise no notification.
class ZUNO_API QVSpread : public virtual Control {
public:
    static constexpr InterfaceId kIID{"QVSpread.1"};
    ~QVSpread() override;

    virtual Variant Cell(int32_t col, int32_t row) const = 0;
    virtual void SetCell(int32_t col, int32_t row, const Variant& value) = 0;
    virtual int32_t RowCount() const = 0;
    virtual void SetRowCount(int32_t rows) = 0;  // new cells are empty
    virtual int32_t ColCount() const = 0;
    virtual void SetColCount(int32_t cols) = 0;  // drops the columns beyond
    virtual int32_t SelectedRow() const = 0;     // 0 when none
    virtual void AddRow() = 0;
    virtual void DeleteRow(int32_t row) = 0;     // a row outside the grid raises 9
    virtual bool AllCellsValid() const = 0;      // every cell holds a value of its column type
    virtual void SetColFormat(int32_t col, const std::string& format) = 0;
    virtual void SetColUnit(int32_t col, const std::string& unit) = 0;
    virtual void SetColVisible(int32_t col, bool visible) = 0;
    virtual FieldDescPtr ColDesc(int32_t col) const = 0;
    virtual void Clear() = 0;  // no rows, no columns
    virtual int32_t AddColumn(const FieldDescPtr& desc, int32_t width) = 0;     // new index
    virtual int32_t AddKeyColumn(const FieldDescPtr& desc, int32_t width) = 0;  // new index
    virtual zuno::TableData GetTableData() const = 0;

    virtual int32_t PopupCode() const = 0;
    virtual void SetPopupEnabled(bool enabled) = 0;
    virtual void HandleMenu(std::string& command) = 0;
    // Writes the table as text; 0 on success, otherwise a message code.
    virtual int32_t SaveToFile(const std::string& path) = 0;
    virtual void Print() = 0;

    virtual void SetOnRowSelectionChanged(std::function<void(bool selected)> handler) = 0;
    virtual void SetOnCellChanged(std::function<void(int32_t col, int32_t row)> handler) = 0;
    virtual void SetOnSaveRequest(std::function<void()> handler) = 0;
    virtual void SetOnShowGraphRequest(std::function<void()> handler) = 0;
    virtual void SetOnPrintRequest(std::function<void()> handler) = 0;  // handed back: Print
};

using QVSpreadPtr = std::shared_ptr<QVSpread>;

}  // namespace zuno
