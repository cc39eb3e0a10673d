/*
 * Joins two sheet bodies by matching their unpartnered coedges, moving the second body's faces
 * into the first and merging the matched edges. The matching phase only reads the model and
 * collects pairs, and every refusal made here falls in that phase. The changing phase then depends
 * on its order: common frame, faces moved, emptied containers discarded, pairs made partners. The
 * API function wraps this so that an error comes back as an outcome.
 */
#include "outside/boolkit/stitch.h"

#include <utility>
#include <vector>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/entity_transform.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/boolkit/boolkit_errmod.h"
#include "outside/boolkit/partners.h"

namespace {

// Returns a snapshot, so a caller can relink the faces while going through it.
std::vector<FACE *> faces_of(BODY *b) {
    std::vector<FACE *> out;
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *s = l->shell(); s; s = s->next())
            for (FACE *f = s->face_list(); f; f = f->next_in_list())
                out.push_back(f);
    return out;
}

std::vector<COEDGE *> free_coedges(BODY *b) {
    std::vector<COEDGE *> out;
    for (FACE *f : faces_of(b))
        for (LOOP *l = f->loop(); l; l = l->next())
            for (COEDGE *c = l->start(); c; c = c->next() == l->start() ? nullptr : c->next())
                if (c->partner() == nullptr && c->edge())
                    out.push_back(c);
    return out;
}

// A body without a transform counts as placed by the identity.
transf placement(BODY *b) {
    TRANSFORM *t = b->transform();
    return t ? t->transform() : transf();
}

// A second body with wires is refused, as only its faces are carried over. The relative placement
// undoes b1's after applying b2's: with b2 shifted by 5 and b1 by 2 along x, b2's points are
// shifted by 3.
void stitch(BODY *b1, BODY *b2) {
    if (b1 == b2 || b1->lump() == nullptr || b1->lump()->shell() == nullptr || b2->lump() == nullptr ||
        b2->wire() != nullptr)
        sys_error(BOOL_NO_STITCH);
    // b2's points in b1's frame.
    transf const t = placement(b2) * placement(b1).inverse();
    std::vector<std::pair<COEDGE *, COEDGE *>> pairs;
    std::vector<COEDGE *> const free2 = free_coedges(b2);
    for (COEDGE *ca : free_coedges(b1))
        for (COEDGE *cb : free2) {
            bool reversed = false;
            if (!edges_coincide(ca, cb, t, reversed))
                continue;
            // The parity is 0 when the senses are equal. Edges running alike with senses 0 and 0
            // give 0 == 0, the same way, and are refused; with senses 0 and 1 the coedges oppose
            // and are accepted, as are equal senses on edges running against each other.
            bool const same_way = (reversed ? 1 : 0) == ((ca->sense() + cb->sense()) % 2);
            if (same_way)
                sys_error(BOOL_NO_STITCH);
            pairs.emplace_back(ca, cb);
        }
    if (pairs.empty())
        sys_error(BOOL_NO_STITCH);
    // A coedge found in two pairs would mean more than two faces meeting at one edge, which is
    // refused.
    for (size_t i = 0; i < pairs.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (pairs[i].first == pairs[j].first || pairs[i].second == pairs[j].second)
                sys_error(BOOL_NO_STITCH);

    // This has to come while the faces still hang under b2, since it works through the body.
    change_body_trans(b2, b1->transform(), 0);
    SHELL *shell = b1->lump()->shell();
    FACE *last = shell->face_list();
    while (last && last->next_in_list())
        last = last->next_in_list();
    for (FACE *f : faces_of(b2)) {
        f->set_next(nullptr);
        f->set_shell(shell);
        f->set_subshell(nullptr);
        if (last)
            last->set_next(f);
        else
            shell->set_face(f);
        last = f;
    }
    // Successors are read before their owner is lost, and each shell lets go of its face list
    // first because those faces now belong to b1.
    for (LUMP *l = b2->lump(), *nl = nullptr; l; l = nl) {
        nl = l->next();
        for (SHELL *s = l->shell(), *ns = nullptr; s; s = ns) {
            ns = s->next();
            s->set_face(nullptr);
            s->lose();
        }
        l->lose();
    }
    b2->set_lump(nullptr);
    b2->lose();
    // The partnering takes no transform, so it has to wait until both sides share one frame. The
    // first body's coedge goes first, which makes its edge the one that stays.
    for (auto const &p : pairs)
        zk_make_partners(p.first, p.second, b1, 1);
    reset_boxes(shell);
}

}  // namespace

outcome api_stitch(BODY *b1, BODY *b2, int) {
    API_BEGIN
        if (api_check_on()) {
            check_body(b1);
            check_body(b2);
        }
        stitch(b1, b2);
    API_END
    return result;
}
