/*
 * Turns the text of a law into a tree of laws by splitting it again and again. parse() normalises
 * a text, scans it once from left to right and picks the token to be applied last; build() cuts
 * the text around that token, parses the parts one level deeper and has the token's prototype make
 * the law. The keywords come from the registries of law and data prototypes, read when the parser
 * is constructed, so the prototypes must stay registered while it runs. A part that fails gives
 * null, which is passed up to the caller.
 */
#include "kernel/kernutil/law/law_parser.h"

#include <fenv.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/data_law.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law_data.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/law_law_data.h"
#include "kernel/kernutil/law/law_list.h"
#include "kernel/kernutil/law/multiple_law.h"

namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

typedef std::unique_ptr<char[]> text_buffer;

// A new copy of s[from, to).
text_buffer slice(char const *s, int from, int to) {
    // An empty or reversed range gives an empty string.
    int const n = to > from ? to - from : 0;
    text_buffer part(new char[n + 1]);
    if (n > 0)
        memcpy(part.get(), s + from, n);
    part[n] = '\0';
    return part;
}

// Upper case, no blanks, and '*' between a digit and a following letter (other than 'O',
// and not before AND or OR): 2X is 2*X.
text_buffer normalise(char const *text, size_t len) {
    // Nested parts pass through here again, which is harmless: a text already normalised comes out
    // unchanged.
    text_buffer squeezed(new char[len + 1]);
    size_t n = 0;
    for (size_t i = 0; i < len && text[i]; ++i) {
        char c = text[i];
        if (c == ' ' || c == '\n' || c == '\t')
            continue;
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
        squeezed[n++] = c;
    }
    squeezed[n] = '\0';
    // At most one '*' follows each character, so 2n + 1 bytes hold the longest result and its
    // terminator.
    text_buffer out(new char[2 * n + 1]);
    size_t m = 0;
    for (size_t i = 0; i < n; ++i) {
        out[m++] = squeezed[i];
        // For the last character this reads the terminator, which is not a letter. There is no
        // exponent notation: 1E5 becomes 1*E5, a number times a variable.
        char const next = squeezed[i + 1];
        if (is_digit(squeezed[i]) && is_upper(next) && next != 'O' &&
            strncmp(&squeezed[i + 1], "AND", 3) != 0 && strncmp(&squeezed[i + 1], "OR", 2) != 0)
            out[m++] = '*';
    }
    out[m] = '\0';
    return out;
}

enum proto_kind { pk_binary, pk_unary, pk_multiple, pk_unary_data, pk_multiple_data, pk_constant, pk_other };

// The answer decides which static_cast build() applies to the prototype. A prototype of kind
// pk_other is never chosen as a keyword.
proto_kind kind_of(law *p) {
    if (p->isa(constant_law::id()))
        return pk_constant;
    if (p->isa(binary_law::id()))
        return pk_binary;
    if (p->isa(unary_law::id()))
        return pk_unary;
    if (p->isa(multiple_law::id()))
        return pk_multiple;
    if (p->isa(unary_data_law::id()))
        return pk_unary_data;
    if (p->isa(multiple_data_law::id()))
        return pk_multiple_data;
    return pk_other;
}

enum token_kind { tk_comma, tk_open, tk_close, tk_variable, tk_number, tk_law_ref, tk_data_ref, tk_keyword };

// A len of 0 means nothing has been recognised; read_token compares its candidates by this length.
struct token {
    token_kind kind = tk_comma;
    int pos = 0;
    int len = 0;
    law *proto = nullptr;
    proto_kind pkind = pk_other;
    int index = 0;  // variable: input; LAW and data references: the number written
    char letter = 0;
    double value = 0.0;
};

// Digits at s[p...]: their count, and their value when there are at most three.
int read_digits(char const *s, int n, int p, int *value) {
    int k = 0;
    *value = 0;
    while (p + k < n && is_digit(s[p + k])) {
        // Digits past the limit are counted but left out of the value, so a long run cannot
        // overflow it; the callers refuse such a run by its count.
        if (k < law_text_max_index_digits)
            *value = *value * 10 + (s[p + k] - '0');
        ++k;
    }
    return k;
}

// A prototype as the scan sees it.
struct keyword {
    law *proto;
    char const *symbol;
    int len;
    proto_kind kind;
};

// Serves one call of str_to_law. The items stay the caller's and must last through the parse.
class parser {
    law_data **items_;
    int count_;
    // The prototypes by the first character of their symbols, in registry order.
    std::vector<keyword> keywords_[256];
    // The data symbols by their first character.
    std::vector<keyword> data_symbols_[256];

public:
    parser(law_data **items, int count) : items_(items), count_(count) {
        // Registry order is kept within each list, and read_token replaces a match only by a
        // longer one, so the newest of several equal symbols wins. Empty symbols are left out
        // because they would match everywhere.
        for (law_list *l = law_list_head(); l; l = l->next) {
            char const *sym = l->prototype->symbol(1);
            if (sym && sym[0])
                keywords_[(unsigned char)sym[0]].push_back(
                    keyword{l->prototype, sym, (int)strlen(sym), kind_of(l->prototype)});
        }
        for (law_data_list *d = law_data_list_head(); d; d = d->next) {
            char const *sym = d->item->symbol(1);
            if (sym && sym[0])
                data_symbols_[(unsigned char)sym[0]].push_back(keyword{nullptr, sym, (int)strlen(sym), pk_other});
        }
    }
    // Parses a text it is handed (and frees it as soon as it has its own normalised copy).
    law *parse(text_buffer raw, int level);

private:
    bool read_token(char const *s, int n, int p, bool operand, token &t);
    // Builds the law of the chosen token. Parts are cut out of the text before they are read
    // and the text is let go first, so that nested parts never hold copies of it all.
    law *build(text_buffer &text, int n, token const &t, int level);
    law *sub(char const *s, int from, int to, int level) { return parse(slice(s, from, to), level + 1); }
    law *syntax(char const *at) {
        obri_printf("Error bad syntax at %s\n", at);
        return nullptr;
    }
    // Numbers in the text run from 1, so EDGE1 names items_[0]. A number outside the list or a
    // null entry gives false and leaves *item alone.
    bool data_item(int number, law_data **item) const {
        if (number < 1 || number > count_ || !items_ || !items_[number - 1])
            return false;
        *item = items_[number - 1];
        return true;
    }
};

// Reads the longest token at s[p]: a variable or reference found first gives way to a longer
// keyword, so the T of TAN does not stay a variable when TAN is registered. With operand set a
// value is due, and prefix keywords and constants are eligible; otherwise binary operators are.
// One symbol can therefore serve as a prefix and as an infix operator.
bool parser::read_token(char const *s, int n, int p, bool operand, token &t) {
    t = token();
    t.pos = p;
    char const c = s[p];
    if (c == ',' || c == '(' || c == ')') {
        t.kind = c == ',' ? tk_comma : c == '(' ? tk_open : tk_close;
        t.len = 1;
        return true;
    }
    if (is_upper(c)) {
        int value = 0;
        int const digits = read_digits(s, n, p + 1, &value);
        if (digits > 0) {
            // Input numbers run from 1: X0 and overlong indices are unreadable.
            if (digits > law_text_max_index_digits || value < 1)
                return false;
            t.kind = tk_variable;
            // With digits, the number alone picks the input: Y1 is input 0 just like X1, while a
            // bare Y is input 1. The letter is only passed on to the identity law.
            t.index = value - 1;
            t.letter = c;
            t.len = 1 + digits;
        } else if (c == 'X' || c == 'U' || c == 'T' || c == 'Y' || c == 'V' || c == 'Z') {
            t.kind = tk_variable;
            t.index = (c == 'Y' || c == 'V') ? 1 : c == 'Z' ? 2 : 0;
            t.letter = c;
            t.len = 1;
        }
    } else if (is_digit(c) || c == '.') {
        int k = 0, points = 0, digits = 0;
        while (p + k < n && (is_digit(s[p + k]) || s[p + k] == '.')) {
            if (s[p + k] == '.')
                ++points;
            else
                ++digits;
            ++k;
        }
        // One well-formed finite number, else unreadable ("." and "1.2.3").
        if (points > 1 || digits == 0)
            return false;
        text_buffer number(new char[k + 1]);
        memcpy(number.get(), s + p, k);
        number[k] = '\0';
        // Read with the traps held: a number beyond the doubles overflows, and is refused.
        fenv_t held;
        feholdexcept(&held);
        double const v = strtod(number.get(), nullptr);
        // Puts back the caller's environment without merging, so the overflow or inexact flag
        // strtod may have raised is dropped.
        fesetenv(&held);
        if (!isfinite(v))
            return false;
        t.kind = tk_number;
        t.value = v;
        t.len = k;
        // Final: no symbol is tried on a text that starts with a digit or a point.
        return true;
    }
    if (c == 'L' && strncmp(s + p, "LAW", 3) == 0) {
        int value = 0;
        int const digits = read_digits(s, n, p + 3, &value);
        if (digits > law_text_max_index_digits)
            return false;
        t.kind = tk_law_ref;
        // LAW alone means LAW1. LAW0 passes here and fails in build(), where no item has that
        // number.
        t.index = digits == 0 ? 1 : value;
        t.len = 3 + digits;
    }
    for (keyword const &d : data_symbols_[(unsigned char)c]) {
        int const sl = d.len;
        // A data symbol counts only with a digit right behind it: with the symbol EDGE and twelve
        // items given, EDGE12 is item 12 and 6 characters long.
        if (sl <= t.len || strncmp(s + p, d.symbol, sl) != 0 || p + sl >= n || !is_digit(s[p + sl]))
            continue;
        int value = 0;
        int const digits = read_digits(s, n, p + sl, &value);
        // A data reference must name one of the items given.
        if (digits > law_text_max_index_digits || value < 1 || value > count_)
            return false;
        t.kind = tk_data_ref;
        t.index = value;
        t.len = sl + digits;
    }
    law *best = nullptr;
    // Starts from the length already read, so a keyword of one letter cannot displace a variable
    // of the same letter.
    int best_len = t.len;
    proto_kind best_kind = pk_other;
    for (keyword const &kw : keywords_[(unsigned char)c]) {
        law *proto = kw.proto;
        int const sl = kw.len;
        if (sl <= best_len || strncmp(s + p, kw.symbol, sl) != 0)
            continue;
        proto_kind const k = kw.kind;
        bool const eligible = operand ? (k == pk_unary || k == pk_unary_data || k == pk_multiple_data ||
                                         k == pk_multiple || k == pk_constant)
                                      : k == pk_binary;
        if (!eligible)
            continue;
        best = proto;
        best_len = sl;
        best_kind = k;
    }
    if (best) {
        // Starts afresh so that no index or letter of the shorter reading is left behind.
        t = token();
        t.pos = p;
        t.kind = tk_keyword;
        t.proto = best;
        t.pkind = best_kind;
        t.len = best_len;
    }
    // A success has a length of at least 1, which keeps the scan in parse() moving forward.
    return t.len > 0;
}

// The position of the ')' that closes the '(' at open, or -1.
int matching_close(char const *s, int n, int open) {
    int depth = 0;
    for (int i = open; i < n; ++i) {
        if (s[i] == '(')
            ++depth;
        else if (s[i] == ')' && --depth == 0)
            return i;
    }
    return -1;
}

// Splits s[from, to) at the commas outside inner parentheses: n + 1 boundaries in cuts.
int split_arguments(char const *s, int from, int to, int *cuts) {
    int n = 0, depth = 0;
    // Argument i is s[cuts[i] + 1, cuts[i + 1]). For A,B starting at 4 the cuts are 3, 5 and 7, so
    // the arguments are [4, 5) and [6, 7).
    cuts[n++] = from - 1;
    for (int i = from; i < to; ++i) {
        if (s[i] == '(')
            ++depth;
        else if (s[i] == ')')
            --depth;
        else if (s[i] == ',' && depth == 0)
            cuts[n++] = i;
    }
    cuts[n] = to;
    return n;
}

// Compares the totals and not the order of the parentheses.
bool balanced(char const *s, int from, int to) {
    int depth = 0;
    for (int i = from; i < to; ++i) {
        if (s[i] == '(')
            ++depth;
        else if (s[i] == ')')
            --depth;
    }
    return depth == 0;
}

law *parser::parse(text_buffer raw, int level) {
    text_buffer buffer = normalise(raw.get(), strlen(raw.get()));
    raw.reset();
    char const *s = buffer.get();
    int const n = (int)strlen(s);
    // Bounds the recursion and with it the stack. A chain such as X+X+X costs a level for each
    // operator too, because its left part is parsed one level deeper each time.
    if (level > law_text_max_nesting)
        return syntax(s);
    // An operator with nothing after it and an empty argument between commas both come here, and
    // so get 0 as their operand.
    if (n == 0)
        return new constant_law(0.0);

    int depth = 0;
    bool operand = true;
    bool have = false;
    token chosen;
    int chosen_depth = 0, chosen_priority = 0;
    for (int p = 0; p < n;) {
        token t;
        if (!read_token(s, n, p, operand, t))
            return syntax(s + p);
        if (t.kind == tk_open) {
            if (++depth > law_text_max_nesting)
                return syntax(s + p);
            operand = true;
        } else if (t.kind == tk_close) {
            --depth;
            operand = false;
        } else {
            bool const keyword = t.kind == tk_keyword;
            bool const infix = keyword && t.pkind == pk_binary;
            // A smaller number binds more loosely. Variables, numbers, references and commas count
            // as 9.
            int const priority = keyword ? t.proto->precedence() : 9;
            // The shallowest token wins, and at equal depth the loosest. An infix operator also
            // takes over from an earlier one of equal priority, so chains group to the left: X-Y-Z
            // splits at the second minus into X-Y and Z. A prefix keyword must be strictly looser,
            // so the first of several prefixes stays on the outside.
            if (!have || depth < chosen_depth ||
                (depth == chosen_depth && (infix ? priority <= chosen_priority : priority < chosen_priority))) {
                have = true;
                chosen = t;
                chosen_depth = depth;
                chosen_priority = priority;
            }
            // A value is due after a comma, an infix operator or a negation. After another keyword
            // it is not, unless a '(' follows, so a keyword written directly behind it is looked
            // up among the infix operators.
            operand = t.kind == tk_comma || infix || (keyword && t.proto->isa(negate_law::id()));
        }
        p += t.len;
    }
    if (!have)
        return nullptr;
    return build(buffer, n, chosen, level);
}

law *parser::build(text_buffer &text, int n, token const &t, int level) {
    // Points into text, so the branches below cut out their parts before text.reset() and do not
    // touch s after it.
    char const *s = text.get();
    int const after = t.pos + t.len;
    switch (t.kind) {
    case tk_variable:
        return new identity_law(t.index, t.letter);
    case tk_number:
        return new constant_law(t.value);
    case tk_law_ref: {
        law_data *item = nullptr;
        // An item of another kind, such as a curve, is treated like a number outside the list: the
        // law was not given.
        law_law_data *held = data_item(t.index, &item) ? dynamic_cast<law_law_data *>(item) : nullptr;
        if (!held || !held->data_law()) {
            obri_printf("Error law %d was not given\n", t.index);
            return nullptr;
        }
        // The result carries a use for the caller, while the item keeps its own.
        held->data_law()->add();
        return held->data_law();
    }
    case tk_keyword:
        break;
    default:
        return nullptr;  // a comma or a bare data reference
    }

    switch (t.pkind) {
    case pk_constant:
        return static_cast<constant_law *>(t.proto)->make_one();
    case pk_binary: {
        // A part that took one parenthesis of a group around the whole operation loses it.
        text_buffer left = slice(s, 0, t.pos);
        // In (X+Y) the operator splits the text into '(X' and 'Y)'. The blanks written over the
        // outer parentheses vanish when the nested parse normalises its part, which leaves X and
        // Y.
        if (t.pos > 0 && !balanced(s, 0, t.pos))
            left[0] = ' ';
        int const rn = n - after;
        text_buffer right = slice(s, after, n);
        if (rn > 0 && !balanced(s, after, n))
            right[rn - 1] = ' ';
        text.reset();
        // Held by law_use, so the left operand is given back if the right one cannot be read.
        law_use a(parse(std::move(left), level + 1));
        if (!a.get())
            return nullptr;
        law_use b(parse(std::move(right), level + 1));
        if (!b.get())
            return nullptr;
        return static_cast<binary_law *>(t.proto)->make_one(a.get(), b.get());
    }
    case pk_unary: {
        int from = after, to = n;
        if (after < n && s[after] == '(') {
            int const close = matching_close(s, n, after);
            from = after + 1;
            to = close >= 0 ? close : n;
        } else {
            // Up to the end, or to the ')' of a group opened before the keyword.
            int depth = 0;
            // In (SINX), with SIN a unary keyword, the argument starts at 4 and the ')' at 5 is
            // met at depth 0, so it is just X.
            for (int i = after; i < n; ++i) {
                if (s[i] == '(') {
                    ++depth;
                } else if (s[i] == ')') {
                    if (depth == 0) {
                        to = i;
                        break;
                    }
                    --depth;
                }
            }
        }
        text_buffer argument = slice(s, from, to);
        text.reset();
        law_use a(parse(std::move(argument), level + 1));
        if (!a.get())
            return nullptr;
        return static_cast<unary_law *>(t.proto)->make_one(a.get());
    }
    case pk_multiple:
    case pk_unary_data:
    case pk_multiple_data:
        break;
    default:
        return nullptr;
    }

    // Keywords with a parenthesised list.
    if (after >= n || s[after] != '(')
        return syntax(s + t.pos);
    int const close = matching_close(s, n, after);
    // An empty list is refused here, whereas a unary keyword followed by () gets the constant 0.
    if (close < 0 || close == after + 1)
        return syntax(s + t.pos);
    // There are at most close - after - 1 commas between the parentheses, and the two outer
    // boundaries come on top.
    std::unique_ptr<int[]> cuts(new int[close - after + 2]);
    int const count = split_arguments(s, after + 1, close, cuts.get());

    if (t.pkind == pk_multiple) {
        std::unique_ptr<text_buffer[]> parts(new text_buffer[count]);
        for (int i = 0; i < count; ++i)
            parts[i] = slice(s, cuts[i] + 1, cuts[i + 1]);
        text.reset();
        law_uses args(count);
        for (int i = 0; i < count; ++i) {
            args.put(i, parse(std::move(parts[i]), level + 1));
            if (!args[i])
                return nullptr;
        }
        return static_cast<multiple_law *>(t.proto)->make_one(args.data(), count);
    }

    // A data reference filling the whole of s[from, to), as the item it names.
    auto reference = [&](int from, int to, law_data **item) {
        token r;
        // Reading stops at the end of the argument, and the length must match it exactly: EDGE1+X
        // starts with a reference but is not one.
        return to > from && read_token(s, to, from, true, r) && r.kind == tk_data_ref &&
               from + r.len == to && data_item(r.index, item);
    };

    if (t.pkind == pk_unary_data) {
        law_data *item = nullptr;
        unary_data_law *proto = static_cast<unary_data_law *>(t.proto);
        if (count != 1 || !reference(after + 1, close, &item) || !proto->accepts(item))
            return syntax(s + t.pos);
        return proto->make_one(item);
    }

    multiple_data_law *proto = static_cast<multiple_data_law *>(t.proto);
    std::unique_ptr<law_data *[]> list(new law_data *[count]);
    // Tells the items made here, whose first use the parser has to give back, from the caller's
    // items, which it only borrows.
    std::unique_ptr<bool[]> wrapped(new bool[count]);
    int made = 0;
    // Gives back the parser's own uses of the wrapping items however the build ends.
    struct wrappers {
        law_data **list;
        bool *wrapped;
        int *made;
        ~wrappers() {
            for (int i = 0; i < *made; ++i)
                if (wrapped[i])
                    list[i]->remove();
        }
    } release{list.get(), wrapped.get(), &made};
    for (int i = 0; i < count; ++i) {
        int const from = cuts[i] + 1, to = cuts[i + 1];
        law_data *item = nullptr;
        if (reference(from, to, &item)) {
            list[i] = item;
            wrapped[i] = false;
        } else {
            law_use a(sub(s, from, to, level));
            if (!a.get())
                return nullptr;
            // The wrapper takes its own use of the law, so a can give back the parser's at the end
            // of the pass.
            list[i] = new law_law_data(a.get());
            wrapped[i] = true;
        }
        // Raised once list[i] and wrapped[i] are both set, so the cleanup reads no unset place,
        // and before accepts(), so that a refused wrapper is given back as well.
        made = i + 1;
        if (!proto->accepts(list[i], i, count))
            return syntax(s + t.pos);
    }
    return proto->make_one(list.get(), count);
}

}  // namespace

// Answers a law with one use for the caller, or null when the text cannot be read. A null text
// counts as empty and gives the constant 0.
law *str_to_law(char const *text, law_data **items, int count) {
    if (!text)
        text = "";
    size_t const len = strlen(text);
    // Checked before the length is narrowed to int, the type of every position in the parser;
    // normalising can still nearly double the text.
    if (len > (size_t)law_text_max_length) {
        obri_printf("Error bad syntax at %s\n", text);
        return nullptr;
    }
    parser p(items, count > 0 ? count : 0);
    return p.parse(slice(text, 0, (int)len), 0);
}

// Raises LAW_SYNTAX where str_to_law answers null.
law *checked_str_to_law(char const *text, law_data **items, int count) {
    law *l = str_to_law(text, items, count);
    if (!l)
        sys_error(LAW_SYNTAX);
    return l;
}
