/*
 * Keeps metafiles as byte blocks in a process-wide table and plays them back into device contexts.
 * Creating one makes a metafile context that owns a recording; the record functions append framed
 * records to it, and closing it puts a header in front, writes the file if one was named and
 * stores the bytes under a new handle. Playing parses the header, works out a scale from frame or
 * rectangle, and runs the records one by one through a player that puts the target's state back
 * afterwards. The enhanced and the old kind share table and format, and a handle of one kind is
 * not found as the other.
 */
#include "outside/win32/metafile.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <unordered_map>

#include "outside/win32/device_context.h"
#include "outside/win32/drawing.h"
#include "outside/win32/gdi_internal.h"
#include "outside/win32/gdi_objects.h"
#include "outside/win32/layer_internal.h"
#include "outside/win32/win32_test.h"

namespace win32_layer {

// Owned by its metafile context while drawing goes on, and gone with it when that context is
// deleted.
struct recording {
    bool enhanced = false;
    std::string file;  // empty: in memory
    // In hundredths of a millimetre; stays all zero for the old kind.
    RECT frame{0, 0, 0, 0};
    device_caps device{};
    std::string description;
    // Records one after another without the file header, which is put in front only when the
    // recording ends.
    std::vector<BYTE> records;
};

}  // namespace win32_layer

namespace {

using win32_layer::device_context;
using win32_layer::dc_kind;
using win32_layer::gdi_object;
using win32_layer::object_kind;
using win32_layer::record_kind;

constexpr char magic[8] = {'O', 'B', 'R', 'I', 'W', 'M', 'F', '1'};
// 8 bytes of magic, 4 of kind, 16 of frame, 16 of device sizes and 4 of description length make
// 48. The description follows, then the records; parse and end_recording must agree on this.
constexpr size_t header_size = 48;
constexpr uint32_t enhanced_kind = 1, old_kind = 2;

struct metafile {
    bool enhanced;
    // While set, delete_metafile refuses the handle; free_metafile and reset_metafiles drop the
    // entry all the same.
    bool held = false;
    std::vector<BYTE> bytes;
};

struct metafile_state {
    std::unordered_map<uintptr_t, metafile> metafiles;
};

// Allocated at first use and never destroyed, so the table can still be used while other static
// objects are torn down at exit.
metafile_state &state() {
    static metafile_state *s = new metafile_state;
    return *s;
}

// Lowest byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01. get32
// reads the same order, and needs no alignment.
void put32(std::vector<BYTE> &out, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        out.push_back(BYTE(v >> (8 * k)));
}

uint32_t get32(BYTE const *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Null for an unknown handle and also for one of the other kind. The pointer stays good while
// entries are added, since an unordered_map does not move its elements, but not past the erase of
// its own entry.
metafile *find(void const *handle, bool enhanced) {
    auto &all = state().metafiles;
    auto const at = all.find(reinterpret_cast<uintptr_t>(handle));
    return at == all.end() || at->second.enhanced != enhanced ? nullptr : &at->second;
}

// The recording stays the context's own: the pointer is dead once the context is deleted.
win32_layer::recording *recording_of(HDC dc, bool enhanced) {
    device_context *d = win32_layer::find_dc(dc);
    if (d == nullptr || d->kind != dc_kind::metafile || !d->recording || d->recording->enhanced != enhanced)
        return nullptr;
    return d->recording.get();
}

// Device caps of a live context, or the screen's.
win32_layer::device_caps caps_of(HDC dc) {
    // Only a screen context fetched here is released below; one passed in stays with the caller.
    HDC const screen = dc == nullptr ? GetDC(nullptr) : dc;
    win32_layer::device_caps const c{GetDeviceCaps(screen, HORZRES),  GetDeviceCaps(screen, VERTRES),
                                     GetDeviceCaps(screen, HORZSIZE), GetDeviceCaps(screen, VERTSIZE),
                                     GetDeviceCaps(screen, BITSPIXEL), GetDeviceCaps(screen, RASTERCAPS)};
    if (dc == nullptr)
        ReleaseDC(nullptr, screen);
    return c;
}

// Creates (empties) the named file, so that a name that cannot be written fails at once.
bool can_write(char const *file) {
    FILE *f = fopen(file, "wb");
    if (f == nullptr)
        return false;
    // Buffered output may fail only at the close, so its result counts too.
    return fclose(f) == 0;
}

bool write_file(std::string const &file, std::vector<BYTE> const &bytes) {
    FILE *f = fopen(file.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the test so that the file is closed even after a short write.
    return fclose(f) == 0 && ok;
}

// Reference and file are checked before anything is made, so a failure leaves no context behind.
// The named file is already emptied here, though its contents are written only when the recording
// ends.
HDC begin_recording(HDC reference, char const *file, RECT const *frame, char const *description, bool enhanced) {
    if (reference != nullptr && win32_layer::find_dc(reference) == nullptr) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (file != nullptr && !can_write(file)) {
        win32_layer::set_error(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    auto r = std::make_shared<win32_layer::recording>();
    r->enhanced = enhanced;
    r->file = file ? file : "";
    // The old kind has no reference device and takes the screen's sizes.
    r->device = caps_of(enhanced ? reference : nullptr);
    if (enhanced) {
        // Without a frame the whole device surface is taken: a device 320 mm wide gives a right
        // edge of 32000.
        r->frame = frame ? *frame : RECT{0, 0, r->device.horzsize * 100, r->device.vertsize * 100};
        if (description != nullptr) {
            // Up to and with the NUL that follows a NUL.
            size_t n = 0;
            // The text must end in two NULs, or the scan runs on past it. For A, NUL, B, NUL, NUL
            // it stops at n = 4 and 5 bytes are stored, both final NULs included.
            while (!(description[n] == 0 && n > 0 && description[n - 1] == 0))
                ++n;
            r->description.assign(description, n + 1);
        }
    }
    HDC const dc = win32_layer::make_context(dc_kind::metafile, nullptr);
    device_context *d = win32_layer::find_dc(dc);
    // The recording context answers for the device it records for, so the same sizes go to it and
    // into the header.
    d->has_caps = true;
    d->caps = r->device;
    d->recording = std::move(r);
    return dc;
}

// Ends the recording: the bytes it made, written to its file when it has one.
void *end_recording(HDC dc, bool enhanced) {
    win32_layer::recording *r = recording_of(dc, enhanced);
    if (r == nullptr) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    metafile m{enhanced, false, {}};
    std::vector<BYTE> &out = m.bytes;
    out.assign(magic, magic + 8);
    put32(out, enhanced ? enhanced_kind : old_kind);
    for (LONG v : {r->frame.left, r->frame.top, r->frame.right, r->frame.bottom})
        put32(out, uint32_t(v));
    for (int v : {r->device.horzres, r->device.vertres, r->device.horzsize, r->device.vertsize})
        put32(out, uint32_t(v));
    put32(out, uint32_t(r->description.size()));
    out.insert(out.end(), r->description.begin(), r->description.end());
    out.insert(out.end(), r->records.begin(), r->records.end());
    // Copied out because deleting the context destroys the recording that r points to; r must not
    // be used after that.
    std::string const file = r->file;
    win32_layer::delete_context(dc);
    // The context is gone by now, so a failed write loses the recording and no handle is made.
    if (!file.empty() && !write_file(file, out)) {
        win32_layer::set_error(ERROR_WRITE_FAULT);
        return nullptr;
    }
    uintptr_t const h = win32_layer::new_handle_value();
    state().metafiles.emplace(h, std::move(m));
    return reinterpret_cast<void *>(h);
}

BOOL delete_metafile(void const *handle, bool enhanced) {
    metafile const *m = find(handle, enhanced);
    if (m == nullptr || m->held) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    state().metafiles.erase(reinterpret_cast<uintptr_t>(handle));
    return 1;
}

// The parts of a metafile's bytes; false when they do not read.
struct parsed {
    uint32_t kind;
    RECT frame;
    win32_layer::device_caps device;
    uint32_t description_size;
    size_t records_at;
};

// Checks only the header and the description's length. The records are checked one at a time as
// they are played, so a true result does not mean that they read.
bool parse(std::vector<BYTE> const &bytes, parsed &p) {
    if (bytes.size() < header_size || memcmp(bytes.data(), magic, 8) != 0)
        return false;
    BYTE const *b = bytes.data();
    p.kind = get32(b + 8);
    p.frame = RECT{LONG(get32(b + 12)), LONG(get32(b + 16)), LONG(get32(b + 20)), LONG(get32(b + 24))};
    // Colour depth and raster caps are not stored in the header and come back as 0.
    p.device = win32_layer::device_caps{int(get32(b + 28)), int(get32(b + 32)), int(get32(b + 36)),
                                        int(get32(b + 40)), 0, 0};
    p.description_size = get32(b + 44);
    // The subtraction cannot wrap, since the size was already found to be at least header_size.
    if ((p.kind != enhanced_kind && p.kind != old_kind) || p.description_size > bytes.size() - header_size)
        return false;
    p.records_at = header_size + p.description_size;
    return true;
}

// Rounds halves upward (2.5 to 3, -2.5 to -2) and holds the result to the range of int32_t before
// the cast, which would be undefined outside it.
int32_t clamp32(double v) {
    double const r = floor(v + 0.5);
    return int32_t(std::clamp(r, -2147483648.0, 2147483647.0));
}

// Plays records into a context: recording-device pixels (after the recorded mapping) go to the
// target through x · scale + offset; the target's selections and state come back at the end.
class player {
  public:
    // The target must be a live context: its state is read here without a check, and play tests
    // the handle beforehand. A viewport given here overrides the recorded ones for the whole
    // playback.
    player(HDC target, double offset_x, double offset_y, double scale_x, double scale_y, SIZE const *viewport)
        : target_(target), ox_(offset_x), oy_(offset_y), sx_(scale_x), sy_(scale_y) {
        if (viewport != nullptr) {
            fixed_viewport_ = true;
            viewport_ext_ = *viewport;
        }
        device_context const *d = win32_layer::find_dc(target);
        pen_ = GetCurrentObject(target, OBJ_PEN);
        brush_ = GetCurrentObject(target, OBJ_BRUSH);
        font_ = GetCurrentObject(target, OBJ_FONT);
        palette_ = static_cast<HPALETTE>(GetCurrentObject(target, OBJ_PAL));
        text_ = d->text;
        background_ = d->background;
        rop2_ = d->rop2;
        align_ = d->align;
    }

    // Selecting the original pen, brush and font back also deletes the last ones made for the
    // playback. The palette is touched only if a record made one, and is selected out before it is
    // deleted.
    ~player() {
        replace(OBJ_PEN, pen_);
        replace(OBJ_BRUSH, brush_);
        replace(OBJ_FONT, font_);
        if (made_palette_ != nullptr) {
            SelectPalette(target_, palette_, 0);
            DeleteObject(made_palette_);
        }
        SetTextColor(target_, text_);
        SetBkColor(target_, background_);
        SetROP2(target_, rop2_);
        SetTextAlign(target_, align_);
    }

    // False at the first record that does not read.
    bool play(BYTE const *at, BYTE const *end) {
        // Each record is an 8-byte head (kind, payload size) and its payload. Both are checked
        // against the bytes left before they are read. What earlier records drew stays on the
        // target when a later one fails.
        while (at != end) {
            if (end - at < 8)
                return false;
            uint32_t const kind = get32(at), size = get32(at + 4);
            at += 8;
            if (size > size_t(end - at))
                return false;
            if (!one(record_kind(kind), at, size))
                return false;
            at += size;
        }
        return true;
    }

  private:
    // Origin and extents count only under MM_ANISOTROPIC. With window extent 1000, viewport extent
    // 200, scale 1 and offset 10, x = 500 becomes 500 · 200 / 1000 = 100 and then 110. The extents
    // are never zero here: they start at 1 and records with a zero are refused.
    POINT map(int32_t x, int32_t y) const {
        double dx = x, dy = y;
        if (mode_ == MM_ANISOTROPIC) {
            dx = (dx - window_org_.x) * viewport_ext_.cx / window_ext_.cx;
            dy = (dy - window_org_.y) * viewport_ext_.cy / window_ext_.cy;
        }
        return POINT{clamp32(ox_ + dx * sx_), clamp32(oy_ + dy * sy_)};
    }

    // A pen has one width but the axes may scale differently, so the mean of both magnitudes is
    // taken: scales 2 and -4 give 3, and a pen of width 5 becomes 15.
    double pen_scale() const {
        double ax = sx_, ay = sy_;
        if (mode_ == MM_ANISOTROPIC) {
            ax *= double(viewport_ext_.cx) / window_ext_.cx;
            ay *= double(viewport_ext_.cy) / window_ext_.cy;
        }
        return (fabs(ax) + fabs(ay)) / 2;
    }

    // Selects an object made for the playback, deleting the one it made before.
    void replace(UINT kind, HGDIOBJ object) {
        HGDIOBJ const before = SelectObject(target_, object);
        HGDIOBJ &made = kind == OBJ_PEN ? made_pen_ : kind == OBJ_BRUSH ? made_brush_ : made_font_;
        // Deletes only what the playback made, and only once it is no longer selected; the
        // target's own objects are never deleted here.
        if (before != nullptr && before == made)
            DeleteObject(before);
        // Putting an original back leaves nothing to delete later.
        made = object == pen_ || object == brush_ || object == font_ ? nullptr : object;
    }

    // Plays one payload. Sizes are compared exactly, so a payload that is too long fails just like
    // one too short, and a kind with no case falls through to false.
    bool one(record_kind kind, BYTE const *p, uint32_t size) {
        auto const value = [p](size_t k) { return int32_t(get32(p + 4 * k)); };
        // Takes 64 bits so that a count read from the record cannot wrap the product and pass for
        // a small size.
        auto const needs = [size](uint64_t n) { return size == n; };
        switch (kind) {
        case record_kind::polyline:
        case record_kind::polygon: {
            if (size < 4)
                return false;
            int32_t const count = value(0);
            if (count < 0 || !needs(4 + uint64_t(count) * 8))
                return false;
            std::vector<POINT> points(static_cast<size_t>(count));
            // The count is value 0, so point k has its x at value 1 + 2k and its y at 2 + 2k.
            for (int32_t k = 0; k < count; ++k)
                points[size_t(k)] = map(value(1 + 2 * size_t(k)), value(2 + 2 * size_t(k)));
            if (kind == record_kind::polyline)
                Polyline(target_, points.data(), count);
            else
                Polygon(target_, points.data(), count);
            return true;
        }
        case record_kind::pixel: {
            if (!needs(12))
                return false;
            POINT const at = map(value(0), value(1));
            SetPixel(target_, at.x, at.y, COLORREF(value(2)));
            return true;
        }
        case record_kind::text: {
            // The order matters: value(2) may be read only once 12 bytes are known to be there.
            // The text is as long as that value says and needs no NUL.
            if (size < 12 || value(2) < 0 || !needs(12 + uint64_t(value(2))))
                return false;
            POINT const at = map(value(0), value(1));
            TextOutA(target_, at.x, at.y, reinterpret_cast<char const *>(p + 12), value(2));
            return true;
        }
        case record_kind::fill: {
            if (!needs(20))
                return false;
            POINT const a = map(value(0), value(1)), b = map(value(2), value(3));
            // A negative scale swaps the corners, so they are sorted: x of 30 and 10 gives left 10
            // and right 30.
            RECT const r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
            HBRUSH const brush = CreateSolidBrush(COLORREF(value(4)));
            FillRect(target_, &r, brush);
            DeleteObject(brush);
            return true;
        }
        case record_kind::image:
            return image(p, size);
        case record_kind::text_colour:
        case record_kind::background:
        case record_kind::rop2:
        case record_kind::align:
        case record_kind::map_mode:
            if (!needs(4))
                return false;
            if (kind == record_kind::text_colour)
                SetTextColor(target_, COLORREF(value(0)));
            else if (kind == record_kind::background)
                SetBkColor(target_, COLORREF(value(0)));
            else if (kind == record_kind::rop2)
                SetROP2(target_, value(0));
            else if (kind == record_kind::align)
                SetTextAlign(target_, UINT(value(0)));
            else
                mode_ = value(0) == MM_ANISOTROPIC ? MM_ANISOTROPIC : MM_TEXT;
            return true;
        case record_kind::window_org:
        case record_kind::window_ext:
        case record_kind::viewport_ext:
            if (!needs(8))
                return false;
            if (kind == record_kind::window_org) {
                window_org_ = POINT{value(0), value(1)};
            } else if (value(0) == 0 || value(1) == 0) {
                // A zero extent would later be divided by, or flatten the drawing, so the playback
                // ends here, even for a viewport that would be ignored.
                return false;
            } else if (kind == record_kind::window_ext) {
                // May be negative, which mirrors that axis in map.
                window_ext_ = SIZE{value(0), value(1)};
            } else if (!fixed_viewport_) {
                // With a fixed viewport the record is accepted but has no effect, so the drawing
                // fills the caller's rectangle.
                viewport_ext_ = SIZE{value(0), value(1)};
            }
            return true;
        case record_kind::pen: {
            if (!needs(12) || value(1) < 0)
                return false;
            // Widths 0 and 1 stay as they are, so thin lines stay thin at any scale; wider pens
            // scale but never fall below 1.
            int const width = value(1) <= 1 ? value(1) : std::max(1, int(clamp32(value(1) * pen_scale())));
            HPEN const pen = CreatePen(value(0), width, COLORREF(value(2)));
            if (pen == nullptr)
                return false;
            replace(OBJ_PEN, pen);
            return true;
        }
        case record_kind::brush:
            if (!needs(4))
                return false;
            replace(OBJ_BRUSH, CreateSolidBrush(COLORREF(value(0))));
            return true;
        case record_kind::font: {
            // Five 32-bit numbers, eight single bytes and the face name, in the order in which
            // record_object writes them.
            if (!needs(5 * 4 + 8 + LF_FACESIZE))
                return false;
            LOGFONTA f{};
            f.lfHeight = value(0);
            f.lfWidth = value(1);
            f.lfEscapement = value(2);
            f.lfOrientation = value(3);
            f.lfWeight = value(4);
            BYTE const *b = p + 20;
            f.lfItalic = b[0];
            f.lfUnderline = b[1];
            f.lfStrikeOut = b[2];
            f.lfCharSet = b[3];
            f.lfOutPrecision = b[4];
            f.lfClipPrecision = b[5];
            f.lfQuality = b[6];
            f.lfPitchAndFamily = b[7];
            memcpy(f.lfFaceName, b + 8, LF_FACESIZE);
            replace(OBJ_FONT, CreateFontIndirectA(&f));
            return true;
        }
        case record_kind::palette: {
            // The upper bound is there because the entry count must fit the 16-bit palNumEntries.
            if (size < 4 || value(0) < 1 || value(0) > 0xFFFF || !needs(4 + 4 * uint64_t(value(0))))
                return false;
            // LOGPALETTE already contains one entry, so the block is one entry larger than needed.
            std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(value(0)));
            LOGPALETTE *lp = reinterpret_cast<LOGPALETTE *>(block.data());
            lp->palVersion = 0x300;
            lp->palNumEntries = WORD(value(0));
            memcpy(lp->palPalEntry, p + 4, 4 * size_t(value(0)));
            HPALETTE const made = CreatePalette(lp);
            // The new palette is selected before the earlier one is deleted, so that the one
            // deleted is no longer in use.
            SelectPalette(target_, made, 0);
            if (made_palette_ != nullptr)
                DeleteObject(made_palette_);
            made_palette_ = made;
            return true;
        }
        case record_kind::realise:
            if (!needs(0))
                return false;
            RealizePalette(target_);
            return true;
        }
        return false;
    }

    // Scaled to the mapped rectangle, nearest pixel, through a top-down 24-bit image.
    bool image(BYTE const *p, uint32_t size) {
        if (size < 16)
            return false;
        int32_t const x = int32_t(get32(p)), y = int32_t(get32(p + 4));
        int32_t const w = int32_t(get32(p + 8)), h = int32_t(get32(p + 12));
        // Both sides are below 2^31, so the product times 3 still fits in 64 bits.
        if (w < 0 || h < 0 || size != 16 + uint64_t(w) * uint64_t(h) * 3)
            return false;
        // The far corner is held to INT32_MAX, since x + w may pass the range of a 32-bit
        // coordinate.
        POINT const a = map(x, y), b = map(int32_t(std::min<int64_t>(int64_t(x) + w, INT32_MAX)),
                                           int32_t(std::min<int64_t>(int64_t(y) + h, INT32_MAX)));
        int64_t const tw = llabs(int64_t(b.x) - a.x), th = llabs(int64_t(b.y) - a.y);
        // An image that is empty, shrinks to nothing or would take too many pixels is skipped, and
        // the playback goes on.
        if (w == 0 || h == 0 || tw == 0 || th == 0 || uint64_t(tw) * uint64_t(th) > win32_layer::most_pixels)
            return true;
        // DIB rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16.
        size_t const stride = (size_t(tw) * 3 + 3) / 4 * 4;
        std::vector<BYTE> bits(stride * size_t(th), 0);
        BYTE const *pixels = p + 16;
        for (int64_t j = 0; j < th; ++j) {
            // Samples at the middle of each target pixel. Stretching 2 rows to 4 gives 0.25, 0.75,
            // 1.25 and 1.75, so source rows 0, 0, 1, 1. The bound keeps rounding from reaching row
            // h.
            int64_t const sj = std::min<int64_t>(int64_t((double(j) + 0.5) * h / double(th)), h - 1);
            // When the mapping turned the axis over, the source is read from its far end, because
            // the target rectangle itself is always drawn from its lower coordinate.
            int64_t const row = b.y >= a.y ? sj : h - 1 - sj;
            for (int64_t i = 0; i < tw; ++i) {
                int64_t const si = std::min<int64_t>(int64_t((double(i) + 0.5) * w / double(tw)), w - 1);
                int64_t const column = b.x >= a.x ? si : w - 1 - si;
                BYTE const *s = pixels + (size_t(row) * size_t(w) + size_t(column)) * 3;
                BYTE *t = bits.data() + size_t(j) * stride + size_t(i) * 3;
                // Records hold red, green, blue; a 24-bit DIB wants blue first.
                t[0] = s[2];
                t[1] = s[1];
                t[2] = s[0];
            }
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = LONG(tw);
        // A negative height marks the rows as top-down, the order in which they were filled.
        info.bmiHeader.biHeight = -LONG(th);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(target_, std::min(a.x, b.x), std::min(a.y, b.y), DWORD(tw), DWORD(th), 0, 0, 0, UINT(th),
                          bits.data(), &info, DIB_RGB_COLORS);
        return true;
    }

    HDC target_;
    double ox_, oy_, sx_, sy_;
    bool fixed_viewport_ = false;
    int mode_ = MM_TEXT;
    POINT window_org_{0, 0};
    SIZE window_ext_{1, 1}, viewport_ext_{1, 1};
    HGDIOBJ pen_, brush_, font_;
    HPALETTE palette_;
    COLORREF text_, background_;
    int rop2_;
    UINT align_;
    HGDIOBJ made_pen_ = nullptr, made_brush_ = nullptr, made_font_ = nullptr;
    HPALETTE made_palette_ = nullptr;
};

// A null metafile, as find gives for a bad handle, is reported as a bad parameter. Records that
// fail midway give ERROR_INVALID_DATA.
BOOL play(HDC dc, metafile const *m, RECT const *rect) {
    parsed p;
    if (m == nullptr || rect == nullptr || win32_layer::find_dc(dc) == nullptr) {
        win32_layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!parse(m->bytes, p)) {
        win32_layer::set_error(ERROR_INVALID_DATA);
        return 0;
    }
    bool ok;
    BYTE const *begin = m->bytes.data() + p.records_at, *end = m->bytes.data() + m->bytes.size();
    if (p.kind == enhanced_kind) {
        // The frame in reference-device pixels.
        auto const pixels = [](LONG hundredths, int res, int mm) {
            // Hundredths of a millimetre to pixels: 2000 on a device of 1280 pixels over 320 mm is
            // 20 · 1280 / 320 = 80. A device without a physical size gives 0.
            return mm > 0 ? double(hundredths) / 100.0 * res / mm : 0.0;
        };
        double const left = pixels(p.frame.left, p.device.horzres, p.device.horzsize);
        double const right = pixels(p.frame.right, p.device.horzres, p.device.horzsize);
        double const top = pixels(p.frame.top, p.device.vertres, p.device.vertsize);
        double const bottom = pixels(p.frame.bottom, p.device.vertres, p.device.vertsize);
        // A frame without width cannot be divided by and plays unscaled.
        double const sx = right != left ? (rect->right - rect->left) / (right - left) : 1.0;
        double const sy = bottom != top ? (rect->bottom - rect->top) / (bottom - top) : 1.0;
        // The offset puts the frame's corner on the rectangle's. With a frame from 80 to 400
        // pixels and a rectangle from 10 to 170, the scale is 0.5 and the offset 10 - 40 = -30, so
        // 80 lands on 10 and 400 on 170.
        ok = player(dc, rect->left - left * sx, rect->top - top * sy, sx, sy, nullptr).play(begin, end);
    } else {
        SIZE const viewport{rect->right - rect->left, rect->bottom - rect->top};
        // The scale stays 1 because the rectangle's size serves as the viewport extent. An empty
        // rectangle fails before any record is played.
        ok = viewport.cx != 0 && viewport.cy != 0 &&
             player(dc, rect->left, rect->top, 1.0, 1.0, &viewport).play(begin, end);
    }
    if (!ok)
        win32_layer::set_error(ERROR_INVALID_DATA);
    return ok;
}

}  // namespace

namespace win32_layer {

bool is_recording(HDC dc) {
    device_context const *d = find_dc(dc);
    return d != nullptr && d->kind == dc_kind::metafile && d->recording;
}

// Does nothing when the context is not recording. The payload is the values followed by the raw
// bytes, and the size excludes the 8-byte head: a pixel with three values has size 12, which is
// what the player asks for.
void record(HDC dc, record_kind kind, std::vector<int32_t> const &values, std::string_view bytes) {
    device_context *d = find_dc(dc);
    if (d == nullptr || d->kind != dc_kind::metafile || !d->recording)
        return;
    std::vector<BYTE> &out = d->recording->records;
    put32(out, uint32_t(kind));
    put32(out, uint32_t(values.size() * 4 + bytes.size()));
    for (int32_t v : values)
        put32(out, uint32_t(v));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void record_points(HDC dc, record_kind kind, POINT const *points, int count) {
    if (!is_recording(dc))
        return;
    // Braces make a vector with the count as its first element; parentheses would make count
    // zeros. Two points then give 5 values, the 20 bytes that the player expects.
    std::vector<int32_t> values{count};
    for (int k = 0; k < count; ++k) {
        values.push_back(points[k].x);
        values.push_back(points[k].y);
    }
    record(dc, kind, values);
}

// Stores the object's properties, not its handle, so the player can make a new object after this
// one is deleted.
void record_object(HDC dc, gdi_object const &o) {
    if (!is_recording(dc))
        return;
    switch (o.kind) {
    case object_kind::pen:
        record(dc, record_kind::pen, {o.pen_style, o.pen_width, int32_t(o.colour)});
        break;
    case object_kind::brush:
        record(dc, record_kind::brush, {int32_t(o.colour)});
        break;
    case object_kind::font: {
        LOGFONTA const &f = o.font;
        char const b[8] = {char(f.lfItalic),      char(f.lfUnderline),     char(f.lfStrikeOut),
                           char(f.lfCharSet),     char(f.lfOutPrecision),  char(f.lfClipPrecision),
                           char(f.lfQuality),     char(f.lfPitchAndFamily)};
        std::string bytes(b, 8);
        // The whole fixed-size field is stored, also past the name's NUL, to keep the font
        // record's size constant.
        bytes.append(f.lfFaceName, LF_FACESIZE);
        record(dc, record_kind::font, {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight}, bytes);
        break;
    }
    case object_kind::palette: {
        std::string bytes;
        for (PALETTEENTRY const &e : o.entries)
            bytes += std::string{char(e.peRed), char(e.peGreen), char(e.peBlue), char(e.peFlags)};
        record(dc, record_kind::palette, {int32_t(o.entries.size())}, bytes);
        break;
    }
    case object_kind::bitmap:
        break;  // never selected into a recording
    }
}

// Here x and y say where the framebuffer's own origin falls, so the part is recorded at x +
// part.left: x = 100 and a part from 20 give 120. The part must lie inside the framebuffer, as it
// is not clipped here.
void record_image(HDC dc, int x, int y, framebuffer &pixels, RECT const &part) {
    if (!is_recording(dc) || part.left >= part.right || part.top >= part.bottom)
        return;
    std::string bytes;
    bytes.reserve(size_t(part.right - part.left) * size_t(part.bottom - part.top) * 3);
    // Copied row by row because the part may be narrower than the framebuffer; the recorded rows
    // have no padding.
    for (LONG j = part.top; j < part.bottom; ++j)
        bytes.append(reinterpret_cast<char const *>(pixels.at(part.left, j)), size_t(part.right - part.left) * 3);
    record(dc, record_kind::image,
           {int32_t(int64_t(x) + part.left), int32_t(int64_t(y) + part.top), part.right - part.left,
            part.bottom - part.top},
           bytes);
}

bool metafile_alive(void const *handle, bool enhanced) { return find(handle, enhanced) != nullptr; }

void hold_metafile(void const *handle, bool enhanced, bool held) {
    if (metafile *m = find(handle, enhanced))
        m->held = held;
}

// Unlike delete_metafile it ignores the hold and sets no error for an unknown handle.
void free_metafile(void const *handle, bool enhanced) {
    if (find(handle, enhanced) != nullptr)
        state().metafiles.erase(reinterpret_cast<uintptr_t>(handle));
}

int live_metafiles() { return int(state().metafiles.size()); }

// Drops held metafiles too, so all handles given out before become unknown.
void reset_metafiles() { state().metafiles.clear(); }

}  // namespace win32_layer

BOOL win32_play_metafile(HDC dc, HMETAFILE metafile, RECT const *rect) { return play(dc, find(metafile, false), rect); }

extern "C" {

HDC CreateEnhMetaFileA(HDC reference, char const *file, RECT const *frame, char const *description) {
    return begin_recording(reference, file, frame, description, true);
}

HDC CreateMetaFileA(char const *file) { return begin_recording(nullptr, file, nullptr, nullptr, false); }

HENHMETAFILE CloseEnhMetaFile(HDC dc) { return static_cast<HENHMETAFILE>(end_recording(dc, true)); }

HMETAFILE CloseMetaFile(HDC dc) { return static_cast<HMETAFILE>(end_recording(dc, false)); }

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) { return delete_metafile(metafile, true); }

BOOL DeleteMetaFile(HMETAFILE metafile) { return delete_metafile(metafile, false); }

// The copy is always an entry of its own in memory, also when a file is written, so source and
// copy are deleted separately. If the file cannot be written, no copy is made.
HMETAFILE CopyMetaFileA(HMETAFILE source, char const *file) {
    metafile const *m = find(source, false);
    if (m == nullptr) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (file != nullptr && !write_file(file, m->bytes)) {
        win32_layer::set_error(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    metafile copy{false, false, m->bytes};
    uintptr_t const h = win32_layer::new_handle_value();
    state().metafiles.emplace(h, std::move(copy));
    return reinterpret_cast<HMETAFILE>(h);
}

UINT GetMetaFileBitsEx(HMETAFILE metafile_handle, UINT size, void *buffer) {
    metafile const *m = find(metafile_handle, false);
    if (m == nullptr) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A null buffer asks for the length needed, whatever size was passed.
    if (buffer == nullptr)
        return UINT(m->bytes.size());
    // All or nothing: a buffer that is too small gets no bytes.
    if (size < m->bytes.size()) {
        win32_layer::set_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(buffer, m->bytes.data(), m->bytes.size());
    return UINT(m->bytes.size());
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile_handle, UINT size, ENHMETAHEADER *header) {
    metafile const *m = find(metafile_handle, true);
    parsed p;
    if (m == nullptr || !parse(m->bytes, p)) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (header == nullptr)
        return sizeof(ENHMETAHEADER);
    if (size < sizeof(ENHMETAHEADER)) {
        win32_layer::set_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Starts at 1 for the header, so a metafile with three records reports 4. The walk hops from
    // head to head by each payload's size plus 8, without looking at the payloads.
    uint32_t records = 1;
    for (size_t at = p.records_at; at + 8 <= m->bytes.size(); at += 8 + get32(m->bytes.data() + at + 4))
        ++records;
    auto const pixels = [](LONG hundredths, int res, int mm) {
        return mm > 0 ? LONG(lround(double(hundredths) / 100.0 * res / mm)) : 0;
    };
    *header = ENHMETAHEADER{};
    header->iType = EMR_HEADER;
    header->nSize = sizeof(ENHMETAHEADER);
    header->rclBounds = RECTL{pixels(p.frame.left, p.device.horzres, p.device.horzsize),
                              pixels(p.frame.top, p.device.vertres, p.device.vertsize),
                              pixels(p.frame.right, p.device.horzres, p.device.horzsize),
                              pixels(p.frame.bottom, p.device.vertres, p.device.vertsize)};
    header->rclFrame = RECTL{p.frame.left, p.frame.top, p.frame.right, p.frame.bottom};
    header->dSignature = ENHMETA_SIGNATURE;
    header->nVersion = 0x10000;
    // Size and description offset refer to this layer's own byte format.
    header->nBytes = DWORD(m->bytes.size());
    header->nRecords = records;
    header->nHandles = 1;
    header->nDescription = p.description_size;
    header->offDescription = p.description_size ? DWORD(header_size) : 0;
    header->szlDevice = SIZEL{p.device.horzres, p.device.vertres};
    header->szlMillimeters = SIZEL{p.device.horzsize, p.device.vertsize};
    return sizeof(ENHMETAHEADER);
}

// A bad handle gives GDI_ERROR, which tells it apart from the 0 of a metafile without a
// description.
UINT GetEnhMetaFileDescriptionA(HENHMETAFILE metafile_handle, UINT size, char *description) {
    metafile const *m = find(metafile_handle, true);
    parsed p;
    if (m == nullptr || !parse(m->bytes, p)) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return GDI_ERROR;
    }
    if (description == nullptr)
        return p.description_size;
    // A smaller buffer gets the beginning only, and no NUL is added: with size 3 for a description
    // of 5 bytes, 3 are copied and 3 returned.
    UINT const n = std::min<UINT>(size, p.description_size);
    memcpy(description, m->bytes.data() + header_size, n);
    return n;
}

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile_handle, RECT const *rect) {
    return play(dc, find(metafile_handle, true), rect);
}

}  // extern "C"
