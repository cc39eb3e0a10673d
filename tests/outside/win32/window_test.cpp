/*
 * Checks a set of Win32 window calls, together with win32_ helper calls, by making windows and
 * looking at what comes back. The tests share a fixture whose procedure logs what a window
 * receives into seen(), while reaction() lets a test answer messages itself. Creating a window
 * already logs a WM_SIZE, so tests that compare the log call seen().clear() just before the step
 * they examine. The expected sizes rest on one frame model: 4 pixels at the sides and bottom, 20
 * more on top for a caption and another 20 for a menu. The enumeration test passes its results
 * through two globals, because its callback is a plain function.
 */
#include <string.h>

#include <string>
#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::messages_of;
using win32_fixture::reaction;
using win32_fixture::seen;
using win32_fixture::win32_test;

using window_test = win32_test;

// The class is registered and looked up with different letter case, so creation succeeds only if
// names are matched without case. The single logged message shows that WM_SIZE is delivered before
// CreateWindowExA returns, and that it carries the client size and not the outer one.
TEST_F(window_test, ClassFoundWithoutCaseAndFirstSizeIsTheClient) {
    register_class("PipelineClass");
    RECT r{10, 20, 10 + 640, 20 + 480};
    // AdjustWindowRect grows the wanted client area into the outer rectangle. With a frame of 4
    // and a top of 24, (10, 20, 650, 500) becomes (6, -4, 654, 504), which is 648 by 508.
    ASSERT_TRUE(AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, 0));
    // Negative positions are clamped to 0. Here left stays 6 and top goes from -4 to 0, which is
    // why the outer top is later compared with 0 and not with r.top. Width and height still come
    // from the unclamped rectangle.
    HWND const w = CreateWindowExA(0, "PipeLineClass", "caption", WS_OVERLAPPEDWINDOW, r.left > 0 ? r.left : 0,
                                   r.top > 0 ? r.top : 0, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].window, w);
    EXPECT_EQ(seen()[0].message, WM_SIZE);
    EXPECT_EQ(seen()[0].wparam, SIZE_RESTORED);
    // WM_SIZE packs the client width into the low word of lparam and the height into the high
    // word.
    EXPECT_EQ(LOWORD(seen()[0].lparam), 640);
    EXPECT_EQ(HIWORD(seen()[0].lparam), 480);

    RECT client, outer;
    ASSERT_TRUE(GetClientRect(w, &client));
    ASSERT_TRUE(GetWindowRect(w, &outer));
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    // The window rectangle is where it was put, as large as AdjustWindowRect said.
    EXPECT_EQ(outer.left, r.left);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(outer.right - outer.left, r.right - r.left);
    EXPECT_EQ(outer.bottom - outer.top, r.bottom - r.top);
    EXPECT_STREQ(win32_window_text(w), "caption");
}

// One style and the frame expected around its client area: side is the thickness at the left,
// right and bottom, and top is the whole height above the client, caption and menu included.
struct frame_case {
    char const *name;
    DWORD style;
    BOOL menu;
    LONG side, top;
};

TEST_F(window_test, FrameOfEachStyleAgreesWithTheWindowsMade) {
    // The top values add up from parts: 4 for the border, 24 with a caption, 44 with caption and
    // menu. A popup still has the border of 4, and a child has none unless WS_BORDER is given.
    frame_case const cases[] = {
        {"overlapped window", WS_OVERLAPPEDWINDOW, 0, 4, 24},
        {"caption only", WS_CAPTION, 0, 4, 24},
        {"popup", WS_POPUP, 0, 4, 4},
        {"overlapped window with menu", WS_OVERLAPPEDWINDOW, 1, 4, 44},
        {"bare child", WS_CHILD, 0, 0, 0},
        {"bordered child", WS_CHILD | WS_BORDER, 0, 4, 4},
    };
    // The WS_CHILD cases need a living parent, or their creation would fail.
    HWND const parent = make_window();
    for (frame_case const &c : cases) {
        SCOPED_TRACE(c.name);
        RECT r{100, 50, 100 + 320, 50 + 200};
        // For the first case (100, 50, 420, 250) becomes (96, 26, 424, 254). The window made from
        // it is 328 by 228, and taking off 4 + 4 and 24 + 4 gives back the 320 by 200 client
        // checked below.
        ASSERT_TRUE(AdjustWindowRect(&r, c.style, c.menu));
        EXPECT_EQ(r.left, 100 - c.side);
        EXPECT_EQ(r.right, 420 + c.side);
        EXPECT_EQ(r.top, 50 - c.top);
        EXPECT_EQ(r.bottom, 250 + c.side);
        // A window of that outer size has the client asked for.
        HMENU const menu = c.menu ? reinterpret_cast<HMENU>(uintptr_t(1)) : nullptr;
        // The menu case passes a made-up non-null handle, so creation has to count the menu bar
        // just as AdjustWindowRect did when told of a menu.
        HWND const w = CreateWindowExA(0, "RecordingClass", "", c.style, r.left, r.top, r.right - r.left,
                                       r.bottom - r.top, (c.style & WS_CHILD) ? parent : nullptr, menu, nullptr,
                                       nullptr);
        ASSERT_NE(w, nullptr);
        RECT client;
        ASSERT_TRUE(GetClientRect(w, &client));
        EXPECT_EQ(client.right, 320);
        EXPECT_EQ(client.bottom, 200);
    }
    EXPECT_FALSE(AdjustWindowRect(nullptr, WS_POPUP, 0));
}

// A child is placed relative to its parent's client area, while GetWindowRect answers in screen
// coordinates, so the parent's position and its frame both have to be added.
TEST_F(window_test, ChildWindowRectangleIsOnTheScreen) {
    HWND const parent = make_window(WS_OVERLAPPEDWINDOW, nullptr, 30, 40);
    HWND const child = make_window(WS_CHILD, parent, 5, 7, 50, 60);
    RECT r;
    ASSERT_TRUE(GetWindowRect(child, &r));
    // 30 for the parent, 4 for its side frame and 5 inside the client make 39; the top is 40 + 24
    // + 7 = 71. The child has no frame of its own, so its outer size is the 50 by 60 asked for.
    EXPECT_EQ(r.left, 30 + 4 + 5);
    EXPECT_EQ(r.top, 40 + 24 + 7);
    EXPECT_EQ(r.right, r.left + 50);
    EXPECT_EQ(r.bottom, r.top + 60);
}

// Each refused call must answer 0 or null and leave no trace: no message sent and no window left
// alive.
TEST_F(window_test, CreationFailures) {
    WNDCLASSA nameless{};
    nameless.lpfnWndProc = win32_fixture::recording_procedure;
    EXPECT_EQ(RegisterClassA(&nameless), 0);
    WNDCLASSA procedureless{};
    procedureless.lpszClassName = "Idle";
    EXPECT_EQ(RegisterClassA(&procedureless), 0);
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    WNDCLASSA again{};
    again.lpfnWndProc = win32_fixture::recording_procedure;
    // Differs only in case from the RecordingClass that the frame test creates windows of without
    // registering it.
    again.lpszClassName = "recordingclass";
    EXPECT_EQ(RegisterClassA(&again), 0) << "a class name is taken whatever its case";

    // A destroyed window gives a handle that was once valid, which is a stricter check of parent
    // and owner than a null one.
    HWND const dead = make_window();
    ASSERT_TRUE(DestroyWindow(dead));
    // Drops the messages of making and destroying that window, so the empty log checked at the end
    // speaks for the failed creations alone.
    seen().clear();
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowExA(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(make_window(WS_CHILD, nullptr), nullptr) << "a child needs a parent";
    EXPECT_EQ(make_window(WS_CHILD, dead), nullptr);
    EXPECT_EQ(make_window(WS_POPUP, dead), nullptr) << "an owner must be a window";
    EXPECT_TRUE(seen().empty());
    EXPECT_TRUE(win32_live_windows().empty());
}

TEST_F(window_test, UserDataIsPointerWideAndTheLongCallsKeep32Bits) {
    HWND const w = make_window();
    // Wider than 32 bits, and with bit 31 set in its low half 0x87654321. Cutting it to 32 bits
    // therefore gives a negative LONG, which makes both the lost upper part and the sign extension
    // visible.
    LONG_PTR const pointer = LONG_PTR(0x7F12'8765'4321);
    // The setters answer the previous value, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongPtrA(w, GWLP_USERDATA, pointer), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), pointer);
    EXPECT_EQ(GetWindowLongA(w, GWL_USERDATA), LONG(int32_t(0x87654321u)));

    // Stored through the 32-bit call, the pointer comes back cut to 32 bits, sign-extended.
    EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, LONG(pointer)), LONG(pointer));
    EXPECT_NE(GetWindowLongPtrA(w, GWLP_USERDATA), pointer);
    // Widening the stored LONG fills the upper half with ones: 0xFFFFFFFF87654321 in place of
    // 0x7F1287654321.
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), LONG_PTR(int32_t(0x87654321u)));

    // Other indices keep nothing; a dead window answers 0.
    EXPECT_EQ(SetWindowLongPtrA(w, -16, 5), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, -16), 0);
    ASSERT_TRUE(DestroyWindow(w));
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 0);
    EXPECT_EQ(SetWindowLongPtrA(w, GWLP_USERDATA, 1), 0);
}

// Handles are deliberately awkward for callers that shorten them: the low 12 bits are equal for
// two windows, and the value does not fit into 32 bits.
TEST_F(window_test, HandlesDifferWholeWhereTheirLow12BitsAgree) {
    HWND const a = make_window();
    HWND const b = make_window();
    uintptr_t const va = reinterpret_cast<uintptr_t>(a), vb = reinterpret_cast<uintptr_t>(b);
    EXPECT_NE(a, b);
    EXPECT_EQ(va & 0xFFF, vb & 0xFFF) << "only a whole-handle comparison tells windows apart";
    EXPECT_GT(va, uintptr_t(0xFFFFFFFF)) << "a handle kept in 32 bits is lost";
    ASSERT_TRUE(DestroyWindow(a));
    // Made right after a was destroyed, when a reused handle would be most likely to show.
    HWND const c = make_window();
    EXPECT_NE(c, a) << "handles are not reused";
    EXPECT_FALSE(IsWindow(a));
}

// Follows one window through its end: during WM_DESTROY the handle still works, and afterwards
// every call checked here on it fails without reaching the procedure.
TEST_F(window_test, DestroyWindowSendsDestroyOnceAndKillsTheHandle) {
    HWND const w = make_window();
    LONG_PTR data_during_destroy = 0;
    // Starts as 1 so that the FALSE expected later can only have been written by the nested call.
    BOOL again_during_destroy = 1;
    SetWindowLongPtrA(w, GWLP_USERDATA, 77);
    reaction() = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_DESTROY) {
            data_during_destroy = GetWindowLongPtrA(h, GWLP_USERDATA);
            // Destroying again from inside WM_DESTROY must be refused. If it started over, the
            // procedure would be entered again without end, and the log would hold more than one
            // WM_DESTROY.
            again_during_destroy = DestroyWindow(h);
        }
        return DefWindowProcA(h, m, wp, lp);
    };
    seen().clear();
    ASSERT_TRUE(IsWindow(w));
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_EQ(messages_of(w), std::vector<UINT>{WM_DESTROY});
    EXPECT_EQ(data_during_destroy, 77) << "the window is still whole while it hears of its end";
    EXPECT_FALSE(again_during_destroy);
    EXPECT_FALSE(IsWindow(w));
    seen().clear();
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_TRUE(seen().empty());
    RECT r;
    EXPECT_FALSE(GetClientRect(w, &r));
    // A message to a dead handle answers 0 and is not logged, so it never gets to the recording
    // procedure.
    EXPECT_EQ(win32_send_message(w, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(seen().empty());
}

// WM_CLOSE is left to the default handling, which destroys the window. The expected order is the
// window itself, then its child and that child's child, then the popup it owns. An unrelated
// window stays alive.
TEST_F(window_test, DefaultCloseDestroysTheWindowAndItsChildren) {
    HWND const top = make_window();
    HWND const child = make_window(WS_CHILD, top);
    HWND const grandchild = make_window(WS_CHILD, child);
    HWND const owned = make_window(WS_POPUP, top);
    HWND const other = make_window();
    seen().clear();
    EXPECT_EQ(win32_send_message(top, WM_CLOSE, 0, 0), 0);
    std::vector<std::pair<HWND, UINT>> got;
    for (auto const &m : seen())
        got.emplace_back(m.window, m.message);
    std::vector<std::pair<HWND, UINT>> const want{
        {top, WM_CLOSE}, {top, WM_DESTROY}, {child, WM_DESTROY}, {grandchild, WM_DESTROY}, {owned, WM_DESTROY}};
    // Comparing the whole sequence of pairs catches a wrong order, a missing message and a doubled
    // one alike.
    EXPECT_EQ(got, want);
    EXPECT_EQ(win32_live_windows(), std::vector<HWND>{other});
}

// An exception thrown by the procedure passes through DestroyWindow to the caller, yet the window
// and its child must both be dead afterwards.
TEST_F(window_test, ErrorInDestroyStillKillsTheWindows) {
    HWND const top = make_window();
    HWND const child = make_window(WS_CHILD, top);
    reaction() = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_DESTROY)
            throw 7;
        return DefWindowProcA(h, m, wp, lp);
    };
    seen().clear();
    EXPECT_THROW(DestroyWindow(top), int);
    EXPECT_EQ(messages_of(child), std::vector<UINT>{}) << "after the error the rest go silently";
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
}

// A child created while its parent is handling WM_DESTROY did not exist when the destruction
// began, so the children have to be looked up after that message and not before it.
TEST_F(window_test, WindowMadeDuringItsParentsDestroyGoesWithIt) {
    HWND const top = make_window();
    HWND late = nullptr;
    reaction() = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        // The test for top matters because the late child may be sent WM_DESTROY too, and must not
        // cause another window to be made.
        if (m == WM_DESTROY && h == top)
            late = make_window(WS_CHILD, top);
        return DefWindowProcA(h, m, wp, lp);
    };
    EXPECT_TRUE(DestroyWindow(top));
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(IsWindow(late));
    EXPECT_TRUE(win32_live_windows().empty());
}

// Where note_window writes its visits. It points at a local vector of the test, so it must be set
// before enumerating and is cleared before that vector goes away.
std::vector<HWND> *visits = nullptr;
// Number of visits after which note_window asks to stop. 0 means never, since the size is at least
// 1 by the time it is compared.
size_t stop_after = 0;

// Answering FALSE ends the enumeration. With stop_after 2 the first visit compares 1 with 2 and
// goes on, and the second compares 2 with 2 and stops. The data check shows that the caller's
// value is handed through.
BOOL note_window(HWND w, LPARAM data) {
    EXPECT_EQ(data, 99);
    visits->push_back(w);
    return visits->size() != stop_after;
}

// The tree is a with children a1 and a2, a1x below a1, a separate popup b, and a popup owned by a.
// An owned window counts as top level and not as a child.
TEST_F(window_test, EnumerationVisitsTopLevelOrChildrenInCreationOrder) {
    HWND const a = make_window();
    HWND const a1 = make_window(WS_CHILD, a);
    HWND const b = make_window(WS_POPUP);
    HWND const a1x = make_window(WS_CHILD, a1);
    HWND const a2 = make_window(WS_CHILD, a);
    HWND const owned = make_window(WS_POPUP, a);
    std::vector<HWND> got;
    visits = &got;

    stop_after = 0;
    EXPECT_TRUE(EnumWindows(note_window, 99));
    EXPECT_EQ(got, (std::vector<HWND>{a, b, owned}));

    got.clear();
    stop_after = 2;
    // The enumeration itself answers FALSE when the callback cut it short, and TRUE when it ran to
    // its end.
    EXPECT_FALSE(EnumWindows(note_window, 99));
    EXPECT_EQ(got, (std::vector<HWND>{a, b}));

    got.clear();
    stop_after = 0;
    EXPECT_TRUE(EnumChildWindows(a, note_window, 99));
    // Grandchildren are included: a1x is listed although its parent is a1. The popup owned by a is
    // not.
    EXPECT_EQ(got, (std::vector<HWND>{a1, a1x, a2}));

    got.clear();
    EXPECT_TRUE(EnumChildWindows(b, note_window, 99));
    EXPECT_TRUE(got.empty());

    got.clear();
    // A null parent means the top-level windows, the same list EnumWindows gives.
    EXPECT_TRUE(EnumChildWindows(nullptr, note_window, 99));
    EXPECT_EQ(got, (std::vector<HWND>{a, b, owned}));

    got.clear();
    stop_after = 1;
    EXPECT_FALSE(EnumChildWindows(a, note_window, 99));
    EXPECT_EQ(got, std::vector<HWND>{a1});
    visits = nullptr;
}

// ShowWindow answers whether the window was visible before, and SetActiveWindow answers the window
// that was active before, so the return values here describe the state being left.
TEST_F(window_test, ShowingActivatesAndTheActiveWindowCanBeRestored) {
    HWND const first = make_window();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_FALSE(ShowWindow(first, SW_SHOWNORMAL));
    EXPECT_TRUE(win32_window_visible(first));
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), first);

    HWND const remembered = GetActiveWindow();
    HWND const second = make_window();
    EXPECT_EQ(GetActiveWindow(), first) << "creation alone activates nothing";
    EXPECT_FALSE(ShowWindow(second, SW_SHOWNORMAL));
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(SetActiveWindow(remembered), second);
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), first);
    // TRUE because second was visible until now.
    EXPECT_TRUE(ShowWindow(second, SW_HIDE));
    EXPECT_FALSE(win32_window_visible(second));

    // WS_VISIBLE at creation is enough to make the child visible, without a ShowWindow call.
    HWND const child = make_window(WS_CHILD | WS_VISIBLE, first);
    EXPECT_EQ(SetActiveWindow(child), nullptr) << "a child window is never active";
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_TRUE(win32_window_visible(child));

    ASSERT_TRUE(DestroyWindow(first));
    // Activation is not handed to second, which is hidden.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetActiveWindow(first), nullptr);
}

// Tells two kinds of nothing apart: a null title is kept as an empty string, while a dead window
// has no text at all and answers null.
TEST_F(window_test, TitleIsKept) {
    HWND const w = make_window();
    EXPECT_STREQ(win32_window_text(w), "recorded");
    EXPECT_TRUE(SetWindowTextA(w, "OBRI view"));
    EXPECT_STREQ(win32_window_text(w), "OBRI view");
    EXPECT_TRUE(SetWindowTextA(w, nullptr));
    EXPECT_STREQ(win32_window_text(w), "");
    ASSERT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(SetWindowTextA(w, "late"));
    EXPECT_EQ(win32_window_text(w), nullptr);
}

// A handle depends on the kind of resource, the instance and the name together; changing any one
// of them gives a different handle.
TEST_F(window_test, IconsAndCursorsByName) {
    HINSTANCE const app = reinterpret_cast<HINSTANCE>(uintptr_t(0x400000));
    HICON const icon = LoadIconA(app, "ObriIcon");
    HCURSOR const cursor = LoadCursorA(app, "ObriCursor");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(icon, cursor);
    // Holds the same characters at another address, so the lookup must compare contents and not
    // pointers.
    std::string const same_name = "ObriIcon";
    EXPECT_EQ(LoadIconA(app, same_name.c_str()), icon) << "the same name gives the same handle";
    EXPECT_NE(LoadCursorA(app, "ObriIcon"), icon);
    EXPECT_NE(LoadIconA(nullptr, "ObriIcon"), icon);
    // A resource can also be named by a number put in place of the string pointer. Such a value
    // must not be read as text.
    HICON const numbered = LoadIconA(nullptr, reinterpret_cast<char const *>(uintptr_t(32512)));
    EXPECT_NE(numbered, nullptr);
    EXPECT_EQ(LoadIconA(nullptr, reinterpret_cast<char const *>(uintptr_t(32512))), numbered);
}

TEST_F(window_test, ResizingTheFrameSendsTheNewClientSize) {
    HWND const w = make_window();
    seen().clear();
    // The size passed is that of the client area, and the last argument arrives as wparam of
    // WM_SIZE.
    EXPECT_TRUE(win32_resize_window(w, 800, 600, SIZE_MAXIMIZED));
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].message, WM_SIZE);
    EXPECT_EQ(seen()[0].wparam, SIZE_MAXIMIZED);
    EXPECT_EQ(LOWORD(seen()[0].lparam), 800);
    EXPECT_EQ(HIWORD(seen()[0].lparam), 600);
    RECT client, outer;
    ASSERT_TRUE(GetClientRect(w, &client));
    ASSERT_TRUE(GetWindowRect(w, &outer));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    // The frame is added around the new client: 800 + 4 + 4 = 808 and 600 + 24 + 4 = 628.
    EXPECT_EQ(outer.right - outer.left, 808);
    EXPECT_EQ(outer.bottom - outer.top, 628);
}

// Leaves something behind in each kind of state first, namely a window, a posted message, a timer,
// a message box, a beep and debug text, so that a reset that misses one is noticed.
TEST_F(window_test, ResetForgetsEverything) {
    HWND const w = make_window();
    win32_post_message(w, WM_MOUSEMOVE, 0, 0);
    SetTimer(nullptr, 1, 10, nullptr);
    MessageBoxA(nullptr, "x", nullptr, MB_OK);
    Beep(440, 10);
    OutputDebugStringA("noted");
    win32_reset();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(win32_live_windows().empty());
    EXPECT_EQ(make_window(), nullptr) << "the class is gone too";
    MSG m;
    win32_set_clock(5000);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // The timer was set for 10 milliseconds, so an advance of 1000 would have made it due had it
    // survived.
    win32_advance_clock(1000);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "no timer left";
    EXPECT_TRUE(win32_message_boxes().empty());
    EXPECT_TRUE(win32_bells().empty());
    EXPECT_STREQ(debug_output_text(), "");
    // The clock was set by hand after the first reset, so this second one shows that the virtual
    // clock is switched off as well.
    win32_reset();
    EXPECT_FALSE(win32_clock_is_virtual());
}

}  // namespace
