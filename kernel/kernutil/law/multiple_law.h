#pragma once
// multiple_law: the base of laws of n sub-laws, printed name(A,B,...).

#include "kernel/kernutil/law/law_class.h"

class multiple_law : public law {
protected:
    law **subs_;  // one use each; null without sub-laws
    int count_;
    ~multiple_law() override;
    // Replaces the sub-laws (a use added to each non-null one) for constructors that build
    // their parts themselves.
    void set_subs(law **laws, int n);
    // Form 1 or a name without '#': name(A,B,...). Other forms put the texts in place of the
    // markers: "#a" all of them joined by ',', "#1".."#9" the one of that number.
    char *cstring(char const *name, int form);

public:
    multiple_law(law **laws, int n);
    law **fsubs() const { return subs_; }
    int fsize() const { return count_; }
    law *fsub(int i) const { return i >= 0 && i < count_ ? subs_[i] : nullptr; }

    LAW_TYPE_DECLS
    int return_dim() override;
    int take_dim() override;
    int same(law *a, law *b) override;
    int term_domain(int which, interval &range) override;

    // A new law of the receiver's class on the n laws (one use for the caller).
    virtual law *make_one(law **laws, int n);
    virtual int commutative();
};
