/*
 * Checks who owns the objects put on the clipboard and when they are freed. A handle belongs to
 * the clipboard once SetClipboardData accepts it: the caller can no longer delete it, and it goes
 * when the clipboard is emptied or its format is set again. A refused handle stays with the
 * caller. The clipboard is shared state that must be open for setting, emptying and closing, so
 * the order of the calls matters throughout.
 */
#include <string.h>

#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::gdi_test;

using clipboard_test = gdi_test;

HPALETTE grey_palette() {
    // LOGPALETTE already contains one entry, so a palette of four needs room for three more.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    LOGPALETTE *p = reinterpret_cast<LOGPALETTE *>(block.data());
    p->palVersion = 0x300;
    p->palNumEntries = 4;
    // Steps of 85 spread the four greys evenly: 0, 85, 170, 255.
    for (int k = 0; k < 4; ++k)
        p->palPalEntry[k] = PALETTEENTRY{BYTE(k * 85), BYTE(k * 85), BYTE(k * 85), 0};
    return CreatePalette(p);
}

HMETAFILE small_metafile() {
    HDC const dc = CreateMetaFileA(nullptr);
    SetPixel(dc, 1, 1, RGB(1, 1, 1));
    return CloseMetaFile(dc);
}

// A METAFILEPICT block of that size naming the metafile.
HGLOBAL picture_block(HMETAFILE metafile, SIZE_T size) {
    HGLOBAL const block = GlobalAlloc(GMEM_MOVEABLE, size);
    METAFILEPICT const picture{MM_ANISOTROPIC, 12500, 10000, metafile};
    void *p = GlobalLock(block);
    // Copies no more than the block was asked to hold, so a block made too small on purpose gets
    // only the first part of the picture.
    memcpy(p, &picture, size < sizeof picture ? size : sizeof picture);
    GlobalUnlock(block);
    return block;
}

TEST_F(clipboard_test, TheClipboardOwnsWhatItHolds) {
    HWND const w = drawing_window(20, 20);
    HDC const dc = GetDC(w);
    HBITMAP const bitmap = CreateCompatibleBitmap(dc, 8, 8);
    HPALETTE const palette = grey_palette();

    // The steps run as one script on the same bitmap and palette, and each expectation builds on
    // the state left by the steps before it.
    struct step {
        char const *name;
        // A plain function pointer takes lambdas without captures only, so the two handles come in
        // as arguments.
        BOOL (*act)(HANDLE bitmap, HANDLE palette);
        bool succeeds;
        std::vector<UINT> held_after;
        // Counts of live objects: they stay at 1 while the clipboard holds the handles and drop to
        // 0 when it is emptied, which shows that emptying really frees them.
        int bitmaps_after, palettes_after;
    } const steps[] = {
        {"setting data before opening fails",
         [](HANDLE b, HANDLE) { return BOOL(SetClipboardData(CF_BITMAP, b) != nullptr); }, false, {}, 1, 1},
        {"emptying before opening fails", [](HANDLE, HANDLE) { return EmptyClipboard(); }, false, {}, 1, 1},
        {"closing before opening fails", [](HANDLE, HANDLE) { return CloseClipboard(); }, false, {}, 1, 1},
        {"open", [](HANDLE, HANDLE) { return OpenClipboard(nullptr); }, true, {}, 1, 1},
        {"a bitmap is held", [](HANDLE b, HANDLE) { return BOOL(SetClipboardData(CF_BITMAP, b) == b); }, true,
         {CF_BITMAP}, 1, 1},
        {"a palette is held", [](HANDLE, HANDLE p) { return BOOL(SetClipboardData(CF_PALETTE, p) == p); }, true,
         {CF_BITMAP, CF_PALETTE}, 1, 1},
        {"the owner cannot delete what the clipboard holds", [](HANDLE b, HANDLE) { return DeleteObject(b); }, false,
         {CF_BITMAP, CF_PALETTE}, 1, 1},
        {"a palette is no bitmap", [](HANDLE, HANDLE p) { return BOOL(SetClipboardData(CF_BITMAP, p) != nullptr); },
         false, {CF_BITMAP, CF_PALETTE}, 1, 1},
        {"another format is refused", [](HANDLE b, HANDLE) { return BOOL(SetClipboardData(1, b) != nullptr); },
         false, {CF_BITMAP, CF_PALETTE}, 1, 1},
        {"close", [](HANDLE, HANDLE) { return CloseClipboard(); }, true, {CF_BITMAP, CF_PALETTE}, 1, 1},
        {"a failing open", [](HANDLE, HANDLE) {
             // The forced failure stays on until the later step switches it off, so the clipboard
             // is still closed when the step in between tries to empty it.
             win32_fail_open_clipboard(true);
             return OpenClipboard(nullptr);
         }, false, {CF_BITMAP, CF_PALETTE}, 1, 1},
        {"leaves nothing to empty", [](HANDLE, HANDLE) { return EmptyClipboard(); }, false,
         {CF_BITMAP, CF_PALETTE}, 1, 1},
        {"open again", [](HANDLE, HANDLE) {
             win32_fail_open_clipboard(false);
             return OpenClipboard(nullptr);
         }, true, {CF_BITMAP, CF_PALETTE}, 1, 1},
        {"emptying frees both", [](HANDLE, HANDLE) { return EmptyClipboard(); }, true, {}, 0, 0},
        {"close at the end", [](HANDLE, HANDLE) { return CloseClipboard(); }, true, {}, 0, 0},
    };
    for (step const &s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(bool(s.act(bitmap, palette)), s.succeeds);
        EXPECT_EQ(win32_clipboard_formats(), s.held_after);
        win32_gdi_counts const c = win32_live_gdi_objects();
        EXPECT_EQ(c.bitmaps, s.bitmaps_after);
        EXPECT_EQ(c.palettes, s.palettes_after);
    }
    // Nothing is deleted by hand here, since emptying the clipboard has already freed both
    // objects.
    EXPECT_EQ(win32_clipboard_data(CF_BITMAP), nullptr);
}

TEST_F(clipboard_test, OneWindowHasItOpenAtATime) {
    HWND const a = drawing_window(10, 10), b = drawing_window(10, 10);
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(OpenClipboard(a)) << "the same window again";
    // The window opened the clipboard twice, yet one close is enough for the other window to get
    // in: repeated opens are not counted.
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(b));
    EXPECT_TRUE(CloseClipboard());
    DestroyWindow(a);
    EXPECT_FALSE(OpenClipboard(a)) << "a dead window";
}

TEST_F(clipboard_test, MetafilesAndTheirPicturesAreFreedWithTheClipboard) {
    RECT const frame{0, 0, 100, 100};
    HDC const recording = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
    HENHMETAFILE const enhanced = CloseEnhMetaFile(recording);
    HMETAFILE const old_style = small_metafile();
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_ENHMETAFILE, enhanced), enhanced);
    EXPECT_FALSE(DeleteEnhMetaFile(enhanced)) << "the clipboard's";

    // The 32-bit record of 16 bytes is too small to hold the handle.
    HGLOBAL const small = picture_block(old_style, 16);
    EXPECT_EQ(SetClipboardData(CF_METAFILEPICT, small), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // GlobalFree answers null when it succeeds, so the refused block still belonged to the caller.
    // The metafile it named also remains and goes into the next block.
    EXPECT_EQ(GlobalFree(small), nullptr);
    HGLOBAL const block = picture_block(old_style, sizeof(METAFILEPICT));
    EXPECT_EQ(SetClipboardData(CF_METAFILEPICT, block), block);
    // Here GlobalFree hands the block back, its sign of failure.
    EXPECT_EQ(GlobalFree(block), block) << "the clipboard's";
    // The clipboard owns this metafile only through the picture block that names it, and that is
    // enough to refuse the deletion.
    EXPECT_FALSE(DeleteMetaFile(old_style)) << "the clipboard's";
    // The formats are listed in the order they were set, not by their numeric values.
    EXPECT_EQ(win32_clipboard_formats(), (std::vector<UINT>{CF_ENHMETAFILE, CF_METAFILEPICT}));
    EXPECT_EQ(win32_clipboard_data(CF_METAFILEPICT), block);

    // A second enhanced metafile takes the first one's place, which goes.
    HDC const next = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
    HENHMETAFILE const replacement = CloseEnhMetaFile(next);
    // The three are the first enhanced metafile, the old-style one inside the picture block, and
    // the replacement that the caller still owns.
    EXPECT_EQ(win32_live_gdi_objects().metafiles, 3);
    EXPECT_EQ(SetClipboardData(CF_ENHMETAFILE, replacement), replacement);
    EXPECT_EQ(win32_live_gdi_objects().metafiles, 2);
    EXPECT_EQ(win32_clipboard_data(CF_ENHMETAFILE), replacement);

    ASSERT_TRUE(EmptyClipboard());
    // Emptying reaches through the picture block: the metafile named in it is freed as well as the
    // block itself.
    EXPECT_EQ(win32_live_gdi_objects().metafiles, 0);
    EXPECT_EQ(win32_live_memory().global_blocks, 0);
    EXPECT_TRUE(CloseClipboard());
}

}  // namespace
