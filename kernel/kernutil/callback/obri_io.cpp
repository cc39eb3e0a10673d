#include "kernel/kernutil/callback/obri_io.h"

#include <stdlib.h>
#include <string.h>

#include "kernel/kernutil/callback/callback.h"

// ---------------------------------------------------------------- input

int obri_getc(FILE *fp) { return get_input_callback_list().do_getc(fp); }
int obri_getchar() { return obri_getc(stdin); }
int obri_ungetc(int c, FILE *fp) { return get_input_callback_list().do_ungetc(c, fp); }
int obri_feof(FILE *fp) { return get_input_callback_list().do_feof(fp); }
int obri_ferror(FILE *fp) { return get_input_callback_list().do_ferror(fp); }
void obri_clearerr(FILE *fp) { get_input_callback_list().do_clearerr(fp); }

// ---------------------------------------------------------------- formatted output

namespace {

// The process-wide print buffer (constant-initialised plain data): 1025 bytes at first use,
// grown to fit the whole formatted text.
char *print_data = nullptr;
size_t print_capacity = 0;
// Set while the buffer's text is being handed to the output callbacks; a callback that prints
// again then formats into a text of its own instead of overwriting the one being handed out.
int print_busy = 0;

constexpr size_t first_capacity = 1025;

struct print_buffer_release {
    ~print_buffer_release() {
        free(print_data);
        print_data = nullptr;
        print_capacity = 0;
    }
};
print_buffer_release release_at_unload;

// Formats fmt and args into *buf of *cap bytes, growing it with realloc; answers the length, or
// -1 on a formatting error or when memory runs out.
int format_into(char **buf, size_t *cap, char const *fmt, va_list args) {
    if (!*buf) {
        *buf = (char *)malloc(first_capacity);
        if (!*buf)
            return -1;
        *cap = first_capacity;
    }
    va_list a;
    va_copy(a, args);
    int n = vsnprintf(*buf, *cap, fmt, a);
    va_end(a);
    if (n < 0)
        return -1;
    if ((size_t)n + 1 > *cap) {
        size_t want = (size_t)n + 513;
        char *grown = (char *)realloc(*buf, want);
        if (!grown)
            return -1;
        *buf = grown;
        *cap = want;
        va_copy(a, args);
        n = vsnprintf(*buf, *cap, fmt, a);
        va_end(a);
        if (n < 0)
            return -1;
    }
    return n;
}

struct own_text {
    char *data = nullptr;
    ~own_text() { free(data); }
};

// Marks the shared buffer busy for the duration of the hand-out, also when a callback raises.
struct busy_guard {
    busy_guard() { ++print_busy; }
    ~busy_guard() { --print_busy; }
};

}  // namespace

int obri_vfprintf(FILE *fp, char const *fmt, va_list args) {
    if (!fmt)
        return -1;
    if (print_busy) {
        // Re-entered from an output callback: a text of its own, freed afterwards (also when a
        // callback raises).
        own_text own;
        size_t cap = 0;
        int n = format_into(&own.data, &cap, fmt, args);
        if (n <= 0)
            return -1;
        return get_output_callback_list().print_string(fp, own.data) > 0 ? n : -1;
    }
    int n = format_into(&print_data, &print_capacity, fmt, args);
    if (n <= 0)
        return -1;
    busy_guard guard;
    int written = get_output_callback_list().print_string(fp, print_data);
    return written > 0 ? n : -1;
}

int obri_printf(char const *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = obri_vfprintf(stdout, fmt, args);
    va_end(args);
    return r;
}

int obri_fprintf(FILE *fp, char const *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = obri_vfprintf(fp, fmt, args);
    va_end(args);
    return r;
}

// ---------------------------------------------------------------- unformatted output

int obri_putc(int c, FILE *fp) {
    unsigned char ch = (unsigned char)c;
    return get_output_callback_list().write_data(fp, &ch, 1, 1);
}

int obri_putchar(int c) { return obri_putc(c, stdout); }

int obri_fwrite(void const *data, int size, int count, FILE *fp) {
    return get_output_callback_list().write_data(fp, data, size, count);
}

int obri_fflush(FILE *fp) { return get_output_callback_list().flush(fp); }

// ---------------------------------------------------------------- exit

void obri_exit(int status) {
    if (get_exit_callback_list().execute(status))
        exit(status);
}
