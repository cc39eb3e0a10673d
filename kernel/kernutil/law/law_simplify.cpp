#include "kernel/kernutil/law/law_simplify.h"

#include <math.h>
#include <string.h>

#include <unordered_map>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_chain.h"
#include "kernel/kernutil/law/multiple_law.h"

SRule *simplify_rule_lists[3] = {nullptr, nullptr, nullptr};
int simplify_trace_level = 0;

namespace {
// Work left to the outermost running simplification (those its rules ask share it).
long long simplify_work_left = 0;
int simplify_depth = 0;
}  // namespace

bool law_simplify_spend(long long units) {
    if (simplify_depth == 0)
        return true;
    if (simplify_work_left < units) {
        simplify_work_left = 0;
        return false;
    }
    simplify_work_left -= units;
    return true;
}

SRule::SRule(law *(*fn)(law *), int list, char const *rule_text) : rewrite(fn), next(nullptr), text(rule_text) {
    if (list < 0 || list > 2)
        list = 0;
    next = simplify_rule_lists[list];
    simplify_rule_lists[list] = this;
}

namespace {

// Prints a law's text form through the system's output.
void print_law(char const *format, law *l) {
    char *t = l->string(1);
    obri_printf(format, t);
    delete[] t;
}

void print_law_count(char const *format, law *l) {
    char *t = l->string(1);
    obri_printf(format, t, law::how_many_laws);
    delete[] t;
}

// Constant folding evaluates laws of outside input (LN(0), 10^400): with the floating-point
// traps suspended the value comes back not finite and the rule declines instead of raising.
class quiet_floating_point {
public:
    quiet_floating_point() { un_error_begin(); }
    ~quiet_floating_point() { un_error_end(); }
    quiet_floating_point(quiet_floating_point const &) = delete;
    quiet_floating_point &operator=(quiet_floating_point const &) = delete;
};

// Keeps the trace level of an enclosing call (property tests simplify inside rules).
class trace_level_scope {
    int saved_;

public:
    explicit trace_level_scope(int level) : saved_(simplify_trace_level) { simplify_trace_level = level; }
    ~trace_level_scope() { simplify_trace_level = saved_; }
    trace_level_scope(trace_level_scope const &) = delete;
    trace_level_scope &operator=(trace_level_scope const &) = delete;
};

// What one pass made of the operands it met more than once. Laws are shared, so a tree walk
// meets a shared operand once for each of its uses (an exponential number of times in a
// derivative of a derivative) and rebuilt it each time, unsharing it; a pass on an operand
// always makes the same, so it is made once and shared again. Each entry holds a use of the
// operand (its address names it for the whole pass) and of what it became (null: unchanged).
class pass_memo {
    std::unordered_map<law *, law *> made_;

public:
    pass_memo() = default;
    ~pass_memo() {
        for (auto &e : made_) {
            if (e.second)
                e.second->remove();
            e.first->remove();
        }
    }
    pass_memo(pass_memo const &) = delete;
    pass_memo &operator=(pass_memo const &) = delete;
    // Whether the operand was met; then *result is what it became, with a use for the caller.
    bool find(law *operand, law **result) {
        auto const it = made_.find(operand);
        if (it == made_.end())
            return false;
        if (it->second)
            it->second->add();
        *result = it->second;
        return true;
    }
    void keep(law *operand, law *result) {
        made_.emplace(operand, result);
        operand->add();
        if (result)
            result->add();
    }
};

law *simplify_pass(law *l, int *changed, int list, pass_memo &memo);

// The pass on one operand: its result (one use) or null when nothing changed.
law *pass_on(law *operand, int list, pass_memo &memo) {
    // Only an operand with another use can be met again in this pass.
    bool const shared = operand->use_count() > 1;
    law *r = nullptr;
    if (shared && memo.find(operand, &r))
        return r;
    int c = 0;
    r = simplify_pass(operand, &c, list, memo);
    // The operand itself back (no use added) means nothing changed there.
    if (r == operand)
        r = nullptr;
    if (shared) {
        law_use hold(r);  // kept also when the table cannot grow
        memo.keep(operand, r);
        hold.release();
    }
    return r;
}

law *simplify_pass(law *l, int *changed, int list, pass_memo &memo) {
    l->add();
    // The law in hand and its use, given back also when a rule raises.
    struct held {
        law *p;
        ~held() {
            if (p)
                p->remove();
        }
    } cur{l};
    *changed = 0;
    if (!law_simplify_spend(1)) {
        cur.p = nullptr;
        l->remove();
        return l;
    }
    if (simplify_trace_level > 2)
        print_law_count("working on %s %d\n", l);
    for (SRule *rule = simplify_rule_lists[list]; rule; rule = rule->next) {
        law *next = rule->rewrite(cur.p);
        if (!next)
            continue;
        if (simplify_trace_level >= 1) {
            obri_printf("%s ", rule->text);
            for (size_t k = strlen(rule->text); k < 20; ++k)
                obri_printf(" ");
            print_law("%s -> ", cur.p);
            print_law("%s ", next);
            if (simplify_trace_level > 1)
                obri_printf("%d", law::how_many_laws);
            obri_printf("\n");
        }
        cur.p->remove();
        cur.p = next;
        *changed = 1;
    }
    if (cur.p->isa(binary_law::id())) {
        binary_law *b = static_cast<binary_law *>(cur.p);
        if (b->fleft() && b->fright()) {
            law_use left(pass_on(b->fleft(), list, memo));
            law_use right(pass_on(b->fright(), list, memo));
            if (left.get() || right.get()) {
                law *made = b->make_one(left.get() ? left.get() : b->fleft(), right.get() ? right.get() : b->fright());
                if (made) {
                    cur.p->remove();
                    cur.p = made;
                    *changed = 1;
                    if (simplify_trace_level > 2)
                        print_law_count("answer %s %d\n", cur.p);
                }
            }
        }
    } else if (cur.p->isa(unary_law::id())) {
        unary_law *u = static_cast<unary_law *>(cur.p);
        if (u->fsub()) {
            law_use sub(pass_on(u->fsub(), list, memo));
            if (sub.get()) {
                law *made = u->make_one(sub.get());
                if (made) {
                    cur.p->remove();
                    cur.p = made;
                    *changed = 1;
                    if (simplify_trace_level > 2)
                        print_law_count("answer %s %d\n", cur.p);
                }
            }
        }
    } else if (cur.p->isa(multiple_law::id())) {
        multiple_law *m = static_cast<multiple_law *>(cur.p);
        int const n = m->fsize();
        bool complete = n > 0;
        for (int i = 0; i < n && complete; ++i)
            complete = m->fsub(i) != nullptr;
        if (complete) {
            law_uses results(n);
            bool any = false;
            for (int i = 0; i < n; ++i) {
                results.put(i, pass_on(m->fsub(i), list, memo));
                any = any || results[i];
            }
            if (any) {
                law **parts = new law *[n];
                for (int i = 0; i < n; ++i)
                    parts[i] = results[i] ? results[i] : m->fsub(i);
                law *made = nullptr;
                {
                    // The array goes also when the constructor raises.
                    struct array_holder {
                        law **p;
                        ~array_holder() { delete[] p; }
                    } hold{parts};
                    made = m->make_one(parts, n);
                }
                if (made) {
                    cur.p->remove();
                    cur.p = made;
                    *changed = 1;
                    if (simplify_trace_level > 2)
                        print_law_count("answer %s %d\n", cur.p);
                }
            }
        }
    }
    law *result = cur.p;
    cur.p = nullptr;
    if (result == l)
        l->remove();
    return result;
}

// One pass of a list on *current, replacing it (and giving back the old) when it changed.
int run_pass(law **current, int list) {
    int changed = 0;
    pass_memo memo;
    law *next = simplify_pass(*current, &changed, list, memo);
    if (next != *current) {
        (*current)->remove();
        *current = next;
    }
    if (simplify_trace_level > 2)
        print_law_count("big answer %s %d\n", *current);
    return changed;
}

// The work of the outermost simplification, given back as it ends (also when it raises).
class work_scope {
public:
    work_scope() {
        if (simplify_depth++ == 0)
            simplify_work_left = law_simplify_max_work;
    }
    ~work_scope() { --simplify_depth; }
    work_scope(work_scope const &) = delete;
    work_scope &operator=(work_scope const &) = delete;
};

}  // namespace

law *law_simplify(law *in, int expand, int trace) {
    work_scope work;
    trace_level_scope level(trace);
    quiet_floating_point quiet;
    in->add();
    law *now = in;
    {
        // Holds whichever law is current, also when an evaluation raises.
        struct holder {
            law **l;
            ~holder() {
                if (*l)
                    (*l)->remove();
            }
        } hold{&now};
        if (simplify_trace_level >= 1)
            print_law("\nSimplify %s\n", in);
        int changed = 1;
        for (int pass = 0; changed && pass < law_simplify_max_passes; ++pass) {
            changed = run_pass(&now, 0);
            if (expand && run_pass(&now, 1))
                changed = 1;
        }
        if (simplify_trace_level >= 1) {
            print_law("\n%s\n", now);
            obri_printf("\nPost Simplify\n");
        }
        changed = 1;
        for (int pass = 0; changed && pass < law_simplify_max_passes; ++pass)
            changed = run_pass(&now, 2);
        if (simplify_trace_level >= 1)
            obri_printf("\n");
        law *result = now;
        now = nullptr;
        if (result == in)
            in->remove();
        return result;
    }
}

// numerator and denominator.

namespace {

// A constant whose value is below 0 (a value that is not a number is not).
bool negative_constant(law *l, double *value) {
    if (!l->isa(constant_law::id()))
        return false;
    double const v = static_cast<constant_law *>(l)->value();
    if (value)
        *value = v;
    return !isnan(v) && v < 0.0;
}

// Exponent E of a power in a denominator: a negation or a constant below 0.
bool negative_exponent(law *e) { return e->isa(negate_law::id()) || negative_constant(e, nullptr); }

// A^B for B = -E: A itself when that is 1.
law *turned_power(law *a, law *e) {
    if (e->isa(negate_law::id())) {
        law *b = static_cast<negate_law *>(e)->fsub();
        if (b->isa(constant_law::id()) && static_cast<constant_law *>(b)->value() == 1.0)
            return law_share(a);
        return law_power(law_share(a), law_share(b));
    }
    double const c = static_cast<constant_law *>(e)->value();
    if (-c == 1.0)
        return law_share(a);
    return law_power(law_share(a), law_constant(-c));
}

law *chain_of(law_uses &parts, int n, binary_law *proto) {
    if (n == 0)
        return law_constant(1.0);
    return make_list_law(parts.data(), n, proto);
}

}  // namespace

law *numerator(law *l) {
    if (l->isa(exponent_law::id()) && negative_exponent(static_cast<binary_law *>(l)->fright()))
        return law_constant(1.0);
    if (l->isa(times_law::id())) {
        binary_law *t = static_cast<binary_law *>(l);
        int n = 0;
        law **ops = get_asso_list(t, &n);
        law_uses kept(n);
        int k = 0;
        for (int i = 0; i < n; ++i) {
            law *f = ops[i];
            bool keep = true;
            if (f->isa(exponent_law::id())) {
                law *e = static_cast<binary_law *>(f)->fright();
                double v = 0.0;
                bool const constant_not_above_0 =
                    e->isa(constant_law::id()) && (v = static_cast<constant_law *>(e)->value(), !isnan(v) && v <= 0.0);
                keep = !(e->isa(negate_law::id()) || constant_not_above_0);
            }
            if (keep)
                kept.put(k++, law_share(f));
        }
        delete[] ops;
        return chain_of(kept, k, t);
    }
    return law_share(l);
}

law *denominator(law *l) {
    if (l->isa(exponent_law::id())) {
        binary_law *p = static_cast<binary_law *>(l);
        if (negative_exponent(p->fright()))
            return turned_power(p->fleft(), p->fright());
        return law_constant(1.0);
    }
    if (l->isa(times_law::id())) {
        binary_law *t = static_cast<binary_law *>(l);
        int n = 0;
        law **ops = get_asso_list(t, &n);
        law_uses found(n);
        int k = 0;
        for (int i = 0; i < n; ++i) {
            law *f = ops[i];
            if (f->isa(exponent_law::id())) {
                binary_law *p = static_cast<binary_law *>(f);
                if (negative_exponent(p->fright()))
                    found.put(k++, turned_power(p->fleft(), p->fright()));
            }
        }
        delete[] ops;
        return chain_of(found, k, t);
    }
    return law_constant(1.0);
}
