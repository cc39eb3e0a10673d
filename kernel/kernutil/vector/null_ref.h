#pragma once
// The null reference: an omitted reference argument.
//
// A reference at address 0 would be undefined in C++ (and compilers fold `&r == 0` to false),
// so OBRI keeps the meaning of an omitted reference with
// one static sentinel object per type instead: NULL_REF converts to a reference to the sentinel
// of whatever type is asked for, and a callee asks is_null_ref(r), an address comparison.
//
//   void f(interval const &range = NULL_REF);   ... if (is_null_ref(range)) ...
//
// Each type that may be passed as NULL_REF declares, in its own header,
//   template <> T &null_ref_object<T>();
// and defines that specialisation once, out of line, in a .cpp of the library that owns T (one
// object, one definition, never in a header). A type without a sentinel fails at link time.
// No reference is ever formed from a null pointer.
//
// The sentinels of interval, box and par_box hold the unbounded region (infinite intervals),
// that of transf the identity, so code that reads one by mistake still sees a sound value.
// Nothing may write to a sentinel: callees test is_null_ref before writing through a
// reference that may be omitted.

#include <memory>

// The sentinel of type T (specialised per type, defined out of line).
template <class T>
T &null_ref_object();

// True when r is the sentinel of T, that is when the caller passed NULL_REF. The sentinel's
// address is asked for once per type and library and kept (a copy of an address, not a second
// sentinel), so that the test is a comparison, not a call through the symbol table.
template <class T>
inline bool is_null_ref(T const &r) {
    static T const *const sentinel = std::addressof(null_ref_object<T>());
    return std::addressof(r) == sentinel;
}

// The null object passed for an omitted reference argument.
struct null_ref_t {
    template <class T>
    operator T const &() const {
        return null_ref_object<T>();
    }
    template <class T>
    operator T &() const {
        return null_ref_object<T>();
    }
};

extern null_ref_t const NULL_REF;

// Sentinels of the built-in types (defined in null_ref.cpp).
template <>
double &null_ref_object<double>();
template <>
int &null_ref_object<int>();
