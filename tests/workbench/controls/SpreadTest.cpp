/*
 * Checks the grid control and the column store CellColumn. Columns are described by field
 * descriptors, whose format, unit and type decide how cells are saved and checked; rows and
 * columns count from 1, and a cell outside them raises an error. SaveToFile writes the table as
 * text with tabs and answers 0 or an error code, so the tests read the file back and count what is
 * left in the folder. As with the other controls, user actions raise notifications and setters do
 * not.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "host/MessageRegistry.h"
#include "host/ProgIds.h"
#include "tests/workbench/controls/ControlsFixture.h"
#include "workbench/controls/CellColumn.h"
#include "workbench/controls/QVSpreadControl.h"

namespace zuno::workbench {
namespace {

namespace fs = std::filesystem;

// The type defaults to number. A text column has to say so, because AllCellsValid passes over
// empty cells in text columns only.
FieldDescPtr Desc(const std::string& id, const std::string& name, const std::string& unit,
                  const std::string& format, ValueType type = ValueType::Number) {
    FieldDescPtr d = New<FieldDesc>(ProgIds::kFieldDesc);
    d->SetID(id);
    d->SetName(name);
    d->SetUnit(unit);
    d->SetFormat(format);
    d->SetType(type);
    return d;
}

class SpreadTest : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // A folder for each test, named after the seed and the test. It is removed before it is
        // made, since files of a run that broke off would upset the tests that count its entries.
        dir_ = fs::temp_directory_path() /
               ("zuno_spread_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        ControlsTest::TearDown();
    }

    // Wavelength and absorbance columns with three rows.
    void FillTable() {
        // The columns and the row count come before the cells, as SetCell raises an error outside
        // the grid.
        grid_.AddKeyColumn(Desc("Wl", "Wl", "nm", "0.0"), 1300);
        grid_.AddColumn(Desc("A", "Abs", "#", ""), 1200);
        grid_.SetRowCount(3);
        const double wl[] = {400, 450.25, 500};
        // As a double, 0.1 + 0.2 is slightly more than 0.3, which the saved text must not show.
        // The last value is small enough to tempt a formatter into an exponent.
        const double a[] = {0.1 + 0.2, 1.5, -0.000125};
        for (int r = 1; r <= 3; ++r) {
            grid_.SetCell(1, r, wl[r - 1]);
            grid_.SetCell(2, r, a[r - 1]);
        }
    }

    static std::string ReadFile(const fs::path& p) {
        // Binary mode leaves line ends as they are, so the comparisons see the exact bytes of the
        // file.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    QVSpreadControl grid_;
};

TEST(CellColumn, KeepsEveryValueAsWrittenWhetherCompactOrNot) {
    // Numbers and empty cells in the compact form; a text turns the column into values and
    // every cell written before keeps its value and kind.
    CellColumn c;
    // CellColumn counts from 0, unlike the rows and columns of the grid.
    c.resize(4);
    c.Set(0, Variant(1.5));
    c.Set(1, Variant(-0.0));
    c.Set(2, Variant(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(c.Get(3).IsEmpty());
    c.Set(0, Variant());
    EXPECT_TRUE(c.Get(0).IsEmpty());
    // Checked with signbit and isnan, because -0 compares equal to 0 and NaN to nothing, itself
    // included.
    EXPECT_TRUE(std::signbit(c.Get(1).AsDouble()));
    EXPECT_TRUE(std::isnan(c.Get(2).AsDouble()));
    EXPECT_EQ(c.Get(1).Type(), ValueType::Number);
    EXPECT_TRUE(c.Get(9).IsEmpty()) << "beyond the cells written";
    // Takes out the -0, so the NaN moves from index 2 to 1 and the empty cell from 3 to 2.
    c.Erase(1);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_TRUE(std::isnan(c.Get(1).AsDouble()));

    // The text goes into the empty cell at index 2. The integer set after it comes back as Long
    // and is not turned into a Number, and growing from three to five cells adds empty ones.
    c.Set(2, Variant(std::string("n/a")));
    c.Set(0, Variant(int32_t{7}));
    c.resize(5);
    const std::vector<Variant> values = c.Values();
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0].Type(), ValueType::Long);
    EXPECT_TRUE(std::isnan(values[1].AsDouble()));
    EXPECT_EQ(values[2].AsText(), "n/a");
    EXPECT_TRUE(values[3].IsEmpty() && values[4].IsEmpty());
}

TEST_F(SpreadTest, CellsOutsideTheGridRaiseSubscriptOutOfRange) {
    FillTable();
    EXPECT_EQ(grid_.Cell(2, 3), Variant(-0.000125));
    // With two columns and three rows, each pair lies one step outside: column 0, column 3, row 0
    // and row 4. Reading and writing must refuse them alike.
    for (auto [col, row] : {std::pair{0, 1}, {3, 1}, {1, 0}, {1, 4}}) {
        EXPECT_EQ(ErrorOf([&] { grid_.Cell(col, row); }), ErrorNumbers::kSubscriptOutOfRange)
            << col << "," << row;
        EXPECT_EQ(ErrorOf([&] { grid_.SetCell(col, row, 1.0); }),
                  ErrorNumbers::kSubscriptOutOfRange)
            << col << "," << row;
    }
    // Growing adds empty rows at the end, and the refused -1 leaves the count at 5.
    grid_.SetRowCount(5);
    EXPECT_TRUE(grid_.Cell(1, 5).IsEmpty());
    EXPECT_EQ(ErrorOf([&] { grid_.SetRowCount(-1); }), ErrorNumbers::kInvalidPropertyValue);
    EXPECT_EQ(grid_.RowCount(), 5);
}

TEST_F(SpreadTest, DeleteRowShiftsTheRowsAndTheSelection) {
    FillTable();
    // The selection belongs to the row, not to its number: when row 1 goes, the selected row 3
    // becomes row 2. Deleting that row itself leaves 0, which stands for no selection.
    grid_.SetSelectedRow(3);
    grid_.DeleteRow(1);
    EXPECT_EQ(grid_.RowCount(), 2);
    EXPECT_EQ(grid_.Cell(1, 1), Variant(450.25));
    EXPECT_EQ(grid_.SelectedRow(), 2);
    grid_.DeleteRow(2);
    EXPECT_EQ(grid_.SelectedRow(), 0) << "the selected row is gone";
    // One row is left, so 2 is out of range, and the refused call must not delete anything.
    EXPECT_EQ(ErrorOf([&] { grid_.DeleteRow(2); }), ErrorNumbers::kSubscriptOutOfRange);
    EXPECT_EQ(grid_.RowCount(), 1);
}

TEST_F(SpreadTest, AllCellsValidChecksVisibleNumberColumns) {
    FillTable();
    grid_.AddColumn(Desc("Note", "Note", "", "", ValueType::Text), 800);
    EXPECT_TRUE(grid_.AllCellsValid()) << "empty text cells do not count";

    grid_.SetCell(2, 2, Variant());
    EXPECT_FALSE(grid_.AllCellsValid());
    grid_.SetColVisible(2, false);
    EXPECT_TRUE(grid_.AllCellsValid()) << "a hidden column is not checked";
    // Shown again first, since in a hidden column the NaN and the text below would not count.
    grid_.SetColVisible(2, true);
    grid_.SetCell(2, 2, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(grid_.AllCellsValid());
    // SetCell takes text in a number column without an error; it is AllCellsValid that notices it.
    grid_.SetCell(2, 2, "x");
    EXPECT_FALSE(grid_.AllCellsValid());
    grid_.SetCell(2, 2, 3.0);
    EXPECT_TRUE(grid_.AllCellsValid());
}

TEST_F(SpreadTest, UserEditRaisesCellChangedAndCodeDoesNot) {
    FillTable();
    int changes = 0, lastCol = 0, lastRow = 0;
    // Keeps the arguments as well as the count. The edited cell is column 1, row 2, so swapped
    // arguments would show.
    grid_.SetOnCellChanged([&](int32_t c, int32_t r) {
        ++changes;
        lastCol = c;
        lastRow = r;
    });
    bool selected = false;
    int selections = 0;
    grid_.SetOnRowSelectionChanged([&](bool s) {
        ++selections;
        selected = s;
    });

    grid_.SetCell(1, 2, 460.0);
    grid_.SetSelectedRow(2);
    EXPECT_EQ(changes + selections, 0);

    EXPECT_TRUE(grid_.UserEditCell(1, 2, "470.5"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lastCol, 1);
    EXPECT_EQ(lastRow, 2);
    EXPECT_EQ(grid_.Cell(1, 2), Variant(470.5)) << "typed text becomes a number";

    // Row 0 takes the selection away, and the handler is told so by false.
    EXPECT_TRUE(grid_.UserSelectRow(0));
    EXPECT_EQ(selections, 1);
    EXPECT_FALSE(selected);
}

TEST_F(SpreadTest, ColumnCountDropsAndAddsColumns) {
    FillTable();
    // Shrinking to one column drops the second. Growing to three appends empty columns with the
    // same three rows, so cell (3, 3) exists, and AddColumn returns the number of the column it
    // appends, 4.
    grid_.SetColCount(1);
    EXPECT_EQ(grid_.ColCount(), 1);
    grid_.SetColCount(3);
    EXPECT_EQ(grid_.ColCount(), 3);
    EXPECT_TRUE(grid_.Cell(3, 3).IsEmpty());
    EXPECT_EQ(grid_.Cell(1, 1), Variant(400.0));
    EXPECT_EQ(grid_.AddColumn(Desc("T", "T", "%", "0.00"), 1200), 4);
    EXPECT_EQ(ErrorOf([&] { grid_.AddColumn(nullptr, 100); }), ErrorNumbers::kObjectNotSet);
}

TEST_F(SpreadTest, SaveToFileWritesCaptionsAndFormattedRows) {
    FillTable();
    const fs::path file = dir_ / "table.txt";
    ASSERT_EQ(grid_.SaveToFile(file.string()), 0);
    // The format "0.0" makes 450.3 of 450.25, the half going up. A column without a format gets
    // the plain number, with no exponent and no trace of the rounding error in 0.1 + 0.2. The unit
    // follows the name in brackets.
    EXPECT_EQ(ReadFile(file),
              "Wl [nm]\tAbs [#]\n"
              "400.0\t0.3\n"
              "450.3\t1.5\n"
              "500.0\t-0.000125\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST_F(SpreadTest, ALargeTableIsSavedWholeAndInOrder) {
    // Far more than one piece of the text that goes to the file at a time.
    grid_.AddKeyColumn(Desc("Wl", "Wl", "nm", "0"), 1300);
    grid_.AddColumn(Desc("A1", "Abs", "A", ""), 1200);
    grid_.SetRowCount(20000);
    for (int32_t r = 1; r <= 20000; ++r) {
        grid_.SetCell(1, r, static_cast<double>(r));
        grid_.SetCell(2, r, 0.00001 * r);
    }
    const fs::path file = dir_ / "table.txt";
    ASSERT_EQ(grid_.SaveToFile(file.string()), 0);
    const std::string saved = ReadFile(file);
    // Guards the premise: a short text would say nothing about writing in pieces.
    EXPECT_GT(saved.size(), 200000u);
    // Compared in full, so a piece that is lost, doubled or out of order shows.
    EXPECT_EQ(saved, grid_.TableText());
    // The last line is 20000 and 0.00001 * 20000 = 0.2; with the line break before it that makes
    // 11 characters.
    EXPECT_EQ(saved.substr(saved.size() - 11), "\n20000\t0.2\n");
}

// The modules write minutes "m" in units and in the names of a series' scans: the saved
// table, read by people, says "min".
TEST_F(SpreadTest, SavedCaptionsSayMinForMinutes) {
    grid_.AddKeyColumn(Desc("Wl", "Wl", "nm", "0.0"), 1300);
    // The unit "m" becomes "min", and "(2.5m)" in a name becomes "(2.5 min)" with a blank. The m
    // of "nm" and the seconds in "(10s)" stay as they are. No rows are set, so the file holds the
    // caption line alone.
    grid_.AddColumn(Desc("A1", "Abs(2.5m)", "A", ""), 1200);
    grid_.AddColumn(Desc("T", "Start", "m", ""), 1200);
    grid_.AddColumn(Desc("S1", "Abs(10s)", "A", ""), 1200);
    const fs::path file = dir_ / "table.txt";
    ASSERT_EQ(grid_.SaveToFile(file.string()), 0);
    EXPECT_EQ(ReadFile(file), "Wl [nm]\tAbs(2.5 min) [A]\tStart [min]\tAbs(10s) [A]\n");
}

TEST_F(SpreadTest, ANameWithTabsOrLineBreaksKeepsTheSavedTableInItsLayout) {
    // A sample's name becomes a column caption and a cell: neither may split a line or a field.
    grid_.AddKeyColumn(Desc("Wl", "Wl", "nm", "0.0"), 1300);
    grid_.AddColumn(Desc("S1", "DNA\t1\nrun 2", "", ""), 1200);
    grid_.AddColumn(Desc("Note", "Note", "", "", ValueType::Text), 800);
    grid_.SetRowCount(1);
    grid_.SetCell(1, 1, 400.0);
    grid_.SetCell(2, 1, 0.5);
    // Each tab, carriage return and line feed becomes one blank, so "\r\n" leaves two between b
    // and c. The text is changed in the file, while a caption without a unit gets no brackets.
    grid_.SetCell(3, 1, Variant(std::string("a\tb\r\nc")));
    const fs::path file = dir_ / "table.txt";
    ASSERT_EQ(grid_.SaveToFile(file.string()), 0);
    EXPECT_EQ(ReadFile(file), "Wl [nm]\tDNA 1 run 2\tNote\n400.0\t0.5\ta b  c\n");
}

TEST_F(SpreadTest, FailedSaveReturnsACodeAndLeavesNoFile) {
    FillTable();
    // The parent folder does not exist, and saving must not create it. The same failure gives
    // 70001 further down, where a registry hands out the code.
    const fs::path missingDir = dir_ / "missing" / "table.txt";
    EXPECT_EQ(grid_.SaveToFile(missingDir.string()), 75);
    EXPECT_FALSE(fs::exists(missingDir));

    // A folder where the file should be: the rename fails, the temporary file goes.
    const fs::path blocked = dir_ / "blocked";
    fs::create_directories(blocked / "inside");
    EXPECT_NE(grid_.SaveToFile(blocked.string()), 0);
    EXPECT_TRUE(fs::is_directory(blocked));
    // The one entry left is the blocking folder itself, so the temporary file is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A message registry that hands out one code for every message.
class FixedCodeRegistry : public Implements<MessageRegistry> {
  public:
    // Notes which message was asked for and hands out reference 1. MessageCode knows that
    // reference only and gives 0 for others, so 70001 shows that the save used the reference it
    // had registered.
    MessageRef RegisterMessage(const std::string& section, const std::string& id,
                               const std::string&, int32_t) override {
        registered = section + "." + id;
        return 1;
    }
    int32_t MessageCode(MessageRef ref) const override { return ref == 1 ? 70001 : 0; }
    void CheckResult(int32_t, const std::string&) override {}
    MessageRef AnswerMessage(const std::string&, const std::string&) override { return 0; }
    void NoteCommand(const std::string&) override {}
    std::string MessageText(int32_t) const override { return {}; }
    // Static, because the runtime creates the object through the factory and the test never holds
    // it.
    static inline std::string registered;
};

TEST_F(SpreadTest, FailedSaveReportsTheRegisteredMessageCode) {
    // The grid was created with the fixture, before this call, so it has to look for the registry
    // later than in its constructor.
    ComponentRuntime::RegisterClass(ProgIds::kMessageRegistry, []() -> UnknownPtr {
        return std::make_shared<FixedCodeRegistry>();
    });
    FillTable();
    EXPECT_EQ(grid_.SaveToFile((dir_ / "missing" / "t.txt").string()), 70001);
    EXPECT_EQ(FixedCodeRegistry::registered, "QVSpread.SaveFailed");
}

TEST_F(SpreadTest, SaveMenuCommandRaisesTheSaveRequest) {
    int saves = 0;
    grid_.SetOnSaveRequest([&] { ++saves; });
    std::string command = "Save";
    grid_.HandleMenu(command);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(grid_.LastMenuCommand(), "Save");
}

}  // namespace
}  // namespace zuno::workbench
