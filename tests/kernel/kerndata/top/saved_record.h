#pragma once
// Reading one record of a saved text in the topology tests: its words, and the text with one
// word of it replaced.

#include <stddef.h>

#include <sstream>
#include <string>
#include <vector>

namespace top_test {

// Where the first record of that type name starts in the text; npos when there is none.
inline size_t record_start(std::string const &text, std::string const &name) {
    std::string const head = name + " ";
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1))
        if (at == 0 || text[at - 1] == '\n')
            return at;
    return std::string::npos;
}

// The words of that record, its type name first, up to its terminator; empty when absent.
inline std::vector<std::string> record_fields(std::string const &text, std::string const &name) {
    std::vector<std::string> words;
    size_t at = record_start(text, name);
    if (at == std::string::npos)
        return words;
    std::istringstream in(text.substr(at, text.find('#', at) - at));
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The text with word i of that record (0 is the type name) replaced by value.
inline std::string with_field(std::string text, std::string const &name, size_t i, std::string const &value) {
    size_t at = record_start(text, name);
    if (at == std::string::npos)
        return text;
    for (size_t k = 0; k < i; ++k)
        at = text.find(' ', at) + 1;
    text.replace(at, text.find(' ', at) - at, value);
    return text;
}

}  // namespace top_test
