#pragma once
// binary_law: the base of laws of two sub-laws, printed infix.

#include "kernel/kernutil/law/law_class.h"

class binary_law : public law {
protected:
    law *left_;   // one use held; null in prototypes
    law *right_;  // one use held; null in prototypes
    ~binary_law() override;
    // Left text, op, right text; a side goes in parentheses when it binds no tighter than this
    // law, unless it is of the same associative class.
    char *bstring(char const *op, int form);

public:
    binary_law(law *a, law *b);
    law *fleft() const { return left_; }
    law *fright() const { return right_; }

    LAW_TYPE_DECLS
    int return_dim() override;
    int take_dim() override;
    int same(law *a, law *b) override;
    int term_domain(int which, interval &range) override;

    virtual int associative();
    virtual int commutative();
    // A new law of the receiver's class on a and b (one use for the caller).
    virtual law *make_one(law *a, law *b);
};
