/*
 * Lends fuzz input to a reader callback as the current save file, for the length of one call. The
 * frame's outcome is dropped, so a refused input is no failure.
 */
#include "fuzz/bs_restore.h"

#include "fuzz/fuzz_support.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"

namespace fuzz {

namespace {

outcome read_in_frame(FileInterface *file, void (*read)()) {
    API_NOP_BEGIN
        FileInterface *previous = get_savres_file();
        set_savres_file(file);
        // Put back on every path: the stream goes when this input ends.
        struct put_back {
            FileInterface *previous;
            ~put_back() { set_savres_file(previous); }
        } back{previous};
        read();
    API_NOP_END
    return result;
}

}  // namespace

void with_bs_stream(uint8_t const *data, size_t size, void (*read)()) {
    // Only the low bit counts: '1' (49) selects binary, '2' (50) text. An empty input reads as
    // empty text.
    bool const binary = size > 0 && (data[0] & 1);
    input_stream in(size ? data + 1 : data, size ? size - 1 : 0);
    if (binary) {
        QbxFile file(in.fp());
        read_in_frame(&file, read);
    } else {
        QtxFile file(in.fp());
        read_in_frame(&file, read);
    }
}

}  // namespace fuzz
