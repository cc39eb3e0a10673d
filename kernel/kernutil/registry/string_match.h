#pragma once
// Case-sensitive wildcard matching: '?' is any one character, '*' any run of characters,
// except that a '*' left over at the end of the pattern needs at least one character.

// 1 when the text matches the pattern, else 0 (also when either is null).
int string_match(char const *pattern, char const *text);
