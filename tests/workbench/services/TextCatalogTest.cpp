/*
 * Checks the text catalogue from loading a file to looking up single texts, finding captions for
 * controls and setting them on a control. A catalogue starts with built-in English, and a
 * successful load replaces language, texts and control sections together. A load that fails must
 * leave all of them as they were, so those tests load German first and look for it afterwards.
 * Small catalogues with special content are written to temporary files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "workbench/services/TextCatalogImpl.h"

namespace zuno::workbench {
namespace {

const std::string kGerman = std::string(ZUNO_TEST_CATALOG_DIR) + "/de.catalog";

// Owns a file on disk for as long as the object lives, so it must outlive every load from Path().
class TempFile {
  public:
    // The process id keeps test programs running side by side apart, and the counter separates
    // files within one process.
    explicit TempFile(const std::string& content)
        : path_(std::filesystem::temp_directory_path() /
                ("zuno_catalog_" + std::to_string(getpid()) + "_" + std::to_string(counter_++) +
                 ".catalog")) {
        // Binary mode writes CRLF and invalid UTF-8 bytes exactly as given. The stream is a
        // temporary, closed at the end of this statement, so the content is in the file before
        // anyone loads it.
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    std::string Path() const { return path_.string(); }

  private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// Returns the error itself, since the callers check its text as well as its number. Number 0 marks
// a load that raised nothing and so fails their comparison with the expected number.
RuntimeError LoadError(TextCatalogImpl& catalog, const std::string& path) {
    try {
        catalog.Load(path);
    } catch (const RuntimeError& e) {
        return e;
    }
    return RuntimeError(0, "nothing raised");
}

TEST(TextCatalog, EnglishIsBuiltIn) {
    TextCatalogImpl catalog;
    EXPECT_EQ(catalog.Language(), "en");
    EXPECT_EQ(catalog.Lookup("Online", ""), "Online");
    EXPECT_EQ(catalog.Lookup("MsgNewBase", "Do you want to re-measure the background"),
              "Do you want to re-measure the background");
    // Built-in English has a dictionary object, so callers need no null check on it, but an
    // unknown control section is null.
    ASSERT_NE(catalog.Dictionary(), nullptr);
    EXPECT_EQ(catalog.Dictionary()->Section("UCScan3D"), nullptr);
}

TEST(TextCatalog, GermanCatalogueHasEveryKeyTheModulesUse) {
    TextCatalogImpl catalog;
    catalog.Load(kGerman);
    EXPECT_EQ(catalog.Language(), "de");
    const char* keys[] = {"Setup",
                          "Online",
                          "New",
                          "Save File",
                          "T",
                          "A",
                          "Abs",
                          "Time",
                          "Temp.",
                          "Temp",
                          "Wl",
                          "Name",
                          "ID",
                          "Type",
                          "Last validated",
                          "FirmRev",
                          "Online Result",
                          "Background",
                          "Setting up instrument...",
                          "Measure sample:",
                          "Start Scan...",
                          "Next measurement in ",
                          "Waiting for temperature",
                          " current: ",
                          "Measure background ...",
                          "Running Autozero ...",
                          "Waiting for equilibration:",
                          "MsgInvBase",
                          "MsgNewBase",
                          "Ordinate",
                          "WL Start",
                          "WL End",
                          "WL Step",
                          "WL Speed",
                          "Slit Width",
                          "Scan Param",
                          "Show Background",
                          "Int.Time",
                          "Temp.Start",
                          "Temp.End",
                          "Temp.Step",
                          "Temp.Park",
                          "Temp.Equil.",
                          "Temp Down",
                          "Temp Up",
                          "Instrument is offline",
                          "Duplicate ID detected",
                          "Empty ID detected",
                          "Invalid entry detected",
                          "GFactor could not be calculated: Ihh=0 or Ihv=0"};
    // The fallback is a control character that no real text consists of, so getting it back proves
    // the key is absent. Comparing with the key would not do, as a word such as "Name" can be the
    // same in both languages.
    for (const char* key : keys)
        EXPECT_NE(catalog.Lookup(key, "\x01"), "\x01") << "'" << key << "'";
    // Blanks kept by quotes.
    EXPECT_EQ(catalog.Lookup(" current: ", ""), " aktuell: ");
    EXPECT_EQ(catalog.Lookup("Next measurement in ", ""), "Nächste Messung in ");
    // An absent key gives the fallback, or the key itself when the fallback is empty, so a caller
    // still has something to show.
    EXPECT_EQ(catalog.Lookup("Not in the catalogue", "Fallback"), "Fallback");
    EXPECT_EQ(catalog.Lookup("Not in the catalogue", ""), "Not in the catalogue");
}

// A caption is found in two steps, the section by user control and the entry by control name and
// index. The index is a text, "1" or "2" for members of a control array and empty for a single
// control.
TEST(TextCatalog, GermanDictionaryTranslatesControlCaptions) {
    TextCatalogImpl catalog;
    catalog.Load(kGerman);
    struct {
        const char* userControl;
        const char* control;
        const char* index;
        const char* caption;
    } cases[] = {
        {"UCScan3D", "QVPModScan", "1", "Bereich hinzufügen"},
        {"UCScan3D", "QVPModScan", "2", "Bereich löschen"},
        {"UCScan3D", "LblScan", "", "Wellenlänge:"},
        {"ucscan3d", "qvewlhigh", "", "Hoch"},  // names without regard to case
        {"UCTempScan", "QVETempUp", "", "Steigend"},
        {"UCTempScan", "QVPHideDetails", "", "Details ausblenden"},
    };
    for (const auto& c : cases) {
        auto section = catalog.Dictionary()->Section(c.userControl);
        // These assertions end the test before a null section or entry is dereferenced, and the
        // size check guards the access to the first property.
        ASSERT_NE(section, nullptr) << c.userControl;
        const LocalizationEntry* entry = section->Entry(c.control, c.index);
        ASSERT_NE(entry, nullptr) << c.control << "(" << c.index << ")";
        ASSERT_EQ(entry->properties.size(), 1u);
        EXPECT_EQ(entry->properties[0].first, "Caption");
        EXPECT_EQ(entry->properties[0].second, c.caption);
    }
    auto scan = catalog.Dictionary()->Section("UCScan3D");
    EXPECT_EQ(scan->Entry("QVPModScan", ""), nullptr);  // only the array members have texts
    // The reverse also holds: a control stored without an index is not found under one, so the
    // index has to match exactly.
    EXPECT_EQ(scan->Entry("QVEWLHigh", "1"), nullptr);
    EXPECT_EQ(catalog.Dictionary()->Section("UCOther"), nullptr);
}

// Covers the reading rules in one file. Quotes let a key contain an equals sign and keep outer
// blanks, and inside them a backslash protects a quote or another backslash. Unquoted text is
// trimmed and split at the first equals sign, so later "=" and "#" belong to the value. The byte
// order mark must be skipped, or the first line would not be seen as a comment.
TEST(TextCatalog, QuotesAndEscapes) {
    TempFile file(
        "\xEF\xBB\xBF# with a byte order mark and CRLF\r\n"
        "language = xx\r\n"
        "[texts]\r\n"
        "\"a = b\" = \"c\\\"d\\\\e\"\r\n"
        "  plain key   =  text with = and # inside  \r\n"
        "empty =\r\n"
        "[control UCX]\r\n"
        "Btn(12).ToolTip = \" tip \"\r\n");
    TextCatalogImpl catalog;
    catalog.Load(file.Path());
    EXPECT_EQ(catalog.Language(), "xx");
    EXPECT_EQ(catalog.Lookup("a = b", ""), "c\"d\\e");
    EXPECT_EQ(catalog.Lookup("plain key", ""), "text with = and # inside");
    // An empty value is still an entry, so the result is the empty text and not the fallback.
    EXPECT_EQ(catalog.Lookup("empty", "x"), "");
    // "Btn(12).ToolTip" splits into control Btn, index 12 and property ToolTip.
    auto entry = catalog.Dictionary()->Section("UCX")->Entry("Btn", "12");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->properties[0], (std::pair<std::string, std::string>{"ToolTip", " tip "}));
}

// The error has to name the file and the line, counted from 1, where reading stopped. For a
// duplicate key that is the second definition. The bytes C3 28 are not UTF-8 because C3 must be
// followed by a byte from 80 to BF.
TEST(TextCatalog, MalformedCatalogueRaises321NamingFileAndLineAndKeepsTheOld) {
    struct {
        const char* content;
        const char* line;
    } cases[] = {
        {"[texts]\nA = B\nno equals sign\n", "line 3"},
        {"[texts]\n\"open = B\n", "line 2"},
        {"[texts]\n\"a\" x = B\n", "line 2"},
        {"[texts]\nA = \"B\" tail\n", "line 2"},
        {"A = B\n", "line 1"},  // before any section
        {"[texts]\n[labels]\n", "line 2"},
        {"[texts]\nA = 1\nA = 2\n", "line 3"},
        {"[texts]\n = B\n", "line 2"},
        {"[control UCX]\nNoProperty = x\n", "line 2"},
        {"[control UCX]\nBtn(a).Caption = x\n", "line 2"},
        {"[control UCX]\nBtn(1.Caption = x\n", "line 2"},
        {"[control]\n", "line 1"},
        {"[texts]\nA = \xC3\x28\n", "line 2"},  // not UTF-8
        {"[texts]\nA = \"\\q\"\n", "line 2"},
    };
    TextCatalogImpl catalog;
    catalog.Load(kGerman);
    for (const auto& c : cases) {
        // Each case has its own file, removed at the end of the round, so its path in the error
        // text cannot match an earlier case.
        TempFile file(c.content);
        RuntimeError e = LoadError(catalog, file.Path());
        EXPECT_EQ(e.Number(), ErrorNumbers::kBadFileFormat) << c.content;
        EXPECT_NE(e.Text().find(file.Path()), std::string::npos) << e.Text();
        EXPECT_NE(e.Text().find(c.line), std::string::npos) << e.Text();
    }
    // Some cases fail after valid entries have been read, such as "A = B" in the first one, so a
    // load may not replace the old content before the whole file has been accepted.
    EXPECT_EQ(catalog.Language(), "de");
    EXPECT_EQ(catalog.Lookup("Online Result", ""), "Online-Ergebnis");
    EXPECT_NE(catalog.Dictionary()->Section("UCScan3D"), nullptr);
}

TEST(TextCatalog, MissingCatalogueRaises53AndKeepsTheOld) {
    TextCatalogImpl catalog;
    catalog.Load(kGerman);
    std::string missing = std::string(ZUNO_TEST_CATALOG_DIR) + "/xx.catalog";
    RuntimeError e = LoadError(catalog, missing);
    EXPECT_EQ(e.Number(), ErrorNumbers::kFileNotFound);
    EXPECT_NE(e.Text().find(missing), std::string::npos) << e.Text();
    EXPECT_EQ(catalog.Language(), "de");
    // A language name with a path in it is refused as an invalid call before it can be used to
    // reach a file outside the catalogue directory.
    EXPECT_EQ(TrapErrors([&] { catalog.LoadLanguage("../de", ZUNO_TEST_CATALOG_DIR); }),
              ErrorNumbers::kInvalidProcedureCall);
    // English needs no directory, and loading it drops the German texts again.
    catalog.LoadLanguage("en");
    EXPECT_EQ(catalog.Lookup("Online Result", ""), "Online Result");
}

// A control that takes property texts by name, as the headless controls do.
class CaptionControl : public Implements<Dispatch> {
  public:
    // Accepts only a put of "Caption", compared with exact case. Anything else raises an error
    // carrying the member name, which the test below uses to see that ApplyText passes errors on
    // to its caller.
    Variant InvokeByName(const std::string& name, CallKind kind,
                         const std::vector<Variant>& args) override {
        if (name != "Caption" || kind != CallKind::PropertyPut)
            Raise(ErrorNumbers::kNoSuchMember, name);
        // at() throws when the argument list is empty, where plain indexing would be undefined.
        caption = args.at(0).AsText();
        return {};
    }
    std::string caption;
};

TEST(TextCatalog, ApplyTextSetsThePropertyByName) {
    TextCatalogImpl catalog;
    auto control = std::make_shared<CaptionControl>();
    catalog.ApplyText(control, "Caption", "Hoch");
    EXPECT_EQ(control->caption, "Hoch");
    EXPECT_EQ(TrapErrors([&] { catalog.ApplyText(control, "ToolTip", "x"); }),
              ErrorNumbers::kNoSuchMember);
}

}  // namespace
}  // namespace zuno::workbench
