/*
 * Holds one use of a sub-law from constructor to destructor and passes questions about dimensions,
 * equality and domain on to it, with fixed or base-class answers when it is null.
 */
#include "kernel/kernutil/law/unary_law.h"

#include <string.h>

#include "kernel/kernutil/law/binary_law.h"
#include "kernel/kernutil/law/law_text.h"

unary_law::unary_law(law *a) : sub_(a) {
    if (sub_)
        sub_->add();
}

unary_law::~unary_law() {
    if (sub_)
        sub_->remove();
}

LAW_TYPE_DEFS(unary_law, law)

int unary_law::return_dim() { return sub_ ? sub_->return_dim() : 1; }

int unary_law::take_dim() { return sub_ ? sub_->take_dim() : 0; }

// The name "-" over a non-binary sub-law printed as X gives "-X"; any other name, say F, gives
// "F(X)". The caller frees the new text.
char *unary_law::ustring(char const *name, int form) {
    char *inner = sub_ ? sub_->string(form) : law_text_copy("");
    char *text = (strcmp(name, "-") == 0 && sub_ && !sub_->isa(binary_law::id()))
                     ? law_text_printf("%s%s", name, inner)
                     : law_text_printf("%s(%s)", name, inner);
    delete[] inner;
    return text;
}

// Both arguments must be unary laws, as the casts are unchecked. A null sub-law equals just
// another null one.
int unary_law::same(law *a, law *b) {
    law *x = static_cast<unary_law *>(a)->sub_;
    law *y = static_cast<unary_law *>(b)->sub_;
    if (!x || !y)
        return x == y;
    return *x == *y;
}

int unary_law::term_domain(int which, interval &range) {
    if (!sub_)
        return law::term_domain(which, range);
    return sub_->term_domain(which, range);
}

law *unary_law::make_one(law *) { return nullptr; }
