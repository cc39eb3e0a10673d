/*
 * Checks that three calculator registries follow the same rules of precedence and lifetime. An
 * entry's constructor makes its routine the answer for one surface type, a later entry under that
 * key hides it, and a destructor brings back whatever was found before. The test body is written
 * once and run over three adapters, which supply the entry type, the function type and the lookup.
 * Nested scopes set the order in which entries die.
 */
#include <gtest/gtest.h>

#include <memory>

#include "intersct/kernbody/faceprop/facearea_calculator.h"
#include "intersct/kernbody/massprop/massprop_calculator.h"
#include "intersct/kerndata/ptinface/ptinface_calculator.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"

namespace {

// The three registries of containment and properties, keyed by surface type alike. The mass and
// area routines are only stored and compared here, never called.
void routine_a() {}
void routine_b() {}

template <class Entry, class Fn, Fn (*find)(surface const &)>
struct registry {
    using entry = Entry;
    using function = Fn;
    static Fn lookup(surface const &s) { return find(s); }
    // The cast pointers serve as two distinct values of the registry's own function type; calling
    // one through that type would be undefined.
    static Fn as_function(void (*f)()) { return reinterpret_cast<Fn>(f); }
};

using ptinface_registry = registry<ptinface_calculator, ptinface_function, find_ptinface_function>;
using massprop_registry = registry<massprop_calculator, massprop_function, find_massprop_function>;
using facearea_registry = registry<facearea_calculator, facearea_function, find_facearea_function>;

template <class R>
class CalculatorRegistry : public ::testing::Test {};

using registries = ::testing::Types<ptinface_registry, massprop_registry, facearea_registry>;
TYPED_TEST_SUITE(CalculatorRegistry, registries);

TYPED_TEST(CalculatorRegistry, KeyedBySurfaceType) {
    using R = TypeParam;
    plane const flat(position(0, 0, 0), unit_vector(0, 0, 1));
    sphere const ball(position(0, 0, 0), 2.0);
    auto const a = R::as_function(routine_a), b = R::as_function(routine_b);
    // The entries below use the literal key 1, so the checks mean something only if the plane
    // reports that type.
    ASSERT_EQ(flat.type(), 1);

    EXPECT_EQ(R::lookup(NULL_REF), nullptr);
    // A routine for planes may already be registered, so the starting answer is kept and compared
    // at the end, not taken to be null.
    auto const before = R::lookup(flat);
    {
        auto first = std::make_unique<typename R::entry>(1, a);
        EXPECT_EQ(R::lookup(flat), a);
        EXPECT_NE(R::lookup(ball), a) << "registered under the plane's key only";
        EXPECT_EQ(R::lookup(NULL_REF), nullptr);
        {
            typename R::entry const second(1, b);
            EXPECT_EQ(R::lookup(flat), b) << "the later entry wins";
        }
        EXPECT_EQ(R::lookup(flat), a) << "destroying the later entry unlinks it";
    }
    EXPECT_EQ(R::lookup(flat), before) << "destroying the entry unlinks it";
}

}  // namespace
