#pragma once
// Use-counted coefficient storage shared by the polynomial kinds (constant term first):
// holders share one store until one of them changes it. T is double for polynomials in one
// variable and polynomial for the rows of a bipolynomial; T(0.0) compares equal to 0.0.

#include <array>
#include <type_traits>

template <class T>
class coeff_store {
    // Coefficients of low degree (the usual ones) live in the store itself: the root finders
    // make and drop many small polynomials, and each would otherwise cost a second allocation.
    static constexpr int local_size = std::is_same<T, double>::value ? 10 : 0;
    std::array<T, local_size> local_;

    T *make_items(int n) { return n <= local_size ? local_.data() : new T[n]; }

public:
    int use_count;
    int degree;    // -1 for zero
    int capacity;  // the highest index the array holds; -1 without an array
    T *items;

    explicit coeff_store(int cap) : use_count(0), degree(-1), capacity(cap < 0 ? -1 : cap), items(nullptr) {
        if (cap >= 0)
            items = make_items(cap + 1);
    }
    // A copy of src with capacity at least min_capacity (and at least src's degree).
    coeff_store(coeff_store const &src, int min_capacity)
        : use_count(0), degree(src.degree), capacity(src.degree > min_capacity ? src.degree : min_capacity),
          items(nullptr) {
        if (capacity >= 0) {
            items = make_items(capacity + 1);
            for (int i = 0; i <= degree; ++i)
                items[i] = src.items[i];
        }
    }
    ~coeff_store() {
        if (items != local_.data())
            delete[] items;
    }
    coeff_store(coeff_store const &) = delete;
    coeff_store &operator=(coeff_store const &) = delete;

    void add_ref() { ++use_count; }
    // Deletes the storage when the last reference goes.
    void release() {
        if (--use_count <= 0)
            delete this;
    }
};

// What a holder of a store does with its slot; a null slot is zero without storage.
namespace coeff_slot {

template <class T>
void set(coeff_store<T> *&slot, coeff_store<T> *def) {
    if (def)
        def->add_ref();
    if (slot)
        slot->release();
    slot = def;
}

// Gives the holder a store of its own before it writes.
template <class T>
void unshare(coeff_store<T> *&slot) {
    if (slot && slot->use_count >= 2)
        set(slot, new coeff_store<T>(*slot, slot->degree));
}

// Drops zero leading terms.
template <class T>
void trim(coeff_store<T> *slot) {
    if (!slot)
        return;
    while (slot->degree >= 0 && slot->items[slot->degree] == 0.0)
        --slot->degree;
}

// slot += src, or slot -= src, in place; src non-zero.
template <class T>
void accumulate(coeff_store<T> *&slot, coeff_store<T> const &src, bool subtract) {
    int const da = slot ? slot->degree : -1, db = src.degree;
    int const n = da > db ? da : db;
    if (!slot)
        set(slot, new coeff_store<T>(n));
    else if (slot->capacity < n || slot->use_count >= 2)
        set(slot, new coeff_store<T>(*slot, n));
    for (int i = da + 1; i <= n; ++i)
        slot->items[i] = T(0.0);
    for (int i = 0; i <= db; ++i) {
        if (subtract)
            slot->items[i] -= src.items[i];
        else
            slot->items[i] += src.items[i];
    }
    slot->degree = n;
    trim(slot);
}

// Sets term i to v, growing the store (with three spare terms) past the degree.
template <class T>
void put(coeff_store<T> *&slot, int i, T const &v) {
    if (i < 0)
        return;
    int const deg = slot ? slot->degree : -1;
    if (i > deg) {
        if (v == 0.0)
            return;
        if (!slot || slot->use_count >= 2 || slot->capacity < i) {
            int const old_cap = slot ? slot->capacity : -1;
            int const cap = old_cap + 3 > i ? old_cap + 3 : i;
            coeff_store<T> *d = new coeff_store<T>(cap);
            for (int k = 0; k <= deg; ++k)
                d->items[k] = slot->items[k];
            d->degree = deg;
            set(slot, d);
        }
        for (int k = deg + 1; k < i; ++k)
            slot->items[k] = T(0.0);
        slot->items[i] = v;
        slot->degree = i;
        return;
    }
    unshare(slot);
    slot->items[i] = v;
    if (v == 0.0 && i == deg)
        trim(slot);
}

}  // namespace coeff_slot

// The handle both polynomial kinds are: one slot on a shared store, copied by reference, with
// the arithmetic that is the same whatever the coefficients are. A kind adds what is its own
// (evaluation, printing, the rows of a bipolynomial).
template <class T>
class coeff_holder {
protected:
    coeff_store<T> *def_;  // null for zero without storage

    coeff_holder() : def_(nullptr) {}
    explicit coeff_holder(coeff_store<T> *def) : def_(def) {
        if (def_)
            def_->add_ref();
    }
    coeff_holder(coeff_holder const &other) : coeff_holder(other.def_) {}
    coeff_holder &operator=(coeff_holder const &other) {
        coeff_slot::set(def_, other.def_);
        return *this;
    }
    ~coeff_holder() {
        if (def_)
            def_->release();
    }

    void set_def(coeff_store<T> *def) { coeff_slot::set(def_, def); }
    void make_single_ref() { coeff_slot::unshare(def_); }
    void trim() { coeff_slot::trim(def_); }

    // New stores (use count 0) made from non-zero holders.
    coeff_store<T> *negated() const {
        coeff_store<T> *r = new coeff_store<T>(def_->degree);
        for (int i = 0; i <= def_->degree; ++i)
            r->items[i] = -def_->items[i];
        r->degree = def_->degree;
        return r;
    }
    coeff_store<T> *quotient(double d) const {
        coeff_store<T> *r = new coeff_store<T>(def_->degree);
        for (int i = 0; i <= def_->degree; ++i)
            r->items[i] = def_->items[i] / d;
        r->degree = def_->degree;
        return r;
    }
    // The derivative, trimmed; degree at least 1.
    coeff_store<T> *derived() const {
        int const d = def_->degree;
        coeff_store<T> *r = new coeff_store<T>(d - 1);
        for (int i = 1; i <= d; ++i)
            r->items[i - 1] = def_->items[i] * T((double)i);
        r->degree = d - 1;
        coeff_slot::trim(r);
        return r;
    }
    // The integral from 0, not trimmed.
    coeff_store<T> *integrated() const {
        int const d = def_->degree;
        coeff_store<T> *r = new coeff_store<T>(d + 1);
        r->items[0] = T(0.0);
        for (int i = 0; i <= d; ++i)
            r->items[i + 1] = def_->items[i] / (double)(i + 1);
        r->degree = d + 1;
        return r;
    }
    // a + b or a - b, trimmed.
    static coeff_store<T> *sum(coeff_holder const &a, coeff_holder const &b, bool subtract) {
        int const n = a.def_->degree > b.def_->degree ? a.def_->degree : b.def_->degree;
        coeff_store<T> *r = new coeff_store<T>(*a.def_, n);
        coeff_slot::accumulate(r, *b.def_, subtract);
        return r;
    }
    // a b, not trimmed.
    static coeff_store<T> *product(coeff_holder const &a, coeff_holder const &b) {
        int const da = a.def_->degree, db = b.def_->degree;
        coeff_store<T> *r = new coeff_store<T>(da + db);
        T const *pa = a.def_->items, *pb = b.def_->items;
        T *c = r->items;
        for (int k = 0; k <= da + db; ++k)
            c[k] = T(0.0);
        for (int i = 0; i <= da; ++i)
            for (int j = 0; j <= db; ++j)
                c[i + j] += pa[i] * pb[j];
        r->degree = da + db;
        return r;
    }

    // this *= q where no product is needed (this or q zero, q a constant); false otherwise.
    bool multiply_by_constant(coeff_holder const &q) {
        if (is_zero())
            return true;
        if (q.is_zero()) {
            make_single_ref();
            def_->degree = -1;
            return true;
        }
        if (q.def_->degree >= 1)
            return false;
        T const c = q.def_->items[0];
        if (c == 1.0)
            return true;
        make_single_ref();
        for (int i = 0; i <= def_->degree; ++i)
            def_->items[i] *= c;
        return true;
    }
    void divide_in_place(double d) {
        if (d == 1 || is_zero())
            return;
        make_single_ref();
        for (int i = 0; i <= def_->degree; ++i)
            def_->items[i] /= d;
    }

public:
    bool is_zero() const { return !def_ || def_->degree < 0; }
    // References held on the storage (0 without storage), to see sharing.
    int use_count() const { return def_ ? def_->use_count : 0; }
};
