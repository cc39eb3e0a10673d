// What the four swept kinds (tube, pipe, revolution, sum) share: every evaluation entry polls
// the interrupt check, and damaged saved records restore with an error or a usable surface,
// never a fault or a leak.

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"
#include "kernel/kerngeom/splsur/rot_spl_sur.h"
#include "kernel/kerngeom/splsur/sum_spl_sur.h"
#include "kernel/kerngeom/splsur/tube_spl_sur.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/spline/bs3_surface_make_pipe.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace splsur_test;

// Builds one small surface of each swept kind and runs them all through the same two tests, by way
// of a table of names and makers. The first test arms a global interrupt checker that raises and
// expects each evaluation entry to stop with that error. The second saves a surface as text, cuts
// or alters the text, and restores each damaged record inside trapped, where a surface that does
// come back must still answer its enquiries.
ellipse circle4() { return ellipse(position(0, 0, 0), z_axis, vector(4, 0, 0), 1.0); }
ellipse guide6() { return ellipse(position(0, 0, 0), z_axis, vector(6, 0, 0), 1.0); }

// The tube is handed its approximation together with the error reached, while the pipe below is
// given only the defining data. Both stop at 6.0 in v, short of the full turn of 2 pi, so neither
// closes.
spl_sur *make_tube() {
    std::unique_ptr<curve> arc(circle4().subset(interval(0.3, 2.9)));
    double err = 0.0;
    bs3_surface approx = bs3_surface_make_pipe(0.5, *arc, guide6(), interval(0, 6.0), 1e-4, err);
    return new tube_spl_sur(0.5, arc.get(), approx, err);
}
spl_sur *make_pipe() {
    std::unique_ptr<curve> arc(circle4().subset(interval(0.3, 2.9)));
    return new pipe_spl_sur(0.5, *arc, guide6(), interval(0, 6.0));
}
spl_sur *make_rot() {
    // A circle of radius 1 in the xz plane, centred 3 from the axis: it stays at least 2 away from
    // the z axis, so the revolved surface has no pole.
    ellipse const profile(position(3, 0, 0), unit_vector(0, -1, 0), vector(1, 0, 0), 1.0);
    return new rot_spl_sur(profile, position(0, 0, 0), z_axis, NULL_REF, interval(0, 2));
}
spl_sur *make_sum() {
    return new sum_spl_sur(circle4(), straight(position(0, 0, 0), z_axis), NULL_REF, interval(0, 2));
}

// The name is also the tag in the saved record, which the damage test searches for. make returns a
// new surface that the caller must own.
struct kind {
    char const *name;
    spl_sur *(*make)();
};
kind const kinds[] = {{"tubesur", make_tube}, {"pipesur", make_pipe}, {"rotsur", make_rot}, {"sumsur", make_sum}};

// Raises for this one name alone, so a trapped SIGINT_FAULT shows that the surface evaluators'
// poll ran and not some other one.
void raising_surface_check(char const *name) {
    if (name != nullptr && strcmp(name, "surface_evaluator") == 0)
        sys_error(SIGINT_FAULT);
}

class SweptTest : public SplsurTest {};

TEST_F(SweptTest, EveryEvaluatorPollsTheInterruptCheck) {
    using entry = std::function<void(spl_sur const &, par_pos const &)>;
    struct entry_case {
        char const *what;
        entry call;
    } const entries[] = {
        {"evaluate", [](spl_sur const &s, par_pos const &uv) { s.evaluate(uv, NULL_REF); }},
        {"evaluate_iter", [](spl_sur const &s, par_pos const &uv) { s.evaluate_iter(uv, nullptr, NULL_REF); }},
        {"eval", [](spl_sur const &s, par_pos const &uv) { s.eval_position(uv); }},
        {"eval_prin_curv",
         [](spl_sur const &s, par_pos const &uv) {
             unit_vector d1, d2;
             double k1, k2;
             s.eval_prin_curv(uv, d1, k1, d2, k2);
         }},
        {"param", [](spl_sur const &s, par_pos const &uv) { s.param(s.eval_position(uv) + vector(0, 0, 0.01)); }},
    };
    for (kind const &k : kinds) {
        spline hold(k.make());
        spl_sur const &s = *hold.get_spl_sur();
        par_box const range = bs3_surface_range(s.sur());
        par_pos const uv(range.u_range().mid_pt(), range.v_range().mid_pt());
        for (entry_case const &e : entries) {
            SCOPED_TRACE(std::string(k.name) + " " + e.what);
            // The position for param is found before the poll is armed.
            std::function<void()> run = [&] { e.call(s, uv); };
            // Declared outside the branch because run refers to it later. Evaluated inside the
            // trapped call, the position would raise first and prove nothing about param.
            position P;
            if (strcmp(e.what, "param") == 0) {
                P = s.eval_position(uv) + vector(0, 0, 0.01);
                run = [&] { s.param(P); };
            }
            set_obri_interrupt_checker(raising_surface_check);
            // The count starts high so that a single call reaches the check.
            surface_evaluator_poll_count = 1001;
            EXPECT_EQ(trapped(run), SIGINT_FAULT);
            // Both globals are put back before the next entry, whose position for param is
            // evaluated outside trapped, where nothing would catch the error.
            set_obri_interrupt_checker(nullptr);
            surface_evaluator_poll_count = 0;
        }
    }
}

TEST_F(SweptTest, DamagedRecordsRestoreWithAnErrorOrAUsableSurface) {
    for (kind const &k : kinds) {
        SCOPED_TRACE(k.name);
        spline hold(k.make());
        std::string const good = saved_text(300, [&] { save_subtype(hold.get_spl_sur()); });
        ASSERT_NE(good.find(k.name), std::string::npos);
        {
            set_versions(300);
            text_reader f(good);
            spline back = restored_definition();
            ASSERT_NE(back.get_spl_sur(), nullptr);
            // A pipe refits at another tolerance, so its zero-u curve differs: not compared.
            if (strcmp(k.name, "pipesur") != 0) {
                EXPECT_TRUE(*back.get_spl_sur() == *hold.get_spl_sur()) << k.name;
            }
        }
        int refused = 0;
        // Cuts at many places, and numbers made huge, negative or out of order.
        std::string damaged[64];
        int n = 0;
        // Makes 24 cuts, from 1/25 to 24/25 of the record. With up to 12 altered numbers that
        // fills at most 36 of the 64 places.
        for (int i = 1; i <= 24 && n < 40; ++i)
            damaged[n++] = good.substr(0, good.size() * (size_t)i / 25);
        for (char const *swap : {"1e300 ", "-7 ", "0 ", "nan "}) {
            // Replace the first number after the name by swap, then the third.
            for (int which : {1, 3, 6}) {
                std::string d = good;
                size_t at = d.find(k.name) + strlen(k.name);
                for (int w = 0; w < which && at != std::string::npos; ++w)
                    at = d.find(' ', at + 1);
                if (at == std::string::npos || n >= 64)
                    continue;
                size_t const end = d.find(' ', at + 1);
                if (end == std::string::npos)
                    continue;
                // The length end - at covers the old text and the space after it, because each
                // swap brings its own space: with at = 10 and end = 14, characters 11 to 14 go.
                d.replace(at + 1, end - at, swap);
                damaged[n++] = d;
            }
        }
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            set_versions(300);
            text_reader f(damaged[i]);
            int const got = trapped([&] {
                spline back = restored_definition();
                spl_sur const *r = back.get_spl_sur();
                if (r == nullptr || r->sur() == nullptr)
                    return;
                // What was made answers its enquiries.
                par_box const range = bs3_surface_range(r->sur());
                par_pos const uv(range.u_range().mid_pt(), range.v_range().mid_pt());
                r->eval_position(uv);
                r->bound();
                r->normal_cone();
            });
            // A restore that gives no surface without raising also passes, but does not count as
            // refused.
            refused += got != 0 ? 1 : 0;
            // Entries from one damaged record must not be there for the next one to refer to.
            empty_subtype_io_table();
        }
        // Most cuts end the record early.
        EXPECT_GT(refused, 0);
    }
}

}  // namespace
