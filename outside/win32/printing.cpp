/*
 * Simulates a printer in memory: PrintDlgA answers from a preset and can create a printer context,
 * and the job calls then move that context through document and page states. StartDocA opens a
 * job, StartPage gives the context a white framebuffer, EndPage turns it into a stored RGB page,
 * and EndDoc closes the job. The flags in_document and in_page on the device context enforce this
 * order, and a call out of turn gets SP_ERROR with the last error set. The preset answer, finished
 * pages and job counter live in one shared state until reset_printing.
 */
#include "outside/win32/printing.h"

#include <stdio.h>

#include "outside/win32/gdi_internal.h"
#include "outside/win32/win32_test.h"

namespace {

using win32_layer::dc_kind;
using win32_layer::device_context;

struct printing_state {
    win32_print_answer answer{};
    std::vector<win32_page> pages;
    int jobs = 0;
};

// Allocated once and never destroyed, so it stays usable while other static objects are torn down
// at exit.
printing_state &state() {
    static printing_state *s = new printing_state;
    return *s;
}

// Sets the last error itself, so callers only return SP_ERROR on null.
device_context *printer(HDC dc) {
    device_context *d = win32_layer::find_dc(dc);
    if (d == nullptr || d->kind != dc_kind::printer) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return d;
}

int refused(DWORD code) {
    win32_layer::set_error(code);
    return SP_ERROR;
}

}  // namespace

namespace win32_layer {

void reset_printing() {
    printing_state &s = state();
    s.answer = win32_print_answer{};
    s.pages.clear();
    s.jobs = 0;
}

}  // namespace win32_layer

void win32_set_print_answer(win32_print_answer const &answer) { state().answer = answer; }

std::vector<win32_page> const &win32_printed_pages() { return state().pages; }

BOOL win32_write_page_ppm(size_t index, char const *path) {
    std::vector<win32_page> const &pages = state().pages;
    if (index >= pages.size() || path == nullptr)
        return 0;
    win32_page const &page = pages[index];
    FILE *file = fopen(path, "wb");
    if (file == nullptr)
        return 0;
    bool ok = fprintf(file, "P6\n%d %d\n255\n", page.width, page.height) > 0;
    // Writes the pixel array as it lies in memory, which relies on win32_rgb being exactly three
    // bytes in red, green, blue order.
    ok = ok && fwrite(page.pixels.data(), 3, page.pixels.size(), file) == page.pixels.size();
    // fclose stands first so that it runs even after a failed write; its own result counts because
    // buffered bytes may only reach the disk there.
    ok = fclose(file) == 0 && ok;
    return ok;
}

extern "C" {

BOOL PrintDlgA(PRINTDLGA *dialog) {
    if (dialog == nullptr || dialog->lStructSize != sizeof(PRINTDLGA)) {
        win32_layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    win32_print_answer const &a = state().answer;
    // A preset with any size of zero or less is treated as a cancelled dialog.
    if (!a.ok || a.horzres <= 0 || a.vertres <= 0 || a.horzsize <= 0 || a.vertsize <= 0) {
        win32_layer::set_error(ERROR_CANCELLED);
        return 0;
    }
    dialog->nCopies = 1;
    // Without PD_RETURNDC no context is made and hDC is left as it was.
    if (dialog->Flags & PD_RETURNDC) {
        HDC const dc = win32_layer::make_context(dc_kind::printer, nullptr);
        device_context *d = win32_layer::find_dc(dc);
        d->has_caps = true;
        d->caps = win32_layer::device_caps{a.horzres, a.vertres, a.horzsize, a.vertsize, 24, RC_BITBLT | RC_DIBTODEV};
        dialog->hDC = dc;
    }
    return 1;
}

int StartDocA(HDC dc, DOCINFOA const *info) {
    device_context *d = printer(dc);
    if (d == nullptr)
        return SP_ERROR;
    if (info == nullptr || info->cbSize != int(sizeof(DOCINFOA)))
        return refused(ERROR_INVALID_PARAMETER);
    if (d->in_document)
        return refused(ERROR_INVALID_PRINTER_STATE);
    d->in_document = true;
    d->document = info->lpszDocName ? info->lpszDocName : "";
    // Incremented before use, so the first job after a reset is number 1.
    return ++state().jobs;
}

int StartPage(HDC dc) {
    device_context *d = printer(dc);
    if (d == nullptr)
        return SP_ERROR;
    if (!d->in_document || d->in_page)
        return refused(ERROR_INVALID_PRINTER_STATE);
    // Widened before multiplying: 100000 by 100000 is 10000000000, which does not fit in 32 bits.
    // The test precedes the allocation below.
    if (uint64_t(d->caps.horzres) * uint64_t(d->caps.vertres) > win32_layer::most_pixels)
        return refused(ERROR_NOT_ENOUGH_MEMORY);
    d->page = win32_layer::framebuffer{};
    d->page.resize(d->caps.horzres, d->caps.vertres);
    std::fill(d->page.pixels.begin(), d->page.pixels.end(), BYTE(255));
    d->in_page = true;
    return 1;
}

int EndPage(HDC dc) {
    device_context *d = printer(dc);
    if (d == nullptr)
        return SP_ERROR;
    if (!d->in_page)
        return refused(ERROR_INVALID_PRINTER_STATE);
    win32_page page{d->document, d->page.width, d->page.height, {}};
    page.pixels.resize(size_t(page.width) * size_t(page.height));
    // The source holds three bytes a pixel without row padding, so pixel 2 comes from bytes 6, 7
    // and 8.
    for (size_t k = 0; k < page.pixels.size(); ++k)
        page.pixels[k] = win32_rgb{d->page.pixels[3 * k], d->page.pixels[3 * k + 1], d->page.pixels[3 * k + 2]};
    state().pages.push_back(std::move(page));
    // Drops the page's pixels, as the finished copy now lives in the shared state.
    d->page = win32_layer::framebuffer{};
    d->in_page = false;
    return 1;
}

int EndDoc(HDC dc) {
    device_context *d = printer(dc);
    if (d == nullptr)
        return SP_ERROR;
    if (!d->in_document)
        return refused(ERROR_INVALID_PRINTER_STATE);
    if (d->in_page)
        EndPage(dc);
    d->in_document = false;
    return 1;
}

}  // extern "C"
