/*
 * Moves counted runs of characters between a stream and memory, and tells whether a stream can do
 * without the callbacks. Reads go straight to fread and fail unless the whole count arrives. Block
 * writes go through obri_fwrite, and the stream's error state is asked once, after the last chunk.
 * put_plain goes past the callbacks altogether, so plain_output must have accepted the stream
 * first.
 */
#include "kernel/kernutil/fileio/block_io.h"

#include <string.h>

#include <memory>

#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/callback/obri_io.h"

namespace {
constexpr size_t first_chunk = 65536;
constexpr size_t write_chunk = (size_t)1 << 30;
}  // namespace

bool read_block(FILE *fp, char *buf, size_t n) {
    if (n == 0)
        return true;
    if (buf == nullptr)
        return skip_block(fp, n);
    return fread(buf, 1, n, fp) == n;
}

bool skip_block(FILE *fp, size_t n) {
    char scratch[4096];
    while (n > 0) {
        size_t want = n < sizeof scratch ? n : sizeof scratch;
        size_t got = fread(scratch, 1, want, fp);
        if (got != want)
            return false;
        n -= got;
    }
    return true;
}

// Storage doubles when it is full, but never beyond n: a length of 200000 takes 65536, then
// 131072, then 200000 characters. A length of 0 gives an empty terminated string without touching
// the stream.
char *read_block_new(FILE *fp, size_t n) {
    size_t cap = n < first_chunk ? n : first_chunk;
    std::unique_ptr<char[]> text(new char[cap + 1]);
    size_t got = 0;
    while (got < n) {
        if (got == cap) {
            size_t grown = cap * 2 < n ? cap * 2 : n;
            std::unique_ptr<char[]> bigger(new char[grown + 1]);
            memcpy(bigger.get(), text.get(), got);
            text = std::move(bigger);
            cap = grown;
        }
        size_t k = fread(text.get() + got, 1, cap - got, fp);
        if (k == 0)
            return nullptr;
        got += k;
    }
    text[n] = 0;
    return text.release();
}

bool write_block(FILE *fp, void const *data, size_t n) {
    char const *p = (char const *)data;
    while (n > 0) {
        size_t k = n < write_chunk ? n : write_chunk;
        // The count travels as an int; chunks of at most 2^30 characters keep the cast from
        // overflowing.
        obri_fwrite(p, 1, (int)k, fp);
        p += k;
        n -= k;
    }
    return !obri_ferror(fp);
}

bool plain_input(FILE *fp) {
    // The list objects live as long as the library: looked up once.
    static input_callback_list const &in = get_input_callback_list();
    return fp != nullptr && (in.first() == nullptr || in.find(fp) == nullptr);
}

bool plain_output(FILE *fp) {
    static output_callback_list const &out = get_output_callback_list();
    for (toolkit_callback *c = out.first(); c; c = c->next())
        if (static_cast<output_callback *>(c)->stream == fp)
            return false;
    // A stream that the input callbacks serve is not plain for output either.
    return plain_input(fp);
}

bool put_plain(FILE *fp, void const *data, size_t n) {
    // What putc_unlocked does for one character, for a few: straight into the stream's buffer
    // while it has room, the runtime's own write otherwise.
    if (fp->_IO_write_ptr != nullptr && fp->_IO_write_end - fp->_IO_write_ptr >= (ptrdiff_t)n) {
        memcpy(fp->_IO_write_ptr, data, n);
        // The pointer must move with the copy, or the next write would land on these characters.
        fp->_IO_write_ptr += n;
    } else if (fwrite_unlocked(data, 1, n, fp) != n) {
        return false;
    }
    return !ferror_unlocked(fp);
}
