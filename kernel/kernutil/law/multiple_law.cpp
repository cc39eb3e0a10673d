/*
 * Holds the sub-laws of an n-operand law and answers for them as a group. Construction,
 * replacement and destruction all go through set_subs, which keeps one counted use on each
 * non-null sub-law. Dimensions, domains, comparison and text are then built by asking the sub-laws
 * in turn, with null entries tolerated.
 */
#include "kernel/kernutil/law/multiple_law.h"

#include <string.h>

#include "kernel/kernutil/law/law_chain.h"
#include "kernel/kernutil/law/law_text.h"

multiple_law::multiple_law(law **laws, int n) : subs_(nullptr), count_(0) { set_subs(laws, n); }

multiple_law::~multiple_law() { set_subs(nullptr, 0); }

// The new uses are added before the old ones are removed. A law in both lists whose only use is
// held here goes 1, 2, 1 instead of touching 0 and being lost. The old array is also freed last,
// so laws may point into it.
void multiple_law::set_subs(law **laws, int n) {
    law **old = subs_;
    int const old_count = count_;
    subs_ = nullptr;
    count_ = 0;
    if (laws && n > 0) {
        subs_ = new law *[n];
        for (int i = 0; i < n; ++i) {
            subs_[i] = laws[i];
            if (subs_[i])
                subs_[i]->add();
        }
        count_ = n;
    }
    for (int i = 0; i < old_count; ++i)
        if (old[i])
            old[i]->remove();
    delete[] old;
}

LAW_TYPE_DEFS(multiple_law, law)

int multiple_law::return_dim() { return count_ > 0 && subs_[0] ? subs_[0]->return_dim() : 0; }

// The largest input dimension among the sub-laws, or 0 without any, since the law needs enough
// inputs for its most demanding part.
int multiple_law::take_dim() {
    int m = 0;
    for (int i = 0; i < count_; ++i)
        if (subs_[i] && subs_[i]->tdim() > m)
            m = subs_[i]->tdim();
    return m;
}

namespace {

// A growable text buffer for joining sub-texts.
class joined {
    char *text_;
    size_t used_, cap_;

public:
    joined() : text_(new char[32]), used_(0), cap_(32) { text_[0] = '\0'; }
    ~joined() { delete[] text_; }
    void put(char const *s, size_t n) {
        // The extra 1 is room for the terminator. With 30 characters used of 32, adding 5 needs 36
        // and grows the buffer to 72.
        if (used_ + n + 1 > cap_) {
            size_t const grown = (used_ + n + 1) * 2;
            char *bigger = new char[grown];
            memcpy(bigger, text_, used_ + 1);
            delete[] text_;
            text_ = bigger;
            cap_ = grown;
        }
        memcpy(text_ + used_, s, n);
        used_ += n;
        text_[used_] = '\0';
    }
    void put(char const *s) { put(s, strlen(s)); }
    // Passes ownership to the caller and leaves null for the destructor; put must not be called
    // afterwards.
    char *take() {
        char *t = text_;
        text_ = nullptr;
        return t;
    }
};

}  // namespace

char *multiple_law::cstring(char const *name, int form) {
    char **texts = new char *[count_ > 0 ? count_ : 1];
    for (int i = 0; i < count_; ++i)
        texts[i] = subs_[i] ? subs_[i]->string(form) : law_text_copy("");
    joined out;
    auto put_all = [&]() {
        for (int i = 0; i < count_; ++i) {
            if (i > 0)
                out.put(",");
            out.put(texts[i]);
        }
    };
    if (form == 1 || !strchr(name, '#')) {
        out.put(name);
        out.put("(");
        put_all();
        out.put(")");
    } else {
        // With sub-texts x and y, the name "f(#2;#a)" gives "f(y;x,y)". A number past the last
        // sub-law prints nothing, and a '#' followed by anything else is copied as it stands.
        for (char const *p = name; *p; ++p) {
            if (p[0] == '#' && p[1] == 'a') {
                put_all();
                ++p;
            } else if (p[0] == '#' && p[1] >= '1' && p[1] <= '9') {
                int const k = p[1] - '1';
                if (k < count_)
                    out.put(texts[k]);
                ++p;
            } else {
                out.put(p, 1);
            }
        }
    }
    for (int i = 0; i < count_; ++i)
        delete[] texts[i];
    delete[] texts;
    return out.take();
}

// Both arguments are cast unchecked, so the caller must know they are multiple laws. A null
// sub-law on either side makes them unequal, even when a and b are the same object.
int multiple_law::same(law *a, law *b) {
    multiple_law *x = static_cast<multiple_law *>(a);
    multiple_law *y = static_cast<multiple_law *>(b);
    if (x->count_ != y->count_)
        return 0;
    for (int i = 0; i < x->count_; ++i)
        if (!x->subs_[i] || !y->subs_[i])
            return 0;
    if (commutative())
        return same_law_list(x->subs_, y->subs_, x->count_);
    for (int i = 0; i < x->count_; ++i)
        if (!(*x->subs_[i] == *y->subs_[i]))
            return 0;
    return 1;
}

// Combines the ranges of the sub-laws, starting from the unbounded one. The first sub-law that
// answers 0 ends the loop, and range then reflects only those before it.
int multiple_law::term_domain(int which, interval &range) {
    range = unbounded_interval();
    for (int i = 0; i < count_; ++i) {
        if (!subs_[i])
            continue;
        interval r = unbounded_interval();
        if (!subs_[i]->term_domain(which, r))
            return 0;
        range &= r;
    }
    return 1;
}

// The base class cannot build itself and answers null; a class that is to be rebuilt on other
// sub-laws must override this.
law *multiple_law::make_one(law **, int) { return nullptr; }
int multiple_law::commutative() { return 0; }
