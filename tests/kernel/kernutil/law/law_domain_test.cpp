// Domains of laws.

#include <gtest/gtest.h>

#include <string>

#include "kernel/kernutil/law/law_domain.h"

// Builds a domain by default, from an array of intervals, and from one interval with a topology,
// then reads back bounds, text and points. One variable serves all three, so each domain is
// destroyed before the next is made, while texts are freed with delete[].
TEST(LawDomain, Constructions) {
    law_domain *d = new law_domain();
    EXPECT_EQ(d->dim(), 1);
    EXPECT_FALSE(d->bounded_below());
    EXPECT_FALSE(d->bounded_above());
    EXPECT_FALSE(d->finite());
    d->set_dim(3);
    EXPECT_EQ(d->dim(), 3);
    EXPECT_FALSE(d->bounded_below());
    d->destroy();

    interval two[2] = {interval(0.0, 1.0), interval(2.0, 3.0)};
    d = new law_domain(two, 2, nullptr);
    // No topologies were handed in, and both inputs answer 2.
    EXPECT_EQ(d->topology(0), 2);
    EXPECT_EQ(d->topology(1), 2);
    EXPECT_EQ(d->greatest_lower_bound(1), 2.0);
    EXPECT_EQ(d->least_upper_bound(1), 3.0);
    EXPECT_TRUE(d->finite());
    char *text = d->string();
    EXPECT_EQ(std::string(text), "0.000000 1.000000 2.000000 3.000000\n");
    delete[] text;
    double pts[2] = {0.25, 0.5};
    int kinds[2] = {1, 2};
    d->set_points(2, pts, kinds);
    EXPECT_EQ(d->point_count(), 2);
    EXPECT_EQ(d->points()[1], 0.5);
    EXPECT_EQ(d->point_kinds()[0], 1);
    d->destroy();

    d = new law_domain(interval(-1.0, 4.0), 5);
    EXPECT_EQ(d->topology(0), 5);
    text = d->string();
    EXPECT_EQ(std::string(text), "-1.000000 4.000000\n");
    delete[] text;
    d->destroy();
}
