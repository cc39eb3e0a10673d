/*
 * Records drawing calls into metafiles, plays them back and checks the pixels, the stored bytes
 * and the handle rules. Several tests run one drawing function twice, into a recording played on
 * one window and straight onto another, so that the direct drawing serves as the reference. The
 * byte tests build the expected form by hand and compare it with the file or the bits in memory. A
 * recording has to be closed before it can be played, and the picture that closing returns is
 * deleted separately. Frames are in hundredths of a millimetre: at 0.25 mm a pixel, 25 units make
 * one pixel.
 */
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::gdi_test;

using metafile_test = gdi_test;

win32_rgb const black{0, 0, 0}, red{255, 0, 0};

// 14 bytes for the first text with its NUL, 25 for the second and 1 for the NUL that ends the
// literal. Because of the NULs inside, a string made from it needs the length 40; without one it
// would stop after 13 characters.
char const description[] = "Obri Metafile\0Enhanced Metafile Output\0";  // with the closing NUL: 40

// The recorded byte form, built independently of the layer: little-endian words.
struct bytes_builder {
    std::vector<BYTE> out;
    // Shifts of 0, 8, 16 and 24 put the lowest byte first on any host: 0x030201 becomes 01 02 03
    // 00.
    bytes_builder &word(uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out.push_back(BYTE(v >> (8 * k)));
        return *this;
    }
    bytes_builder &text(char const *s, size_t n) {
        out.insert(out.end(), s, s + n);
        return *this;
    }
    // Eight bytes of mark and ten words, for the kind, the frame, the display and the
    // description's length, make 48 bytes before the description, which follows without padding.
    // The tests use kind 1 for an enhanced recording and 2 for an old-style one.
    bytes_builder &header(uint32_t kind, RECT frame, std::string const &description) {
        text("OBRIWMF1", 8).word(kind);
        word(uint32_t(frame.left)).word(uint32_t(frame.top)).word(uint32_t(frame.right)).word(uint32_t(frame.bottom));
        word(1280).word(1024).word(320).word(256);  // the display at load: 0.25 mm a pixel
        word(uint32_t(description.size()));
        return text(description.data(), description.size());
    }
    // The second word counts the bytes of the values alone, without the kind and itself: five
    // values give 20, and 28 bytes in all.
    bytes_builder &record(uint32_t kind, std::vector<uint32_t> const &values) {
        word(kind).word(uint32_t(values.size() * 4));
        for (uint32_t v : values)
            word(v);
        return *this;
    }
};

// A line from a to b with a pen of its own, deleted after.
void pen_line(HDC dc, int style, int width, COLORREF colour, POINT a, POINT b) {
    HPEN const pen = CreatePen(style, width, colour);
    HGDIOBJ const old = SelectObject(dc, pen);
    POINT const line[] = {a, b};
    Polyline(dc, line, 2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The two calls of the picture: a red line and a filled blue polygon with a green outline.
void draw_line_and_polygon(HDC dc) {
    HPEN const red_pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ const old_pen = SelectObject(dc, red_pen);
    POINT const line[] = {{10, 10}, {390, 300}};
    Polyline(dc, line, 2);
    HPEN const green_pen = CreatePen(PS_SOLID, 3, RGB(0, 255, 0));
    // The returned red pen can be ignored, since old_pen already keeps the context's first pen.
    // Once green is selected, red is free to be deleted, so a recording has to cope with a pen
    // that goes between two drawing calls.
    SelectObject(dc, green_pen);
    DeleteObject(red_pen);
    HBRUSH const blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ const old_brush = SelectObject(dc, blue);
    POINT const polygon[] = {{50, 200}, {200, 40}, {350, 250}, {120, 310}};
    Polygon(dc, polygon, 4);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(green_pen);
    DeleteObject(blue);
}

// Runs draw on a new recording and returns the closed picture, which the caller deletes with
// DeleteEnhMetaFile. A null file keeps the recording in memory. A failed creation is reported
// without stopping, because a fatal gtest assertion needs a function returning void.
HENHMETAFILE record(std::function<void(HDC)> const &draw, RECT const &frame, char const *file = nullptr) {
    HDC const dc = CreateEnhMetaFileA(nullptr, file, &frame, description);
    EXPECT_NE(dc, nullptr);
    draw(dc);
    return CloseEnhMetaFile(dc);
}

TEST_F(metafile_test, EnhancedRecordingPlaysAsDrawnWithItsFrameAndDescription) {
    RECT const frame{0, 0, 10000, 8000};  // 100 × 80 mm: 400 × 320 pixels of 0.25 mm
    HENHMETAFILE const picture = record(draw_line_and_polygon, frame);
    ASSERT_NE(picture, nullptr);

    HWND const played = drawing_window(400, 320), direct = drawing_window(400, 320);
    HDC const dc = GetDC(played);
    RECT const all{0, 0, 400, 320};
    ASSERT_TRUE(PlayEnhMetaFile(dc, picture, &all));
    draw_line_and_polygon(GetDC(direct));
    EXPECT_EQ(win32_read_pixels(played, 0, 0, 400, 320), win32_read_pixels(direct, 0, 0, 400, 320));
    // Two blank windows would be equal too, so these loose floors make sure that something was
    // drawn. The line spans 381 columns, some of them hidden under the polygon.
    EXPECT_GT(count_pixels(played, win32_rgb{0, 0, 255}), 1000);
    EXPECT_GT(count_pixels(played, red), 100);
    // The context's selections come back as they were, and nothing made for the playback stays.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));

    ENHMETAHEADER header;
    EXPECT_EQ(GetEnhMetaFileHeader(picture, 0, nullptr), sizeof(ENHMETAHEADER));
    EXPECT_EQ(GetEnhMetaFileHeader(picture, sizeof header - 1, &header), 0u);
    ASSERT_EQ(GetEnhMetaFileHeader(picture, sizeof header, &header), sizeof(ENHMETAHEADER));
    EXPECT_EQ(header.rclFrame.left, 0);
    EXPECT_EQ(header.rclFrame.top, 0);
    EXPECT_EQ(header.rclFrame.right, 10000);
    EXPECT_EQ(header.rclFrame.bottom, 8000);
    // The bounds are the frame in pixels, 10000 / 25 = 400 and 8000 / 25 = 320, not the extent of
    // the drawing, whose points end at 390 and 310.
    EXPECT_EQ(header.rclBounds.right, 400);
    EXPECT_EQ(header.rclBounds.bottom, 320);
    EXPECT_EQ(header.dSignature, ENHMETA_SIGNATURE);
    EXPECT_EQ(header.nDescription, 40u);
    EXPECT_EQ(header.szlDevice.cx, 1280);
    EXPECT_EQ(header.szlMillimeters.cx, 320);

    ASSERT_EQ(GetEnhMetaFileDescriptionA(picture, 0, nullptr), 40u);
    char text[64];
    memset(text, 'x', sizeof text);
    ASSERT_EQ(GetEnhMetaFileDescriptionA(picture, sizeof text, text), 40u);
    EXPECT_EQ(std::string(text, 40), std::string(description, 40));
    EXPECT_EQ(text[40], 'x');
    // A short buffer gets a cut text and the count copied, where the header call above returns 0.
    EXPECT_EQ(GetEnhMetaFileDescriptionA(picture, 5, text), 5u);

    EXPECT_TRUE(DeleteEnhMetaFile(picture));
    EXPECT_FALSE(DeleteEnhMetaFile(picture));
    EXPECT_EQ(GetEnhMetaFileDescriptionA(picture, 0, nullptr), GDI_ERROR);
}

// The frame in reference pixels maps onto the rectangle: moved and scaled as asked.
TEST_F(metafile_test, PlaybackMapsTheFrameOntoTheRectangle) {
    auto const draw = [](HDC dc) {
        SetPixel(dc, 100, 80, RGB(255, 0, 0));
        RECT const r{20, 40, 60, 60};
        HBRUSH const b = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &r, b);
        DeleteObject(b);
    };
    // A point lands at (point − frame origin) × rectangle size / frame size + rectangle origin,
    // all in pixels. Moved: 100 + 30 = 130 and 80 + 7 = 87. Halved: 100 × 200 / 400 = 50. A frame
    // that starts at 250, 500 starts at pixel 10, 20, so the point lands at 90, 60.
    struct mapping_case {
        char const *name;
        RECT frame;  // hundredths of a millimetre
        RECT rect;
        POINT pixel;  // where (100, 80) lands
        RECT fill;    // where (20, 40, 60, 60) lands
    } const cases[] = {
        {"as recorded", {0, 0, 10000, 8000}, {0, 0, 400, 320}, {100, 80}, {20, 40, 60, 60}},
        {"moved", {0, 0, 10000, 8000}, {30, 7, 430, 327}, {130, 87}, {50, 47, 90, 67}},
        {"halved", {0, 0, 10000, 8000}, {0, 0, 200, 160}, {50, 40}, {10, 20, 30, 30}},
        {"a frame from 10, 20 pixels", {250, 500, 10250, 8500}, {0, 0, 400, 320}, {90, 60}, {10, 20, 50, 40}},
    };
    HWND const w = drawing_window(450, 340);
    HDC const dc = GetDC(w);
    for (mapping_case const &c : cases) {
        SCOPED_TRACE(c.name);
        RECT const all{0, 0, 450, 340};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        HENHMETAFILE const m = record(draw, c.frame);
        ASSERT_TRUE(PlayEnhMetaFile(dc, m, &c.rect));
        DeleteEnhMetaFile(m);
        EXPECT_EQ(win32_pixel(w, c.pixel.x, c.pixel.y), red);
        EXPECT_EQ(count_pixels(w, red), 1);
        for (int y = 0; y < 340; ++y)
            for (int x = 0; x < 450; ++x) {
                // Right and bottom are exclusive, as in FillRect: 20 to 60 covers columns 20 to
                // 59.
                bool const inside = x >= c.fill.left && x < c.fill.right && y >= c.fill.top && y < c.fill.bottom;
                if (inside) {
                    ASSERT_EQ(win32_pixel(w, x, y), (win32_rgb{0, 0, 255})) << x << ", " << y;
                } else if (x != c.pixel.x || y != c.pixel.y) {
                    ASSERT_EQ(win32_pixel(w, x, y), black) << x << ", " << y;
                }
            }
    }
}

// Each call on a recording context plays back as it draws on a window.
TEST_F(metafile_test, EveryRecordedCallPlaysAsDrawn) {
    // Each function runs twice, on a recording and on a window, so it has to make and free its own
    // objects and draw the same both times.
    struct call_case {
        char const *name;
        std::function<void(HDC)> draw;
    } const cases[] = {
        {"text in a colour, aligned",
         [](HDC dc) {
             SetTextColor(dc, RGB(250, 200, 10));
             SetTextAlign(dc, TA_BASELINE | TA_CENTER);
             HFONT const f = CreateFontIndirectA(std::vector<LOGFONTA>(1).data());
             HGDIOBJ const old = SelectObject(dc, f);
             TextOutA(dc, 60, 30, "Obri", 4);
             SelectObject(dc, old);
             DeleteObject(f);
         }},
        {"exclusive or twice over a fill",
         [](HDC dc) {
             RECT const r{0, 0, 120, 80};
             HBRUSH const b = CreateSolidBrush(RGB(12, 200, 77));
             FillRect(dc, &r, b);
             DeleteObject(b);
             // Exclusive or with white turns (12, 200, 77) into (243, 55, 178), and a second pass
             // over the same pixel restores it. The second polyline repeats just the first
             // segment, so losing the mode or either line would change the picture.
             SetROP2(dc, R2_XORPEN);
             HPEN const p = CreatePen(PS_DASH, 1, RGB(255, 255, 255));
             HGDIOBJ const old = SelectObject(dc, p);
             POINT const line[] = {{0, 5}, {119, 70}, {3, 79}};
             Polyline(dc, line, 3);
             POINT const again[] = {{0, 5}, {119, 70}};
             Polyline(dc, again, 2);
             SelectObject(dc, old);
             DeleteObject(p);
         }},
        {"an image row",
         [](HDC dc) {
             // Four pixels in blue, green, red order: red, green, blue and (30, 20, 10). The 12
             // bytes are a multiple of four, so the row needs no padding.
             BYTE row[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 10, 20, 30};
             BITMAPINFO info{};
             info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
             info.bmiHeader.biWidth = 4;
             info.bmiHeader.biHeight = 1;
             info.bmiHeader.biPlanes = 1;
             info.bmiHeader.biBitCount = 24;
             SetDIBitsToDevice(dc, 7, 9, 4, 1, 0, 0, 0, 1, row, &info, DIB_RGB_COLORS);
         }},
        {"a copy from a memory bitmap",
         [](HDC dc) {
             HDC const memory = CreateCompatibleDC(nullptr);
             HBITMAP const b = CreateCompatibleBitmap(memory, 10, 6);
             HGDIOBJ const old = SelectObject(memory, b);
             for (int y = 0; y < 6; ++y)
                 for (int x = 0; x < 10; ++x)
                     SetPixel(memory, x, y, RGB(x * 20, y * 40, 99));
             BitBlt(dc, 100, 70, 30, 30, memory, 2, 1, SRCCOPY);  // cut at both frames
             SelectObject(memory, old);
             // The source is gone before the recording is closed, so playback has to draw from
             // pixels kept in the recording.
             DeleteObject(b);
             DeleteDC(memory);
         }},
        {"pixels and a wide pen", [](HDC dc) {
             SetPixel(dc, 3, 4, RGB(1, 2, 3));
             pen_line(dc, PS_SOLID, 4, RGB(200, 0, 200), {10, 60}, {110, 20});
         }},
    };
    RECT const frame{0, 0, 3000, 2000};  // 120 × 80 pixels
    RECT const all{0, 0, 120, 80};
    for (call_case const &c : cases) {
        SCOPED_TRACE(c.name);
        // New windows for each case, because text colour, alignment and drawing mode stay changed
        // in a context that a case has used.
        HWND const played = drawing_window(120, 80), direct = drawing_window(120, 80);
        HENHMETAFILE const m = record(c.draw, frame);
        ASSERT_TRUE(PlayEnhMetaFile(GetDC(played), m, &all));
        DeleteEnhMetaFile(m);
        c.draw(GetDC(direct));
        EXPECT_EQ(win32_read_pixels(played, 0, 0, 120, 80), win32_read_pixels(direct, 0, 0, 120, 80));
        // With nothing drawn, both windows would be black and equal, so at least one pixel has to
        // differ from black.
        EXPECT_LT(count_pixels(direct, black), 120 * 80);
    }
}

TEST_F(metafile_test, RecordingContextsAnswerAsTheirReferenceDevice) {
    HDC const reference = CreateCompatibleDC(nullptr);  // the display of 1280 × 1024 at 0.25 mm
    // Opened before the screen changes, so it has to go on answering for 1280 × 1024 at 0.25 mm:
    // 1024 × 0.25 = 256. The old-style recording is opened after the change and answers 800 × 0.5
    // = 400.
    HDC const enhanced = CreateEnhMetaFileA(reference, nullptr, nullptr, nullptr);
    win32_set_screen(800, 600, 0.5);
    HDC const old_style = CreateMetaFileA(nullptr);
    EXPECT_EQ(GetDeviceCaps(enhanced, HORZRES), 1280);
    EXPECT_EQ(GetDeviceCaps(enhanced, VERTSIZE), 256);
    EXPECT_EQ(GetDeviceCaps(enhanced, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(old_style, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(old_style, HORZSIZE), 400);
    // A recording context has no pixels and takes no bitmap.
    HBITMAP const b = CreateCompatibleBitmap(reference, 4, 4);
    EXPECT_EQ(SelectObject(enhanced, b), nullptr);
    EXPECT_TRUE(win32_read_pixels(enhanced, 0, 0, 1, 1).empty());
    DeleteObject(b);

    HENHMETAFILE const e = CloseEnhMetaFile(enhanced);
    ENHMETAHEADER header;
    ASSERT_EQ(GetEnhMetaFileHeader(e, sizeof header, &header), sizeof header);
    // Without a frame, the reference device's surface; without a description, none.
    EXPECT_EQ(header.rclFrame.right, 32000);
    EXPECT_EQ(header.rclFrame.bottom, 25600);
    EXPECT_EQ(header.nDescription, 0u);
    // The refused close has to leave the recording open, since CloseMetaFile must still get a
    // picture from it below.
    EXPECT_EQ(CloseEnhMetaFile(old_style), nullptr) << "not an enhanced recording";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    HMETAFILE const m = CloseMetaFile(old_style);
    EXPECT_NE(m, nullptr);
    EXPECT_EQ(CloseMetaFile(old_style), nullptr) << "closed already";
    EXPECT_TRUE(DeleteMetaFile(m));
    EXPECT_TRUE(DeleteEnhMetaFile(e));
    DeleteDC(reference);

    EXPECT_EQ(CreateEnhMetaFileA(reinterpret_cast<HDC>(uintptr_t(0x1000)), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(metafile_test, OldStyleAnisotropicPlaybackDoublesEveryCoordinate) {
    HDC const dc = CreateMetaFileA(nullptr);
    EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
    EXPECT_TRUE(SetWindowOrgEx(dc, 0, 0, nullptr));
    SIZE before{};
    EXPECT_TRUE(SetWindowExtEx(dc, 200, 100, &before));
    EXPECT_EQ(before.cx, 1);
    // Window and viewport extents are equal, so the recording itself scales nothing. The doubling
    // comes from playing 200 × 100 units into a rectangle of 400 × 200.
    EXPECT_TRUE(SetViewportExtEx(dc, 200, 100, nullptr));
    // The two refused calls must leave the extents and the mode alone, as the pixels checked below
    // depend on them.
    EXPECT_FALSE(SetWindowExtEx(dc, 0, 100, nullptr)) << "a zero extent";
    EXPECT_EQ(SetMapMode(dc, 3), 0) << "no other mode";
    SetPixel(dc, 10, 20, RGB(255, 0, 0));
    SetPixel(dc, 199, 99, RGB(255, 0, 0));
    pen_line(dc, PS_SOLID, 1, RGB(0, 255, 0), {0, 50}, {100, 50});
    HMETAFILE const m = CloseMetaFile(dc);

    HWND const w = drawing_window(400, 200);
    RECT const rect{0, 0, 400, 200};
    ASSERT_TRUE(win32_play_metafile(GetDC(w), m, &rect));
    // 10, 20 lands on 20, 40 and 199, 99 on 398, 198. Coordinates are scaled but a pixel stays one
    // pixel, hence two red ones in all.
    EXPECT_EQ(win32_pixel(w, 20, 40), red);
    EXPECT_EQ(win32_pixel(w, 398, 198), red);
    EXPECT_EQ(count_pixels(w, red), 2);
    // The line from 0 to 100 on row 50 covers columns 0 to 199 on row 100, and is still one pixel
    // thick.
    for (int x = 0; x < 400; ++x)
        ASSERT_EQ(win32_pixel(w, x, 100), x < 200 ? (win32_rgb{0, 255, 0}) : black) << x;
    EXPECT_EQ(count_pixels(w, win32_rgb{0, 255, 0}), 200);
    EXPECT_FALSE(PlayEnhMetaFile(GetDC(w), reinterpret_cast<HENHMETAFILE>(m), &rect)) << "not enhanced";
    EXPECT_FALSE(win32_play_metafile(GetDC(w), m, nullptr));
    EXPECT_TRUE(DeleteMetaFile(m));
}

// The bytes are the layer's documented form, the same in memory, in the named file and in a copy.
TEST_F(metafile_test, MetafileBitsAreTheBytesOfTheFileWritten) {
    std::string const path = win32_fixture::scratch_path("old.wmf"), copy_path = win32_fixture::scratch_path("copy.wmf");
    HDC const dc = CreateMetaFileA(path.c_str());
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(win32_fixture::file_exists(path)) << "made at once";
    SetPixel(dc, 7, -3, RGB(1, 2, 3));
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 640, 480, nullptr);
    // The top byte is no part of red, green or blue, yet the record must hold the whole value as
    // it was given.
    SetTextColor(dc, 0x02010203);
    HMETAFILE const m = CloseMetaFile(dc);
    ASSERT_NE(m, nullptr);

    // One record for each call, in call order. The header takes 48 bytes with its empty
    // description and the records 20, 12, 16 and 12, which makes 108. The coordinate −3 is stored
    // in two's complement.
    std::vector<BYTE> const expected = bytes_builder{}
                                           .header(2, RECT{0, 0, 0, 0}, "")
                                           .record(3, {7, uint32_t(-3), 0x030201})
                                           .record(16, {8})
                                           .record(18, {640, 480})
                                           .record(7, {0x02010203})
                                           .out;
    UINT const size = GetMetaFileBitsEx(m, 0, nullptr);
    ASSERT_EQ(size, expected.size());
    // Four spare bytes of 0xEE show whether the copy runs past the size; they are cut off before
    // the comparison.
    std::vector<BYTE> bits(size + 4, 0xEE);
    EXPECT_EQ(GetMetaFileBitsEx(m, size - 1, bits.data()), 0u) << "a buffer too small";
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_EQ(GetMetaFileBitsEx(m, size, bits.data()), size);
    EXPECT_EQ(bits[size], 0xEE) << "nothing past the size";
    bits.resize(size);
    EXPECT_EQ(bits, expected);
    EXPECT_EQ(win32_fixture::file_bytes(path), expected);

    HMETAFILE const copy = CopyMetaFileA(m, copy_path.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(win32_fixture::file_bytes(copy_path), expected);
    EXPECT_EQ(GetMetaFileBitsEx(copy, 0, nullptr), size);
    EXPECT_TRUE(DeleteMetaFile(copy));
    EXPECT_TRUE(DeleteMetaFile(m));
    EXPECT_EQ(GetMetaFileBitsEx(m, 0, nullptr), 0u);
    remove(path.c_str());
    remove(copy_path.c_str());
}

TEST_F(metafile_test, NamedEnhancedRecordingIsWrittenOnClose) {
    std::string const path = win32_fixture::scratch_path("picture.emf");
    RECT const frame{0, 0, 10000, 8000};
    HENHMETAFILE const m = record(
        [](HDC dc) {
            POINT const line[] = {{1, 2}, {3, 4}};
            Polyline(dc, line, 2);
            SetBkColor(dc, RGB(9, 8, 7));
        },
        frame, path.c_str());
    ASSERT_NE(m, nullptr);
    // 88 bytes of header with the description, 8 + 20 for the line, whose values are a count of 2
    // and two points, and 8 + 4 for the colour: 128 in all, which nBytes has to match.
    std::vector<BYTE> const expected = bytes_builder{}
                                           .header(1, frame, std::string(description, 40))
                                           .record(1, {2, 1, 2, 3, 4})
                                           .record(8, {0x070809})
                                           .out;
    EXPECT_EQ(win32_fixture::file_bytes(path), expected);
    ENHMETAHEADER header;
    GetEnhMetaFileHeader(m, sizeof header, &header);
    EXPECT_EQ(header.nBytes, expected.size());
    EXPECT_EQ(header.nRecords, 3u);
    EXPECT_TRUE(DeleteEnhMetaFile(m));
    remove(path.c_str());

    // A file that cannot be made: no recording.
    std::string const nowhere = win32_fixture::scratch_path("missing") + "/picture.emf";
    EXPECT_EQ(CreateEnhMetaFileA(nullptr, nowhere.c_str(), &frame, description), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(CreateMetaFileA(nowhere.c_str()), nullptr);
}

// On a palette display the recorded palette is selected and realised in the target for the
// playback, and the target's own palette is back afterwards.
TEST_F(metafile_test, ARecordedPaletteColoursThePlayback) {
    win32_set_display_bits(8);
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY));
    LOGPALETTE *lp = reinterpret_cast<LOGPALETTE *>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 2;
    lp->palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
    lp->palPalEntry[1] = PALETTEENTRY{10, 250, 20, 0};
    HPALETTE const palette = CreatePalette(lp);
    RECT const frame{0, 0, 1000, 1000};  // 40 × 40 pixels
    HDC const recording = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
    SelectPalette(recording, palette, 0);
    RealizePalette(recording);
    // PALETTERGB asks for the nearest entry: (0, 255, 0) differs from entry 1 by 10, 5 and 20, but
    // from the black entry 0 by 255 in green.
    SetPixel(recording, 5, 6, PALETTERGB(0, 255, 0));
    HENHMETAFILE const m = CloseEnhMetaFile(recording);
    // With the palette object deleted before the playback, the colours can come from the recording
    // alone.
    EXPECT_TRUE(DeleteObject(palette)) << "the recording let it go";

    HWND const w = drawing_window(40, 40);
    HDC const dc = GetDC(w);
    HGDIOBJ const own = GetCurrentObject(dc, OBJ_PAL);
    RECT const all{0, 0, 40, 40};
    ASSERT_TRUE(PlayEnhMetaFile(dc, m, &all));
    EXPECT_EQ(win32_pixel(w, 5, 6), (win32_rgb{10, 250, 20})) << "the nearest entry of the recorded palette";
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), own);
    // Checked while the recording still exists: it may not hold a live palette object, nor may the
    // playback leave one behind.
    EXPECT_EQ(win32_live_gdi_objects().palettes, 0);
    DeleteEnhMetaFile(m);
}

// Playing into a recording records again: the second recording plays as the first.
TEST_F(metafile_test, PlaybackIntoARecordingRecordsThePicture) {
    RECT const frame{0, 0, 10000, 8000};
    HENHMETAFILE const first = record(draw_line_and_polygon, frame);
    HDC const again = CreateEnhMetaFileA(nullptr, nullptr, &frame, description);
    RECT const all{0, 0, 400, 320};
    // The rectangle is the frame in pixels, so this step scales nothing and the two pictures can
    // be compared pixel by pixel.
    ASSERT_TRUE(PlayEnhMetaFile(again, first, &all));
    HENHMETAFILE const second = CloseEnhMetaFile(again);
    HWND const a = drawing_window(400, 320), b = drawing_window(400, 320);
    PlayEnhMetaFile(GetDC(a), first, &all);
    PlayEnhMetaFile(GetDC(b), second, &all);
    EXPECT_EQ(win32_read_pixels(a, 0, 0, 400, 320), win32_read_pixels(b, 0, 0, 400, 320));
    DeleteEnhMetaFile(first);
    DeleteEnhMetaFile(second);
}

}  // namespace
