#include "kernel/kernutil/registry/string_match.h"

int string_match(char const *pattern, char const *text) {
    if (pattern == nullptr || text == nullptr)
        return 0;
    while (*pattern && *text) {
        if (*pattern == '?') {
            ++pattern;
            ++text;
        } else if (*pattern == '*') {
            ++pattern;
            char const next = *pattern;
            // A literal after the star can only match where the text holds it; a wildcard
            // after it can match anywhere, so no position may be skipped then.
            bool const literal = next != '?' && next != '*';
            while (*text) {
                if (string_match(pattern, text))
                    return 1;
                ++text;
                if (literal)
                    while (*text && *text != next)
                        ++text;
            }
        } else if (*pattern == *text) {
            ++pattern;
            ++text;
        } else
            return 0;
    }
    return *pattern == 0 && *text == 0;
}
