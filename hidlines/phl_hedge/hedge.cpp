#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_func/phl_utils.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

constinit phl_record_list<HEDGE> hedges;

transf const &transform_of(BODY const *b) {
    TRANSFORM *t = b ? b->transform() : nullptr;
    return t ? t->transform() : NULL_REF;
}

}  // namespace

HEDGE::HEDGE(FACE *f, EDGE *e, ENODE *start, ENODE *end)
    : next(nullptr), body(nullptr), face(f), edge(e), number(hedges.count), curve(nullptr), sedge(nullptr) {
    body = f ? Phl_Utils::BodyOfEntity(f) : Phl_Utils::BodyOfEdge(e);
    if (e && e->geometry())
        curve = f ? e->geometry()->trans_curve() : e->geometry()->trans_curve(transform_of(body));
    hedges.append(this);

    sedge = new SEDGE(this);
    if (e && e->sense() == 1) {
        sedge->node_start = end;
        sedge->node_end = start;
        sedge->u_start = -e->end_param();
        sedge->u_end = -e->start_param();
    } else {
        sedge->node_start = start;
        sedge->node_end = end;
        if (e) {
            sedge->u_start = e->start_param();
            sedge->u_end = e->end_param();
        }
    }
}

HEDGE *first_hedge_of_list() { return hedges.first; }
HEDGE *last_hedge_of_list() { return hedges.last; }
int number_of_hedges() { return hedges.count; }

HEDGE *hedge_with_number(int n) {
    for (HEDGE *h = hedges.first; h; h = h->next)
        if (h->number == n)
            return h;
    return nullptr;
}

void delete_list_of_hedges() { hedges.clear(&HEDGE::curve); }

PART_OF_HEDGE::PART_OF_HEDGE(SEDGE *s)
    : next(nullptr), sedge(s), inter(nullptr), u_start(s->u_start), u_end(s->u_end), jump(0), visibility(0) {}

unit_vector HEDGE::tangent(::position const &p) const {
    return curve ? curve->point_direction(p) : unit_vector(0.0, 0.0, 0.0);
}

unit_vector HEDGE::tangent(double t) const {
    return curve ? curve->eval_direction(t, 0, get_phl_evaluation_flag()) : unit_vector(0.0, 0.0, 0.0);
}

int HEDGE::test_point(::position const &p, parameter const &guess, parameter &actual) const {
    if (curve == nullptr)
        return 0;
    int result = 0;
    bool raised = false;
    error_begin();
    EXCEPTION_BEGIN
    EXCEPTION_TRY
    OBRIExceptionCheck("API");
    result = curve->test_point(p, guess, actual);
    EXCEPTION_CATCH(false)
    raised = true;
    EXCEPTION_END_NO_RESIGNAL
    }
    error_end();
    if (!raised)
        return result;
    obri_fprintf(debug_file_ptr, "in HEDGE::test_point we had a problem at \n");
    return 0;
}

void HEDGE::part(parameter t, ENODE *node) {
    for (SEDGE *s = sedge; s; s = s->next_of_hedge)
        if (s->u_start + resabs < t && t < s->u_end - resabs) {
            s->part(t, node);
            return;
        }
}

void PART_OF_HEDGE::part(INTER_OF_SEDGE *crossing) {
    if (crossing == nullptr)
        return;
    inter = crossing;
    PART_OF_HEDGE *rest = new PART_OF_HEDGE(sedge);
    rest->u_start = crossing->u;
    rest->u_end = u_end;
    rest->jump = jump;
    rest->next = next;
    next = rest;
    u_end = crossing->u;

    jump = jump_at(sedge, u_end, crossing->other, crossing->u_other);
}

int PART_OF_HEDGE::jump_at(SEDGE const *line, double u, SEDGE const *outline, double u_other) {
    // The outline sum's sign says on which side of the outline's curve the hiding faces lie;
    // passing behind it changes the count by one, whatever the sum.
    int const sum = outline ? outline->silhouette : 0;
    int const s = sum > 0 ? 1 : sum < 0 ? -1 : 0;
    ::curve const *mine = line && line->hedge ? line->hedge->curve : nullptr;
    ::curve const *theirs = outline && outline->hedge ? outline->hedge->curve : nullptr;
    if (mine == nullptr || theirs == nullptr)
        return 0;
    int const approx = get_phl_evaluation_flag();
    ::position const p = mine->eval_position(u, 0, approx);
    unit_vector const t2 = theirs->eval_direction(u_other, 0, approx);
    unit_vector const t1 = mine->eval_direction(u, 0, approx);
    unit_vector const v = direction_to_the_eye(p);
    double const m = (t2 * t1) % v;
    if (m > 0.001)
        return s;
    if (m < -0.001)
        return -s;
    // Two edges' pictures crossing at a small angle (the end circles of a band seen near its
    // axis, 1e-4 apart in the picture) still cross one way: where both tangents show in the
    // picture and the angle is well above rounding, its sign says which. (Not so for an
    // outline made in the view, which turns back at its cusps.)
    vector const p1 = t1 - (t1 % v) * v, p2 = t2 - (t2 % v) * v;
    bool const edges = !line->hedge->face && !outline->hedge->face;
    if (edges && p1 % p1 > 1e-4 && p2 % p2 > 1e-4 && fabs(m) > 1e-9)
        return m > 0 ? s : -s;
    return t1 % v < 0.0 ? s : -s;
}
