#pragma once
// Small text helpers of the law classes: every law text is new char[] that the caller
// frees with delete[].

// Formats into new text of exactly the needed length.
char *law_text_printf(char const *fmt, ...) __attribute__((format(printf, 1, 2)));
// A new copy of s (of "" when s is null).
char *law_text_copy(char const *s);
