#include "kernel/kernutil/law/law.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include <unordered_map>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/binary_law.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law_data.h"
#include "kernel/kernutil/law/law_domain.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/law_polynomial.h"
#include "kernel/kernutil/law/law_simplify.h"
#include "kernel/kernutil/law/law_text.h"
#include "kernel/kernutil/law/multiple_law.h"
#include "kernel/kernutil/law/unary_law.h"

namespace {
int law_id_counter = 0;
}  // namespace

int new_law_id() { return ++law_id_counter; }

int law::how_many_laws = 0;

int law::id() {
    static int const the_id = new_law_id();
    return the_id;
}

law_values::law_values(int n) : v_(small_), n_(n > 0 ? n : 0) {
    if (n_ > 8)
        v_ = new double[n_];
    for (int i = 0; i < (n_ > 8 ? n_ : 8); ++i)
        v_[i] = 0.0;
}

law::law()
    : use_count_(1), known_true_(0), known_false_(0), simplified_(nullptr), simplify_level_(-1),
      derivs_(nullptr), deriv_count_(0), domain_(nullptr), return_dim_(-1), take_dim_(-1),
      same_key_(0), same_key_known_(false) {
    ++how_many_laws;
}

law::~law() {
    for (int i = 0; i < deriv_count_; ++i)
        if (derivs_[i] && derivs_[i] != this)
            derivs_[i]->remove();
    delete[] derivs_;
    if (simplified_ && simplified_ != this)
        simplified_->remove();
    if (domain_)
        domain_->destroy();
    --how_many_laws;
}

void law::remove() {
    if (--use_count_ == 0)
        delete this;
}

law *law::cached_derivative(int which) {
    if (which < 0 || which >= deriv_count_ || !derivs_[which])
        return nullptr;
    derivs_[which]->add();
    return derivs_[which];
}

law *law::cache_derivative(int which, law *d) {
    if (!d || which < 0)
        return d;
    // d is held until it is kept, so that a failing allocation gives it back.
    law_use held(d);
    if (which >= deriv_count_) {
        law **grown = new law *[which + 1];
        for (int i = 0; i <= which; ++i)
            grown[i] = i < deriv_count_ ? derivs_[i] : nullptr;
        delete[] derivs_;
        derivs_ = grown;
        deriv_count_ = which + 1;
    }
    held.release();
    if (derivs_[which]) {
        // Already made (a derivative that asked for itself): keep the first.
        if (d != derivs_[which])
            d->remove();
        derivs_[which]->add();
        return derivs_[which];
    }
    derivs_[which] = d;
    // A derivative that is the law itself holds no use of it, or the count never reaches 0.
    if (d != this)
        d->add();
    return d;
}

void law::hold_domain(law_domain *d) {
    if (domain_ && domain_ != d)
        domain_->destroy();
    domain_ = d;
}

law *law::derivative(int) {
    sys_error(LAW_DERIV);
    return nullptr;
}

void law::evaluate(double *, double *) { sys_error(LAW_EVAL); }

int law::isa(int t) { return t == law::id(); }
int law::type() { return law::id(); }
char const *law::class_name() { return "law"; }
int law::return_dim() { return 1; }
int law::take_dim() { return 1; }

char const *law::symbol(int) {
    sys_error(LAW_SYMBOL);
    return "";
}

int law::precedence() { return 8; }
int law::same(law *, law *) { return 0; }
char *law::string(int) { return law_text_copy("<null>"); }
int law::date() { return 202; }

law_polynomial *law::polynomial(law *) { return new law_polynomial(this, 1.0, 1); }

law_domain *law::domain() {
    if (!domain_) {
        domain_ = new law_domain(unbounded_interval(), 2);
        domain_->set_dim(tdim());
    }
    return domain_;
}

int law::term_domain(int, interval &range) {
    range = unbounded_interval();
    return 1;
}

int law::singularities(double **where, int **kind) {
    if (where)
        *where = nullptr;
    if (kind)
        *kind = nullptr;
    return 0;
}

law *law::sub_simplify() { return nullptr; }

// Evaluation entry points.

double law::evaluateS(double *in) {
    if (rdim() != 1)
        sys_error(LAW_EVALS);
    double out = 0.0;
    evaluate(in, &out);
    return out;
}

double law::eval(double x) {
    if (rdim() != 1)
        sys_error(LAW_EVALS);
    law_values in(tdim() > 1 ? tdim() : 1);
    in[0] = x;
    double out = 0.0;
    evaluate(in.data(), &out);
    return out;
}

double law::evaluateD(double *in, int n) {
    if (n <= 0)
        return evaluateS(in);
    law_use d(derivative(0));
    return d->evaluateD(in, n - 1);
}

double law::evalD(double x, int n) {
    int const td = tdim();
    law_values in(td > 1 ? td : 1);
    in[0] = x;
    // Derivatives read no more inputs than the law (their take_dim is at most the law's, save
    // D laws, which cover their own variable).
    return evaluateD(in.data(), n);
}

void law::evaluateDM(double *in, double *out, int n) {
    if (n <= 0) {
        evaluate(in, out);
        return;
    }
    law_use d(derivative(0));
    d->evaluateDM(in, out, n - 1);
}

double law::evaluateC(complex_number z) {
    if (rdim() != 1)
        sys_error(LAW_EVALS);
    int const td = tdim();
    law_values in(td > 2 ? td : 2);
    in[0] = z.re;
    in[1] = z.im;
    double out = 0.0;
    evaluate(in.data(), &out);
    return out;
}

vector law::evaluateV(double x) {
    if (rdim() != 3)
        sys_error(LAW_EVALV);
    if (tdim() > 1)
        sys_error(LAW_EVALV_ONE);
    double in[1] = {x};
    double out[3] = {0.0, 0.0, 0.0};
    evaluate(in, out);
    return vector(out);
}

vector law::evaluateVM(double *in) {
    if (rdim() != 3)
        sys_error(LAW_EVALVM);
    double out[3] = {0.0, 0.0, 0.0};
    evaluate(in, out);
    return vector(out);
}

vector law::evaluateDV(double x, int n) {
    if (rdim() != 3)
        sys_error(LAW_EVALDV);
    if (tdim() > 1)
        sys_error(LAW_EVALDV_ONE);
    law_values in(1);
    in[0] = x;
    double out[3] = {0.0, 0.0, 0.0};
    evaluateDM(in.data(), out, n);
    return vector(out);
}

position law::evaluateP(double *in) {
    if (rdim() != 3)
        sys_error(LAW_EVALV);
    double out[3] = {0.0, 0.0, 0.0};
    evaluate(in, out);
    return position(out);
}

position law::evaluateP_P(position p) {
    if (rdim() != 3 || tdim() != 3)
        sys_error(LAW_EVALV);
    double in[3] = {p.x(), p.y(), p.z()};
    double out[3] = {0.0, 0.0, 0.0};
    evaluate(in, out);
    return position(out);
}

position law::evaluateNV_P(nvector &v) {
    if (rdim() != 3)
        sys_error(LAW_EVALV);
    int const td = tdim();
    law_values in(td > v.count() ? td : v.count());
    for (int i = 0; i < v.count(); ++i)
        in[i] = v[i];
    double out[3] = {0.0, 0.0, 0.0};
    evaluate(in.data(), out);
    return position(out);
}

double law::evaluate_NV(nvector &v) {
    if (rdim() != 1 || v.count() < tdim())
        sys_error(LAW_EVALV);
    law_values in(v.count());
    for (int i = 0; i < v.count(); ++i)
        in[i] = v[i];
    double out = 0.0;
    evaluate(in.data(), &out);
    return out;
}

par_pos law::evaluatePP(double *in) {
    if (rdim() != 2)
        sys_error(LAW_EVALV);
    double out[2] = {0.0, 0.0};
    evaluate(in, out);
    return par_pos(out[0], out[1]);
}

vector law::evaluateV_PP(par_pos &uv) {
    if (rdim() != 3 || tdim() > 2)
        sys_error(LAW_EVALV);
    double in[2] = {uv.u, uv.v};
    double out[3] = {0.0, 0.0, 0.0};
    evaluate(in, out);
    return vector(out);
}

// Property tests.

int law::zero(double tol) {
    if (known_false_ > 0)
        return 0;
    if (known_true_ == 1)
        return 1;
    law_use s(simplify(0, 0));
    int answer = 0;
    if (s->isa(constant_law::id())) {
        double const v = s->eval(1.0);
        answer = !isnan(v) && fabs(v) < tol;
    }
    if (answer)
        known_true_ = 1;
    else
        known_false_ = 1;
    return answer;
}

int law::integer() {
    if (known_false_ > 1)
        return 0;
    if (known_true_ == 1 || known_true_ == 2)
        return 1;
    int answer = 0;
    if (constant()) {
        double const v = eval(1.0);
        answer = !isnan(v) && fabs(v) <= (double)INT_MAX && v == (double)(int)v;
    }
    if (answer)
        known_true_ = 2;
    else
        known_false_ = known_false_ > 2 ? known_false_ : 2;
    return answer;
}

int law::constant() {
    if (known_false_ > 2)
        return 0;
    if (known_true_ >= 1 && known_true_ <= 3)
        return 1;
    law_use s(simplify(0, 0));
    int const answer = s->tdim() == 0;
    if (answer)
        known_true_ = 3;
    else
        known_false_ = 3;
    return answer;
}

int law::linear() {
    if (known_false_ > 3)
        return 0;
    if (known_true_ >= 1 && known_true_ <= 4)
        return 1;
    law_use d(derivative(0));
    law_use s(d->simplify(0, 0));
    int const answer = s->constant();
    if (answer)
        known_true_ = 4;
    else
        known_false_ = 4;
    return answer;
}

law *law::simplify(int level, int flags) {
    if (simplified_ && simplify_level_ >= level) {
        simplified_->add();
        return simplified_;
    }
    if (level == 666)
        level = 0;
    // The new form carries the use the cache holds; when it is the law itself it carries none.
    law *s = law_simplify(this, level, flags);
    if (simplified_ && simplified_ != this)
        simplified_->remove();
    simplified_ = s;
    simplify_level_ = level;
    s->add();
    return s;
}

namespace {

// The answers of one comparison and of those it asks in turn. Laws are shared, so comparing
// two laws meets the same pair of sub-laws once for each path to them (an exponential number
// of times in a derivative of a derivative, and each sum or product compares its operands
// pair by pair); a law never changes while it is compared, so a pair once answered is
// looked up. The table starts only once a comparison has asked many pairs: most are small.
class same_answers {
    struct pair_hash {
        size_t operator()(std::pair<law *, law *> const &p) const {
            return std::hash<law *>()(p.first) * 31u ^ std::hash<law *>()(p.second);
        }
    };
    std::unordered_map<std::pair<law *, law *>, int, pair_hash> known_;
    int asked_ = 0;

public:
    static constexpr int start_after = 64;
    // Whether the pair is answered; then *answer holds it.
    bool find(law *a, law *b, int *answer) {
        if (++asked_ <= start_after)
            return false;
        auto const it = known_.find({a, b});
        if (it == known_.end())
            return false;
        *answer = it->second;
        return true;
    }
    void keep(law *a, law *b, int answer) {
        if (asked_ > start_after)
            known_.emplace(std::make_pair(a, b), answer);
    }
};

same_answers *comparing = nullptr;

// The table of the outermost comparison, gone with it (also when a comparison raises).
class comparison_scope {
    same_answers answers_;
    same_answers *saved_;

public:
    comparison_scope() : saved_(comparing) { comparing = &answers_; }
    ~comparison_scope() { comparing = saved_; }
    comparison_scope(comparison_scope const &) = delete;
    comparison_scope &operator=(comparison_scope const &) = delete;
};

unsigned long long mixed(unsigned long long x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

unsigned long long then(unsigned long long a, unsigned long long b) { return mixed(a * 0x100000001b3ull + b); }

}  // namespace

unsigned long long law::same_key() {
    if (same_key_known_)
        return same_key_;
    // Each family's key reads what its same() compares and no more; a law of a family that
    // compares nothing (or that this does not know) has the key of its type alone, which
    // any two laws that can be the same share.
    int const t = type();
    unsigned long long key = mixed((unsigned long long)t);
    auto of = [](law *l) -> unsigned long long { return l ? l->same_key() : 0; };
    if (isa(binary_law::id())) {
        binary_law *b = static_cast<binary_law *>(this);
        if (b->commutative() && b->associative()) {
            // The operands of the whole chain in any order, as same_law_list matches them: a
            // sum over them, an operand of the chain's own class adding its own sum.
            unsigned long long const base = key;
            auto part = [&](law *side) -> unsigned long long {
                if (side && side->type() == t)
                    return side->same_key() - base;
                return mixed(of(side));
            };
            key = base + part(b->fleft()) + part(b->fright());
        } else {
            key = then(then(key, of(b->fleft())), of(b->fright()));
        }
    } else if (isa(unary_law::id())) {
        key = then(key, of(static_cast<unary_law *>(this)->fsub()));
    } else if (isa(multiple_law::id())) {
        multiple_law *m = static_cast<multiple_law *>(this);
        int const n = m->fsize();
        key = then(key, (unsigned long long)n);
        if (m->commutative()) {
            unsigned long long sum = 0;
            for (int i = 0; i < n; ++i)
                sum += mixed(of(m->fsub(i)));
            key = then(key, sum);
        } else {
            for (int i = 0; i < n; ++i)
                key = then(key, of(m->fsub(i)));
        }
    } else if (isa(constant_law::id())) {
        double half = 0.5;
        double v = evaluateS(&half);
        if (v == 0.0)
            v = 0.0;  // -0 is the same as 0
        unsigned long long bits = 0;
        memcpy(&bits, &v, sizeof bits);
        key = then(key, bits);
    } else if (isa(identity_law::id())) {
        key = then(key, (unsigned long long)tdim());
    }
    same_key_ = key;
    same_key_known_ = true;
    return key;
}

int law::operator==(law &other) {
    if (&other == this)
        return 1;
    if (type() != other.type() || same_key() != other.same_key())
        return 0;
    if (!comparing) {
        comparison_scope scope;
        return *this == other;
    }
    int answer = 0;
    if (comparing->find(this, &other, &answer))
        return answer;
    answer = same(this, &other);
    comparing->keep(this, &other, answer);
    return answer;
}

char *law::string_and_data(law_data ***items, int *count, int form) {
    law_data_listing listing;
    char *text = string(form);
    listing.finish(items, count);
    return text;
}
