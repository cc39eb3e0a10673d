/*
 * Treats nested associative operations as flat operand lists: one function flattens a chain, one
 * compares two lists in any order, and one builds a chain back from a list.
 */
#include "kernel/kernutil/law/law_chain.h"

#include <memory>

#include "kernel/kernutil/law/binary_law.h"

int same_law_list(law **a, law **b, int n) {
    if (n <= 0)
        return 1;
    // Marks each entry of b already paired, so duplicates count: x, x does not match x, y. Null
    // entries match nothing.
    std::unique_ptr<bool[]> matched(new bool[n]);  // the comparisons may evaluate, and fault
    for (int i = 0; i < n; ++i)
        matched[i] = false;
    int answer = 1;
    for (int i = 0; i < n && answer; ++i) {
        int found = -1;
        for (int j = 0; j < n && found < 0; ++j)
            if (!matched[j] && a[i] && b[j] && *a[i] == *b[j])
                found = j;
        if (found < 0)
            answer = 0;
        else
            matched[found] = true;
    }
    return answer;
}

namespace {

int count_operands(binary_law *l, int t) {
    int n = 0;
    law *sides[2] = {l->fleft(), l->fright()};
    for (law *s : sides) {
        if (s && s->type() == t)
            n += count_operands(static_cast<binary_law *>(s), t);
        else
            ++n;
    }
    return n;
}

// Must descend by the same test as count_operands, which sized the array.
void collect_operands(binary_law *l, int t, law **out, int *at) {
    law *sides[2] = {l->fleft(), l->fright()};
    for (law *s : sides) {
        if (s && s->type() == t)
            collect_operands(static_cast<binary_law *>(s), t, out, at);
        else
            out[(*at)++] = s;
    }
}

}  // namespace

// The caller frees the array, but its entries are borrowed from l. (a+b)+(c+d) gives a, b, c, d.
law **get_asso_list(binary_law *l, int *n) {
    *n = 0;
    if (!l || !l->associative())
        return nullptr;
    int const t = l->type();
    int const count = count_operands(l, t);
    law **list = new law *[count];
    collect_operands(l, t, list, n);
    return list;
}

// Nests to the left: a, b, c becomes (a+b)+c. A single law gains a use, so the caller owns one
// there too.
law *make_list_law(law **laws, int n, binary_law *proto) {
    if (n <= 0 || !laws)
        return nullptr;
    if (n == 1) {
        laws[0]->add();
        return laws[0];
    }
    law *chain = proto->make_one(laws[0], laws[1]);
    for (int i = 2; i < n; ++i) {
        law_use previous(chain);
        chain = proto->make_one(previous.get(), laws[i]);
    }
    return chain;
}
