/*
 * Holds the two operands of a binary law and derives from them its sizes, text, equality and input
 * ranges. Either operand may be null, as in a law built only as a pattern for others. Subclasses
 * steer text and comparison through precedence(), associative() and commutative().
 */
#include "kernel/kernutil/law/binary_law.h"

#include "kernel/kernutil/law/law_chain.h"
#include "kernel/kernutil/law/law_text.h"

// Adds its own use of each operand, given back in the destructor; the caller keeps the one it had.
binary_law::binary_law(law *a, law *b) : left_(a), right_(b) {
    if (left_)
        left_->add();
    if (right_)
        right_->add();
}

binary_law::~binary_law() {
    if (left_)
        left_->remove();
    if (right_)
        right_->remove();
}

LAW_TYPE_DEFS(binary_law, law)

int binary_law::return_dim() {
    int const a = left_ ? left_->rdim() : 1;
    int const b = right_ ? right_->rdim() : 1;
    return a > b ? a : b;
}

int binary_law::take_dim() {
    int const a = left_ ? left_->tdim() : 0;
    int const b = right_ ? right_->tdim() : 0;
    return a > b ? a : b;
}

char *binary_law::bstring(char const *op, int form) {
    char *l = left_ ? left_->string(form) : law_text_copy("");
    char *r = right_ ? right_->string(form) : law_text_copy("");
    int const p = precedence();
    auto bare = [&](law *side) {
        // Equal precedence alone is not enough: A-(B+C) must not turn into A-B+C.
        return !side || side->precedence() > p || (side->type() == type() && associative());
    };
    bool const lb = bare(left_), rb = bare(right_);
    char *text = lb && rb   ? law_text_printf("%s%s%s", l, op, r)
                 : lb       ? law_text_printf("%s%s(%s)", l, op, r)
                 : rb       ? law_text_printf("(%s)%s%s", l, op, r)
                            : law_text_printf("(%s)%s(%s)", l, op, r);
    delete[] l;
    delete[] r;
    return text;
}

// Both arguments must already be of this law's class, since the casts check nothing.
int binary_law::same(law *a, law *b) {
    binary_law *x = static_cast<binary_law *>(a);
    binary_law *y = static_cast<binary_law *>(b);
    if (!x->left_ || !x->right_ || !y->left_ || !y->right_)
        return x->left_ == y->left_ && x->right_ == y->right_;
    if (*x->left_ == *y->left_ && *x->right_ == *y->right_)
        return 1;
    if (!(commutative() && associative()))
        return 0;
    // Flat lists let (X+Y)+Z match X+(Y+Z), whose operands differ pair by pair.
    int n = 0, m = 0;
    law **p = get_asso_list(x, &n);
    law **q = get_asso_list(y, &m);
    int const answer = n == m && same_law_list(p, q, n);
    delete[] p;
    delete[] q;
    return answer;
}

int binary_law::term_domain(int which, interval &range) {
    range = unbounded_interval();
    interval a = unbounded_interval(), b = unbounded_interval();
    // Both operands are asked even if the first answers 0, so both narrow the range: [0, 5] and
    // [2, 9] leave [2, 5].
    int const ka = left_ ? left_->term_domain(which, a) : 1;
    int const kb = right_ ? right_->term_domain(which, b) : 1;
    range &= a;
    range &= b;
    return ka && kb;
}

int binary_law::associative() { return 0; }
int binary_law::commutative() { return 0; }
law *binary_law::make_one(law *, law *) { return nullptr; }
