/*
 * Moves faces along their outward normals by one signed distance and has the TWEAK solver rebuild
 * the edges and vertices between them. The constructor makes an offset surface per face and takes
 * faces that have none out of the body and out of the operation. compute records the edge chords,
 * presets tangent edges, merges and extends, presets vertices, runs the solver and compares the
 * chords again to catch a body turned inside out. The remaining overrides give the solver points
 * and extensions; the drivers and API functions at the end wrap this in error frames and input
 * checks.
 */
#include "facemover/api/offset.h"

#include <math.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "facedrop/api/remove_faces.h"
#include "facemover/api/edge_convexity.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_pipes.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/offset_surface.h"
#include "facemover/api/offset_tangent.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/boolkit/same_surfaces.h"

namespace {

int reversed(FACE *f) { return f->sense() ? 1 : 0; }

// The callback returns 1 to keep the scan going; a null body gives an empty list.
std::vector<FACE *> faces_of(BODY *b) {
    std::vector<FACE *> out;
    if (b != nullptr)
        scan_body_face(
            b,
            [](FACE *f, void *d) {
                static_cast<std::vector<FACE *> *>(d)->push_back(f);
                return 1;
            },
            &out);
    return out;
}

// Compares addresses and never looks into a face, so it may be asked about faces that have since
// been removed from the body.
bool holds(std::vector<FACE *> const &v, FACE *f) {
    for (FACE *g : v)
        if (g == f)
            return true;
    return false;
}

// The outward normal of c's face on its surface s at p.
unit_vector face_normal(COEDGE *c, SURFACE *s, position const &p) {
    // The surface normal points outward only on a face that is not reversed, hence the flip.
    unit_vector const n = s->equation().point_normal(p);
    return reversed(lop_face_of(c)) ? -n : n;
}

// The visited lists of the two scans, freed on every path.
struct edge_list_owner {
    edge_list *head = nullptr;
    ~edge_list_owner() {
        if (head)
            head->remove_list();
    }
};
struct vertex_list_owner {
    vertex_list *head = nullptr;
    ~vertex_list_owner() {
        if (head)
            head->remove_list();
    }
};

// The chord of every open coedge of the faces, from its start to its end vertex.
struct chord {
    COEDGE *c;
    vector v;
};
template <class F>
void each_open_coedge(int n, FACE **faces, F f) {
    for (int i = 0; i < n; ++i)
        for (LOOP *l = faces[i]->loop(); l; l = l->next()) {
            COEDGE *c = l->start();
            if (c == nullptr)
                continue;
            // Ends at the starting coedge, or at a null link if the ring is not closed.
            do {
                // A coedge that starts and ends at one vertex has a zero chord, which could never
                // show a reversal.
                if (c->start() && c->end() && c->start() != c->end())
                    f(c, c->end()->geometry()->coords() - c->start()->geometry()->coords());
                c = c->next();
            } while (c && c != l->start());
        }
}
std::vector<chord> chords_of(int n, FACE **faces) {
    std::vector<chord> out;
    each_open_coedge(n, faces, [&](COEDGE *c, vector const &v) { out.push_back({c, v}); });
    // Sorted for the binary search in turned_round. std::less gives a total order on unrelated
    // pointers, which a plain < does not promise.
    std::sort(out.begin(), out.end(), [](chord const &a, chord const &b) { return std::less<COEDGE *>()(a.c, b.c); });
    return out;
}

// Some coedge of the faces turned round: its vertices passed each other, so opposite faces
// went through each other and the body is inside out.
int turned_round(int n, FACE **faces, std::vector<chord> const &before) {
    int turned = 0;
    each_open_coedge(n, faces, [&](COEDGE *c, vector const &v) {
        auto k = std::lower_bound(before.begin(), before.end(), c,
                                  [](chord const &a, COEDGE *b) { return std::less<COEDGE *>()(a.c, b); });
        // Coedges without an earlier chord are passed over. Example: a chord (10,0,0) whose two
        // ends each move 6 inward becomes (-2,0,0); the dot product is -20, so the edge has turned
        // round.
        if (k != before.end() && k->c == c && k->v % v < 0.0)
            turned = 1;
    });
    return turned;
}

}  // namespace

OFFSET::OFFSET(int n, FACE **faces, double offset, position low, position high, int &ok)
    : TWEAK(n, faces, low, high, ok), offset_(offset) {
    if (!ok)
        return;
    // The tool array and the surfaces made for it, until set_tool_surface takes them.
    struct tools_owner {
        SURFACE **tools = nullptr;
        int n = 0;
        ~tools_owner() {
            // Surfaces somebody else already uses are left alone; only those with a use count of
            // zero are given up.
            for (int i = 0; tools && i < n; ++i)
                if (tools[i] && tools[i]->use_count() == 0)
                    tools[i]->lose();
            delete[] tools;
        }
    };
    EXCEPTION_BEGIN
        std::unique_ptr<tools_owner> own(new tools_owner);
        std::unique_ptr<surface> temp;
        std::vector<FACE *> refused;
    // The box has to be clipped before the loop, which passes it on for each offset surface.
    EXCEPTION_TRY
        reset_box();
        own->n = n_faces_;
        own->tools = new SURFACE *[n_faces_]();
        for (int i = 0; i < n_faces_ && ok; ++i) {
            FACE *f = faces_[i];
            if (find_lop_blend_attrib(f))
                continue;
            // The distance counts along the surface normal, so a reversed face takes the opposite
            // sign: an outward offset of 2 is -2 on its surface.
            temp.reset(lop_offset_face_surface(f, inter_box_, reversed(f) ? -offset_ : offset_));
            if (temp) {
                own->tools[i] = make_surface(*temp);
                temp.reset();
            } else {
                // A null result is not yet a failure; the face is collected and removed from the
                // body below.
                refused.push_back(f);
            }
        }
        if (ok && static_cast<int>(refused.size()) == n_faces_) {
            // Removing them all would leave nothing to offset: a destroyed body, not a result.
            lop_error(LOP_OFF_NO_SURF, 0);
            ok = 0;
        } else if (ok && !refused.empty()) {
            BODY *body = lop_body_of(faces_[0]);
            // Listed before the removal, so that faces which disappear along with the refused ones
            // can be told by comparison.
            std::vector<FACE *> const before = faces_of(body);
            outcome const removed = api_remove_faces(static_cast<int>(refused.size()), refused.data(), low, high);
            if (!removed.ok()) {
                lop_error(removed.error_number(), 0);
                ok = 0;
            } else {
                std::vector<FACE *> const after = faces_of(body);
                // With 10 faces before, 2 refused and 7 left, 7 + 2 is less than 10: one more face
                // went. It joins the refused list so that the operation does not keep a pointer to
                // it.
                if (after.size() + refused.size() < before.size())
                    for (FACE *f : before)
                        if (!holds(after, f) && !holds(refused, f))
                            refused.push_back(f);
                int kept = 0;
                // Closes the gaps in both arrays in step. With A, B, C, D and B refused, C moves
                // to slot 1 and D to slot 2, and n_faces_ becomes 3.
                for (int i = 0; i < n_faces_; ++i) {
                    if (holds(refused, faces_[i])) {
                        if (own->tools[i])
                            own->tools[i]->lose();
                        // A vacated slot is cleared so that no surface sits in two slots and gets
                        // released twice.
                        own->tools[i] = nullptr;
                        continue;
                    }
                    faces_[kept] = faces_[i];
                    own->tools[kept] = own->tools[i];
                    if (kept != i)
                        own->tools[i] = nullptr;
                    ++kept;
                }
                n_faces_ = own->n = kept;
                // Can still happen after the earlier test, when the removal took the remaining
                // faces with it.
                if (kept == 0) {
                    lop_error(LOP_OFF_NO_SURF, 0);
                    ok = 0;
                }
            }
        }
        if (ok) {
            made_ = new int[n_faces_];
            for (int i = 0; i < n_faces_; ++i)
                made_[i] = 1;
            set_tool_surface(own->tools, nullptr);
            // set_tool_surface has the array now; clearing the pointer keeps the owner's
            // destructor away from it.
            own->tools = nullptr;
        }
    EXCEPTION_CATCH(false)
        ok = 0;
    EXCEPTION_END
}

OFFSET::~OFFSET() = default;

// Only a negative distance clips. A growing body needs room outside its present box, and without a
// body the box stays as given.
void OFFSET::reset_box() {
    if (offset_ < 0.0 && n_faces_ > 0)
        if (BODY *b = lop_body_of(faces_[0]))
            inter_box_ &= get_body_box(b);
}

double OFFSET::offset(COEDGE *c) const { return lop_face_of(c) ? offset_ : 0.0; }

int OFFSET::compute() {
    // Must be taken before any step changes the geometry, since the last test compares the result
    // with these chords.
    std::vector<chord> const before = chords_of(n_faces_, faces_);
    if (!check())
        return 0;
    {
        // The inner block ends the life of the visited list before merging and extending begin;
        // the vertex scan below does the same.
        edge_list_owner visited;
        tang_edge_data data(this, visited.head);
        if (!scan_face_array_coedge(n_faces_, faces_, offset_tangent_edges, &data))
            return 0;
    }
    // Runs between the two presetting scans, so the vertex scan sees the merged and extended
    // topology.
    if (!merge() || !extend())
        return 0;
    {
        vertex_list_owner visited;
        offs_vert_data data(this, visited.head);
        if (!scan_face_array_coedge(n_faces_, faces_, offset_vertices, &data))
            return 0;
    }
    if (!TWEAK::compute())
        return 0;
    // The solver can succeed on a body whose walls have passed through each other; only the chords
    // reveal it.
    if (turned_round(n_faces_, faces_, before)) {
        lop_error(LOP_OFF_BAD_OFFSET, 0);
        return 0;
    }
    return 1;
}

int OFFSET::result_error() const { return LOP_OFF_BAD_OFFSET; }

// A return of 1 with same 0 means the faces do not share a surface now, so there is nothing to
// merge. A return of 0 means the operation must fail.
int OFFSET::faces_mergeable(COEDGE *c, int &same) const {
    COEDGE *p = c ? c->partner() : nullptr;
    FACE *f1 = lop_face_of(c), *f2 = lop_face_of(p);
    same = 0;
    if (f1 == nullptr || f2 == nullptr)
        return 1;
    if (!same_surfaces(f1->geometry(), reversed(f1), f2->geometry(), reversed(f2)))
        return 1;
    SURFACE *s1 = get_surface(c), *s2 = get_surface(p);
    // A side without a new surface is compared by its present one. If one of two coplanar faces
    // moves by 2 and the other stays, the planes become parallel and no edge between them can
    // exist, hence the error.
    same = same_surfaces(s1 ? s1 : f1->geometry(), reversed(f1), s2 ? s2 : f2->geometry(), reversed(f2)) ? 1 : 0;
    if (!same) {
        lop_error(LOP_TWK_NO_EDGE, 0);
        return 0;
    }
    return 1;
}

CURVE *OFFSET::extend_cu(COEDGE *c) { return TWEAK::extend_cu(c); }

SURFACE *OFFSET::extend_sf(COEDGE *c) {
    SURFACE *s = TWEAK::extend_sf(c);
    if (s == nullptr)
        return nullptr;
    COEDGE *p = c->partner();
    if (p && surface_changing(c) && surface_changing(p)) {
        LOP_EDGE_cvty const cv = lop_calc_convexity(c->edge(), resnor);
        // At a convex edge a positive offset opens a gap that extension has to fill, while a
        // negative one makes the faces overlap; a concave edge behaves the other way round. Faces
        // that meet tangentially stay in touch either way.
        if (lop_tangent_convexity(cv) || (lop_convex_convexity(cv) && offset_ < 0.0) ||
            (lop_concave_convexity(cv) && offset_ > 0.0))
            return nullptr;
    }
    return s;
}

int OFFSET::correspond_point(COEDGE *c, position const &p, double const &, unit_vector const &,
                             unit_vector const &normal, position &out) const {
    if (!surface_changing(c)) {
        out = p;
        return 1;
    }
    // The caller may pass a null reference for the normal, and it is then computed from the face.
    // A normal that is passed is used unflipped, so it must already point outward.
    unit_vector const n = is_null_ref(normal) ? face_normal(c, lop_face_of(c)->geometry(), p) : normal;
    out = p + offset_ * n;
    return 1;
}

vector OFFSET::extend_point(COEDGE *, position const &, double const &, unit_vector const &tangent,
                            position const &p1, unit_vector const &N1, position const &p2, unit_vector const &N2) {
    position meet;
    // Each line runs within one offset surface, square to the edge. An offset does not turn the
    // normals, so the directions need no change. For parallel lines meet is the midpoint of p1 and
    // p2.
    lop_int_lines(p1, normalise(tangent * N1), p2, normalise(N2 * tangent), meet);
    return meet - p1;
}

position OFFSET::estimate_point(COEDGE *c, position const &p, position const &hint) {
    if (cross_edge(c)) {
        position const s = c->start()->geometry()->coords(), e = c->end()->geometry()->coords();
        // Only a point inside the edge takes this path. The two calls below pass the end points
        // themselves, which fail this test, so the recursion stops after one level.
        if ((p - s).len() > resabs && (p - e).len() > resabs) {
            position const s2 = estimate_point(c, s, hint), e2 = estimate_point(c, e, hint);
            curve const &k = c->edge()->geometry()->equation();
            int const against = c->sense() != 0;
            unit_vector ds = k.point_direction(s), de = k.point_direction(e);
            if (against) {
                ds = -ds;
                de = -de;
            }
            position meet;
            // The estimate is where the end tangents, drawn through the estimated end points,
            // meet. On a straight edge they are parallel and the midpoint of s2 and e2 results.
            lop_int_lines(s2, ds, e2, de, meet);
            return meet;
        }
    }
    unit_vector const N1 = face_normal(c, get_old_surface(c), p);
    double const d1 = offset_;
    COEDGE *q = c->partner();
    // Without a neighbouring face there is one distance to satisfy, so the point simply follows
    // its own normal.
    if (q == nullptr || lop_face_of(q) == nullptr)
        return p + d1 * N1;
    unit_vector const N2 = face_normal(q, get_old_surface(q), p);
    double const d2 = surface_changing(q) ? offset_ : 0.0;
    double const k = N1 % N2;
    double a = d1, b = 0.0;
    // Solves a + k*b = d1 and k*a + b = d2, so the point lies at both distances. With k = 0.5, d1
    // = 3 and a still neighbour, a is 4 and b is -2: 4 - 1 = 3 and 2 - 2 = 0. Near k = 1 or -1 the
    // division would blow up, and the first face's distance alone is used.
    if (fabs(1.0 - k * k) > resnor) {
        a = (d1 - k * d2) / (1.0 - k * k);
        b = d2 - k * a;
    }
    return p + a * N1 + b * N2;
}

int offset_faces(int n, FACE **faces, double offset, position low, position high) {
    lop_init();
    int result = 1;
    EXCEPTION_BEGIN
        std::unique_ptr<OFFSET> op;
    EXCEPTION_TRY
        result = replace_pipes(n, faces, 1);
        // result goes in as the constructor's ok flag, so a failed construction also skips
        // compute.
        if (result)
            op.reset(new OFFSET(n, faces, offset, low, high, result));
        if (result && op->n_faces() > 0)
            result = op->compute();
        op.reset();
    EXCEPTION_CATCH(false)
        result = 0;
    EXCEPTION_END
    lop_term();
    return result;
}

int offset_body(BODY *body, double offset, position low, position high) {
    lop_init();
    int result = 0;
    EXCEPTION_BEGIN
        std::vector<FACE *> all;
    // The faces are collected before the operation starts, because it may remove some of them and
    // the next() links cannot be followed while that happens.
    EXCEPTION_TRY
        for (LUMP *l = body->lump(); l; l = l->next())
            for (SHELL *s = l->shell(); s; s = s->next())
                for (FACE *f = s->face(); f; f = f->next())
                    all.push_back(f);
        result = offset_faces(static_cast<int>(all.size()), all.data(), offset, low, high);
    EXCEPTION_CATCH(false)
        result = 0;
    EXCEPTION_END
    lop_term();
    return result;
}

namespace {

// The checks both entry functions share once the faces or the body are checked.
void check_offset(BODY *body, double offset, position const &low, position const &high) {
    // A distance this close to the tolerance is refused, since old and new geometry could hardly
    // be told apart.
    if (fabs(offset) < 2.0 * resabs)
        lop_error(LOP_OFF_BAD_OFFSET, 1);
    if (body != nullptr) {
        transf const *t = body->transform() ? &body->transform()->transform() : nullptr;
        box const b = get_body_box(body, t);
        double m = b.x_range().length();
        if (b.y_range().length() > m)
            m = b.y_range().length();
        if (b.z_range().length() > m)
            m = b.z_range().length();
        // Shrinking by more than half the longest side leaves nothing. For a box of 10 by 4 by 2,
        // -6 is refused here but -3 passes; thinner walls are left to the chord test in compute.
        if (offset < -m / 2.0)
            lop_error(LOP_OFF_BAD_OFFSET, 1);
    }
    lop_check_box(low, high);
}

}  // namespace

// Both frames write their calling line and no leaving line.
outcome api_offset_faces(int n, FACE *const *faces, double offset, position low, position high) {
    API_BEGIN_AS("api_offset_faces")
        if (api_check_on()) {
            // An empty list has to be refused before faces[0] is read for the body below.
            if (n < 1)
                lop_error(LOP_TWK_NO_FACE, 1);
            for (int i = 0; i < n; ++i)
                check_face(faces[i]);
            check_offset(lop_body_of(faces[0]), offset, low, high);
        }
        result = api_result(offset_faces(n, const_cast<FACE **>(faces), offset, low, high));
    API_FRAME_CATCH_(1)
    api_bb_end(result, 1);
    error_end();
    return result;
}

outcome api_offset_body(BODY *body, double offset, position low, position high) {
    API_BEGIN_AS("api_offset_body")
        if (api_check_on()) {
            // The body is checked first because check_offset goes on to read its transform and
            // box.
            check_body(body);
            check_offset(body, offset, low, high);
        }
        result = api_result(offset_body(body, offset, low, high));
    API_FRAME_CATCH_(1)
    api_bb_end(result, 1);
    error_end();
    return result;
}
