#pragma once
// Law text to law trees. The parser knows no keyword itself: it matches the text against the
// symbols of the registered prototypes and builds through their make_one.

class law;
class law_data;

// Parentheses may nest this deep, and parts within parts as deep; deeper text is unreadable.
int const law_text_max_nesting = 1000;
// Longer texts are unreadable.
int const law_text_max_length = 1 << 24;
// Inputs written as a letter and digits (X2, A3) run from 1 to 999, three digits at most; so
// do LAW and data references.
int const law_text_max_index_digits = 3;

// The law the text describes, with one use for the caller, or null when the text cannot be
// read (the reason printed: "Error bad syntax at ..." or "Error law N was not given"). A data
// reference with index k (EDGE1) names items[k - 1]; LAWk names the law item k - 1 holds.
// Errors that building the laws raises pass through.
law *str_to_law(char const *text, law_data **items, int count);

// As str_to_law, but an unreadable text raises LAW_SYNTAX.
law *checked_str_to_law(char const *text, law_data **items, int count);
