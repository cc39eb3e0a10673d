#pragma once
// unary_law: the base of laws of one sub-law (negation, the elementary functions, NOT, SET).

#include "kernel/kernutil/law/law_class.h"

class unary_law : public law {
protected:
    law *sub_;  // one use held; null in prototypes
    ~unary_law() override;
    // "%s(%s)" of name and the sub-law's text; "-" before a sub-law that is not binary
    // prints without parentheses.
    char *ustring(char const *name, int form);

public:
    explicit unary_law(law *a);
    law *fsub() const { return sub_; }

    LAW_TYPE_DECLS
    int return_dim() override;
    int take_dim() override;
    int same(law *a, law *b) override;
    int term_domain(int which, interval &range) override;

    // A new law of the receiver's class on a (one use for the caller).
    virtual law *make_one(law *a);
};
