#pragma once
// law: a use-counted node of an expression tree, a function from R^n to R^m.
// Laws are shared, never copied: add() takes a use, remove() gives it back and destroys the
// law at 0. Texts that string() returns are new char[] that the caller frees with delete[].

#include "kernel/kernutil/law/complex_number.h"
#include "kernel/kernutil/law/nvector.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class law_domain;
class law_polynomial;
class law_data;

// Hands out law type ids: the first is 1.
int new_law_id();

class law {
    int use_count_;
    int known_true_;   // 0, or the lowest property level known to hold (1 zero .. 4 linear)
    int known_false_;  // 0, or the highest property level known to fail
    law *simplified_;  // may be the law itself, then it holds no use of it
    int simplify_level_;
    law **derivs_;     // entry i: derivative wrt input i (holding one use unless it is this)
    int deriv_count_;
    law_domain *domain_;
    int return_dim_;  // return_dim() and take_dim() once asked (-1 before): a law never changes
    int take_dim_;
    unsigned long long same_key_;  // see same_key(); 0 until asked
    bool same_key_known_;

    law(law const &) = delete;
    law &operator=(law const &) = delete;

protected:
    virtual ~law();

    // The derivative cache: a cached entry with one use added for the caller, or null.
    law *cached_derivative(int which);
    // Keeps d (which carries one use) in entry which and returns it with a use for the caller.
    law *cache_derivative(int which, law *d);
    // The domain the law holds (null until made) and a new one for it to own.
    law_domain *held_domain() const { return domain_; }
    void hold_domain(law_domain *d);

public:
    static int how_many_laws;

    law();
    void add() { ++use_count_; }
    void remove();
    int use_count() const { return use_count_; }

    // Virtual operations, in order.
    virtual law *derivative(int which);
    virtual void evaluate(double *in, double *out);
    virtual int isa(int id);
    virtual int type();
    virtual char const *class_name();
    virtual int return_dim();
    virtual int take_dim();
    virtual char const *symbol(int form);
    virtual int precedence();
    virtual int same(law *a, law *b);
    virtual char *string(int form);
    virtual int date();
    virtual law_polynomial *polynomial(law *var);
    virtual law_domain *domain();
    virtual int term_domain(int which, interval &range);
    virtual int singularities(double **where, int **kind);
    virtual law *sub_simplify();

    static int id();

    // return_dim() and take_dim(), asked once: evaluation asks them at every node.
    int rdim() {
        if (return_dim_ < 0)
            return_dim_ = return_dim();
        return return_dim_;
    }
    int tdim() {
        if (take_dim_ < 0)
            take_dim_ = take_dim();
        return take_dim_;
    }

    // Evaluation entry points (dimension checks raise the law module's errors). Those that
    // are given fewer inputs than the law reads pass zeros for the rest.
    double evaluateS(double *in);
    double eval(double x);
    double evaluateD(double *in, int n);
    double evalD(double x, int n);
    void evaluateDM(double *in, double *out, int n);
    double evaluateC(complex_number z);
    vector evaluateV(double x);
    vector evaluateVM(double *in);
    vector evaluateDV(double x, int n);
    position evaluateP(double *in);
    position evaluateP_P(position p);
    position evaluateNV_P(nvector &in);
    double evaluate_NV(nvector &in);
    par_pos evaluatePP(double *in);
    vector evaluateV_PP(par_pos &uv);

    // Property tests, cached in the two level fields.
    int zero(double tol);
    int integer();
    int constant();
    int linear();

    law *simplify(int level, int flags);

    int operator==(law &other);
    // A number that two laws same() holds alike have alike (so laws with different numbers
    // are not the same); made once, from the parts that law's same() compares.
    unsigned long long same_key();
    int operator!=(law &other) { return !(*this == other); }

    // The text and the law_data items it refers to, in index order; each listed item carries
    // one use for the caller, and the array is delete[] by the caller.
    char *string_and_data(law_data ***items, int *count, int form);

    // Writes the law record (text, item count, items) at the active save stream's position;
    // LAW_NO_SAVE, before anything is written, for a law whose text would not read back.
    void save();
};

// A use of a law held for a stretch of code: given back when the holder goes, also when an
// error unwinds through it.
class law_use {
    law *l_;

public:
    explicit law_use(law *l = nullptr) : l_(l) {}
    ~law_use() {
        if (l_)
            l_->remove();
    }
    law_use(law_use const &) = delete;
    law_use &operator=(law_use const &) = delete;
    law *get() const { return l_; }
    law *operator->() const { return l_; }
    // Hands the use on to the caller.
    law *release() {
        law *l = l_;
        l_ = nullptr;
        return l;
    }
    // Gives back the use held and takes over the one l carries.
    void reset(law *l) {
        law *old = l_;
        l_ = l;
        if (old)
            old->remove();
    }
};

// A scratch array of doubles for evaluation: on the stack when small, zero-filled.
class law_values {
    double small_[8];
    double *v_;
    int n_;

public:
    explicit law_values(int n);
    ~law_values() {
        if (v_ != small_)
            delete[] v_;
    }
    law_values(law_values const &) = delete;
    law_values &operator=(law_values const &) = delete;
    double *data() { return v_; }
    double &operator[](int i) { return v_[i]; }
    int size() const { return n_; }
};

// An array of uses of laws, given back together when the holder goes.
class law_uses {
    law **v_;
    int n_;

public:
    explicit law_uses(int n) : v_(new law *[n > 0 ? n : 1]), n_(n > 0 ? n : 0) {
        for (int i = 0; i < n_; ++i)
            v_[i] = nullptr;
    }
    ~law_uses() {
        for (int i = 0; i < n_; ++i)
            if (v_[i])
                v_[i]->remove();
        delete[] v_;
    }
    law_uses(law_uses const &) = delete;
    law_uses &operator=(law_uses const &) = delete;
    // Takes over the use that l carries.
    void put(int i, law *l) { v_[i] = l; }
    law **data() { return v_; }
    law *operator[](int i) const { return v_[i]; }
    int size() const { return n_; }
};
