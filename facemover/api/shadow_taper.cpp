// The shadow taper: construction up to the tool surfaces, the classes of the silhouettes, the
// taper surfaces and the points the solver asks for.

#include "facemover/api/shadow_taper.h"

#include <math.h>

#include <memory>
#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/edge_convexity.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_pipes.h"
#include "facemover/api/lop_scribe.h"
#include "facemover/api/lop_topology.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/makesil/taper_sil.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/shadow_tpr_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {

double const half_pi = 1.5707963267949;

// The surface normal is turned round for a reversed face, so both senses give the normal of the
// face itself. Code that needs the raw surface normal, such as the tool builders, asks the
// equation directly.
unit_vector face_normal(FACE *f, position const &p) {
    unit_vector n = f->geometry()->equation().point_normal(p);
    return f->sense() ? unit_vector(-n) : n;
}

// The direction of the edge's curve at its middle along the coedge.
unit_vector coedge_curve_dir(COEDGE *c, position const &m) {
    EDGE *e = c->edge();
    unit_vector t = e->geometry()->equation().point_direction(m);
    // The two reversals are independent: when the edge and the coedge are both reversed they
    // cancel and the curve's own direction comes back.
    if (e->sense())
        t = -t;
    if (c->sense())
        t = -t;
    return t;
}

// The end of the line's parameter range within the box, from root along dir.
position far_point(position const &root, unit_vector const &dir, box const &b) {
    straight const ray(root, dir);
    interval const r = ray.param_range(b);
    // With no upper bound, or an end behind the root, t becomes 0 and the root itself is returned.
    // taper_ray_test then sees a segment of no length and reports no hit.
    double t = r.bounded_above() ? r.end_pt() : 0.0;
    if (t < 0.0)
        t = 0.0;
    return root + t * dir;
}

// Nearest intersection of the line from m to q with g's surface within b: any point, and one in
// the face. Succeeds when the nearest point lies beyond resabs.
int taper_ray_test(position const &m, position const &q, FACE *g, box const &b, double &nearest, double &inside) {
    // Both distances start at HUGE_VAL, which callers read as "no such hit", so they are set
    // before the first early return.
    nearest = inside = HUGE_VAL;
    vector const mq = q - m;
    if (mq.len() < resabs)
        return 0;
    // The direction is a unit vector, so the line's parameter is the distance from m and the
    // bounds run from 0 to the length of mq.
    straight const ray(m, unit_vector(mq.x(), mq.y(), mq.z()));
    double const tq = mq.len();
    curve_bounds bounds(&m, 0.0, &q, tq);
    curve_surf_int *hits = int_cur_sur(ray, g->geometry()->equation(), bounds, b);
    // The hit list is released by this local owner, so a raise from the point-in-face test below
    // does not leak it.
    struct owner {
        curve_surf_int *l;
        ~owner() { delete_curve_surf_list(l); }
    } hold{hits};
    for (curve_surf_int *h = hits; h; h = h->next) {
        double const dist = (h->point - m).len();
        // m lies on the silhouette edge and so on the face being tapered; without this test that
        // face would be reported as hit at distance zero.
        if (dist <= resabs || !(b >> h->point))
            continue;
        if (dist < nearest)
            nearest = dist;
        // The distance is compared first, so the face containment test runs just for hits that
        // would improve the result.
        if (dist < inside && point_in_face(h->point, g) == point_face_inside)
            inside = dist;
    }
    return nearest < HUGE_VAL && nearest > resabs;
}

// Appends at the end and keeps first-seen order. That order matters later: on equal distances the
// earlier face wins in classify_taper, and make_silhouette_edges tries its candidates in this
// order.
void add_unique(std::vector<FACE *> &l, FACE *f) {
    for (FACE *g : l)
        if (g == f)
            return;
    l.push_back(f);
}

bool contains(std::vector<FACE *> const &l, FACE *f) {
    for (FACE *g : l)
        if (g == f)
            return true;
    return false;
}

// Looking at coedge ends is enough, because in a closed loop the start of one coedge is the end of
// the one before it.
bool touches(FACE *g, EDGE *e) {
    for (LOOP *l = g->loop(); l; l = l->next()) {
        COEDGE *c = l->start();
        do {
            if (c->end() == e->start() || c->end() == e->end())
                return true;
            c = c->next();
        } while (c && c != l->start());
    }
    return false;
}

}  // namespace

// Picks a starting parameter from ten evenly spaced samples. The measure is the sine of the angle
// between d and the line from the sample to p, so the sample seen from p most nearly along d, in
// either sense, wins. With d = (0,0,1) a unit offset (0.6,0,0.8) scores 0.6 and (0,0,1) scores 0.
// The result is a seed for relaxation, not an exact answer.
int shadow_taper_nearest_sample(curve const &cu, interval const &range, position const &p, unit_vector const &d,
                                double &t) {
    double best = HUGE_VAL;
    t = range.start_pt();
    for (int k = 0; k <= 9; ++k) {
        double const s = range.interpolate(k / 9.0);
        vector const w = p - cu.eval_position(s);
        // A sample that coincides with p leaves no direction to normalise, and no other sample
        // could be better, so it is taken at once.
        if (w.len() < resabs) {
            t = s;
            return 1;
        }
        double const v = (unit_vector(w.x(), w.y(), w.z()) * d).len();
        if (v < best) {
            best = v;
            t = s;
        }
    }
    return 1;
}

SHADOW_TAPER::SHADOW_TAPER() = default;

// Works in stages that depend on each other. The silhouettes are scribed on all the faces, which
// gives the number of entries; the arrays are sized from that; each edge gets its silhouette face;
// the tool surfaces are built, which may replace faces and edges in the entries; then vertices are
// merged out, faces split and the tools handed over. Any stage that clears ok makes the following
// ones fall through.
SHADOW_TAPER::SHADOW_TAPER(int n, FACE **faces, unit_vector const &direction, double angle, position &low,
                           position &high, int &ok)
    : TWEAK(n, faces, low, high, ok), draft_dir_(direction), draft_angle_(angle) {
    if (!ok)
        return;
    std::vector<ENTITY_LIST> lists(n);
    SURFACE **tools = nullptr;
    int installed = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (inv_body_tfm_)
            draft_dir_ = draft_dir_ * *inv_body_tfm_;
        // This pass has to finish before the arrays below exist, because one face can yield
        // several silhouette edges. A face with a blend attribute is not scribed and counts as one
        // entry.
        for (int i = 0; i < n && ok; ++i)
            if (find_lop_blend_attrib(faces[i]))
                ++n_sil_;
            else
                make_silhouette_edges(faces[i], lists[i]);
        ok = n_sil_ > 0;
        // The solver needs one face per entry, not per input face: two input faces with three
        // silhouette edges between them need room for three.
        if (ok && n_sil_ != n_faces_) {
            delete[] faces_;
            faces_ = new FACE *[n_sil_]();
            n_faces_ = n_sil_;
        }
        if (ok) {
            // The arrays are value-initialised. The entry of a blend face keeps its null
            // silhouette face and edges, and the tool loop below skips it by that null.
            sil_faces_ = new FACE *[n_sil_]();
            tw_edges_ = new EDGE *[n_sil_]();
            sil_edges_ = new EDGE *[n_sil_]();
            classes_ = new int[n_sil_]();
        }
        int j = 0;
        for (int i = 0; i < n && ok; ++i) {
            if (find_lop_blend_attrib(faces[i])) {
                faces_[j++] = faces[i];
                continue;
            }
            lists[i].init();
            for (ENTITY *x = lists[i].next(); x; x = lists[i].next()) {
                EDGE *e = static_cast<EDGE *>(x);
                sil_edges_[j] = tw_edges_[j] = e;
                COEDGE *ca = e->coedge();
                FACE *f1 = lop_face_of(ca), *f2 = lop_face_of(ca->partner());
                position const m = edge_mid_pos(e);
                unit_vector const t = coedge_curve_dir(ca, m);
                unit_vector const nn = face_normal(f1, m);
                // A coedge has its face on its left, so normal cross direction points from the
                // edge into f1. A negative product with the draft direction means f1 lies on the
                // side against the draft; otherwise f2 does. With normal (1,0,0), coedge direction
                // (0,1,0) and draft (0,0,1) the cross product is (0,0,1), so f2 is taken.
                FACE *sf = ((nn * t) % draft_dir_ < 0.0) ? f1 : f2;
                // The solver face and the silhouette face start out equal. Class 2 later replaces
                // the first and class 3 replaces both.
                sil_faces_[j] = faces_[j] = sf;
                ++j;
            }
        }
        if (ok) {
            tools = new SURFACE *[n_faces_]();
            for (int k = 0; k < n_sil_ && ok; ++k) {
                if (sil_edges_[k] == nullptr)
                    continue;
                // This call also classifies the entry and may split its edge or change its solver
                // face, so faces_ is not final until the loop is over.
                std::unique_ptr<surface> s(make_tapered_surface(k));
                if (!s) {
                    lop_error(LOP_TAP_NO_SURF, 0);
                    ok = 0;
                } else {
                    tools[k] = make_surface(*s);
                }
            }
        }
        if (ok)
            ok = merge_out_vertices();
        if (ok)
            ok = split_faces();
        if (ok) {
            // After this call the array and its surfaces are no longer released here; the
            // installed flag tells the clean-up block so.
            set_tool_surface(tools, nullptr);
            made_ = new int[n_faces_];
            for (int k = 0; k < n_faces_; ++k)
                made_[k] = 1;
            installed = 1;
        }
    EXCEPTION_CATCH(true)
        if (!installed && tools) {
            // Runs when the tools were built but not handed over. A surface with a use count of
            // zero has no other owner and is removed here; one in use is left to its users.
            for (int k = 0; k < n_faces_; ++k)
                if (tools[k] && tools[k]->use_count() == 0)
                    tools[k]->lose();
            delete[] tools;
        }
        // A raise leaves the constructor: this class's destructor will not run.
        if (error_no != 0 || obri_interrupted()) {
            ok = 0;
            free_entries();
        }
    EXCEPTION_END
}

SHADOW_TAPER::~SHADOW_TAPER() { free_entries(); }

// Resets the pointers and the count as well as freeing, so a second call, for instance after the
// constructor's clean-up, does nothing.
void SHADOW_TAPER::free_entries() {
    delete[] sil_faces_;
    delete[] tw_edges_;
    delete[] sil_edges_;
    delete[] classes_;
    sil_faces_ = nullptr;
    tw_edges_ = sil_edges_ = nullptr;
    classes_ = nullptr;
    n_sil_ = 0;
}

// Replaces the entries by copies of the given arrays. They must not be this object's own arrays,
// since the old ones are freed before anything is copied. Without solver faces the silhouette
// faces take that role, as in class 1.
void SHADOW_TAPER::set_entries_for_test(int n, FACE **sil_faces, EDGE **tw_edges, EDGE **sil_edges, int *classes,
                                        FACE **solver) {
    free_entries();
    n_sil_ = n;
    sil_faces_ = new FACE *[n];
    tw_edges_ = new EDGE *[n];
    sil_edges_ = new EDGE *[n];
    classes_ = new int[n];
    for (int i = 0; i < n; ++i) {
        sil_faces_[i] = sil_faces[i];
        tw_edges_[i] = tw_edges[i];
        sil_edges_[i] = sil_edges[i];
        classes_[i] = classes[i];
    }
    delete[] faces_;
    faces_ = new FACE *[n];
    n_faces_ = n;
    for (int i = 0; i < n; ++i)
        faces_[i] = solver ? solver[i] : sil_faces[i];
}

// Scribes on the face the curves where the surface normal makes the draft angle with the plane
// across the draft direction, that is where normal dot draft equals sin(angle). The new edges that
// truly turn over there are put in the list and counted in n_sil_. Scribing can divide the face,
// so each later curve is tried on the pieces known so far.
int SHADOW_TAPER::make_silhouette_edges(FACE *face, ENTITY_LIST &list) {
    double const s = sin(draft_angle_);
    // The records are freed with their curves also when a later step raises.
    surf_surf_list_owner recs{make_taper_sil(face->geometry()->equation(), draft_dir_, get_face_box(face), s)};
    std::vector<FACE *> candidates;
    FACE *current = face;
    for (surf_surf_int *r = recs.list; r; r = r->next) {
        // The curve is taken out of its record and the record's pointer cleared, otherwise the
        // list owner would free it a second time.
        std::unique_ptr<curve> cu(r->int_curve);
        r->int_curve = nullptr;
        if (!cu || cu->bound(inter_box_).empty())
            continue;
        if (body_tfm_)
            *cu *= *body_tfm_;
        COEDGE *sil = nullptr;
        // The piece expected to hold this curve is tried first and the other known pieces after
        // it. The first piece that accepts the scribe ends the search.
        std::vector<FACE *> order{current};
        for (FACE *g : candidates)
            if (g != current)
                order.push_back(g);
        for (FACE *g : order) {
            // The coedges present before the scribe are noted, so that those it creates can be
            // told apart afterwards by a failed lookup.
            ENTITY_LIST before;
            for (LOOP *l = g->loop(); l; l = l->next()) {
                COEDGE *c = l->start();
                do {
                    before.add(c);
                    c = c->next();
                } while (c && c != l->start());
            }
            if (!lop_scribe(g, cu->make_copy(), inter_box_, 0))
                continue;
            std::vector<COEDGE *> fresh;
            for (LOOP *l = g->loop(); l; l = l->next()) {
                COEDGE *c = l->start();
                do {
                    if (before.lookup(c) < 0)
                        fresh.push_back(c);
                    c = c->next();
                } while (c && c != l->start());
            }
            for (COEDGE *c : fresh) {
                EDGE *e = c->edge();
                LOP_EDGE_cvty const cv = lop_calc_convexity(e, resnor);
                // A silhouette edge lies inside one smooth surface, so its two sides meet
                // tangentially. This drops new coedges that are just parts of a sharp boundary
                // edge.
                if (!lop_tangent_convexity(cv))
                    continue;
                // The surface normal is used here without the face sense, because the curve was
                // computed from the bare surface equation with the same s. The sense is applied
                // further down, where inside and outside matter.
                unit_vector nn = g->geometry()->equation().point_normal(edge_mid_pos(e));
                if (fabs(nn % draft_dir_ - s) >= 1000 * resabs)
                    continue;
                // The edge is remembered even when the convexity tests below reject it, since it
                // still divides the face and decides where the next curve is looked for.
                sil = c;
                add_unique(candidates, lop_face_of(c));
                if (c->partner())
                    add_unique(candidates, lop_face_of(c->partner()));
                if (lop_calc_convexity(c, resnor) != cv || lop_calc_convexity(c->partner(), resnor) != cv)
                    continue;
                if (face->sense())
                    nn = -nn;
                // A silhouette whose face normal leans along the draft has to be convex, one
                // leaning against it concave. At 5 degrees s is 0.087: a forward face gives +0.087
                // and needs a convex edge, a reversed one gives -0.087 and needs a concave edge.
                // The tolerance counts a zero angle as leaning along.
                int const up = draft_dir_ % nn > -resnor;
                if ((up && lop_convex_convexity(cv)) || (!up && lop_concave_convexity(cv))) {
                    list.add(e);
                    ++n_sil_;
                }
            }
            break;
        }
        // The next curve is tried first in the piece on the draft side of this edge. The
        // constructor uses the opposite sign, as it wants the piece the taper replaces.
        if (sil && r->next) {
            position const m = edge_mid_pos(sil->edge());
            unit_vector const t = coedge_curve_dir(sil, m);
            FACE *f = lop_face_of(sil);
            unit_vector const nn = face_normal(f, m);
            current = (nn * t) % draft_dir_ > 0.0 ? f : lop_face_of(sil->partner());
        }
    }
    return 1;
}

// Decides how the taper of entry j ends by shooting a line from the middle of the silhouette edge
// against the draft, within the tangent plane. The result is 0 when no face is found, 3 when the
// line meets the silhouette face again, 1 when it meets the face found, and 2 when it misses that
// face. The face is looked for among the neighbours away from the edge, then those touching it,
// then those sharing just a vertex, and last by a planar cut.
int SHADOW_TAPER::classify_taper(int j, FACE *&face) {
    face = nullptr;
    FACE *sf = sil_faces_[j];
    EDGE *e = sil_edges_[j];
    COEDGE *c0 = e->coedge();
    if (lop_face_of(c0) != sf)
        c0 = c0->partner();
    double const cos_a = cos(draft_angle_);
    std::vector<FACE *> all, first, second, third;
    for (LOOP *l = sf->loop(); l; l = l->next()) {
        // In the loop holding the silhouette edge the walk starts after that edge and stops before
        // it, so the face across it is not taken as a neighbour through this edge. Other loops are
        // walked in full.
        COEDGE *start = l == c0->loop() ? c0->next() : l->start();
        COEDGE *stop = l == c0->loop() ? c0 : l->start();
        COEDGE *c = start;
        do {
            // Needed when the loop is the silhouette edge alone: start and stop are then the same
            // coedge, and the do loop would otherwise visit it once.
            if (c == stop && l == c0->loop())
                break;
            FACE *g = c->partner() ? lop_face_of(c->partner()) : nullptr;
            if (g) {
                add_unique(all, g);
                if (touches(g, e)) {
                    add_unique(second, g);
                } else if (c->edge()->geometry()) {
                    unit_vector const nn = face_normal(sf, edge_mid_pos(c->edge()));
                    // A neighbour away from the edge counts as a first choice unless the face
                    // normal at their common edge is within the draft angle of the draft
                    // direction.
                    if (nn % draft_dir_ < cos_a)
                        add_unique(first, g);
                }
            }
            c = c->next();
        } while (c && c != stop);
    }
    position const m = edge_mid_pos(e);
    unit_vector const nn = face_normal(sf, m);
    // The double cross product is the draft direction projected into the tangent plane and
    // reversed. With draft (0,0,1) and normal (1,0,0) it gives (0,0,-1), straight down the face.
    vector const rv = (draft_dir_ * nn) * nn;
    // A normal parallel to the draft leaves no direction to shoot along; the entry gets class 0
    // and no tool surface.
    if (rv.len() < resnor)
        return 0;
    unit_vector const rdir(rv.x(), rv.y(), rv.z());
    position const q = far_point(m, rdir, inter_box_);
    int sf_hit = 0, other_hit = 0;
    auto search = [&](std::vector<FACE *> const &list) -> FACE * {
        // A lone candidate is accepted without shooting, so neither hit flag is set. This is why
        // both are tested again after a face has been found.
        if (list.size() == 1)
            return list[0];
        if (list.size() < 2)
            return nullptr;
        FACE *best = nullptr;
        double best_d = HUGE_VAL;
        std::vector<FACE *> tests(list);
        // The silhouette face competes too. If it is the nearest, it is returned as the face
        // found, and its hit flag leads to class 3.
        tests.push_back(sf);
        for (FACE *g : tests) {
            double any = 0, in = 0;
            if (!taper_ray_test(m, q, g, get_face_box(g), any, in) || !(in > resabs) || in == HUGE_VAL)
                continue;
            // The flag is set for a hit at any distance, so a farther hit on the silhouette face
            // still makes the entry class 3.
            if (g == sf)
                sf_hit = 1;
            else
                other_hit = 1;
            if (in < best_d) {
                best_d = in;
                best = g;
            }
        }
        return best;
    };
    face = search(first);
    if (!face)
        face = search(second);
    if (!face) {
        for (LOOP *l = sf->loop(); l; l = l->next()) {
            COEDGE *c = l->start();
            do {
                VERTEX *v = c->end();
                if (v != e->start() && v != e->end()) {
                    // Turns round the vertex: x ends there, its partner starts there, and the
                    // coedge before the partner ends there again. Faces already known as edge
                    // neighbours are left out. An open edge stops the turn, and the guard bounds
                    // it should the links not lead back to c.
                    COEDGE *x = c;
                    int guard = 0;
                    do {
                        FACE *g = lop_face_of(x);
                        if (g && !contains(all, g) && g != sf)
                            add_unique(third, g);
                        if (!x->partner())
                            break;
                        x = x->partner()->previous();
                    } while (x && x != c && ++guard < 1000);
                }
                c = c->next();
            } while (c && c != l->start());
        }
        face = search(third);
    }
    if (!face) {
        // The last attempt replaces the line by a plane through m that holds the face normal and
        // the draft direction. The second direction is the part of the normal across the draft:
        // for draft (0,0,1) and normal (1,0,0) it is (1,0,0). The box over m, q and q2 limits the
        // cut to the region the taper could reach.
        vector const pn = rdir * nn;
        vector const across = (draft_dir_ * nn) * draft_dir_;
        if (pn.len() >= resnor && across.len() >= resnor) {
            unit_vector const pnorm(pn.x(), pn.y(), pn.z());
            position const q2 = far_point(m, unit_vector(across.x(), across.y(), across.z()), inter_box_);
            box h(m, q);
            h |= box(q2);
            plane const cut(m, pnorm);
            for (std::vector<FACE *> const *list : {&first, &second, &third}) {
                if (face || list->size() < 2)
                    continue;
                for (FACE *g : *list) {
                    box const gb = get_face_box(g);
                    surf_surf_list_owner ints{int_surf_surf(cut, nullptr, NULL_REF, g->geometry()->equation(), g,
                                                            NULL_REF, gb)};
                    // The first face whose cut curve has bounds within both the region and the
                    // face's own box is taken; distance plays no part here.
                    for (surf_surf_int *r = ints.list; r && !face; r = r->next)
                        if (r->int_curve && !(r->int_curve->bound(h) & r->int_curve->bound(gb)).empty())
                            face = g;
                    if (face)
                        break;
                }
            }
        }
    }
    if (!face)
        return 0;
    if (!sf_hit) {
        double any = 0, in = 0;
        if (taper_ray_test(m, q, sf, get_face_box(sf), any, in) && in > resabs && in < HUGE_VAL)
            sf_hit = 1;
    }
    // This comes before the choice between 1 and 2: a taper that runs back into its own silhouette
    // face is class 3 whatever else it meets.
    if (sf_hit)
        return 3;
    if (!other_hit) {
        double any = 0, in = 0;
        if (taper_ray_test(m, q, face, box(m, q), any, in) && in > resabs && in < HUGE_VAL)
            other_hit = 1;
    }
    return other_hit ? 1 : 2;
}

// Class 1 keeps the solver face and edge that the constructor set equal to the silhouette's, so
// nothing has to change.
int SHADOW_TAPER::prepare_class_1_taper() { return 1; }

// The taper replaces the face found instead of the silhouette face. The silhouette face and edge
// stay as they are, because the tool is still built from them, while the edge to turn about
// becomes the first one the two faces share. If they share none, that edge stays null and 0 is
// returned.
int SHADOW_TAPER::prepare_class_2_taper(int j, FACE *face) {
    faces_[j] = face;
    tw_edges_[j] = nullptr;
    for (LOOP *l = sil_faces_[j]->loop(); l; l = l->next()) {
        COEDGE *c = l->start();
        do {
            if (c->partner() && lop_face_of(c->partner()) == face) {
                tw_edges_[j] = c->edge();
                return 1;
            }
            c = c->next();
        } while (c && c != l->start());
    }
    return 0;
}

// Opens the silhouette edge into a new face that receives the taper, so the silhouette face itself
// survives. The new face becomes both faces of the entry, and the entry's edge becomes the one
// between it and the face on the other side.
int SHADOW_TAPER::prepare_class_3_taper(int j) {
    COEDGE *ca = sil_edges_[j]->coedge();
    if (lop_face_of(ca) == faces_[j])
        ca = ca->partner();
    // Taken before the split, as the split changes what lies beside the edge.
    FACE *u = lop_face_of(ca);
    FACE *nf = split_edge(sil_edges_[j], nullptr);
    if (!nf)
        return 0;
    faces_[j] = sil_faces_[j] = nf;
    LOOP *l = nf->loop();
    COEDGE *c = l->start();
    do {
        if (c->partner() && lop_face_of(c->partner()) == u) {
            sil_edges_[j] = tw_edges_[j] = c->edge();
            return 1;
        }
        c = c->next();
    } while (c && c != l->start());
    return 0;
}

// The caller owns the result; null means no surface could be made. Classification and preparation
// come first because the builders read the faces and edges those steps may replace.
surface *SHADOW_TAPER::make_tapered_surface(int j) {
    FACE *face = nullptr;
    classes_[j] = classify_taper(j, face);
    switch (classes_[j]) {
    case 0:
        return nullptr;
    case 1:
        prepare_class_1_taper();
        break;
    case 2:
        prepare_class_2_taper(j, face);
        break;
    default:
        prepare_class_3_taper(j);
        break;
    }
    // Read after the preparation, since class 3 has put a different edge in the entry by now.
    switch (shadow_taper_tool_kind(sil_edges_[j]->geometry()->equation())) {
    case 0:
        return make_tapered_plane(j);
    case 1:
        return make_tapered_cone(j);
    default:
        return make_tapered_spline(j);
    }
}

// Compares the directions at the closing point, evaluated with the start and the end parameter.
// The cross product alone would miss a curve that turns straight back: opposite directions give
// length 0 but dot product -1, which the second test catches.
int shadow_taper_closing_kink(curve const &k, interval const &u) {
    position const p = k.eval_position(u.start_pt());
    unit_vector const t0 = k.point_direction(p, u.start_pt());
    unit_vector const t1 = k.point_direction(p, u.end_pt());
    return (t0 * t1).len() > resnor || fabs(t0 % t1 - 1.0) > resnor;
}

int shadow_taper_tool_kind(curve const &k) {
    if (dynamic_cast<straight const *>(&k))
        return 0;
    // The ratio must be exactly 1; an ellipse that is nearly a circle gets the spline surface.
    if (ellipse const *el = dynamic_cast<ellipse const *>(&k); el && el->radius_ratio == 1.0)
        return 1;
    return 2;
}

// Along a straight silhouette the surface normal already makes the draft angle, so the tangent
// plane at the edge's middle is the taper.
surface *SHADOW_TAPER::make_tapered_plane(int j) {
    position const m = edge_mid_pos(sil_edges_[j]);
    unit_vector nn = sil_faces_[j]->geometry()->equation().point_normal(m);
    // In class 2 the tool goes onto a different face. If the two faces have opposite senses the
    // surface normal is reversed, so that the face normal still points to the same side.
    if (classes_[j] == 2 && sil_faces_[j]->sense() != faces_[j]->sense())
        nn = -nn;
    return new plane(m, nn);
}

surface *SHADOW_TAPER::make_tapered_cone(int j) {
    ellipse const &el = static_cast<ellipse const &>(sil_edges_[j]->geometry()->equation());
    double s = sin(draft_angle_), k = cos(draft_angle_);
    if (el.normal % draft_dir_ > 0.0)
        s = -s;
    // A point on the circle where the major axis points straight outwards, so the sign of the
    // product tells an outward surface normal from an inward one.
    position const p = el.centre + el.major_axis;
    if (sil_faces_[j]->geometry()->equation().point_normal(p) % el.major_axis < 0.0)
        k = -k;
    // Changing both signs keeps the shape of the cone and reverses its normal, the counterpart of
    // the reversal in make_tapered_plane.
    if (classes_[j] == 2 && sil_faces_[j]->sense() != faces_[j]->sense()) {
        s = -s;
        k = -k;
    }
    return new cone(el, s, k);
}

surface *SHADOW_TAPER::make_tapered_spline(int j) {
    FACE *sf = sil_faces_[j];
    EDGE *e = sil_edges_[j];
    surface const &s = sf->geometry()->equation();
    curve const &k = e->geometry()->equation();
    interval u = k.param_range();
    if (e->sense())
        u = -u;
    interval const er = e->param_range();
    // An edge that covers the whole of a closed curve with a corner at the join would give a
    // surface creased along that line, so null is returned and the constructor reports that no
    // surface was made.
    if (k.closed() && !k.periodic() && u.length() - resnor < er.length() && shadow_taper_closing_kink(k, u))
        return nullptr;
    // The tool has to reach across the face it is put on, which in class 2 is not the silhouette
    // face.
    box fb = get_face_box(sf);
    if (classes_[j] == 2)
        fb |= get_face_box(faces_[j]);
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    // The bits of c choose the low or high end on x, y and z: c = 5 is high x, low y, high z. The
    // spread of the eight corners along the draft is the height to cover.
    for (int c = 0; c < 8; ++c) {
        position const corner((c & 1) ? fb.x_range().end_pt() : fb.x_range().start_pt(),
                              (c & 2) ? fb.y_range().end_pt() : fb.y_range().start_pt(),
                              (c & 4) ? fb.z_range().end_pt() : fb.z_range().start_pt());
        double const a = (corner - position(0, 0, 0)) % draft_dir_;
        lo = a < lo ? a : lo;
        hi = a > hi ? a : hi;
    }
    double len = 1.5 * (hi - lo);
    // A line at the draft angle gains just the cosine of its length along the draft, so the length
    // is divided by it. A height of 10 at 60 degrees gives 15 / 0.5 = 30. Near a zero cosine the
    // division is skipped.
    double const ca = cos(draft_angle_);
    if (fabs(ca) > resnor)
        len /= fabs(ca);
    position const m = edge_mid_pos(e);
    unit_vector t = k.point_direction(m);
    vector const wv = t * draft_dir_;
    // The curve direction decides the side of the tool's normal. It has to agree with the
    // silhouette surface, or be opposite to it when a class 2 solver face has the other sense.
    int rev = wv % s.point_normal(m) < 0.0;
    if (classes_[j] == 2 && sf->sense() != faces_[j]->sense())
        rev = !rev;
    COEDGE *c = e->coedge();
    if (lop_face_of(c) != sf)
        c = c->partner();
    std::unique_ptr<curve> neg;
    curve const *kk = &k;
    // A copy is reversed, because the edge still uses the original curve. The range is negated
    // with it so that it covers the same stretch.
    if (rev) {
        neg.reset(k.make_copy());
        neg->negate();
        kk = neg.get();
        u = -u;
    }
    bs2_curve pc = bs2_curve_make(c);
    struct pc_owner {
        bs2_curve &p;
        ~pc_owner() {
            if (p)
                bs2_curve_delete(p);
        }
    } hold{pc};
    // The second parameter runs from -len to 0, so the silhouette curve lies on the upper limit of
    // the surface.
    shadow_tpr_spl_sur *def = new shadow_tpr_spl_sur(&s, kk, pc, draft_dir_, sin(draft_angle_), ca, u,
                                                     interval(-len, 0.0), CLOSURE_UNSET);
    return new spline(def);
}

// The order matters: find_foot reads the prespecified edge curves and vertex points of class 2
// entries, so they are set before the solver starts asking for points. The first step that fails
// ends the operation.
int SHADOW_TAPER::compute() {
    if (!check())
        return 0;
    if (!add_props())
        return 0;
    if (!prespecify_edges() || !prespecify_vertices() || !merge_out_edges())
        return 0;
    return TWEAK::compute();
}

// A null face gives -1, so it does not match the null silhouette face of a blend entry.
int SHADOW_TAPER::get_sil_face_index(FACE *f) const {
    for (int i = 0; i < n_sil_; ++i)
        if (f && sil_faces_[i] == f)
            return i;
    return -1;
}

int SHADOW_TAPER::get_edge_index(EDGE *e) const {
    for (int i = 0; i < n_sil_; ++i)
        if (e && (tw_edges_[i] == e || sil_edges_[i] == e))
            return i;
    return -1;
}

int SHADOW_TAPER::get_sil_index(int i) const {
    if (i < 0 || i >= n_faces_)
        return -1;
    FACE *g = faces_[i];
    // Lines the entries up with the end of the solver's face list. With five faces and three
    // entries, faces 2 to 4 map to entries 0 to 2. The match is accepted only if the silhouette
    // face really is that face.
    int const k = i + n_sil_ - n_faces_;
    if (k >= 0 && k < n_sil_ && sil_faces_[k] == g)
        return k;
    // Otherwise, as in class 2 where the two faces differ, the first entry whose turning edge
    // borders the face is taken.
    for (int j = 0; j < n_sil_; ++j) {
        EDGE *e = tw_edges_[j];
        if (!e || !e->coedge())
            continue;
        COEDGE *c = e->coedge();
        if (lop_face_of(c) == g || (c->partner() && lop_face_of(c->partner()) == g))
            return j;
    }
    return -1;
}

// Finds the point of the silhouette boundary that p turns about: where the boundary meets the
// plane through p holding the surface normal and the draft direction. The search starts at edge e
// and goes on to the other edges between the same two faces; on success e is the edge that holds
// the foot. On failure foot is p and e is unchanged.
int SHADOW_TAPER::find_foot(COEDGE *co, position const &p, position &foot, EDGE *&e) const {
    foot = p;
    FACE *f = lop_face_of(co);
    if (!f || !e)
        return 0;
    int const i = get_face_index(f);
    int const k = i >= 0 ? get_sil_index(i) : get_sil_face_index(f);
    if (k < 0)
        return 0;
    // For a face being moved the surface from before the tool was put on is wanted, because p is a
    // point of the old shape.
    SURFACE *old = i >= 0 ? get_old_surface(co) : nullptr;
    surface const &os = old ? old->equation() : f->geometry()->equation();
    unit_vector nn = os.point_normal(p);
    if (f->sense())
        nn = -nn;
    // In class 2 the foot lies on the boundary of the silhouette face, so the normal there is
    // compared on that face's surface.
    surface const &cmp = classes_[k] == 2 ? sil_faces_[k]->geometry()->equation() : os;
    vector const pn = nn * draft_dir_;
    if (pn.len() < resnor)
        return 0;
    unit_vector const plane_n(pn.x(), pn.y(), pn.z());
    COEDGE *first = e->coedge();
    if (lop_face_of(first) != f && first->partner())
        first = first->partner();
    FACE *g = first->partner() ? lop_face_of(first->partner()) : nullptr;
    COEDGE *c = first;
    do {
        EDGE *x = c->edge();
        if (x->geometry()) {
            curve const *cu = &x->geometry()->equation();
            interval range = x->param_range();
            if (x->sense())
                range = -range;
            // In class 2 the edge itself moves, so its prespecified new curve is used when there
            // is one.
            ATTRIB_LOP_EDGE *a = classes_[k] == 2 ? find_lop_attrib(x) : nullptr;
            if (a && a->prespecified() && a->cu()) {
                cu = &a->cu()->equation();
                ATTRIB_LOP_VERTEX *va = find_lop_attrib(x->start()), *vb = find_lop_attrib(x->end());
                if (va && vb && va->prespecified() && vb->prespecified() && va->apoint() && vb->apoint()) {
                    double const t0 = cu->param(va->apoint()->coords()), t1 = cu->param(vb->apoint()->coords());
                    // With both ends at the same parameter of a closed curve the interval would be
                    // empty, so the whole curve is taken. Without two pinned end points the range
                    // comes from the box instead.
                    range = cu->closed() && fabs(t1 - t0) < resnor ? cu->param_range() : interval(t0, t1);
                } else {
                    range = cu->param_range(inter_box_);
                }
            }
            double t = 0.0;
            shadow_taper_nearest_sample(*cu, range, p, draft_dir_, t);
            BOUNDED_CURVE bc(cu, range);
            CVEC cv(&bc, t);
            if (cv.relax_to_plane(p, plane_n)) {
                position const r = cv.P();
                unit_vector cn = cmp.point_normal(r);
                if (sil_faces_[k]->sense())
                    cn = -cn;
                // The plane can cross a closed silhouette more than once. On a cylinder the
                // crossing on the far side has the opposite normal, and this test rejects it.
                if (cn % nn > 0.0) {
                    foot = r;
                    e = x;
                    return 1;
                }
            }
        }
        // An edge off F (the silhouette edge of a class 2 entry, asked from the solver face)
        // has no loop of F to step along.
        if (lop_face_of(first) != f)
            break;
        // Moves on to the next coedge that borders the same face g, stopping at the first one when
        // there is none.
        do
            c = c->next();
        while (c != first && !(c->partner() && lop_face_of(c->partner()) == g));
    } while (c != first);
    return 0;
}

// Builds the turn that brings the line from the foot to p to the draft angle. The identity is
// returned when there is no entry for the face, when the normal is parallel to the draft, or when
// p is at the foot.
transf SHADOW_TAPER::rot_about_edge(position const &p, position const &foot, COEDGE *c) const {
    FACE *f = lop_face_of(c);
    int k = get_sil_face_index(f);
    if (k < 0)
        k = get_sil_index(get_face_index(f));
    if (k < 0)
        return transf();
    unit_vector const nn = face_normal(sil_faces_[k], foot);
    vector const av = nn * draft_dir_;
    if (av.len() < resnor)
        return transf();
    unit_vector const a(av.x(), av.y(), av.z());
    vector const fp = foot - p;
    if (fp.len() < resnor)
        return transf();
    vector const x = unit_vector(fp.x(), fp.y(), fp.z()) * draft_dir_;
    // The angle already between that line and the draft is measured with its sign about the axis,
    // then the draft angle is added. For a draft of 5 degrees a point straight below its foot
    // turns by 5, while one already leaning outwards by 3 measures -3 and turns by 2.
    double s = x.len();
    // Rounding can bring the length just above 1, where asin has no value.
    s = s > 1.0 ? 1.0 : s;
    double ang = asin(s);
    if (x % a < 0.0)
        ang = -ang;
    ang += draft_angle_;
    vector const o = foot - position(0, 0, 0);
    // Transforms apply from left to right: the foot goes to the origin, the turn is made there,
    // and the foot goes back.
    return translate_transf(-o) * rotate_transf(ang, a) * translate_transf(o);
}

// e is a copy, so the edge that find_foot settles on does not reach the caller. Without a foot v
// is left as it was and 0 is returned.
int SHADOW_TAPER::rotate_vec_about_edge(EDGE *e, COEDGE *c, position const &p, unit_vector &v) const {
    position foot;
    if (!find_foot(c, p, foot, e))
        return 0;
    v = v * rot_about_edge(p, foot, c);
    return 1;
}

int SHADOW_TAPER::correspond_point(COEDGE *c, position const &p, double const &, unit_vector const &,
                                   unit_vector const &, position &out) const {
    FACE *f = lop_face_of(c);
    int const i = get_face_index(f);
    // A face that is not being moved keeps its points, and that counts as success; a moved face
    // with no edge or foot also gives p back, but with 0.
    if (i < 0) {
        out = p;
        return 1;
    }
    int const k = get_sil_index(i);
    EDGE *e = k >= 0 ? tw_edges_[k] : nullptr;
    position foot;
    if (!e || !find_foot(c, p, foot, e)) {
        out = p;
        return 0;
    }
    // A point within resabs of its foot is on the axis and stays put.
    out = (p - foot).len() >= resabs ? p * rot_about_edge(p, foot, c) : p;
    return 1;
}

vector SHADOW_TAPER::extend_point(COEDGE *c, position const &p, double const &, unit_vector const &t,
                                  position const &q1, unit_vector const &n1, position const &q2,
                                  unit_vector const &n2) {
    FACE *f = lop_face_of(c);
    FACE *g = c->partner() ? lop_face_of(c->partner()) : nullptr;
    int const i = get_face_index(f), ig = g ? get_face_index(g) : -1;
    if (i < 0 && ig < 0)
        return p - q1;
    // Each direction lies in its face's tangent plane across the edge. The factors are in opposite
    // order because the two faces lie on opposite sides of it.
    unit_vector d1 = normalise(t * n1), d2 = normalise(n2 * t);
    int const k1 = i >= 0 ? get_sil_index(i) : -1, k2 = ig >= 0 ? get_sil_index(ig) : -1;
    // Each direction is turned like the points of its face, so the lines through q1 and q2
    // approximate the new surfaces and their meeting point estimates the new edge.
    if (k1 >= 0 && tw_edges_[k1])
        rotate_vec_about_edge(tw_edges_[k1], c, q1, d1);
    if (k2 >= 0 && tw_edges_[k2])
        rotate_vec_about_edge(tw_edges_[k2], c->partner(), q2, d2);
    position pt;
    lop_int_lines(q1, d1, q2, d2, pt);
    // For class 2 the estimate is pushed on along both directions by a fifth of its distance from
    // p: at distance 10 by 2 along each.
    if ((k1 >= 0 && classes_[k1] == 2) || (k2 >= 0 && classes_[k2] == 2))
        pt = pt + 0.2 * (pt - p).len() * (d1 + d2);
    return pt - q1;
}

// When no corresponding point is found the old point itself is the estimate, since
// correspond_point sets its output in that case too.
position SHADOW_TAPER::estimate_point(COEDGE *c, position const &old, position const &) {
    position out;
    correspond_point(c, old, 0.0, unit_vector(), unit_vector(), out);
    return out;
}

// The corners are passed by value because the constructor takes them by non-const reference. The
// operation object is deleted with or without an error; if its constructor raises, the pointer is
// still null and the delete does nothing.
int shadow_taper_faces(int n, FACE *const *faces, unit_vector const &direction, double const &angle, position low,
                       position high) {
    lop_init();
    int result = 0;
    EXCEPTION_BEGIN
        SHADOW_TAPER *st = nullptr;
    EXCEPTION_TRY
        if (replace_pipes(n, const_cast<FACE **>(faces), 1)) {
            int ok = 0;
            st = new SHADOW_TAPER(n, const_cast<FACE **>(faces), direction, angle, low, high, ok);
            if (ok)
                result = st->compute();
        }
    EXCEPTION_CATCH(true)
        delete st;
        if (error_no != 0)
            result = 0;
    EXCEPTION_END
    lop_term();
    return result;
}

outcome api_shadow_taper_faces(int n, FACE *const *faces, unit_vector const &direction, double const &angle,
                               position low, position high) {
    API_BEGIN
        if (api_check_on()) {
            if (n < 1)
                sys_error(LOP_TWK_NO_FACE);
            for (int i = 0; i < n; ++i)
                check_face(faces[i]);
            // The direction has to be a unit vector, since its dot products are compared with
            // sines and cosines throughout.
            if (fabs(direction.len() - 1.0) > resnor)
                sys_error(LOP_TAP_BAD_NORMAL);
            // A zero angle is accepted within tolerance, while a right angle is refused, as the
            // cosine would vanish there.
            if (angle < -resnor || angle > half_pi - resnor)
                sys_error(LOP_TAP_BAD_ANGLE);
            lop_check_box(low, high);
        }
        result = api_result(shadow_taper_faces(n, faces, direction, angle, low, high));
    API_END
    return result;
}
