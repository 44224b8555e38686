#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "HostFixture.h"
#include "framework/base/DlgFile.h"
#include "framework/base/ModMain.h"
#include "platform/Services.h"

namespace zuno {
namespace {

using namespace std::string_literals;

// The platform's dialog as a script: records what it was handed and answers as the platform
// would, writing the chosen names into the buffer.
class ScriptedDialogs : public FileDialogs {
  public:
    // 1 stands for a confirmed choice; with another value the buffer is left as it was handed
    // over.
    int32_t answer = 1;
    std::string chosen;  // written over the start of the buffer when answering 1
    // Runs inside the call, the moment at which a real dialog would send messages to its hook.
    std::function<void(OpenFileName&)> whileOpen;
    int32_t opens = 0, saves = 0;
    OpenFileName seen;

    int32_t GetOpenFileName(OpenFileName& ofn) override { return Show(ofn, opens); }
    int32_t GetSaveFileName(OpenFileName& ofn) override { return Show(ofn, saves); }

  private:
    int32_t Show(OpenFileName& ofn, int32_t& counter) {
        ++counter;
        // Copied before the callback and the answer touch the buffer, so seen.file still holds the
        // name the caller put in.
        seen = ofn;
        if (whileOpen) whileOpen(ofn);
        // Exactly as many characters are replaced as are written, so a buffer at least that long
        // keeps its size. The rest of an earlier, longer name stays behind the text, which is why
        // scripted names end with their own NUL.
        if (answer == 1) ofn.file.replace(0, chosen.size(), chosen);
        return answer;
    }
};

class DlgFileTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // The dialogs are replaced after the base fixture is set up and given back before it is
        // torn down.
        PlatformServices::SetFileDialogs(dialogs);
    }
    void TearDown() override {
        PlatformServices::SetFileDialogs(nullptr);
        HostFixture::TearDown();
    }

    // Opens in mode "1", the open dialog, with owner 7 and no starting folder; name is both the
    // suggested name and the result.
    int32_t Open(int32_t flags, std::string& name, const std::string& filters = "",
                 const std::string& ext = "txt") {
        return DlgFile::FileDialog(7, "1", "Pick", flags, filters, "", ext, name);
    }

    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
};

// A filter is a run of pairs, description then pattern, each ended by a NUL, with two more NULs
// closing the whole. "Text files;txt" becomes "Text files (*.txt)" and "*.txt". The s suffix on
// the expected texts matters, because a plain literal would be cut at its first NUL.
TEST_F(DlgFileTest, BuildFilterTexts) {
    struct Case {
        const char* what;
        std::string list, filter;
    } cases[] = {
        {"description and all files", "Text files;txt,*.*",
         "Text files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0\0\0"s},
        {"extension with its dot", ".csv", "(*.csv)\0*.csv\0\0\0"s},
        {"all files go last", "*.*,Data;dat", "Data (*.dat)\0*.dat\0All Files (*.*)\0*.*\0\0\0"s},
        {"colon cuts the description", "Data: raw;dat", "Data\0 raw (*.dat)\0*.dat\0\0\0"s},
        {"empty item ends the list", "csv,,txt,*.*", "(*.csv)\0*.csv\0\0\0"s},
        {"empty list", "", "\0\0"s},
    };
    for (const Case& c : cases) EXPECT_EQ(DlgFile::BuildFilter(c.list), c.filter) << c.what;
}

// Positions count from 1 and case is ignored: for "A;txt,B;txt,C;dat" and "TXT" both of the first
// two items match and the later one, 2, is returned. An extension found nowhere gives 1, not 0.
TEST_F(DlgFileTest, FilterIndexLastMatchWins) {
    struct Case {
        const char* list;
        const char* ext;
        int32_t index;
    } cases[] = {
        {"Text;txt,Data;dat", "dat", 2}, {"Text;TXT,Data;dat", "txt", 1},
        {"A;txt,B;txt,C;dat", "TXT", 2}, {"Data;dat", "txt", 1},
        {"*.*,Text;txt", "txt", 2},      {".txt,*.*", "txt", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DlgFile::FilterIndex(c.list, c.ext), c.index) << c.list << " / " << c.ext;
}

TEST_F(DlgFileTest, TextHelpers) {
    EXPECT_EQ(DlgFile::TrimAtNul("a.txt\0junk\0"s), "a.txt");
    EXPECT_EQ(DlgFile::TrimAtNul("plain"), "plain");
    EXPECT_EQ(DlgFile::AddBackslash("C:\\data"), "C:\\data\\");
    EXPECT_EQ(DlgFile::AddBackslash("C:\\"), "C:\\");
}

TEST_F(DlgFileTest, EmptyFilterListOffersTheDefaultExtensionAndAllFiles) {
    std::string name;
    Open(0, name, "", "txt");
    EXPECT_EQ(dialogs->seen.filter, "(*.txt)\0*.txt\0All Files (*.*)\0*.*\0\0\0"s);
    EXPECT_EQ(dialogs->seen.filterIndex, 1);

    // Without a default extension there is nothing to offer but all files.
    Open(0, name, "", "");
    EXPECT_EQ(dialogs->seen.filter, "All Files (*.*)\0*.*\0\0\0"s);
    EXPECT_EQ(dialogs->seen.filterIndex, 1);
}

TEST_F(DlgFileTest, OpenHandsTheDialogItsDescriptionAndTrimsTheAnswer) {
    dialogs->chosen = "/data/run1.txt\0"s;
    std::string name = "old.txt";
    ASSERT_EQ(DlgFile::FileDialog(7, "1", "Pick", 0x1000, "Text;txt", "/data", "txt", name), 0);
    EXPECT_EQ(name, "/data/run1.txt");
    EXPECT_EQ(dialogs->opens, 1);
    EXPECT_EQ(dialogs->saves, 0);
    EXPECT_EQ(DlgFile::DialogOwner(), 7);

    const OpenFileName& ofn = dialogs->seen;
    EXPECT_EQ(ofn.structSize, 76);
    EXPECT_EQ(ofn.owner, 7);
    // The caller's 0x1000 is kept and the other three bits are added; the save dialog gets the
    // same three on top of its own.
    EXPECT_EQ(ofn.flags, 0x1000 | 0x80000 | 0x20 | 0x8);
    EXPECT_EQ(ofn.maxFile, 512);
    // The 7 characters of the name are followed by 505 NULs, so the string really has the length
    // that maxFile states.
    EXPECT_EQ(ofn.file, "old.txt" + std::string(512 - 7, '\0'));
    EXPECT_EQ(ofn.initialDir, ModMain::Paths().ResolveDir("/data"));
    EXPECT_EQ(ofn.title, "Pick");
    EXPECT_EQ(ofn.defaultExt, "txt");
    EXPECT_TRUE(static_cast<bool>(ofn.hook));
}

TEST_F(DlgFileTest, SaveDialogFlags) {
    dialogs->chosen = "out.txt\0"s;
    std::string name;
    ASSERT_EQ(DlgFile::SaveFileDialog(3, "Save", "", "", "txt", name), 0);
    EXPECT_EQ(dialogs->saves, 1);
    EXPECT_EQ(dialogs->seen.flags, 0x800806 | 0x80000 | 0x20 | 0x8);
    EXPECT_EQ(name, "out.txt");
}

// With flag 0x200 the answer is either one full path or a folder followed by bare names, each
// ended by a NUL, with an empty name ending the list. The names are joined to the folder and
// separated by semicolons, and a folder that already ends in a backslash gets no second one. The
// larger buffer of 16000 makes room for many names.
TEST_F(DlgFileTest, MultiSelectAnswers) {
    struct Case {
        const char* what;
        std::string buffer, result;
    } cases[] = {
        {"one file is a full path", "C:\\data\\a.txt\0\0"s, "C:\\data\\a.txt"},
        {"three files in a folder", "C:\\data\0a.txt\0b.txt\0c.txt\0\0"s,
         "C:\\data\\a.txt;C:\\data\\b.txt;C:\\data\\c.txt"},
        {"folder with its backslash", "C:\\\0a.txt\0b.txt\0\0"s, "C:\\a.txt;C:\\b.txt"},
    };
    for (const Case& c : cases) {
        dialogs->chosen = c.buffer;
        std::string name;
        EXPECT_EQ(Open(0x200, name), 0) << c.what;
        EXPECT_EQ(name, c.result) << c.what;
        EXPECT_EQ(dialogs->seen.maxFile, 16000) << c.what;
        EXPECT_EQ(dialogs->seen.file.size(), 16000u) << c.what;
    }
}

TEST_F(DlgFileTest, NothingChosenGivesMinusOneAndKeepsTheName) {
    dialogs->answer = 0;
    std::string name = "keep.txt";
    EXPECT_EQ(Open(0, name), -1);
    EXPECT_EQ(name, "keep.txt");

    // The script would now confirm a choice, so a result of -1 can only come from the mode being
    // refused.
    dialogs->answer = 1;
    for (const char* mode : {"3", "0", "", "open"}) {
        EXPECT_EQ(DlgFile::FileDialog(7, mode, "Pick", 0, "", "", "txt", name), -1) << mode;
    }
    // The single opening is the cancelled one above; none of the refused modes reached the
    // platform.
    EXPECT_EQ(dialogs->opens + dialogs->saves, 1);
    EXPECT_EQ(name, "keep.txt");
}

// A name of 512 characters leaves no room for a closing NUL in the buffer of 512, so the call
// fails before a dialog is opened.
TEST_F(DlgFileTest, NameThatFillsTheBufferIsRefused) {
    std::string name(512, 'x');
    EXPECT_EQ(Open(0, name), -1);
    EXPECT_EQ(dialogs->opens, 0);
    EXPECT_EQ(name, std::string(512, 'x'));
}

// The dialog's own window is a child of its frame; the hook moves the frame.
class CenteringTest : public DlgFileTest {
  protected:
    void TearDown() override {
        WindowTable::Destroy(owner);
        WindowTable::Destroy(frame);
        DlgFileTest::TearDown();
    }

    // Shows a dialog whose frame has the given rectangle over an owner with the given one, and
    // returns where the frame ended up.
    Rect Show(const Rect& ownerRect, const Rect& frameRect) {
        owner = WindowTable::Create(0, ownerRect);
        frame = WindowTable::Create(0, frameRect);
        // The hook is given this inner window, so it has to go to the parent to find the frame it
        // should move.
        const WindowHandle inner = WindowTable::Create(frame, Rect{0, 0, 10, 10});
        // Only the position matters here, so the dialog is cancelled and no name is written.
        dialogs->answer = 0;
        dialogs->whileOpen = [&](OpenFileName& ofn) {
            EXPECT_EQ(ofn.hook(inner, 0x111, 0, 0), 0);  // any other message leaves it alone
            EXPECT_EQ(ofn.hook(inner, kInitDialogMessage, 0, 0), 0);
        };
        std::string name;
        DlgFile::FileDialog(owner, "1", "Pick", 0, "", "", "txt", name);
        Rect moved;
        EXPECT_TRUE(PlatformServices::GetWindowFunctions().GetWindowRect(frame, moved));
        return moved;
    }

    WindowHandle owner = 0, frame = 0;
};

TEST_F(CenteringTest, FrameIsCentredOverTheOwner) {
    Rect r = Show(Rect{100, 100, 901, 700}, Rect{0, 0, 300, 200});
    // The owner is 801 wide and the frame 300, so half the difference is 250.5, cut to 250.
    EXPECT_EQ(r.left, 100 + 250);  // (801 - 300) \ 2
    EXPECT_EQ(r.top, 100 + 200);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
}

TEST_F(CenteringTest, LargerDialogRoundsTowardZero) {
    Rect r = Show(Rect{0, 0, 100, 100}, Rect{50, 50, 351, 150});
    EXPECT_EQ(r.left, -100);  // (100 - 301) \ 2 truncates, not -101
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 301);
}

// The owner's right edge is at 0, so it lies wholly to the left of the screen. Centring would put
// the frame at -500 + (500 - 300) / 2 = -400, out of sight.
TEST_F(CenteringTest, OwnerOffScreenLeavesTheDialogAlone) {
    Rect r = Show(Rect{-500, 10, 0, 400}, Rect{20, 30, 320, 230});
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 230);
}

}  // namespace
}  // namespace zuno
