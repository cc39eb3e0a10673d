/*
 * Sends a view's drawing to a metafile, the clipboard or a printed page instead of a window. The
 * metafile driver opens its recording in the constructor and puts it in dc_, so inherited drawing
 * lands there. The printer driver's constructor only obtains a printer through the dialog, and
 * Init_Printer must succeed before drawing is recorded. In both cases the destructor closes the
 * recording and delivers it, so output exists only after deletion. The view classes at the end
 * pair each driver with a view copied from the source.
 */
#include "viewkit/windows/driver_ms_output.h"

#include <stdint.h>
#include <string.h>

#include <vector>

#include "kernel/kernutil/debug/debug.h"

module_debug drv_mf_module_header("drv_mf");
module_debug view3dmf_module_header("view3dmf");
module_debug drv_mp_module_header("drv_mp");
module_debug view3dmp_module_header("view3dmp");

namespace {

void error_box(char const *text) { MessageBoxA(nullptr, text, nullptr, MB_SYSTEMMODAL | MB_ICONERROR); }

// Stores the low 16 bits, low byte first whatever the host's order: 1000 becomes E8 03. Higher
// bits are dropped.
void put16(unsigned char *at, unsigned v) {
    at[0] = (unsigned char)(v & 255);
    at[1] = (unsigned char)((v >> 8) & 255);
}

}  // namespace

driver_MS_Metafile::driver_MS_Metafile(driver_MS *source, char const *name, int enhanced, int placeable)
    : driver_MS(source), name_(name ? name : ""), has_name_(name != nullptr), width_(0), height_(0),
      enhanced_(enhanced), placeable_(placeable) {
    HDC const screen = source ? source->device_context() : nullptr;
    int x = 0, y = 0, vw = 0, vh = 0;
    get_viewport(x, y, vw, vh);
    int const hres = GetDeviceCaps(screen, HORZRES), vres = GetDeviceCaps(screen, VERTRES);
    // Millimetres per pixel: a screen 480 mm and 1920 pixels wide gives 0.25, so a viewport of
    // 1024 pixels is 256 mm wide. A zero resolution gives size 0 instead of a division by zero.
    float const mm_x = hres ? (float)GetDeviceCaps(screen, HORZSIZE) / (float)hres : 0.0f;
    float const mm_y = vres ? (float)GetDeviceCaps(screen, VERTSIZE) / (float)vres : 0.0f;
    width_ = (int)((float)vw * mm_x);
    height_ = (int)((float)vh * mm_y);
    if (enhanced_) {
        // The frame is in hundredths of a millimetre, hence the factor 100.
        RECT const frame{0, 0, width_ * 100, height_ * 100};
        dc_ = CreateEnhMetaFileA(nullptr, has_name_ ? name_.c_str() : nullptr, &frame,
                                 "Obri Metafile\0Enhanced Metafile Output\0");
        if (dc_ == nullptr) {
            error_box("Couldn't create Metafile");
            return;
        }
    }
    // An old-style recording answers as the screen: the parameters come from the source's context.
    Init_Device_Parameters();
    if (!enhanced_) {
        // A placeable recording stays in memory even when named, because its header has to precede
        // the bits in the file; write_placeable creates that file later. A plain named one is
        // recorded straight to disk.
        dc_ = CreateMetaFileA(placeable_ || !has_name_ ? nullptr : name_.c_str());
        if (dc_ == nullptr) {
            error_box("Couldn't create Metafile");
            return;
        }
        // The mode comes first, since GDI ignores extents set under the fixed mapping modes. Equal
        // window and viewport extents make one logical unit one source pixel.
        SetMapMode(dc_, MM_ANISOTROPIC);
        SetWindowOrgEx(dc_, 0, 0, nullptr);
        SetWindowExtEx(dc_, vw, vh, nullptr);
        SetViewportExtEx(dc_, vw, vh, nullptr);
    }
    Init_Resources();
    if (source)
        set_background_rgb(source->get_background_rgb());
}

driver_MS_Metafile::~driver_MS_Metafile() {
    // Null means that creation failed, so there is nothing to deliver.
    if (dc_ == nullptr)
        return;
    HDC const recording = dc_;
    // Cleared before the recording is closed, so that on_both and later cleanup can't use a dead
    // handle.
    dc_ = nullptr;
    // The recording is ended with the driver's objects still selected: they go with it.
    set_local_backing(0);
    if (enhanced_) {
        HENHMETAFILE const metafile = CloseEnhMetaFile(recording);
        if (metafile == nullptr)
            return;
        if (has_name_) {
            // For a named metafile this releases only the handle; the file stays on disk.
            DeleteEnhMetaFile(metafile);
        } else if (OpenClipboard(window())) {
            EmptyClipboard();
            // On success the system owns the metafile, so it is deleted only when the call fails.
            if (SetClipboardData(CF_ENHMETAFILE, metafile) == nullptr)
                DeleteEnhMetaFile(metafile);
            CloseClipboard();
        } else {
            DeleteEnhMetaFile(metafile);
        }
        return;
    }
    HMETAFILE const metafile = CloseMetaFile(recording);
    if (metafile == nullptr)
        return;
    if (placeable_) {
        if (has_name_)
            write_placeable(metafile);
        DeleteMetaFile(metafile);
        return;
    }
    if (has_name_) {
        DeleteMetaFile(metafile);
        return;
    }
    if (!OpenClipboard(window())) {
        DeleteMetaFile(metafile);
        return;
    }
    // This clipboard format takes a movable global block describing the picture, not the metafile
    // handle itself.
    HGLOBAL const block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto *picture = block ? static_cast<METAFILEPICT *>(GlobalLock(block)) : nullptr;
    if (picture == nullptr) {
        if (block)
            GlobalFree(block);
        // Closed before the message box, which would otherwise hold the clipboard until the user
        // answers.
        CloseClipboard();
        error_box("Out of Memory");
        DeleteMetaFile(metafile);
        return;
    }
    picture->mm = MM_ANISOTROPIC;
    picture->xExt = width_;
    picture->yExt = height_;
    picture->hMF = metafile;
    GlobalUnlock(block);
    EmptyClipboard();
    // Success passes both the block and the metafile inside it to the system; on failure both are
    // still ours to free.
    if (SetClipboardData(CF_METAFILEPICT, block) == nullptr) {
        GlobalFree(block);
        DeleteMetaFile(metafile);
    } else if (palette_) {
        // The clipboard owns the palette from now on.
        if (SetClipboardData(CF_PALETTE, palette_))
            palette_ = nullptr;
    }
    CloseClipboard();
}

void driver_MS_Metafile::write_placeable(HMETAFILE metafile) {
    HMETAFILE const copy = CopyMetaFileA(metafile, nullptr);
    if (copy == nullptr)
        return;
    // With a null buffer the call returns just the size needed; the second call must then deliver
    // exactly that many bytes.
    UINT const size = GetMetaFileBitsEx(copy, 0, nullptr);
    std::vector<char> bits(size);
    if (size == 0 || GetMetaFileBitsEx(copy, size, bits.data()) != size) {
        DeleteMetaFile(copy);
        return;
    }
    DeleteMetaFile(copy);
    OFSTRUCT record{};
    HFILE const file = OpenFile(name_.c_str(), &record, OF_CREATE | OF_WRITE);
    if (file == HFILE_ERROR)
        return;
    int x = 0, y = 0, vw = 0, vh = 0;
    get_viewport(x, y, vw, vh);
    unsigned char header[22] = {};
    uint32_t const key = 0x9AC6CDD7u;
    for (int i = 0; i < 4; ++i)
        header[i] = (unsigned char)((key >> (8 * i)) & 255);
    put16(header + 4, 0);
    put16(header + 6, 0);
    put16(header + 8, 0);
    put16(header + 10, (unsigned)vw);
    put16(header + 12, (unsigned)vh);
    put16(header + 14, 1000);
    // The checksum XORs the ten 16-bit words before it, so every other field must be filled in
    // first. For a 640 by 480 viewport: CDD7 ^ 9AC6 = 5711, then with 0280, 01E0 and 03E8 it ends
    // as 5799.
    unsigned sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= (unsigned)header[i] | ((unsigned)header[i + 1] << 8);
    put16(header + 20, sum);
    // The bits are written only if the whole header went out.
    if (_lwrite(file, reinterpret_cast<char const *>(header), sizeof header) == sizeof header)
        _lwrite(file, bits.data(), size);
    _lclose(file);
}

driver_MS_Printer::driver_MS_Printer(driver_MS *source)
    : driver_MS(source), output_(nullptr), print_dialog_{}, recording_(0) {
    Get_Printer();
}

driver_MS_Printer::driver_MS_Printer(int x, int y, int w, int h, driver_MS *source)
    : driver_MS_Printer(source) {
    if (!HavePrinter())
        return;
    int const hsize = GetDeviceCaps(dc_, HORZSIZE), vsize = GetDeviceCaps(dc_, VERTSIZE);
    // Whole device dots per millimetre: 4800 dots over 200 mm gives 24, so x = 10 becomes 240.
    int const px = hsize ? GetDeviceCaps(dc_, HORZRES) / hsize : 0;
    int const py = vsize ? GetDeviceCaps(dc_, VERTRES) / vsize : 0;
    set_viewport(x * px, y * py, w * px, h * py);
}

driver_MS_Printer::driver_MS_Printer(driver_context *source, HWND window)
    : driver_MS(source), output_(nullptr), print_dialog_{}, recording_(0) {
    hwnd_ = window;
    set_window_handle(window);
    dc_ = GetDC(window);
    // Kept aside because Get_Printer overwrites dc_, and the window's context still has to be
    // released.
    HDC const screen = dc_;
    Get_Printer();
    // The window's context served the dialog only.
    if (screen)
        ReleaseDC(window, screen);
}

void driver_MS_Printer::Get_Printer() {
    print_dialog_ = PRINTDLGA{};
    print_dialog_.lStructSize = sizeof(PRINTDLGA);
    print_dialog_.hwndOwner = hwnd_;
    print_dialog_.Flags = PD_USEDEVMODECOPIESANDCOLLATE | PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
    print_dialog_.nCopies = 1;
    print_dialog_.nFromPage = print_dialog_.nToPage = 1;
    print_dialog_.nMinPage = print_dialog_.nMaxPage = 1;
    if (PrintDlgA(&print_dialog_)) {
        // Runs while dc_ is still the screen context, so the parameters are taken before the
        // printer's context replaces it.
        Init_Device_Parameters();
        dc_ = print_dialog_.hDC;
    } else {
        // A cancelled or failed dialog leaves dc_ null, which is what HavePrinter tests.
        dc_ = nullptr;
    }
}

// Starts the recording that the destructor prints. Returns 0 without a printer, when already
// recording or if creation fails.
int driver_MS_Printer::Init_Printer() {
    if (!HavePrinter() || recording_)
        return 0;
    HDC const screen = GetDC(hwnd_);
    int const hres = GetDeviceCaps(screen, HORZRES), vres = GetDeviceCaps(screen, VERTRES);
    // Hundredths of a millimetre per pixel, multiplied first because the division is integral: 480
    // mm over 1920 pixels gives 25, so 800 pixels make a frame of 20000, or 200 mm.
    int const hx = hres ? GetDeviceCaps(screen, HORZSIZE) * 100 / hres : 0;
    int const hy = vres ? GetDeviceCaps(screen, VERTSIZE) * 100 / vres : 0;
    ReleaseDC(hwnd_, screen);
    int x = 0, y = 0, vw = 0, vh = 0;
    get_viewport(x, y, vw, vh);
    RECT const frame{0, 0, hx * vw, hy * vh};
    HDC const recording = CreateEnhMetaFileA(nullptr, nullptr, &frame, "Personal Obri\0Print Output\0");
    if (recording == nullptr) {
        error_box("Couldn't create metafile");
        return 0;
    }
    // The printer's context isn't lost: print_dialog_.hDC keeps it for the destructor.
    dc_ = recording;
    recording_ = 1;
    Init_Resources();
    return 1;
}

driver_MS_Printer::~driver_MS_Printer() {
    HDC const printer = print_dialog_.hDC;
    // Without a recording nothing is printed. dc_ may be the very handle deleted here, so it is
    // cleared too.
    if (!recording_ || printer == nullptr) {
        if (printer)
            DeleteDC(printer);
        dc_ = nullptr;
        return;
    }
    HDC const recording = dc_;
    dc_ = nullptr;
    set_local_backing(0);
    HENHMETAFILE const metafile = CloseEnhMetaFile(recording);
    recording_ = 0;
    if (metafile == nullptr) {
        DeleteDC(printer);
        return;
    }
    int on_clipboard = 0;
    if (OpenClipboard(hwnd_)) {
        EmptyClipboard();
        on_clipboard = SetClipboardData(CF_ENHMETAFILE, metafile) != nullptr;
        CloseClipboard();
    }
    DOCINFOA info{};
    info.cbSize = sizeof(DOCINFOA);
    info.lpszDocName = "Prtst Job 1";
    info.lpszOutput = output_;
    // If the job can't start, the page is skipped but the cleanup below still runs.
    if (StartDocA(printer, &info) > 0) {
        StartPage(printer);
        int const pw = GetDeviceCaps(printer, HORZRES), ph = GetDeviceCaps(printer, VERTRES);
        int x = 0, y = 0, vw = 0, vh = 0;
        get_viewport(x, y, vw, vh);
        RECT r{0, 0, pw, ph};
        if (vw > 0 && vh > 0 && pw > 0) {
            // Fits the viewport to the page with its proportions kept, centred on the spare axis.
            // On a 4800 by 6400 page, 800 by 600 scales by 6 to 4800 by 3600, leaving m = 1400
            // above and below. An empty viewport keeps the full-page rectangle.
            if ((double)vh / vw >= (double)ph / pw) {
                double const s = (double)ph / vh;
                int const m = (int)((pw - vw * s) / 2);
                r = RECT{m, 0, pw - m, ph};
            } else {
                double const s = (double)pw / vw;
                int const m = (int)((ph - vh * s) / 2);
                r = RECT{0, m, pw, ph - m};
            }
        }
        PlayEnhMetaFile(printer, metafile, &r);
        EndPage(printer);
        EndDoc(printer);
    }
    // Once the clipboard has accepted the metafile it belongs to the system and must not be
    // deleted here.
    if (!on_clipboard)
        DeleteEnhMetaFile(metafile);
    DeleteDC(printer);
}

view_3d_MS_Metafile::view_3d_MS_Metafile(view_3d_MS *source, char const *name, int enhanced, int placeable)
    : view_3d_MS(source) {
    auto *driver = new driver_MS_Metafile(source ? source->ms_driver() : nullptr, name, enhanced, placeable);
    give_driver(driver);
    driver->set_view3d(this);
}

view_3d_MS_Metafile::~view_3d_MS_Metafile() = default;

// The print dialog appears during construction. If it is cancelled the view still gets its driver,
// and Init_Printer then returns 0.
view_3d_MS_Printer::view_3d_MS_Printer(view_3d_MS *source) : view_3d_MS(source) {
    auto *driver = new driver_MS_Printer(source ? source->ms_driver() : nullptr);
    give_driver(driver);
    driver->set_view3d(this);
    set_rendering_context_data(nullptr);
}

// Unlike the constructor above, this one needs a non-null source.
view_3d_MS_Printer::view_3d_MS_Printer(view3d *source, HWND window) : view_3d_MS(source) {
    auto *driver = new driver_MS_Printer(source->get_driver_context(), window);
    give_driver(driver);
    driver->set_view3d(this);
    set_rendering_context_data(nullptr);
}

view_3d_MS_Printer::~view_3d_MS_Printer() = default;

// Call this before drawing the view. The cast relies on both constructors giving the view a
// driver_MS_Printer.
int view_3d_MS_Printer::Init_Printer() {
    auto *driver = static_cast<driver_MS_Printer *>(get_driver_context());
    return driver ? driver->Init_Printer() : 0;
}
