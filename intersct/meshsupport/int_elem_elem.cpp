/*
 * Intersects two flat triangles and returns a ring of two partnered attributes, one hung on each,
 * or null when no contact is found. Triangles in one plane get a record each. Otherwise
 * cut_by_plane() cuts each triangle with the other's plane, which leaves two pieces on the line
 * common to both planes; the ends of one piece that fall on the other become the ends of the
 * result. A single point gives a record without a curve, a segment one with a bounded straight,
 * and shared_pair() hangs that record on both elements.
 */
#include "intersct/meshsupport/int_elem_elem.h"

#include <math.h>

#include <memory>

#include "intersct/meshsupport/attrib_int.h"
#include "intersct/meshsupport/elem_geometry.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"

namespace {

void trace(char const *text) {
    if (element_details())
        obri_fprintf(debug_file_ptr, "%s\n", text);
}

bool same(position const &p, position const &q) {
    vector const d = p - q;
    return d % d < resabs * resabs;
}

// Strictly between the ends, coinciding with neither.
bool strictly_inside(position const &p, position const &x, position const &y) {
    // The sign test alone would accept points beside the segment; it is enough here because the
    // points compared lie on one line.
    return !same(p, x) && !same(p, y) && (p - x) % (p - y) < 0.0;
}

// An element cut by the plane of the other.
struct element_cut {
    position point[2];
    // For each point of the cut: the side it crosses, or -1 when it is a corner, in which case
    // node names that corner.
    int side[2] = {-1, -1};
    NODE *node[2] = {nullptr, nullptr};
    int count = 0;
    int coincident_side = -1;
    // Set when the cut is a single point; point[1] then holds nothing and must not be read.
    bool apex = false;
    bool one_side = false;

    void add(position const &p, int s, NODE *n) {
        if (count == 2)
            return;
        point[count] = p;
        side[count] = s;
        node[count] = n;
        ++count;
    }
};

element_cut cut_by_plane(ELEM2D const *e, position const &root, unit_vector const &normal) {
    element_cut cut;
    position c[4];
    double dist[4];
    for (int i = 0; i < 3; ++i) {
        c[i] = elem_corner(e, i);
        dist[i] = (c[i] - root) % normal;
    }
    // The first corner is repeated at the end, so that side i runs from c[i] to c[i + 1] for side
    // 2 as well.
    c[3] = c[0];
    dist[3] = dist[0];
    bool on[4];
    for (int i = 0; i < 4; ++i)
        on[i] = fabs(dist[i]) < resabs;
    // All three corners are clear of the plane and on the same side of it, so the elements cannot
    // meet.
    if (!on[0] && !on[1] && !on[2] && dist[0] * dist[1] > 0.0 && dist[0] * dist[2] > 0.0) {
        cut.one_side = true;
        return cut;
    }
    for (int i = 0; i < 3; ++i) {
        if (!on[i]) {
            if (fabs(dist[i + 1]) > resabs && dist[i] * dist[i + 1] < 0.0) {
                double const a = fabs(dist[i]), b = fabs(dist[i + 1]);
                // Example: distances 2 and -3 put the crossing 2 / (2 + 3) = 0.4 of the way along
                // the side.
                cut.add(c[i] + (c[i + 1] - c[i]) * (a / (a + b)), i, nullptr);
            }
        } else if (on[i + 1]) {
            // The side lies in the plane: its ends are the cut.
            cut.count = 0;
            // The count is reset because a corner may already have been added. Example: with
            // corners 2 and 0 in the plane, corner 0 goes in at i = 0; at i = 2 it is dropped, and
            // corners 2 and 0 are stored in side order with coincident_side 2.
            cut.add(c[i], -1, e->index_node(i));
            cut.add(c[i + 1], -1, e->index_node((i + 1) % 3));
            cut.coincident_side = i;
            break;
        } else {
            cut.add(c[i], -1, e->index_node(i));
        }
    }
    cut.apex = cut.count == 1;
    return cut;
}

// One end of the result, with each element's node and side there.
struct end_point {
    position point;
    NODE *node[2] = {nullptr, nullptr};  // a, b
    int side[2] = {-1, -1};
};

struct end_points {
    end_point p[2];
    int count = 0;
    void add(end_point const &e) {
        if (count < 2)
            p[count++] = e;
    }
};

end_point merged(element_cut const &ca, int i, element_cut const &cb, int j) {
    end_point e;
    // The two points agree only within tolerance, so the end is put halfway between them; nodes
    // and sides are kept from both elements.
    e.point = interpolate(0.5, ca.point[i], cb.point[j]);
    e.node[0] = ca.node[i];
    e.side[0] = ca.side[i];
    e.node[1] = cb.node[j];
    e.side[1] = cb.side[j];
    return e;
}

// A record and its attributes: both freed when a raise comes before the ring is made.
struct record_owner {
    std::unique_ptr<surf_surf_int> record;
    explicit record_owner(surf_surf_int *r) : record(r) {}
};

void link_ring(ATTRIB_INT *a, ATTRIB_INT *b) {
    // In a ring of two, the other attribute is both the next and the previous one.
    a->set_next(b);
    a->set_previous(b);
    a->set_partner(b);
    b->set_next(a);
    b->set_previous(a);
    b->set_partner(a);
}

ATTRIB_INT *shared_pair(ELEM2D const *ea, ELEM2D const *eb, surf_surf_int *rec, end_point const &start,
                        end_point const &end, element_cut const &ca, element_cut const &cb) {
    record_owner held(rec);
    ATTRIB_INT *a = new ATTRIB_INT(const_cast<ELEM2D *>(ea), held.record.release());
    ATTRIB_INT *b = new ATTRIB_INT(const_cast<ELEM2D *>(eb));
    b->share_ss_int(a);
    // Stays 0 on b, so the flag tells the two partners apart.
    a->set_first_side(1);
    ATTRIB_INT *both[2] = {a, b};
    int const coin[2] = {ca.coincident_side, cb.coincident_side};
    for (int k = 0; k < 2; ++k) {
        both[k]->set_start_node(start.node[k]);
        both[k]->set_start_side(start.side[k]);
        both[k]->set_end_node(end.node[k]);
        both[k]->set_end_side(end.side[k]);
        both[k]->set_coincident_side(coin[k]);
    }
    link_ring(a, b);
    return a;
}

}  // namespace

ATTRIB_INT *int_elem_elem(ELEM2D const *ea, ELEM2D const *eb, box const &) {
    check_tri3_element(ea);
    check_tri3_element(eb);
    if (element_details()) {
        obri_fprintf(debug_file_ptr, "int_elem_elem: element %p and element %p\n", (void const *)ea,
                     (void const *)eb);
        ea->bound().debug("", debug_file_ptr);
        debug_newline(debug_file_ptr);
        eb->bound().debug("", debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
    unit_vector const na = ea->point_normal(NULL_REF), nb = eb->point_normal(NULL_REF);
    position const a0 = elem_corner(ea, 0), b0 = elem_corner(eb, 0);

    if (biparallel(na, nb, resnor)) {
        // The normals are parallel, so the distance of one corner from the other plane settles
        // whether the planes coincide.
        if (fabs((a0 - b0) % na) >= resabs)
            return nullptr;
        trace("Coplanar");
        // Normals pointing the same way give int_tangent, opposite ones int_antitangent.
        int32_t const kind = na % nb > 0.0 ? int_tangent : int_antitangent;
        surf_surf_int *recs[2] = {nullptr, nullptr};
        std::unique_ptr<surf_surf_int> ra(new surf_surf_int(nullptr, nullptr, nullptr, nullptr));
        std::unique_ptr<surf_surf_int> rb(new surf_surf_int(nullptr, nullptr, nullptr, nullptr));
        recs[0] = ra.get();
        recs[1] = rb.get();
        for (surf_surf_int *r : recs) {
            r->int_kind = kind;
            r->left_containment[0] = r->left_containment[1] = surf_coincident;
            r->right_containment[0] = r->right_containment[1] = surf_coincident;
        }
        // Each attribute takes a record of its own here, and no end nodes or sides are set: the
        // pair says that the planes coincide, not where the elements meet.
        ATTRIB_INT *a = new ATTRIB_INT(const_cast<ELEM2D *>(ea), ra.release());
        ATTRIB_INT *b = new ATTRIB_INT(const_cast<ELEM2D *>(eb), rb.release());
        a->set_first_side(1);
        link_ring(a, b);
        return a;
    }

    element_cut const cb = cut_by_plane(eb, a0, na);
    if (cb.one_side) {
        trace("Bail -1");
        return nullptr;
    }
    element_cut const ca = cut_by_plane(ea, b0, nb);
    if (ca.one_side) {
        trace("Bail 1");
        return nullptr;
    }
    if (ca.count == 0 || cb.count == 0) {
        trace("Bail 3");
        return nullptr;
    }

    // Each element only touches the other's plane, so they meet only if both touch at the same
    // point.
    if (ca.apex && cb.apex) {
        if (!same_point(ca.point[0], cb.point[0], resabs)) {
            trace("Apexes apart");
            return nullptr;
        }
        trace("Apex/apex");
        std::unique_ptr<surf_surf_term> ts(new surf_surf_term(cb.point[0]));
        std::unique_ptr<surf_surf_term> te(new surf_surf_term(ca.point[0]));
        // The terms are let go only after the record is built, so a raise in its constructor still
        // frees them.
        surf_surf_int *rec = new surf_surf_int(nullptr, nullptr, ts.get(), te.get());
        ts.release();
        te.release();
        // The point is left unset, as shared_pair() reads only nodes and sides; the place itself
        // is in the record's two terms.
        end_point e;
        e.node[0] = ca.node[0];
        e.node[1] = cb.node[0];
        return shared_pair(ea, eb, rec, e, e, element_cut(), element_cut());
    }
    if (ca.coincident_side >= 0 && cb.coincident_side >= 0)
        trace("Double coin");

    end_points found;
    auto test_a_point = [&](int i) {
        if (same(ca.point[i], cb.point[0])) {
            found.add(merged(ca, i, cb, 0));
        } else if (same(ca.point[i], cb.point[1])) {
            found.add(merged(ca, i, cb, 1));
        } else if (strictly_inside(ca.point[i], cb.point[0], cb.point[1])) {
            end_point e;
            e.point = ca.point[i];
            e.node[0] = ca.node[i];
            e.side[0] = ca.side[i];
            // The point is no corner of eb; its side there is known only if eb's cut runs along
            // one, and is -1 otherwise.
            e.side[1] = cb.coincident_side;
            found.add(e);
        }
    };
    // ends_count is set only when eb's cut is a single point, since test_a_point() has then not
    // run. In the other case it has already tried the shared ends, and finding one again would use
    // up the second place.
    auto test_b_point = [&](int j, bool ends_count) {
        if (ends_count && same(cb.point[j], ca.point[0])) {
            found.add(merged(ca, 0, cb, j));
        } else if (ends_count && ca.count > 1 && same(cb.point[j], ca.point[1])) {
            found.add(merged(ca, 1, cb, j));
        } else if (ca.count > 1 && strictly_inside(cb.point[j], ca.point[0], ca.point[1])) {
            end_point e;
            e.point = cb.point[j];
            e.node[1] = cb.node[j];
            e.side[1] = cb.side[j];
            e.side[0] = ca.coincident_side;
            found.add(e);
        }
    };
    // Tests stop once two ends are found, and the conditions keep point[1] of a single-point cut
    // from being read. Example: pieces 0 to 4 on ea and 2 to 6 on eb give end 4 from ea and end 2
    // from eb, so the result runs between 2 and 4.
    if (!cb.apex)
        test_a_point(0);
    if (found.count < 2 && !ca.apex && !cb.apex)
        test_a_point(1);
    if (found.count < 2 && !ca.apex)
        test_b_point(0, cb.apex);
    if (found.count < 2 && !ca.apex && !cb.apex)
        test_b_point(1, false);

    // Ends this close make a point. The segment case below relies on this, because it normalises
    // the difference of the two ends.
    if (found.count == 2 && same(found.p[0].point, found.p[1].point))
        found.count = 1;
    if (found.count == 0) {
        trace("Bail 3");
        return nullptr;
    }
    if (found.count == 1) {
        trace("Point");
        end_point const &e = found.p[0];
        std::unique_ptr<surf_surf_term> ts(new surf_surf_term(e.point));
        std::unique_ptr<surf_surf_term> te(new surf_surf_term(e.point));
        surf_surf_int *rec = new surf_surf_int(nullptr, nullptr, ts.get(), te.get());
        ts.release();
        te.release();
        return shared_pair(ea, eb, rec, e, e, ca, cb);
    }
    trace("Finite");
    end_point start = found.p[0], end = found.p[1];
    // The segment is made to run along na * nb, so its direction depends on the normals and not on
    // which end was found first.
    if ((na * nb) % (end.point - start.point) < 0.0) {
        start = found.p[1];
        end = found.p[0];
    }
    std::unique_ptr<straight> line(new straight(start.point, normalise(end.point - start.point), 1.0));
    // The parameters are measured from start.point, so the range begins at 0 and ends at the
    // segment's length.
    line->limit(interval(line->param(start.point), line->param(end.point)));
    std::unique_ptr<surf_surf_term> ts(new surf_surf_term(start.point));
    std::unique_ptr<surf_surf_term> te(new surf_surf_term(end.point));
    surf_surf_int *rec = new surf_surf_int(line.get(), nullptr, ts.get(), te.get());
    line.release();
    ts.release();
    te.release();
    return shared_pair(ea, eb, rec, start, end, ca, cb);
}
