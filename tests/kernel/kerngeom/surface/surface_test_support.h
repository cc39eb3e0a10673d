#pragma once
// Support for the surface tests: numerical code runs inside error handling (floating-point traps
// on, as in production), errors are caught by a local trap and looked up by identifier, saved
// records go to scratch files in text or binary form, and small test kinds stand in for surfaces
// whose ranges or derivatives are known.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>

#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/file_interface.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/support/geometry_fixture.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace surface_test {

using obri_test::error_number;
using obri_test::expect_near;
using obri_test::trapped;
using obri_test::warnings_of;
using obri_test::written;

inline int surface_error(char const *ident) { return error_number("kernel/kerngeom/surface", ident); }

inline void set_versions(int v) { obri_test::set_save_versions(v); }

enum class form { text, binary };

// A save file in a scratch file, text or binary: write, then read back from the start.
class save_file : public obri_test::scratch_save_file {
public:
    explicit save_file(form f = form::text) : scratch_save_file(f == form::binary) {}
};

// Surface tests run inside error handling and leave the stream layer, the interrupt checker
// and the poll counter as they found them.
class SurfaceTest : public obri_test::GeometryTest {
protected:
    void TearDown() override {
        surface_evaluator_poll_count = 0;
        GeometryTest::TearDown();
    }
};

// A test kind: every pure operation answers something plain; evaluation is left to subclasses.
class plain_test_surface : public surface {
public:
    using surface::eval_prin_curv;
    using surface::point_perp;
    using surface::point_prin_curv;
    surface &operator*=(transf const &) override { return *this; }
    surface &negate() override { return *this; }
    unit_vector point_normal(position const &, par_pos const &) const override { return z_axis; }
    void point_prin_curv(position const &, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                         par_pos const &) const override {
        dir1 = x_axis;
        dir2 = y_axis;
        cur1 = 0.0;
        cur2 = 0.0;
    }
    void point_perp(position const &, position &, unit_vector &, surf_princurv &, par_pos const &,
                    par_pos &) const override {}
    int test_point_tol(position const &, double, par_pos const &, par_pos &) const override { return 0; }
    int type() const override { return 9001; }
    char const *type_name() const override { return "test_surface"; }
    void save() const override {}
    void debug(char const *, FILE *) const override {}
};

// Natural u range [-10, 10] when open; u periodic with period 2π when periodic. v is unbounded.
class ranged_test_surface : public plain_test_surface {
    int periodic_;

public:
    explicit ranged_test_surface(int periodic) : periodic_(periodic) {}
    surface *make_copy() const override { return new ranged_test_surface(*this); }
    void eval(par_pos const &uv, position &pos, vector *, vector *) const override {
        if (!is_null_ref(pos))
            pos = position(uv.u, uv.v, 0.0);
    }
    int periodic_u() const override { return periodic_ && !subset_range.u_range().finite(); }
    double param_period_u() const override { return periodic_u() ? TWO_PI : 0.0; }
    interval param_range_u(box const &) const override {
        if (subset_range.u_range().finite())
            return subset_range.u_range();
        return periodic_ ? interval(0.0, TWO_PI) : interval(-10.0, 10.0);
    }
    interval param_range_v(box const &) const override { return subset_range.v_range(); }
};

}  // namespace surface_test
