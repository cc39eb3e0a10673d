/*
 * Builds the heap texts of the law classes, measuring the length first and then filling an array
 * of exactly that size.
 */
#include "kernel/kernutil/law/law_text.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

char *law_text_printf(char const *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    int const n = vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    char *text = new char[n > 0 ? n + 1 : 1];
    if (n > 0)
        vsnprintf(text, n + 1, fmt, again);
    else
        text[0] = '\0';
    va_end(again);
    return text;
}

char *law_text_copy(char const *s) {
    if (!s)
        s = "";
    size_t const n = strlen(s);
    char *text = new char[n + 1];
    memcpy(text, s, n + 1);
    return text;
}
