#pragma once
// unary_data_law and multiple_data_law: the bases of laws that hold law_data items
// (a curve, a surface, a wire, a transform).

#include "kernel/kernutil/law/law_class.h"

class law_data;

class unary_data_law : public law {
protected:
    law_data *data_;  // one use held; null in prototypes
    ~unary_data_law() override;
    char *udstring(char const *name, int form);

public:
    explicit unary_data_law(law_data *d);
    law_data *fdata() const { return data_; }

    LAW_TYPE_DECLS
    int same(law *a, law *b) override;

    virtual law *make_one(law_data *d);
    // Whether the parser may hand this item to make_one; classes that need a kind of item
    // answer FALSE for others, and the text is then unreadable.
    virtual int accepts(law_data *d);
};

class multiple_data_law : public law {
protected:
    law_data **data_;  // one use each
    int count_;
    ~multiple_data_law() override;
    char *mdstring(char const *name, int form);

public:
    multiple_data_law();
    multiple_data_law(law_data **items, int n);
    law_data **fdata() const { return data_; }
    int fsize() const { return count_; }

    LAW_TYPE_DECLS
    int same(law *a, law *b) override;

    virtual law *make_one(law_data **items, int n);
    // As unary_data_law::accepts, for the item at place i of n.
    virtual int accepts(law_data *d, int i, int n);
};
