/*
 * Checks the replaceable platform services in their default form: a clipboard, a question box that
 * answers No, file dialogs that return 0, and window functions that work on the entries of
 * WindowTable. The services are shared by the whole process and reached through getters, so a test
 * that replaces one has to put the default back.
 */
#include <gtest/gtest.h>

#include "platform/Services.h"

namespace zuno {
namespace {

TEST(PlatformServicesTest, DefaultsAreQuietAndReplaceable) {
    auto& clipboard = PlatformServices::GetClipboard();
    clipboard.SetText("a\tb");
    EXPECT_EQ(PlatformServices::GetClipboard().Text(), "a\tb");
    clipboard.Clear();
    EXPECT_EQ(clipboard.Text(), "");

    EXPECT_EQ(PlatformServices::GetQuestionBox().Ask("Re-measure?", 36, "Title"), Answer::kNo);

    OpenFileName ofn;
    ofn.file = "keep";
    EXPECT_EQ(PlatformServices::GetFileDialogs().GetOpenFileName(ofn), 0);
    EXPECT_EQ(PlatformServices::GetFileDialogs().GetSaveFileName(ofn), 0);
    // A dialog that returns 0 must leave the caller's file name as it was.
    EXPECT_EQ(ofn.file, "keep");

    class Yes : public QuestionBox {
      public:
        int32_t Ask(const std::string&, int32_t, const std::string&) override {
            return Answer::kYes;
        }
    };
    PlatformServices::SetQuestionBox(std::make_shared<Yes>());
    EXPECT_EQ(PlatformServices::GetQuestionBox().Ask("", 0, ""), Answer::kYes);
    // A null pointer brings the default box back and keeps Yes out of later tests.
    PlatformServices::SetQuestionBox(nullptr);
    EXPECT_EQ(PlatformServices::GetQuestionBox().Ask("", 0, ""), Answer::kNo);
}

TEST(PlatformServicesTest, WindowTableAnswersTheWindowFunctions) {
    auto& windows = PlatformServices::GetWindowFunctions();
    const WindowHandle top = WindowTable::Create(0, Rect{0, 0, 800, 600});
    const WindowHandle child = WindowTable::Create(top, Rect{10, 20, 110, 70});
    EXPECT_GE(top, 1);
    EXPECT_NE(child, top);
    EXPECT_EQ(windows.GetParent(child), top);
    EXPECT_EQ(windows.GetParent(top), 0);

    // Takes a position and a size, while GetWindowRect reports edges: 5 + 100 = 105 and 6 + 50 =
    // 56.
    EXPECT_TRUE(windows.MoveWindow(child, 5, 6, 100, 50, true));
    Rect r;
    ASSERT_TRUE(windows.GetWindowRect(child, r));
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 105);
    EXPECT_EQ(r.bottom, 56);
    EXPECT_FALSE(windows.MoveWindow(child, INT32_MAX, 0, 10, 10, true));  // right would overflow

    WindowTable::Destroy(top);  // takes its child along
    EXPECT_FALSE(windows.GetWindowRect(child, r));
    EXPECT_FALSE(windows.MoveWindow(child, 0, 0, 1, 1, false));
    EXPECT_EQ(windows.GetParent(child), 0);
    EXPECT_FALSE(windows.GetWindowRect(0, r));
}

}  // namespace
}  // namespace zuno
