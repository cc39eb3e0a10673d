#include "facemover/api/lop_scribe.h"

#include <memory>

#include "facemover/api/lop_pcurve.h"
#include "intersct/kerndata/makeint/cross_surface.h"
#include "intersct/kernint/intsfsf/split_points.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/closed_forms.h"
#include "kernel/kerngeom/splsur/ortho_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/boolkit/face_int_attrib.h"
#include "outside/boolkit/imprint.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {

BODY *body_of(FACE *f) {
    SHELL *s = f->shell();
    LUMP *l = s ? s->lump() : nullptr;
    return l ? l->body() : nullptr;
}

// The tool body around the cross surface: one forward face without loops, each level
// bounded by the region, with a copy of the blank's transform.
BODY *tool_body(surface const &s, box const &region, TRANSFORM const *placement) {
    FACE *f = new FACE(nullptr, nullptr, make_surface(s), 0);
    SHELL *sh = new SHELL(f, nullptr, nullptr);
    LUMP *l = new LUMP(sh, nullptr);
    BODY *b = new BODY(l);
    f->set_bound(new box(region));
    sh->set_bound(new box(region));
    l->set_bound(new box(region));
    b->set_bound(new box(region));
    if (placement)
        b->set_transform(new TRANSFORM(placement->transform()));
    return b;
}

// Every topology entity of the one-face tool body.
void lose_tool_body(BODY *b) {
    LUMP *l = b->lump();
    SHELL *s = l ? l->shell() : nullptr;
    FACE *f = s ? s->face() : nullptr;
    if (f)
        f->lose();
    if (s)
        s->lose();
    if (l)
        l->lose();
    b->lose();
}

bool inside(box const &b, position const &p) {
    position const lo = b.low(), hi = b.high();
    return p.x() >= lo.x() - resabs && p.x() <= hi.x() + resabs && p.y() >= lo.y() - resabs &&
           p.y() <= hi.y() + resabs && p.z() >= lo.z() - resabs && p.z() <= hi.z() + resabs;
}

// The end of a run of samples inside the box, between an inside and an outside parameter.
double run_end(curve const &c, box const &b, double in, double out) {
    for (int k = 0; k < 60; ++k) {
        double const m = 0.5 * (in + out);
        (inside(b, c.eval_position(m)) ? in : out) = m;
    }
    return in;
}

// The range of the curve inside the box: the longest run of samples inside, its ends found by
// bisection. The curve's own answer for a box may be its whole range (a circle answers its
// period), which would leave the curve running outside the region.
interval range_in_box(curve const &c, interval const &r, box const &b) {
    int const n = 256;
    double const h = r.length() / n;
    int best_lo = -1, best_hi = -1, lo = -1;
    for (int k = 0; k <= n + 1; ++k) {
        bool const in = k <= n && inside(b, c.eval_position(r.start_pt() + k * h));
        if (in && lo < 0)
            lo = k;
        if (!in && lo >= 0) {
            if (best_lo < 0 || k - 1 - lo > best_hi - best_lo) {
                best_lo = lo;
                best_hi = k - 1;
            }
            lo = -1;
        }
    }
    if (best_lo < 0 || (best_lo == 0 && best_hi == n))
        return r;
    double const t0 = r.start_pt() + best_lo * h, t1 = r.start_pt() + best_hi * h;
    double const a = best_lo > 0 ? run_end(c, b, t0, t0 - h) : t0;
    double const e = best_hi < n ? run_end(c, b, t1, t1 + h) : t1;
    return interval(a, e);
}

}  // namespace

int lop_scribe(FACE *face, curve *cur_in, box const &region, int in_body_space) {
    volatile int result = 0;
    // What the scribe owns on the way: freed on an error, which is then raised again.
    EXCEPTION_BEGIN
        std::unique_ptr<curve> cur(cur_in);
        std::unique_ptr<surface> copy;
        std::unique_ptr<pcurve> pc;
        std::unique_ptr<surface> cross;
        surf_surf_int *records = nullptr;
        BODY *tool = nullptr;
    EXCEPTION_TRY
        BODY *blank = body_of(face);
        TRANSFORM const *placement = blank ? blank->transform() : nullptr;
        if (placement && !in_body_space)
            *cur *= placement->transform().inverse();

        interval const range = range_in_box(*cur, cur->param_range(region), region);
        if (!cur->periodic() || cur->param_period() - resnor >= range.length())
            cur->limit(range);

        copy.reset(face->geometry()->equation().make_copy());
        if (face->sense())
            copy->negate();
        pc.reset(new pcurve(*cur, *copy, resfit));

        cross.reset(cross_surface(*cur, *copy, *pc));
        if (cross && dynamic_cast<stripc const *>(cross.get())) {
            bs2_curve b2 = bs2_curve_copy(pc->cur());
            if (pc->reversed())
                bs2_curve_reverse(b2);
            interval const whole = cur->param_range();
            spl_sur *def = new ortho_spl_sur(copy.get(), cur.get(), b2, whole, interval(-1.0, 1.0), CLOSURE_UNSET, 1);
            bs2_curve_delete(b2);
            cross.reset(new spline(def));
        }
        if (cross) {
            double const t0 = cur->param_range().start_pt();
            position P;
            vector D;
            cur->eval(t0, P, D);
            // The imprint reads the record's direction (the negated curve's) with the tool's
            // normal n and the face's normal m so that (m x n) . d > 0 runs inside the face.
            if (((copy->point_normal(P) * cross->point_normal(P)) % D) > 0.0)
                cross->negate();

            tool = tool_body(*cross, region, placement);
            zk_boolean_start(tool, blank);

            cur->negate();
            records = new surf_surf_int(cur.release(), nullptr, nullptr, nullptr);
            if (cross->parametric())
                records->pcurve1 = new pcurve(*records->int_curve, *cross, resfit);
            if (copy->parametric())
                records->pcurve2 = new pcurve(*records->int_curve, *copy, resfit);
            records = construct_split_points(records, region);
            if (records) {
                FACE *tool_face = tool->lump()->shell()->face();
                new ATTRIB_FACEINT(tool_face, face, records);
                records = nullptr;
                FACE *tools[1] = {tool_face};
                FACE *blanks[1] = {face};
                zk_selectively_intersect(1, tools, blanks);
                result = zk_imprint_complete(tool, blank);
                for (LOOP *l = face->loop(); l; l = l->next()) {
                    COEDGE *c = l->start();
                    if (c == nullptr)
                        continue;
                    do {
                        check_pcurve(c, 1, 1);
                        c = c->next();
                    } while (c && c != l->start());
                }
            }
        }
    EXCEPTION_CATCH(true)
        // The tool body goes once the imprint is done (or given up); the records not handed
        // to it go with their curve.
        while (records) {
            surf_surf_int *next = records->next;
            delete records;
            records = next;
        }
        if (tool)
            lose_tool_body(tool);
    EXCEPTION_END
    return result;
}
