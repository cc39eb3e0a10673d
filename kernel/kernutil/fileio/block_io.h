#pragma once
// Blocks of raw characters between a stream and memory, for strings whose length comes from
// the file: storage grows as the characters arrive, so a length that a damaged file overstates
// ends at the end of the file, not in a huge allocation.

#include <stddef.h>
#include <stdio.h>

#include "kernel/kernutil/callback/callback.h"

// Reads n characters into buf; FALSE when the stream ends first.
bool read_block(FILE *fp, char *buf, size_t n);
// Reads and drops n characters; FALSE when the stream ends first.
bool skip_block(FILE *fp, size_t n);
// Reads n characters into new[] storage of n + 1 bytes, terminated; null when the stream ends
// first (nothing is left allocated).
char *read_block_new(FILE *fp, size_t n);
// Writes n characters through the output callbacks; FALSE when the stream is in error after.
bool write_block(FILE *fp, void const *data, size_t n);

// Whether no application callback serves the stream (reads it, or answers its errors; takes
// its output): then its characters may go straight through the runtime's unlocked calls, one
// thread being all there is. A null stream is never plain.
bool plain_input(FILE *fp);
bool plain_output(FILE *fp);
// plain_output without a call while no callback of either kind is installed, as when the
// application serves no stream: asked for every value written.
inline bool quick_plain_output(FILE *fp) {
    static input_callback_list const &in = get_input_callback_list();
    static output_callback_list const &out = get_output_callback_list();
    if (fp != nullptr && in.first() == nullptr && out.first() == nullptr)
        return true;
    return plain_output(fp);
}
// Writes n characters to a plain stream; FALSE when the write fell short or the stream is in
// error after.
bool put_plain(FILE *fp, void const *data, size_t n);
