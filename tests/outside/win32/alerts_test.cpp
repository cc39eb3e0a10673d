/*
 * Checks that message boxes and bells land in recorded lists that a test can read back. Each test
 * makes its calls, compares the recorded entries in call order, and ends by checking that the
 * other list stayed empty.
 */
#include <string>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::win32_test;

using alerts_test = win32_test;

TEST_F(alerts_test, MessageBoxesAreRecordedAndAnsweredOk) {
    HWND const w = make_window();
    EXPECT_EQ(MessageBoxA(nullptr, "Out of Memory", nullptr, MB_SYSTEMMODAL | MB_ICONHAND), IDOK);
    EXPECT_EQ(MessageBoxA(w, "Error opening the RenderWare(tm) library", "Error", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, "GetLastError", MB_ICONINFORMATION), IDOK);
    auto const &boxes = win32_message_boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].text, "Out of Memory");
    EXPECT_EQ(boxes[0].caption, "Error") << "a box without caption shows \"Error\"";
    EXPECT_EQ(boxes[0].flags, MB_SYSTEMMODAL | MB_ICONHAND);
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, MB_ICONERROR);
    EXPECT_EQ(boxes[1].owner, w);
    EXPECT_EQ(boxes[1].caption, "Error");
    // MB_OK is zero, so the flags passed reduce to the icon bit alone.
    EXPECT_EQ(boxes[1].flags, MB_ICONERROR);
    EXPECT_EQ(boxes[2].text, "");
    EXPECT_EQ(boxes[2].caption, "GetLastError");
    EXPECT_EQ(boxes[2].flags, MB_ICONINFORMATION);
    EXPECT_TRUE(win32_bells().empty());
}

// Both ends of the range count as audible: 37 and 32767 ring, while 36 and 32768 are refused. A
// duration of 0 does not stop a bell from ringing.
TEST_F(alerts_test, BellsAreRecordedWithinTheAudibleRange) {
    struct bell_case {
        DWORD frequency, duration;
        BOOL rings;
    } const cases[] = {{880, 100, 1}, {37, 1, 1}, {32767, 0, 1}, {36, 100, 0}, {32768, 100, 0}, {0, 0, 0}};
    size_t rung = 0;
    for (bell_case const &c : cases) {
        SCOPED_TRACE(c.frequency);
        EXPECT_EQ(Beep(c.frequency, c.duration), c.rings);
        if (c.rings) {
            ASSERT_EQ(win32_bells().size(), ++rung);
            EXPECT_EQ(win32_bells().back().frequency, c.frequency);
            EXPECT_EQ(win32_bells().back().duration, c.duration);
        }
        // For a refused frequency this shows that nothing was recorded.
        EXPECT_EQ(win32_bells().size(), rung);
    }
    EXPECT_TRUE(win32_message_boxes().empty());
}

}  // namespace
