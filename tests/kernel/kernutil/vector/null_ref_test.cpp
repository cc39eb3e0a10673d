// The null reference: one sentinel per type, asked by address (DESIGN, "The null reference").

#include <gtest/gtest.h>

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

namespace {

// A callee with an omitted reference argument, the way the interfaces write them.
template <class T>
bool omitted(T const &r = NULL_REF) {
    return is_null_ref(r);
}

template <class T>
void expect_sentinel(T const &real) {
    T const &a = NULL_REF;
    T const &b = NULL_REF;
    EXPECT_TRUE(is_null_ref(a));
    EXPECT_EQ(&a, &b);  // one object
    EXPECT_EQ(&a, &null_ref_object<T>());
    EXPECT_TRUE(omitted<T>());
    EXPECT_FALSE(omitted<T>(real));
    EXPECT_FALSE(is_null_ref(real));
    T copy = a;  // a copy is a real object
    EXPECT_FALSE(is_null_ref(copy));
}

TEST(NullRef, OneSentinelPerType) {
    expect_sentinel(interval(0, 1));
    expect_sentinel(box());
    expect_sentinel(par_box());
    expect_sentinel(transf());
    expect_sentinel(matrix(x_axis, y_axis, z_axis));
    expect_sentinel(position(1, 2, 3));
    expect_sentinel(vector(1, 2, 3));
    expect_sentinel(x_axis);
    expect_sentinel(par_pos(1, 2));
    expect_sentinel(par_vec(1, 2));
    expect_sentinel(par_dir(1, 0));
    expect_sentinel(parameter(1));
    expect_sentinel(2.0);
    expect_sentinel(3);
    // Sentinels of different types are different objects.
    EXPECT_NE((void const *)&null_ref_object<vector>(), (void const *)&null_ref_object<unit_vector>());
}

TEST(NullRef, WritableReferences) {
    // An omitted output argument: the callee tests before writing.
    auto out = [](double &r = NULL_REF) {
        if (is_null_ref(r))
            return false;
        r = 7;
        return true;
    };
    double d = 0;
    EXPECT_TRUE(out(d));
    EXPECT_EQ(d, 7);
    EXPECT_FALSE(out());
    EXPECT_EQ(null_ref_object<double>(), 0);
}

TEST(NullRef, ReturnedWhereThereIsNothingToReturn) {
    auto find = [](bool found, interval const &i) -> interval const & {
        if (found)
            return i;
        return NULL_REF;
    };
    interval i(0, 1);
    EXPECT_FALSE(is_null_ref(find(true, i)));
    EXPECT_TRUE(is_null_ref(find(false, i)));
}

TEST(NullRef, SentinelValuesAreTheUnboundedRegionAndTheIdentity) {
    interval const &i = NULL_REF;
    EXPECT_TRUE(i.infinite());
    box const &b = NULL_REF;
    EXPECT_TRUE(b.x_range().infinite());
    par_box const &p = NULL_REF;
    EXPECT_TRUE(p.v_range().infinite());
    transf const &t = NULL_REF;
    EXPECT_EQ(t.identity(), 1);
    EXPECT_TRUE(t == transf());
}

}  // namespace
