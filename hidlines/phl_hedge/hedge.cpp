#include "hidlines/phl_func/phl_utils.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/curve.h"

namespace {

constinit HEDGE *first_hedge = nullptr;
constinit HEDGE *last_hedge = nullptr;
constinit int hedge_count = 0;

transf const &transform_of(BODY const *b) {
    TRANSFORM *t = b ? b->transform() : nullptr;
    return t ? t->transform() : NULL_REF;
}

}  // namespace

HEDGE::HEDGE(FACE *f, EDGE *e, ENODE *start, ENODE *end)
    : next(nullptr), body(nullptr), face(f), edge(e), number(hedge_count), curve(nullptr), sedge(nullptr) {
    body = f ? Phl_Utils::BodyOfEntity(f) : Phl_Utils::BodyOfEdge(e);
    if (e && e->geometry())
        curve = f ? e->geometry()->trans_curve() : e->geometry()->trans_curve(transform_of(body));
    if (last_hedge)
        last_hedge->next = this;
    else
        first_hedge = this;
    last_hedge = this;
    ++hedge_count;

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

HEDGE *first_hedge_of_list() { return first_hedge; }
HEDGE *last_hedge_of_list() { return last_hedge; }
int number_of_hedges() { return hedge_count; }

HEDGE *hedge_with_number(int n) {
    for (HEDGE *h = first_hedge; h; h = h->next)
        if (h->number == n)
            return h;
    return nullptr;
}

void delete_list_of_hedges() {
    for (HEDGE *h = first_hedge; h; h = h->next) {
        delete h->curve;
        h->curve = nullptr;
    }
    first_hedge = nullptr;
    last_hedge = nullptr;
    hedge_count = 0;
}

PART_OF_HEDGE::PART_OF_HEDGE(SEDGE *s)
    : next(nullptr), sedge(s), inter(nullptr), u_start(s->u_start), u_end(s->u_end), jump(0), visibility(0) {}
