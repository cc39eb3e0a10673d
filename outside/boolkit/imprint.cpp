/*
 * Carries recorded face intersections from a tool body's space into a blank body's and has them
 * made into edges there. The work takes three calls in order, joined by file-level state:
 * zk_boolean_start clears it, zk_selectively_intersect adds a job for each pair with its curves
 * and their crossings, and zk_imprint_complete passes each curve to imprint_curve_on_face and then
 * clears it again. Because the state is shared, only one imprint can be under way at a time.
 */
#include "outside/boolkit/imprint.h"

#include "intersct/kerndata/makeint/face_surf_int.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/boolkit/face_int_attrib.h"
#include "outside/boolkit/imprint_face.h"

namespace {

// One pair intersected and waiting for the imprint: the curves in the blank's space with their
// crossings of the blank face.
struct pair_job {
    FACE *tool;
    FACE *blank;
    transf blank_to_tool;
    surf_surf_int *curves;
    ff_header *headers;
    pair_job *next;
};

BODY *tool_body = nullptr;
BODY *blank_body = nullptr;
pair_job *jobs = nullptr;

// A job owns its curves and headers, which go with it; its faces belong to the bodies and are left
// alone.
void free_jobs() {
    while (jobs) {
        pair_job *j = jobs;
        jobs = j->next;
        delete_surf_surf_list(j->curves);
        zk_delete_ff_header(j->headers);
        delete j;
    }
}

transf body_transf(BODY *b) {
    TRANSFORM *t = b ? b->transform() : nullptr;
    return t ? t->transform() : transf();
}

BODY *body_of(FACE *f) {
    SHELL *s = f ? f->shell() : nullptr;
    LUMP *l = s ? s->lump() : nullptr;
    return l ? l->body() : nullptr;
}

surf_surf_term *moved_term(surf_surf_term const *t, transf const &tr) {
    return t ? new surf_surf_term(t->point * tr) : nullptr;
}

// A copy of the list with its curves and ends moved by tr (parameter curves are not carried).
surf_surf_int *moved_list(surf_surf_int const *list, transf const &tr) {
    surf_surf_int *head = nullptr, *last = nullptr;
    // The owner follows the head while a later copy can still raise an error, and is emptied
    // before the list passes to the caller.
    surf_surf_list_owner owner{nullptr};
    for (surf_surf_int const *r = list; r; r = r->next) {
        surf_surf_int *copy = nullptr;
        // A record with a curve is copied with its curve and ends, one with only a start term
        // becomes a point record, and one with neither is dropped.
        if (r->int_curve) {
            curve *c = r->int_curve->make_copy();
            *c *= tr;
            copy = new surf_surf_int(c, nullptr, moved_term(r->start_term, tr), moved_term(r->end_term, tr));
        } else if (r->start_term) {
            copy = new surf_surf_int(r->start_term->point * tr, nullptr);
        } else {
            continue;
        }
        copy->int_kind = r->int_kind;
        (last ? last->next : head) = copy;
        last = copy;
        owner.list = head;
    }
    owner.list = nullptr;
    return head;
}

// The tool faces' intersection attributes go with their lists.
void lose_faceint_attribs(BODY *tool) {
    if (tool == nullptr)
        return;
    for (LUMP *l = tool->lump(); l; l = l->next())
        for (SHELL *s = l->shell(); s; s = s->next())
            for (FACE *f = s->face(); f; f = f->next_in_list()) {
                ATTRIB *a = find_attrib(f, ATTRIB_SYS_TYPE, ATTRIB_FACEINT_TYPE);
                while (a) {
                    // The next attribute is looked up before this one is lost, because the search
                    // continues from it.
                    ATTRIB *next = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_FACEINT_TYPE);
                    a->lose();
                    a = next;
                }
            }
}

void clear_state() {
    free_jobs();
    tool_body = blank_body = nullptr;
}

}  // namespace

void zk_boolean_start(BODY *tool, BODY *blank) {
    clear_state();
    tool_body = tool;
    blank_body = blank;
}

int imprint_pairs_pending() {
    int n = 0;
    for (pair_job *j = jobs; j; j = j->next)
        ++n;
    return n;
}

void zk_selectively_intersect(int n, FACE **tool_faces, FACE **blank_faces) {
    if (n <= 0 || tool_faces == nullptr || blank_faces == nullptr)
        return;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        for (int i = 0; i < n; ++i) {
            FACE *tf = tool_faces[i], *bf = blank_faces[i];
            if (tf == nullptr || bf == nullptr || tf->geometry() == nullptr || bf->geometry() == nullptr)
                continue;
            ATTRIB_FACEINT *att = find_faceint_attrib(tf, bf);
            if (att == nullptr || att->list() == nullptr)
                continue;
            // A face's own body comes first; the body given to zk_boolean_start serves only for a
            // face that leads to none.
            BODY *tb = body_of(tf) ? body_of(tf) : tool_body;
            BODY *bb = body_of(bf) ? body_of(bf) : blank_body;
            // Points multiply from the left, so this goes from tool to world, then from world to
            // blank. With the tool shifted by 5 along x and the blank by 2, x = 1 on the tool is 6
            // in the world and 4 in the blank.
            transf const tool_to_blank = body_transf(tb) * body_transf(bb).inverse();
            auto *job = new pair_job{tf, bf, tool_to_blank.inverse(), nullptr, nullptr, nullptr};
            // The job joins the list before its curves are made, so that an error in a later step
            // frees it through clear_state.
            job->next = jobs;
            jobs = job;
            job->curves = moved_list(att->list(), tool_to_blank);
            ff_header *headers = nullptr;
            // One header is made for every record, point records included, because
            // zk_imprint_complete steps through both lists together.
            for (surf_surf_int *r = job->curves; r; r = r->next)
                headers = new ff_header(headers);
            job->headers = headers;
            surface *tool_surf = tf->geometry()->equation().make_copy();
            *tool_surf *= tool_to_blank;
            // A reversed face points against its surface, so the moved copy is negated to point
            // the way the face does.
            if (tf->sense())
                tool_surf->negate();
            EXCEPTION_BEGIN
            EXCEPTION_TRY
                reset_boxes(bf);
                box const face_box = enlarge_box(get_face_box(bf), resabs);
                // The search stays within the records' boxes inside the face's.
                box region;
                bool any = false;
                for (surf_surf_int *r = job->curves; r; r = r->next) {
                    if (r->int_curve == nullptr)
                        continue;
                    // Each curve is bounded within the face's box and the results are joined. If
                    // no record has a curve, the whole face box is searched.
                    box const b = r->int_curve->bound(face_box) & face_box;
                    region = any ? (region | b) : b;
                    any = true;
                }
                if (!any)
                    region = face_box;
                int_face_surf(bf, NULL_REF, *tool_surf, job->curves, job->headers, region);
            // The true argument runs this block after success as well as after an error, so the
            // surface copy is deleted either way.
            EXCEPTION_CATCH(true)
                delete tool_surf;
            EXCEPTION_END
        }
    // This block runs only on an error: after success the jobs must stay for zk_imprint_complete.
    // An error also drops the jobs stored by earlier calls.
    EXCEPTION_CATCH(false)
        lose_faceint_attribs(tool_body);
        clear_state();
    EXCEPTION_END
}

int zk_imprint_complete(BODY *tool, BODY *blank) {
    (void)blank;
    int made = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        // Pairs were stored newest first: build them in the order they were asked.
        pair_job *order = nullptr;
        // Moving each job from the front of one list to the front of the other turns 3, 2, 1 into
        // 1, 2, 3.
        while (jobs) {
            pair_job *j = jobs;
            jobs = j->next;
            j->next = order;
            order = j;
        }
        // The jobs go back on the file-level list so that clear_state can free them, even if an
        // imprint raises an error.
        jobs = order;
        for (pair_job *j = jobs; j; j = j->next) {
            ff_header *h = j->headers;
            // A point record has nothing to imprint, but its header is still stepped over to keep
            // the later curves matched with their own crossings.
            for (surf_surf_int *r = j->curves; r && h; r = r->next, h = h->next)
                if (r->int_curve)
                    made += imprint_curve_on_face(j->blank, *r->int_curve, h->ff_list, NULL_REF, j->tool,
                                                  &j->blank_to_tool);
        }
    // Runs on success and on error. The attributes are lost before clear_state, which would null
    // the tool_body used when no tool is passed.
    EXCEPTION_CATCH(true)
        lose_faceint_attribs(tool ? tool : tool_body);
        clear_state();
    EXCEPTION_END
    return made > 0 ? 1 : 0;
}
