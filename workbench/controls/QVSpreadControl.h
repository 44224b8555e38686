#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/QVSpread.h"
#include "workbench/controls/CellColumn.h"
#include "workbench/controls/ControlBase.h"

namespace zuno::workbench {

// A headless grid with typed columns. Changes from code raise nothing; the User... operations
// act as the user would and raise the grid's notifications.
class QVSpreadControl : public ControlBase, public QVSpread {
  public:
    static constexpr InterfaceId kIID{"QVSpreadControl.1"};
    QVSpreadControl();
    ~QVSpreadControl() override;

    void* QueryInterface(const InterfaceId& iid) override;

    Variant Cell(int32_t col, int32_t row) const override;
    void SetCell(int32_t col, int32_t row, const Variant& value) override;
    int32_t RowCount() const override { return rows_; }
    void SetRowCount(int32_t rows) override;  // negative raises 380
    int32_t ColCount() const override { return static_cast<int32_t>(cols_.size()); }
    void SetColCount(int32_t cols) override;  // growing adds empty number columns
    int32_t SelectedRow() const override { return selectedRow_; }
    void AddRow() override;
    void DeleteRow(int32_t row) override;
    bool AllCellsValid() const override;  // visible number columns hold finite numbers
    void SetColFormat(int32_t col, const std::string& format) override;
    void SetColUnit(int32_t col, const std::string& unit) override;
    void SetColVisible(int32_t col, bool visible) override;
    FieldDescPtr ColDesc(int32_t col) const override;  // a copy
    void Clear() override;
    int32_t AddColumn(const FieldDescPtr& desc, int32_t width) override;
    int32_t AddKeyColumn(const FieldDescPtr& desc, int32_t width) override;
    zuno::TableData GetTableData() const override;

    int32_t PopupCode() const override { return popupCode_; }
    void SetPopupEnabled(bool enabled) override { popupEnabled_ = enabled; }
    // Menu commands: "Save" raises the save request, "Copy" copies the table to the clipboard,
    // "Print" the print request, "Graph" the show-graph request; every command is recorded.
    void HandleMenu(std::string& command) override;
    // UTF-8 tab-separated text: a caption line ("Wl [nm]"), then one line per row. The file is
    // written beside the target and renamed, so a failed save leaves no partial file.
    int32_t SaveToFile(const std::string& path) override;
    void Print() override { ++printCount_; }

    void SetOnRowSelectionChanged(std::function<void(bool selected)> handler) override;
    void SetOnCellChanged(std::function<void(int32_t col, int32_t row)> handler) override;
    void SetOnSaveRequest(std::function<void()> handler) override;
    void SetOnShowGraphRequest(std::function<void()> handler) override;
    void SetOnPrintRequest(std::function<void()> handler) override;

    void SetSelectedRow(int32_t row);  // 0..RowCount, no notification
    void SetPopupCode(int32_t code) { popupCode_ = code; }
    bool PopupEnabled() const { return popupEnabled_; }
    int32_t ColWidth(int32_t col) const;
    bool ColVisible(int32_t col) const;
    bool IsKeyColumn(int32_t col) const;
    const std::string& LastMenuCommand() const { return lastMenuCommand_; }
    int32_t PrintCount() const { return printCount_; }
    // The table as SaveToFile writes it.
    std::string TableText() const;
    // The same text piece by piece, in order.
    void WriteTableText(const std::function<void(std::string_view)>& write) const;

    // User actions; each returns false, changing nothing, when the grid is hidden or disabled.
    bool UserSelectRow(int32_t row);  // 0 clears the selection
    // The typed text becomes a value of the column's type when it is one; otherwise the text
    // stays, so AllCellsValid reports it.
    bool UserEditCell(int32_t col, int32_t row, const Variant& value);
    bool UserRequestSave();
    bool UserRequestGraph();
    bool UserRequestPrint();

  protected:
    bool CallMethod(const std::string& key, const std::vector<Variant>& args,
                    Variant& out) override;
    void OnReleaseExtender() override;

  private:
    static const ControlPropertyTable& Table();

    struct Column {
        FieldDescPtr desc;
        int32_t width = 1200;
        bool visible = true;
        bool key = false;
        // Rows 1..cells.size(); rows beyond hold nothing (empty) until a cell is written.
        CellColumn cells;
    };

    // Every cell read or written passes these, so they are inline and raise out of line.
    Column& Col(int32_t col) {
        if (col < 1 || col > ColCount()) RaiseNoColumn(col);
        return cols_[static_cast<size_t>(col - 1)];
    }
    const Column& Col(int32_t col) const { return const_cast<QVSpreadControl*>(this)->Col(col); }
    void CheckRow(int32_t row) const {
        if (row < 1 || row > rows_) RaiseNoRow(row);
    }
    [[noreturn]] void RaiseNoColumn(int32_t col) const;
    [[noreturn]] void RaiseNoRow(int32_t row) const;
    void WriteCell(Column& c, int32_t row, const Variant& value);  // row already checked
    int32_t Append(const FieldDescPtr& desc, int32_t width, bool key);
    Column NewColumn() const;
    // col(n).attr design keys: n and the attribute, or false for another key.
    static bool SplitColumnKey(const std::string& key, int32_t& n, std::string& attr);
    bool GetColumnKey(int32_t n, const std::string& attr, Variant& out) const;
    bool PutColumnKey(int32_t n, const std::string& attr, const Variant& value);

    std::vector<Column> cols_;
    int32_t rows_ = 0;
    int32_t selectedRow_ = 0;
    int32_t popupCode_ = 0;
    bool popupEnabled_ = false;
    std::string lastMenuCommand_;
    int32_t printCount_ = 0;
    std::function<void(bool)> onRowSelectionChanged_;
    std::function<void(int32_t, int32_t)> onCellChanged_;
    std::function<void()> onSaveRequest_;
    std::function<void()> onShowGraphRequest_;
    std::function<void()> onPrintRequest_;
};

}  // namespace zuno::workbench
