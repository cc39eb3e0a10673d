// Hidden counts of points: the cell and region grids, the ray tests against surfaces and the
// visibility of nodes, on hand-made sub-faces and on the view models of real bodies, checked
// against rays intersected with the bodies' faces in closed form or by a fine march.

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "hidlines/phl_cell/cells.h"
#include "hidlines/phl_hdn_pts/hdn_pts.h"
#include "hidlines/phl_region/regions.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/hidlines/ray_truth.h"
#include "tests/hidlines/view_model_fixture.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/round_bodies.h"

namespace hidlines_test {
namespace {

using obri_test::in_board;

class HiddenPoints : public ViewModelTest {
public:
    void SetUp() override {
        ViewModelTest::SetUp();
        phl_cell_allocator = new temp_allocator;
        saved_div_ = get_div_net();
        saved_factor_ = get_region_factor();
    }
    void TearDown() override {
        set_current_sface(nullptr);
        delete_list_of_cells();
        delete_regions();
        delete phl_cell_allocator;
        phl_cell_allocator = nullptr;
        in_board([&] {
            for (HEDGE *h = first_hedge_of_list(); h; h = h->next)
                if (h->face && h->edge) {
                    VERTEX *s = h->edge->start(), *e = h->edge->end();
                    h->edge->lose();
                    s->lose();
                    if (e != s)
                        e->lose();
                    h->edge = nullptr;
                }
            for (BODY *b : bodies_)
                b->lose();
        });
        set_div_net(saved_div_);
        set_region_factor(saved_factor_);
        ViewModelTest::TearDown();
    }

    BODY *keep(BODY *b) {
        bodies_.push_back(b);
        return b;
    }

    int build(std::vector<FACE *> const &faces) {
        ENTITY_LIST fl, wl;
        for (FACE *f : faces)
            fl.add(f);
        int r = 0;
        in_board([&] { r = create_view_model(nullptr, wl, fl); });
        set_view_limits();
        assign_sedges_to_nodes();
        return r;
    }

    // The driver's step after the model: boxes and depth ranges of sub-edges and sub-faces.
    static void set_view_limits() {
        for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
            s->set_view_limits();
        for (SFACE *f = first_sface_of_list(); f; f = f->next)
            f->set_view_limits();
    }

    // The driver's step before the visibility: the undecided sub-edges at their nodes.
    static void assign_sedges_to_nodes() {
        for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
            if (s->state == 0) {
                if (s->node_start)
                    new SEDGE_TO_NODE(s->node_start, s);
                if (s->node_end)
                    new SEDGE_TO_NODE(s->node_end, s);
            }
    }

    // The engine's order: regions, then per region its cells, its nodes and those behind it.
    static int count_hidden_nodes(int (*hook)() = nullptr) {
        int ok = 1;
        int const n = create_regions();
        for (int i = 0; i < n; ++i) {
            HREGION *r = region_with_number(i);
            create_cells(r);
            put_nodes_in_cells(r);
            ok &= visibility_of_nodes(hook, r);
            delete_list_of_cells();
        }
        delete_regions();
        return ok;
    }

    static bool filed(ENODE const *n) {
        for (SEDGE_TO_NODE *e = n->sedges; e; e = e->next)
            if (e->sedge && e->sedge->state == 0)
                return true;
        return false;
    }

    // Sub-faces that hide: with loops, a sense, and not seen edge-on.
    static std::vector<SFACE *> hiding_sfaces() {
        std::vector<SFACE *> r;
        for (SFACE *f = first_sface_of_list(); f; f = f->next)
            if (f->sloop && f->sense != 0 && f->hface->state != 1)
                r.push_back(f);
        return r;
    }

    static unit_vector to_eye() { return direction_to_the_eye(position(0, 0, 0)); }

private:
    std::vector<BODY *> bodies_;
    int saved_div_ = 24;
    int saved_factor_ = 250;
};

// Ray p + t e (t > 0) against an axis-aligned box's faces: how many faces turned towards the eye
// it crosses. (In a closed model the faces turned away hide nothing: their crossings pair with
// those of the faces turned towards the eye.)
int block_crossings(position const &p, unit_vector const &e, position const &lo, position const &hi) {
    int n = 0;
    for (int a = 0; a < 3; ++a)
        for (double c : {lo.coordinate(a), hi.coordinate(a)}) {
            if (fabs(e.component(a)) < 1e-12)
                continue;
            double const outward = c == lo.coordinate(a) ? -1.0 : 1.0;
            if (outward * e.component(a) < 0)
                continue;
            double const t = (c - p.coordinate(a)) / e.component(a);
            if (t <= 1e-9)
                continue;
            position const q = p + t * e;
            bool inside = true;
            for (int b = 0; b < 3; ++b)
                if (b != a && (q.coordinate(b) < lo.coordinate(b) || q.coordinate(b) > hi.coordinate(b)))
                    inside = false;
            n += inside;
        }
    return n;
}

// ---------------------------------------------------------------------------------------
// Cells.

TEST_F(HiddenPoints, GridIndicesClampBeforeTheyConvert) {
    struct index_case {
        double offset, size;
        int n, expected;
    } const cases[] = {
        {0.5, 1.0, 4, 0},      {3.2, 1.0, 4, 3},     {9.0, 1.0, 4, 3},          {-2.0, 1.0, 4, 0},
        {1e300, 1e-6, 4, 3},   {-1e300, 1e-6, 4, 0}, {HUGE_VAL, 1.0, 128, 127}, {-HUGE_VAL, 1.0, 128, 0},
        {5.0, 0.0, 8, 0},     {2.5, 1.0, 1, 0},
    };
    for (auto const &c : cases)
        EXPECT_EQ(phl_grid_index(c.offset, c.size, c.n), c.expected) << c.offset << " " << c.size;
}

TEST_F(HiddenPoints, CellGridCases) {
    unsigned const base = current_memory();  // the cell arena's first block
    // No sub-edges: one cell of +-1e13.
    ASSERT_EQ(create_cells(nullptr), 1);
    EXPECT_EQ(cells_in_x(), 1);
    EXPECT_EQ(cells_in_y(), 1);
    EXPECT_DOUBLE_EQ(cell_box().low().u, -1e13);
    EXPECT_DOUBLE_EQ(cell_box().high().v, 1e13);
    EXPECT_EQ(last_cell_of_list() - first_cell_of_list(), 1);
    EXPECT_EQ(current_memory() - base, 12u);
    delete_list_of_cells();
    EXPECT_EQ(current_memory(), base);

    struct grid_case {
        char const *what;
        std::vector<par_box> boxes;
        double factor;
        int nx, ny;
    } const cases[] = {
        // Mean width 1, height 0.5 over a box 10 x 3: 10 columns, 6 rows.
        {"known boxes",
         {par_box(par_pos(0, 0), par_pos(1, 0.5)), par_box(par_pos(9, 2.5), par_pos(10, 3))},
         1.0,
         10,
         6},
        // The factor doubles the cell size: 5 columns and 3 rows.
        {"factor 2",
         {par_box(par_pos(0, 0), par_pos(1, 0.5)), par_box(par_pos(9, 2.5), par_pos(10, 3))},
         2.0,
         5,
         3},
        // Points: the mean is below 0.001, one column and one row.
        {"points", {par_box(par_pos(0, 0)), par_box(par_pos(5, 7))}, 1.0, 1, 1},
        // Tiny heights only: many columns, one row.
        {"flat", {par_box(par_pos(0, 0), par_pos(2, 0.0001)), par_box(par_pos(6, 1), par_pos(8, 1.0001))}, 1.0, 4, 1},
        // A mean of 0.01 over a width of 100: capped at 128.
        {"cap", {par_box(par_pos(0, 0), par_pos(0.01, 0.01)), par_box(par_pos(99.99, 99.99), par_pos(100, 100))},
         1.0, 128, 128},
    };
    for (auto const &c : cases) {
        std::vector<SEDGE *> sedges;
        for (par_box const &b : c.boxes) {
            SEDGE *s = bare(node(0, 0, 0), node(1, 0, 0));
            s->xy_box = b;
            sedges.push_back(s);
        }
        set_cell_factor(c.factor);
        create_cells(nullptr);
        EXPECT_EQ(cells_in_x(), c.nx) << c.what;
        EXPECT_EQ(cells_in_y(), c.ny) << c.what;
        EXPECT_EQ(current_memory() - base, 12u * (unsigned)(c.nx * c.ny)) << c.what;
        // Outside the box: the nearest border cell.
        int col = -1, row = -1;
        get_row_and_line_of_xy(par_pos(-50, 1e9), col, row);
        EXPECT_EQ(col, 0) << c.what;
        EXPECT_EQ(row, c.ny - 1) << c.what;
        get_row_and_line_of_xy(par_pos(HUGE_VAL, -HUGE_VAL), col, row);
        EXPECT_EQ(col, c.nx - 1) << c.what;
        EXPECT_EQ(row, 0) << c.what;
        delete_list_of_cells();
        EXPECT_EQ(current_memory(), base) << c.what;
        set_cell_factor(1.0);
        forget_model();
    }
}

TEST_F(HiddenPoints, SubEdgesAndMiniEdgesFillTheCellsOfTheirBoxSpan) {
    // Two sub-edges fixing a 10 x 10 grid of unit cells over [0, 10]^2.
    SEDGE *a = bare(node(0, 0, 0), node(1, 0, 0));
    a->xy_box = par_box(par_pos(0, 0), par_pos(1, 1));
    SEDGE *b = bare(node(0, 0, 0), node(1, 0, 0));
    b->xy_box = par_box(par_pos(9, 9), par_pos(10, 10));
    create_cells(nullptr);
    ASSERT_EQ(cells_in_x(), 10);
    ASSERT_EQ(cells_in_y(), 10);
    SEDGE *s = bare(node(0, 0, 0), node(1, 0, 0));
    s->xy_box = par_box(par_pos(2.5, 4.5), par_pos(5.5, 6.5));  // columns 2..5, rows 4..6
    put_sedge_in_cells(s);
    // A straight mini-edge from (7.2, 0.5) to (8.9, 3.1) at depth 0: columns 7..8, rows 0..3.
    ENODE *m0 = node(7.2, 0.5, 0), *m1 = node(8.9, 3.1, 0);
    SEDGE *ms = segment(m0, m1);
    MEDGE *m = new MEDGE(ms);
    m->xy_start = par_pos_on_projection_plane(m0->position);
    m->xy_end = par_pos_on_projection_plane(m1->position);
    m->xy_mid = par_pos(0.5 * (m->xy_start.u + m->xy_end.u), 0.5 * (m->xy_start.v + m->xy_end.v));
    put_medge_in_cells(m);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            PCELL *cell = get_cell_with_row_and_line(c, r);
            int ns = 0, nm = 0;
            for (SEDGE_IN_PCELL *e = cell->sedges; e; e = e->next)
                ns += e->sedge == s;
            for (MEDGE_IN_PCELL *e = cell->medges; e; e = e->next)
                nm += e->medge == m;
            EXPECT_EQ(ns, c >= 2 && c <= 5 && r >= 4 && r <= 6) << c << " " << r;
            EXPECT_EQ(nm, c >= 7 && c <= 8 && r <= 3) << c << " " << r;
        }
    delete_sedges_in_cells();
    delete_medges_in_cells();
    for (PCELL *c = first_cell_of_list(); c != last_cell_of_list(); ++c) {
        EXPECT_EQ(c->sedges, nullptr);
        EXPECT_EQ(c->medges, nullptr);
    }
    delete m;
}

// ---------------------------------------------------------------------------------------
// Regions.

TEST_F(HiddenPoints, NoSubEdgesNoRegions) {
    unsigned const base = current_memory();
    EXPECT_EQ(create_regions(), 0);
    EXPECT_EQ(number_of_regions(), 0);
    put_node_in_region(node(0, 0, 0));
    EXPECT_EQ(put_sedge_in_regions(bare(node(0, 0, 0), node(1, 0, 0))), 1);
    EXPECT_EQ(current_memory(), base);
}

TEST_F(HiddenPoints, RegionResolutionFollowsTheFaceCount) {
    // Seen along z, a unit cube spans 1 x 1 x 1; two cubes side by side along x 3 x 1 x 1.
    look_from(position(0, 0, 10));
    struct region_case {
        char const *what;
        int blocks;
        int factor;
        int nx, ny, nz;
    } const cases[] = {
        // 6 faces < 8 F: r = 2, and 2 X / (X + resabs) < 2 gives one region per axis.
        {"one cube, F 250", 1, 250, 1, 1, 1},
        // 6 < 8 with F = 1: still r = 2.
        {"one cube, F 1", 1, 1, 1, 1, 1},
        // 12 faces: fx = 1, fy = fz = 1/3, r^3 / 9 passes 12 first at r = 5: 4 x 1 x 1.
        {"two cubes, F 1", 2, 1, 4, 1, 1},
        // With F = 3: 12 >= 8/3 and >= 27/3, not >= 64/3: r = 4, nx = 3.
        {"two cubes, F 3", 2, 3, 3, 1, 1},
    };
    for (auto const &c : cases) {
        std::vector<FACE *> faces;
        for (int i = 0; i < c.blocks; ++i) {
            obri_test::block_body blk;
            in_board([&] { blk = obri_test::make_block_body(position(2 * i, 0, 0), position(2 * i + 1, 1, 1)); });
            keep(blk.body);
            faces.insert(faces.end(), blk.faces, blk.faces + 6);
        }
        ASSERT_EQ(build(faces), 1) << c.what;
        unsigned const base = current_memory();
        set_region_factor(c.factor);
        int const n = create_regions();
        int nx, ny, nz;
        region_counts(nx, ny, nz);
        EXPECT_EQ(nx, c.nx) << c.what;
        EXPECT_EQ(ny, c.ny) << c.what;
        EXPECT_EQ(nz, c.nz) << c.what;
        EXPECT_EQ(n, c.nx * c.ny * c.nz) << c.what;
        EXPECT_EQ(current_memory() - base, 12u * (unsigned)n) << c.what;
        delete_regions();
        EXPECT_EQ(number_of_regions(), 0);
        EXPECT_EQ(current_memory(), base) << c.what;
        forget_model();
    }
}

TEST_F(HiddenPoints, RegionsOfABlockRowAndTheirFiling) {
    // A row of blocks 0..5 along x, each a unit cube, 1 apart, and one below in depth: seen
    // along z the model spans 11 x 1 x 3.
    look_from(position(0, 0, 10));
    std::vector<FACE *> faces;
    for (int i = 0; i < 6; ++i) {
        obri_test::block_body blk;
        double const z0 = i == 5 ? -2 : 0;
        in_board([&] { blk = obri_test::make_block_body(position(2 * i, 0, z0), position(2 * i + 1, 1, z0 + 1)); });
        keep(blk.body);
        faces.insert(faces.end(), blk.faces, blk.faces + 6);
    }
    ASSERT_EQ(build(faces), 1);
    set_region_factor(1);
    entity_test::captured_file debug;
    phl_region_module_header.level = 30;
    testing::internal::CaptureStdout();
    int const n = create_regions();
    fflush(stdout);
    std::string const out = testing::internal::GetCapturedStdout();
    phl_region_module_header.level = 0;
    int nx, ny, nz;
    region_counts(nx, ny, nz);
    // fx = 1, fy = 1/11 raised to 0.1, fz = 3/11: 36 faces pass r^3 * 0.027 for every r, so r
    // stops at 6: nx = 66 / (11 + resabs) -> 5, ny = 6 / 11 -> 1, nz = 18 / 11 -> 1.
    EXPECT_EQ(nx, 5);
    EXPECT_EQ(ny, 1);
    EXPECT_EQ(nz, 1);
    char line[80];
    snprintf(line, sizeof line, " Number of regions:  %d %d %d \n", nx, ny, nz);
    EXPECT_NE(out.find(line), std::string::npos) << out;
    ASSERT_EQ(n, nx * ny * nz);
    // Coordinates invert the lookup.
    for (int i = 0; i < n; ++i) {
        int x, y, z;
        region_with_number(i)->coordinates(x, y, z);
        EXPECT_EQ(region_with_coordinates(x, y, z), region_with_number(i));
    }
    // Every node with a state-0 sub-edge is in the region of its projection; each sub-face only in
    // the layer of its nearest depth, over its box's columns.
    for (int i = 0; i < n; ++i) {
        HREGION *r = region_with_number(i);
        int x, y, z;
        r->coordinates(x, y, z);
        for (NODE_OF_REGION *e = r->nodes; e; e = e->next) {
            double d = 0;
            par_pos const xy = par_pos_on_projection_plane(e->node->position, d);
            int ex, ey, ez;
            coordinates_of_region_with_point(xy, d, ex, ey, ez);
            EXPECT_EQ(ex, x);
            EXPECT_EQ(ez, z);
            EXPECT_TRUE(filed(e->node));
        }
        for (SFACE_OF_REGION *e = r->sfaces; e; e = e->next) {
            int ex, ey, ez;
            coordinates_of_region_with_point(e->sface->xy_box.high(), e->sface->z_int.end_pt(), ex, ey, ez);
            EXPECT_EQ(ez, z);
            EXPECT_NE(e->sface->sense, 0);
        }
    }
    // Regions 11/5 wide in x.
    double const width = 11.0 / 5;
    for (ENODE *e = first_node_of_list(); e; e = e->next) {
        if (!filed(e))
            continue;
        double d = 0;
        par_pos const xy = par_pos_on_projection_plane(e->position, d);
        int ex, ey, ez;
        coordinates_of_region_with_point(xy, d, ex, ey, ez);
        EXPECT_EQ(ex, std::min(4, (int)floor((xy.u - region_box().low().u) / width)));
        int found = 0;
        for (NODE_OF_REGION *r = region_with_coordinates(ex, ey, ez)->nodes; r; r = r->next)
            found += r->node == e;
        EXPECT_EQ(found, 1) << e->number;
    }
}

TEST_F(HiddenPoints, AFlatModelHasOneLayerAndIndexZeroInDepth) {
    look_from(position(0, 0, 10));
    square_model m = square();
    (void)m;
    set_view_limits();
    int const n = create_regions();
    int nx, ny, nz;
    region_counts(nx, ny, nz);
    EXPECT_EQ(nz, 1);
    EXPECT_EQ(n, nx * ny);
    int x, y, z;
    coordinates_of_region_with_point(par_pos(0.5, 0.5), 1e6, x, y, z);
    EXPECT_EQ(z, 0);
    coordinates_of_region_with_point(par_pos(0.5, 0.5), -HUGE_VAL, x, y, z);
    EXPECT_EQ(z, 0);
}

TEST_F(HiddenPoints, ANodeInTheEyePlaneFallsInABorderCellAndRegion) {
    // Central projection: a node in the eye plane is scaled by eye distance / resabs.
    look_from(position(0, 0, 10), 1);
    square_model m = square();
    (void)m;
    set_view_limits();
    ENODE *far = node(3, 2, 10);
    double d = 0;
    par_pos const xy = par_pos_on_projection_plane(far->position, d);
    EXPECT_GT(fabs(xy.u), 1e6);
    create_cells(nullptr);
    int c = -1, r = -1;
    get_row_and_line_of_xy(xy, c, r);
    EXPECT_EQ(c, cells_in_x() - 1);
    EXPECT_EQ(r, cells_in_y() - 1);
    create_regions();
    int x, y, z;
    coordinates_of_region_with_point(xy, d, x, y, z);
    int nx, ny, nz;
    region_counts(nx, ny, nz);
    EXPECT_EQ(x, nx - 1);
    EXPECT_EQ(y, ny - 1);
    EXPECT_GE(z, 0);
    EXPECT_LT(z, nz);
}


// ---------------------------------------------------------------------------------------
// Ray tests.

// A sub-face of the given sense on a face of the surface (owned by the face), bounded by a
// unit square in z = 0 whose only use here is to give it a loop; uv_box as given.
SFACE *sface_on(ViewModelTest &, surface *surf, int sense, par_box const &uv) {
    ENODE *n[4];
    double const xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        n[i] = ViewModelTest::node(xy[i][0], xy[i][1], 0);
    SEDGE *e[4];
    for (int i = 0; i < 4; ++i)
        e[i] = ViewModelTest::segment(n[i], n[(i + 1) % 4]);
    std::vector<COSEDGE *> loop = ViewModelTest::ring({{e[0], 1}, {e[1], 1}, {e[2], 1}, {e[3], 1}});
    HFACE *f = new HFACE(nullptr);
    f->surface = surf;
    SFACE *sf = ViewModelTest::sface_of(f, loop[0], sense);
    sf->uv_box = uv;
    return sf;
}

// A surface collapsed to one point.
class point_surface : public plane {
public:
    point_surface() : plane(position(0, 0, 0), unit_vector(0, 0, 1)) {}
    surface *make_copy() const override { return new point_surface(*this); }
    position eval_position(par_pos const &) const override { return position(1, 2, 3); }
};

TEST_F(HiddenPoints, RayTestCases) {
    par_box const unit(par_pos(0, 0), par_pos(1, 1));
    struct ray_case {
        char const *what;
        position eye;
        std::function<surface *()> make;
        int sense;
        position p;
        int hidden;
        int coincident;
    };
    auto xy_plane = [] { return new plane(position(0, 0, 0), unit_vector(0, 0, 1)); };
    auto ball = [] { return new sphere(position(0, 0, 0), 1.0); };
    // x^2/4 + y^2 = 1 about z: the cone of slope 0 with ratio 1/2.
    auto elliptic = [] { return new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5, 0.0, 1.0); };
    ray_case const cases[] = {
        {"point in the plane", position(0, 0, 10), xy_plane, 1, position(0.5, 0.5, 0), 0, 1},
        {"view direction in the plane", position(10, 0, 0), xy_plane, 1, position(0.5, 0.5, -1), 0, 1},
        {"behind the plane", position(0, 0, 10), xy_plane, 1, position(0.5, 0.5, -1), 1, 0},
        {"in front of the plane", position(0, 0, 10), xy_plane, 1, position(0.5, 0.5, 1), 0, 0},
        {"outside, sphere farther from the eye", position(0, 0, 10), ball, 1, position(0, 0, 3), 0, 0},
        {"outside, sphere nearer the eye", position(0, 0, 10), ball, 1, position(0, 0, -3), 1, 0},
        {"outside, back layer", position(0, 0, 10), ball, -1, position(0, 0, -3), 1, 0},
        {"inside, front layer", position(0, 0, 10), ball, 1, position(0, 0.2, 0.5), 1, 0},
        {"inside, back layer", position(0, 0, 10), ball, -1, position(0, 0.2, 0.5), 0, 0},
        {"on the sphere, its own layer", position(0, 0, 10), ball, 1, position(0, 0, 1), 0, 1},
        {"on the sphere, the other layer", position(0, 0, 10), ball, -1, position(0, 0, 1), 0, 0},
        {"on the far side, the front layer", position(0, 0, 10), ball, 1, position(0, 0, -1), 1, 0},
        // Outside the ellipse though inside the circle of its major radius: the ray along y
        // from y = -0.5 at x = 1.9 meets both layers, the back one included.
        {"elliptic cylinder, back layer", position(0, 10, 0), elliptic, -1, position(1.9, -0.5, 0), 1, 0},
        {"elliptic cylinder, inside", position(0, 10, 0), elliptic, -1, position(1.5, 0.5, 0), 0, 0},
        {"elliptic cylinder, inside front", position(0, 10, 0), elliptic, 1, position(1.5, 0.5, 0), 1, 0},
    };
    for (auto const &c : cases) {
        look_from(c.eye);
        SFACE *sf = sface_on(*this, c.make(), c.sense, unit);
        set_current_sface(sf);
        get_surface_datas();
        set_point_flags(0, 0, 0, 0);
        int r = -1;
        switch (sf->hface->surface->type()) {
        case 1:
            r = hidden_by_the_plane(c.p);
            break;
        case 2:
            r = hidden_by_the_cone(c.p);
            break;
        case 3:
            r = hidden_by_the_sphere(c.p);
            break;
        }
        EXPECT_EQ(r, c.hidden) << c.what;
        EXPECT_EQ(coincident_flag(), c.coincident) << c.what;
        set_current_sface(nullptr);
    }
}

TEST_F(HiddenPoints, SplineNetsAndTheirFallbacks) {
    look_from(position(1, 2, 10));
    struct net_case {
        char const *what;
        int division;
        std::function<surface *()> make;
        par_box uv;
        int nu, nv;
    };
    auto flat = [] { return new plane(position(0, 0, 0), unit_vector(0, 0, 1)); };
    net_case const cases[] = {
        {"twice as long in u", 24, flat, par_box(par_pos(0, 0), par_pos(2, 1)), 24, 12},
        {"twice as long in v", 24, flat, par_box(par_pos(0, 0), par_pos(1, 2)), 12, 24},
        {"division 6", 6, flat, par_box(par_pos(0, 0), par_pos(2, 1)), 6, 3},
        // Sized from the division: no table to overflow.
        {"division 40", 40, flat, par_box(par_pos(0, 0), par_pos(2, 1)), 40, 20},
        {"division 0 taken as 1", 0, flat, par_box(par_pos(0, 0), par_pos(1, 1)), 1, 1},
        {"narrower than 8 resabs", 24, flat, par_box(par_pos(0, 0), par_pos(7 * resabs, 1)), 0, 0},
        {"collapsed to a point", 24, [] { return new point_surface; }, par_box(par_pos(0, 0), par_pos(1, 1)), 0, 0},
        // Minor radius above the major: through the net, 24 along the longer direction.
        {"lemon torus", 24,
         [] { return new torus(position(0, 0, 0), unit_vector(0, 0, 1), 1.0, 2.0); },
         par_box(par_pos(-1.0, -3.14159), par_pos(1.0, 3.14159)), -1, -1},
    };
    for (auto const &c : cases) {
        set_div_net(c.division);
        SFACE *sf = sface_on(*this, c.make(), 1, c.uv);
        set_current_sface(sf);
        entity_test::captured_file debug;
        FILE *saved = get_debug_file_ptr();
        set_debug_file_ptr(debug.fp());
        phl_hdn_pts_module_header.level = 30;
        get_surface_datas();
        if (sf->hface->surface->type() != 4)
            get_spline_datas();
        phl_hdn_pts_module_header.level = 0;
        set_debug_file_ptr(saved);
        int nu = -2, nv = -2;
        spline_net_steps(nu, nv);
        if (c.nu >= 0) {
            EXPECT_EQ(nu, c.nu) << c.what;
            EXPECT_EQ(nv, c.nv) << c.what;
        } else {
            EXPECT_TRUE(nu == 24 || nv == 24) << c.what << " " << nu << " " << nv;
            EXPECT_GE(std::min(nu, nv), 1) << c.what;
        }
        if (c.nu == 0) {
            EXPECT_NE(debug.text().find("that the spline data aren't being set!"), std::string::npos) << c.what;
            set_point_flags(0, 0, 0, 0);
            EXPECT_EQ(hidden_by_the_spline(position(0.5, 0.5, -5)), 0) << c.what;
        }
        set_current_sface(nullptr);
    }
}

TEST_F(HiddenPoints, ThePlaneNetHidesAsThePlane) {
    // A plane sub-face tested through its net: points behind it inside its loop are hidden once.
    look_from(position(0, 0, 10));
    SFACE *sf = sface_on(*this, new plane(position(0, 0, 0), unit_vector(0, 0, 1)), 1,
                         par_box(par_pos(0, 0), par_pos(1, 1)));
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
        s->set_view_limits();
    sf->set_view_limits();
    set_current_sface(sf);
    get_surface_datas();
    get_spline_datas();
    set_point_flags(0, 0, 0, 0);
    EXPECT_EQ(hidden_by_the_spline(position(0.3, 0.6, -1)), 1);
    EXPECT_EQ(hidden_by_the_spline(position(0.3, 0.6, 1)), 0);
    EXPECT_EQ(hidden_by_the_spline(position(1.3, 0.6, -1)), 0);
}

TEST_F(HiddenPoints, ADegenerateNetTriangleClampsItsDeterminant) {
    look_from(position(0, 0, 10));
    SFACE *sf = sface_on(*this, new plane(position(0, 0, 0), unit_vector(0, 0, 1)), 1,
                         par_box(par_pos(0, 0), par_pos(1, 1)));
    set_current_sface(sf);
    get_surface_datas();
    get_spline_datas();
    par_pos uv[3] = {par_pos(0, 0), par_pos(1, 0), par_pos(2, 0)};
    par_pos xy[3] = {par_pos(0, 0), par_pos(1, 0), par_pos(2, 0)};
    entity_test::captured_file debug;
    FILE *saved = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    phl_hdn_pts_module_header.level = 30;
    par_pos hit;
    double depth = 0;
    hit_point_on_spline(par_pos(0.5, 0.5), uv, xy, hit, depth);
    phl_hdn_pts_module_header.level = 0;
    set_debug_file_ptr(saved);
    EXPECT_NE(debug.text().find("hit_point_on_spline: determinant = "), std::string::npos);
}

TEST_F(HiddenPoints, PointOnTorusFromASilhouetteAndATurningPoint) {
    look_from(position(0, 0, 10));
    SFACE *sf = sface_on(*this, new torus(position(0, 0, 0), unit_vector(0, 0, 1), 2.0, 1.0), 1,
                         par_box(par_pos(-3.2, -3.2), par_pos(3.2, 3.2)));
    set_current_sface(sf);
    get_surface_datas();
    double roots[3];
    int check = -1;
    // From the inner equator (1, 0, 0) along y: the line x = 1 meets the torus where the
    // distance from the axis is 1 (t = 0, twice) or 3 (t = +-sqrt 8).
    set_point_flags(1, 1, 1, 0);
    ASSERT_EQ(point_on_torus(position(1, 0, 0), vector(0, 1, 0), roots, check), 1);
    EXPECT_NEAR(roots[0], sqrt(8.0), 1e-9);
    EXPECT_EQ(check, 0);
    // A turning point: the one root -a = -4 (x . d), kept when positive.
    set_point_flags(1, 1, 1, 1);
    vector const d = normalise(vector(-1, 1, 0));
    ASSERT_EQ(point_on_torus(position(1, 0, 0), d, roots, check), 1);
    EXPECT_NEAR(roots[0], -4 * (vector(1, 0, 0) % d), 1e-12);
    EXPECT_EQ(point_on_torus(position(1, 0, 0), -d, roots, check), 0);
    // From an ordinary point the three other roots of the quartic: along x from the outer
    // equator (3, 0, 0) backwards, the line y = z = 0 meets the torus at x = 1, -1, -3.
    set_point_flags(1, 1, 0, 0);
    int const n = point_on_torus(position(3, 0, 0), vector(-1, 0, 0), roots, check);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(check, 1);
    EXPECT_NEAR(roots[0], 6, 1e-6);
    EXPECT_NEAR(roots[1], 4, 1e-6);
    EXPECT_NEAR(roots[2], 2, 1e-6);
}

// The ray p + t e against an implicit surface g (negative inside) by a fine march: how many
// layers with sign(grad g . e) equal to o it crosses for t > 0; -1 when a crossing is near
// tangent or the point near the surface, so that the case is not well posed.
template <class G, class N>
int marched_layers(G const &g, N const &grad, position const &p, unit_vector const &e, int o, double t_end) {
    double const step = 1e-3;
    if (fabs(g(p)) < 0.02)
        return -1;
    int n = 0;
    double prev = g(p);
    for (double t = step; t <= t_end; t += step) {
        position const q = p + t * e;
        double const v = g(q);
        if ((v > 0) != (prev > 0)) {
            vector const gr = grad(q);
            double const c = (gr % e) / gr.len();
            if (fabs(c) < 0.05)
                return -1;
            n += (c > 0 ? 1 : -1) == o;
        }
        prev = v;
    }
    return n;
}

TEST_F(HiddenPoints, ClosedFormsAgreeWithAMarchAlongTheLineOfSight) {
    std::mt19937 rng(158);
    std::uniform_real_distribution<double> coord(-3, 3);
    double const k = tan(10.0 * 3.14159265358979 / 180);
    struct kind_case {
        char const *what;
        position eye;
        std::function<surface *()> make;
        std::function<double(position const &)> g;
        std::function<vector(position const &)> grad;
    };
    kind_case const kinds[] = {
        {"sphere", position(3, 4, 12), [] { return new sphere(position(0.5, 0, 0), 1.5); },
         [](position const &q) { return (q - position(0.5, 0, 0)).len() - 1.5; },
         [](position const &q) { return q - position(0.5, 0, 0); }},
        {"elliptic cylinder", position(3, 4, 12),
         [] { return new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5, 0.0, 1.0); },
         [](position const &q) { return q.x() * q.x() / 4 + q.y() * q.y() - 1; },
         [](position const &q) { return vector(q.x() / 2, 2 * q.y(), 0); }},
        // Seen across its axis, a ray keeps its height and meets one nappe only.
        {"cone", position(12, 5, 0),
         [k] {
             return new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, sin(10.0 * 3.14159265358979 / 180),
                             cos(10.0 * 3.14159265358979 / 180));
         },
         [k](position const &q) { return sqrt(q.x() * q.x() + q.y() * q.y()) - (1 + k * q.z()); },
         [k](position const &q) {
             double const r = sqrt(q.x() * q.x() + q.y() * q.y());
             return vector(q.x() / r, q.y() / r, -k);
         }},
    };
    for (auto const &kind : kinds) {
        look_from(kind.eye);
        unit_vector const e = to_eye();
        for (int o : {1, -1}) {
            SFACE *sf = sface_on(*this, kind.make(), o, par_box(par_pos(0, 0), par_pos(1, 1)));
            set_current_sface(sf);
            get_surface_datas();
            ASSERT_EQ(current_orientation(), o);
            int tested = 0, agreed = 0;
            while (tested < 200) {
                position const p(coord(rng), coord(rng), coord(rng));
                // Only lines of sight that meet the surface: the projection lies inside.
                int const ahead = marched_layers(kind.g, kind.grad, p, e, o, 12.0);
                int const behind = marched_layers(kind.g, kind.grad, p, -e, -o, 12.0);
                if (ahead < 0 || behind < 0 || ahead + behind == 0)
                    continue;
                set_point_flags(0, 0, 0, 0);
                int const r = sf->hface->surface->type() == 3 ? hidden_by_the_sphere(p) : hidden_by_the_cone(p);
                ++tested;
                agreed += r == ahead;
                EXPECT_EQ(r, ahead) << kind.what << " o " << o << " at " << p.x() << " " << p.y() << " " << p.z();
            }
            EXPECT_EQ(agreed, 200) << kind.what;
            set_current_sface(nullptr);
        }
    }
}


// ---------------------------------------------------------------------------------------
// Visibility of nodes on the view models of real bodies.

TEST_F(HiddenPoints, ACubeSeenFromACorner) {
    obri_test::block_body blk;
    in_board([&] { blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    keep(blk.body);
    look_from(position(10, 9, 8));
    ASSERT_EQ(build(std::vector<FACE *>(blk.faces, blk.faces + 6)), 1);
    ASSERT_EQ(count_hidden_nodes(), 1);
    unit_vector const e = to_eye();
    int seen = 0;
    for (ENODE *n = first_node_of_list(); n; n = n->next) {
        if (!filed(n))
            continue;
        ++seen;
        bool const far = (n->position - position(0, 0, 0)).len() < 1e-9;
        EXPECT_EQ(n->visibility, far ? 1 : 0) << n->position.x() << n->position.y() << n->position.z();
        EXPECT_EQ(n->visibility, block_crossings(n->position, e, position(0, 0, 0), position(1, 1, 1)));
    }
    EXPECT_GE(seen, 7);
}

TEST_F(HiddenPoints, TwoBlocksOneBehindTheOther) {
    position const lo[2] = {position(0, 0, 0), position(0.2, 0.2, -2)};
    position const hi[2] = {position(1, 1, 1), position(0.8, 0.7, -1.6)};
    std::vector<FACE *> faces;
    for (int i = 0; i < 2; ++i) {
        obri_test::block_body blk;
        in_board([&] { blk = obri_test::make_block_body(lo[i], hi[i]); });
        keep(blk.body);
        faces.insert(faces.end(), blk.faces, blk.faces + 6);
    }
    look_from(position(0.5, 1, 20));
    ASSERT_EQ(build(faces), 1);
    ASSERT_EQ(count_hidden_nodes(), 1);
    unit_vector const e = to_eye();
    int front_nodes = 0;
    for (ENODE *n = first_node_of_list(); n; n = n->next) {
        if (!filed(n))
            continue;
        int const truth = block_crossings(n->position, e, lo[0], hi[0]) + block_crossings(n->position, e, lo[1], hi[1]);
        EXPECT_EQ(n->visibility, truth) << n->position.x() << " " << n->position.y() << " " << n->position.z();
        if (fabs(n->position.z() + 1.6) < 1e-9) {
            // The near block's front face lies between (its back face, turned away, hides
            // nothing in a closed model).
            EXPECT_EQ(n->visibility, 1);
            ++front_nodes;
        }
    }
    EXPECT_EQ(front_nodes, 4);
}

// Two blocks seen exactly along (1, 1, 1), a corner of the first exactly behind a corner of the
// second: behind a corner of its outline the ray only grazes it (not hidden), behind its far or
// its near corner the ray runs through it (hidden once). Every node's count is the number of
// blocks its ray runs through.
TEST_F(HiddenPoints, ANodeExactlyBehindACornerOfANearerBlock) {
    struct pair_case {
        position lo, hi;        // the second block
        position behind;        // the first block's corner behind one of the second's
        int count;              // its hidden count
    };
    position const first_lo(4, 0, 0), first_hi(5, 1, 1);
    pair_case const cases[] = {
        {position(4, 2, 0), position(5, 3, 1), position(4, 1, 0), 0},  // behind (5, 2, 1), outline
        {position(6, 2, 0), position(7, 3, 1), position(5, 1, 0), 0},  // behind (6, 2, 1), outline
        {position(6, 2, 2), position(8, 4, 4), position(5, 1, 1), 1},  // behind (6, 2, 2), far corner
        {position(6, 2, 1), position(7, 3, 2), position(5, 1, 0), 1},  // behind (7, 3, 2), near corner
    };
    for (pair_case const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo.x() << " " << c.lo.y() << " " << c.lo.z());
        std::vector<FACE *> faces;
        std::vector<hidlines_test::solid> solids;
        for (auto const &b : {std::make_pair(first_lo, first_hi), std::make_pair(c.lo, c.hi)}) {
            obri_test::block_body blk;
            in_board([&] { blk = obri_test::make_block_body(b.first, b.second); });
            keep(blk.body);
            faces.insert(faces.end(), blk.faces, blk.faces + 6);
            solids.push_back({hidlines_test::solid::box, b.first, b.second});
        }
        look_from(position(100, 100, 100));
        ASSERT_EQ(build(faces), 1);
        ASSERT_EQ(count_hidden_nodes(), 1);
        unit_vector const e = to_eye();
        bool met = false;
        for (ENODE *n = first_node_of_list(); n; n = n->next) {
            if (!filed(n))
                continue;
            int through = 0;
            for (hidlines_test::solid const &b : solids)
                through += hidden_by({b}, n->position, e);
            EXPECT_EQ(n->visibility, through) << n->position.x() << " " << n->position.y() << " " << n->position.z();
            if ((n->position - c.behind).len() < 1e-9) {
                met = true;
                EXPECT_EQ(n->visibility, c.count);
            }
        }
        EXPECT_TRUE(met);
        obri_test::forget_view_model();
    }
}

// The sum over the model's hiding sub-faces of the count each gives a point, against the
// number of faces the ray from the point towards the eye crosses.
// With by_turns the faces are taken as faces with turning points, so that the projection is
// tested by the angle sum in place of the crossing count.
template <class T>
void expect_counts_of_points(HiddenPoints &h, char const *what, T const &truth, int wanted, bool by_turns = false);

template <class T>
void expect_counts_of_points(HiddenPoints &, char const *what, T const &truth, int wanted, bool by_turns) {
    std::vector<std::pair<HFACE *, int>> states;
    if (by_turns)
        for (SFACE *f = first_sface_of_list(); f; f = f->next)
            if (f->hface->state == 0 || f->hface->state == 2) {
                states.push_back({f->hface, f->hface->state});
                f->hface->state = 3;
            }
    std::mt19937 rng(1580);
    std::uniform_real_distribution<double> coord(-2.5, 2.5);
    std::vector<position> points;
    std::vector<int> expected;
    while ((int)points.size() < wanted) {
        position const p(coord(rng), coord(rng), coord(rng));
        int const t = truth(p);
        if (t < 0)
            continue;
        points.push_back(p);
        expected.push_back(t);
    }
    std::vector<int> counts(points.size(), 0);
    for (SFACE *f = first_sface_of_list(); f; f = f->next) {
        if (!f->sloop || f->sense == 0 || f->hface->state == 1)
            continue;
        set_current_sface(f);
        for (size_t i = 0; i < points.size(); ++i) {
            double z = 0;
            par_pos const xy = par_pos_on_projection_plane(points[i], z);
            if (xy.u < f->xy_box.low().u || xy.u > f->xy_box.high().u || xy.v < f->xy_box.low().v ||
                xy.v > f->xy_box.high().v || f->z_int.end_pt() < z)
                continue;
            set_point_flags(0, 0, 0, 0);
            counts[i] += hidden_by_the_sface(points[i], nullptr, nullptr);
        }
        delete_mini_entities();
    }
    set_current_sface(nullptr);
    int agreed = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        agreed += counts[i] == expected[i];
        EXPECT_EQ(counts[i], expected[i]) << what << " " << i << " at " << points[i].x() << " " << points[i].y() << " "
                                          << points[i].z();
    }
    EXPECT_EQ(agreed, wanted) << what << (by_turns ? " by turns" : "");
    for (auto const &s : states)
        s.first->state = s.second;
}

TEST_F(HiddenPoints, HiddenCountsOfPointsAroundRealBodies) {
    look_from(position(3, 4, 12));
    unit_vector const e = to_eye();
    {
        obri_test::block_body blk;
        in_board([&] { blk = obri_test::make_block_body(position(-1, -0.5, -1), position(1, 1, 0.5)); });
        keep(blk.body);
        ASSERT_EQ(build(std::vector<FACE *>(blk.faces, blk.faces + 6)), 1);
        position const lo(-1, -0.5, -1), hi(1, 1, 0.5);
        auto const block_truth = [&](position const &p) {
            // Away from the faces and from the edges in projection.
            for (int a = 0; a < 3; ++a)
                for (double c : {lo.coordinate(a), hi.coordinate(a)}) {
                    if (fabs(p.coordinate(a) - c) < 0.02)
                        return -1;
                    double const t = (c - p.coordinate(a)) / e.component(a);
                    position const q = p + t * e;
                    for (int b = 0; b < 3; ++b)
                        if (b != a && (fabs(q.coordinate(b) - lo.coordinate(b)) < 0.03 ||
                                       fabs(q.coordinate(b) - hi.coordinate(b)) < 0.03))
                            return -1;
                }
            return block_crossings(p, e, lo, hi);
        };
        expect_counts_of_points(*this, "block", block_truth, 200);
        expect_counts_of_points(*this, "block", block_truth, 200, true);
        forget_model();
    }
    {
        obri_test::round_body ball;
        in_board([&] { ball = obri_test::make_sphere_body(1.5); });
        keep(ball.body);
        ASSERT_EQ(build(ball.faces), 1);
        expect_counts_of_points(*this, "sphere", [&](position const &p) {
            vector const w = p - position(0, 0, 0);
            double const b = e % w, c = w % w - 2.25;
            double const D = b * b - c;
            if (fabs(c) < 0.05 || D < 0.05)
                return D < 0 && D < -0.05 ? 0 : -1;
            // Only where the ray leaves the sphere is it turned towards the eye.
            return (int)(-b + sqrt(D) > 0);
        }, 200);
        forget_model();
    }
    {
        obri_test::round_body cyl;
        in_board([&] { cyl = obri_test::make_cylinder_body(1.0, 2.0); });
        keep(cyl.body);
        ASSERT_EQ(build(cyl.faces), 1);
        auto const cylinder_truth = [&](position const &p) {
            int n = 0;
            // The caps at z = 0 and 2.
            for (double zc : {0.0, 2.0}) {
                if (fabs(p.z() - zc) < 0.02)
                    return -1;
                double const t = (zc - p.z()) / e.z();
                position const q = p + t * e;
                double const r = sqrt(q.x() * q.x() + q.y() * q.y());
                if (fabs(r - 1) < 0.03)
                    return -1;
                n += t > 0 && r < 1 && (zc > 0) == (e.z() > 0);
            }
            // The side.
            double const a = e.x() * e.x() + e.y() * e.y();
            double const b = p.x() * e.x() + p.y() * e.y();
            double const c = p.x() * p.x() + p.y() * p.y() - 1;
            double const D = b * b - a * c;
            if (fabs(c) < 0.05 || fabs(D) < 0.05)
                return -1;
            if (D > 0)
                for (double t : {(-b + sqrt(D)) / a}) {
                    double const z = p.z() + t * e.z();
                    if (fabs(z) < 0.03 || fabs(z - 2) < 0.03)
                        return -1;
                    n += t > 0 && z > 0 && z < 2;
                }
            return n;
        };
        expect_counts_of_points(*this, "cylinder", cylinder_truth, 200);
        expect_counts_of_points(*this, "cylinder", cylinder_truth, 200, true);
        forget_model();
    }
    {
        obri_test::round_body ring;
        in_board([&] { ring = obri_test::make_torus_body(1.5, 0.5); });
        keep(ring.body);
        ASSERT_EQ(build(ring.faces), 1);
        auto g = [](position const &q) {
            double const r = sqrt(q.x() * q.x() + q.y() * q.y());
            return sqrt((r - 1.5) * (r - 1.5) + q.z() * q.z()) - 0.5;
        };
        auto grad = [](position const &q) {
            double const r = sqrt(q.x() * q.x() + q.y() * q.y());
            double const k = (r - 1.5) / r;
            return vector(q.x() * k, q.y() * k, q.z());
        };
        expect_counts_of_points(*this, "torus", [&](position const &p) {
            // Lines of sight near a silhouette in projection are not well posed: the whole line
            // is marched, from far behind the point.
            if (marched_layers(g, grad, p - 8.0 * e, e, 1, 16.0) < 0)
                return -1;
            return marched_layers(g, grad, p, e, 1, 8.0);
        }, 200);
        forget_model();
    }
}

// Points exactly behind the circle that bounds a cylinder's top cap, moved from it straight
// away from the eye: each projects onto a curved mini-edge of the cap's loop. Behind the half
// of the circle that is the body's outline the line of sight only grazes the body: no sub-face
// hides the point. Behind the other half it runs into the body under the rim: exactly one
// sub-face hides it, the cap where the slightly turned line of sight runs through the cap's
// disc, else the side. So by the crossing count and by the angle sum alike.
TEST_F(HiddenPoints, PointsExactlyBehindAnArcAreDecidedByTheOutlineAndTheTurnedFrame) {
    look_from(position(3, 4, 12));
    unit_vector const e = to_eye();
    double const d0 = get_displacement();
    set_displacement(1e-3);
    unit_vector const turned = get_perturbated_vector(e);
    set_displacement(d0);
    obri_test::round_body cyl;
    in_board([&] { cyl = obri_test::make_cylinder_body(1.0, 2.0); });
    keep(cyl.body);
    ASSERT_EQ(build(cyl.faces), 1);
    FACE *const top = cyl.faces[1];
    SFACE *cap = nullptr;
    int caps = 0;
    std::vector<SFACE *> hiders;
    for (SFACE *f = first_sface_of_list(); f; f = f->next) {
        if (!f->sloop || f->sense == 0 || f->hface->state == 1)
            continue;
        hiders.push_back(f);
        if (f->hface->face == top) {
            cap = f;
            ++caps;
        }
    }
    ASSERT_EQ(caps, 1);
    for (bool by_turns : {false, true}) {
        SCOPED_TRACE(by_turns ? "the cap by turns" : "by crossings");
        int const state = cap->hface->state;
        if (by_turns)
            cap->hface->state = 3;
        int wrong = 0, by_cap = 0, n = 0;
        for (double k : {0.5, 3.0})
            for (int i = 0; i < 360; ++i) {
                double const a = 6.2831853071796 * (i + 0.5) / 360;
                // Nearer the eye (in plan) than the axis: inside the outline.
                double const facing = (3 * cos(a) + 4 * sin(a)) / 5;
                if (fabs(facing) < 0.02)
                    continue;
                position const Q = position(cos(a), sin(a), 2) - k * e;
                double const t = (2 - Q.z()) / turned.z();
                position const hit = Q + t * turned;
                int const want_cap = facing > 0 && t > 0 && hypot(hit.x(), hit.y()) < 1 ? 1 : 0;
                int const want = facing > 0 ? 1 : 0;
                int got = 0, got_cap = 0;
                for (SFACE *f : hiders) {
                    set_current_sface(f);
                    set_point_flags(0, 0, 0, 0);
                    int const c = hidden_by_the_sface(Q, nullptr, nullptr);
                    got += c;
                    if (f == cap)
                        got_cap = c;
                    delete_mini_entities();
                }
                set_current_sface(nullptr);
                ++n;
                by_cap += want_cap;
                if ((got != want || got_cap != want_cap) && ++wrong <= 5)
                    ADD_FAILURE() << "k " << k << " angle " << a << ": " << got << " (cap " << got_cap << ") want "
                                  << want << " (cap " << want_cap << ")";
            }
        EXPECT_EQ(wrong, 0) << "of " << n;
        // The turned view splits the inner half between the cap and the side.
        EXPECT_GT(by_cap, 0);
        EXPECT_LT(by_cap, n / 2);
        cap->hface->state = state;
    }
    forget_model();
}

// The number of times the open ray p + t e, t > 0, leaves the union of the boxes (the faces
// turned to the eye it crosses): its stretches inside them, joined where they touch.
int exits_of_union(std::vector<solid> const &boxes, position const &p, vector const &e) {
    std::vector<std::pair<double, double>> in;
    for (solid const &b : boxes) {
        double t0, t1;
        if (b.inside(p, e, t0, t1) && t1 > 1e-9 && t1 - t0 > 1e-9)
            in.push_back({t0, t1});
    }
    std::sort(in.begin(), in.end());
    int n = 0;
    double end = -1e300;
    for (auto const &s : in) {
        if (s.first > end + 1e-9)
            ++n;
        end = std::max(end, s.second);
    }
    return n;
}

// Points exactly behind the inner vertical edge of an L-shaped prism and behind its two ends,
// from views where that edge lies between a face turned to the eye and one turned away (and, for
// contrast, between two turned to it or two turned away). Behind the end where the top (or the
// bottom) meets it, the line of sight leaves the body exactly at the corner, through none of the
// faces there: it is not grazing the outline, and one of the sub-faces turned to the eye at the
// corner hides the point. Every point's count is the number of times its ray leaves the prism.
TEST_F(HiddenPoints, PointsExactlyBehindTheEndOfAnInnerEdgeOfTheOutline) {
    struct view_case {
        position eye;
        int leaving;  // how many of the points lie exactly behind an end the line of sight leaves by
    };
    view_case const views[] = {
        {position(-10, 20, 15), 2},  // the top meets the inner edge's upper end
        {position(20, -10, 15), 2},
        {position(-3, 7, 11), 2},
        {position(-10, 20, -15), 2},  // the bottom meets its lower end
        {position(10, 20, 15), 2},    // both faces at the inner edge turned to the eye
        {position(-10, -20, 15), 0},  // both turned away
    };
    std::vector<solid> const boxes = {{solid::box, position(0, 0, 0), position(2, 1, 1)},
                                      {solid::box, position(0, 1, 0), position(1, 2, 1)}};
    for (view_case const &c : views) {
        SCOPED_TRACE(testing::Message() << "from " << c.eye.x() << " " << c.eye.y() << " " << c.eye.z());
        look_from(c.eye);
        unit_vector const e = to_eye();
        obri_test::lop_body L;
        in_board([&] { L = obri_test::make_prism_body({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1.0); });
        keep(L.body);
        ASSERT_EQ(build(L.faces), 1);
        std::vector<SFACE *> const hiders = hiding_sfaces();
        int leaving = 0;
        for (double z : {0.0, 0.25, 1.0})
            for (double k : {-0.5, 0.5, 5.0}) {
                position const Q = position(1, 1, z) - k * e;
                int got = 0;
                for (SFACE *f : hiders) {
                    set_current_sface(f);
                    set_point_flags(0, 0, 0, 0);
                    got += hidden_by_the_sface(Q, nullptr, nullptr);
                    delete_mini_entities();
                }
                set_current_sface(nullptr);
                int const want = exits_of_union(boxes, Q, e);
                EXPECT_EQ(got, want) << "z " << z << " k " << k;
                EXPECT_EQ(got > 0, hidden_by(boxes, Q, e)) << "z " << z << " k " << k;
                // Behind an end of the edge, leaving the prism there and nowhere else.
                leaving += k > 0 && z != 0.25 && want == 1 && exits_of_union(boxes, Q + (k + 1e-6) * e, e) == 0;
            }
        EXPECT_EQ(leaving, c.leaving);
        forget_model();
    }
}

// ---------------------------------------------------------------------------------------
// Nodes on a sub-face's plane and boundary.

class NodesOnTheSquare : public HiddenPoints {
public:
    // The unit square in z = 0 seen from above, with its view limits; more sub-edges are added
    // by the tests before the regions are made.
    square_model m;
    void SetUp() override {
        HiddenPoints::SetUp();
        look_from(position(0, 0, 10));
        m = square();
    }
    void prepare() {
        set_view_limits();
        assign_sedges_to_nodes();
    }
    static int jumps(SEDGE const *s) {
        int n = 0;
        for (INTER_OF_SEDGE *i = s->inters; i; i = i->next)
            n += i->other == nullptr;
        return n;
    }
};

TEST_F(NodesOnTheSquare, ANodeInThePlaneGivesJumpRecordsNotACount) {
    ENODE *n = node(0.5, 0.5, 0);
    SEDGE *down = segment(n, node(0.5, 0.4, -1));  // leaves it behind the face
    SEDGE *up = segment(n, node(0.7, 0.5, 1));     // in front
    prepare();
    ASSERT_EQ(count_hidden_nodes(), 1);
    EXPECT_EQ(n->visibility, 0);
    ASSERT_EQ(jumps(down), 1);
    EXPECT_DOUBLE_EQ(down->inters->u, down->u_start);
    EXPECT_EQ(jumps(up), 0);
    // Its other ends: the one below hidden once, the one above not.
    EXPECT_EQ(down->node_end->visibility, 1);
    EXPECT_EQ(up->node_end->visibility, 0);
}

TEST_F(NodesOnTheSquare, ANodeOnALoopSubEdgeSplitsIt) {
    ENODE *n = node(1, 0.5, 0);  // on the side from (1, 0) to (1, 1)
    SEDGE *leg = segment(n, node(1.5, 0.5, -1));
    prepare();
    ASSERT_EQ(count_hidden_nodes(), 1);
    EXPECT_EQ(n->visibility, 0);
    EXPECT_EQ(jumps(leg), 0);
    SEDGE *side = m.e[1];
    EXPECT_NEAR(side->u_end, 0.5, 1e-9);
    EXPECT_EQ(side->node_end, n);
    ASSERT_NE(side->next_of_hedge, nullptr);
    EXPECT_EQ(side->next_of_hedge->node_start, n);
    EXPECT_EQ(side->next_of_hedge->node_end, m.n[2]);
    // Both pieces are at the node, and the far end's entry follows the new piece.
    int at_node = 0;
    for (SEDGE_TO_NODE *e = n->sedges; e; e = e->next)
        at_node += e->sedge == side || e->sedge == side->next_of_hedge;
    EXPECT_EQ(at_node, 2);
    bool far_has_new = false;
    for (SEDGE_TO_NODE *e = m.n[2]->sedges; e; e = e->next)
        far_has_new |= e->sedge == side->next_of_hedge;
    EXPECT_TRUE(far_has_new);
}

TEST_F(NodesOnTheSquare, ANodeWithinResabsOfALoopNodeMergesIntoIt) {
    ENODE *n = node(1, 0.5 * resabs, 0);
    SEDGE *leg = segment(n, node(1.5, 0.5, -1));
    prepare();
    ASSERT_EQ(count_hidden_nodes(), 1);
    EXPECT_EQ(leg->node_start, m.n[1]);
    bool entered = false;
    for (SEDGE_TO_NODE *e = m.n[1]->sedges; e; e = e->next)
        entered |= e->sedge == leg;
    EXPECT_TRUE(entered);
    EXPECT_EQ(merge_two_nodes(m.n[1], m.n[1]), 0);
}

TEST_F(NodesOnTheSquare, ASubFaceWhollyInFrontHidesByItsTurns) {
    prepare();
    // Depths above the point's: the plane itself (behind the point) is not asked.
    m.sface->z_int = interval(1.0, 2.0);
    set_current_sface(m.sface);
    set_point_flags(0, 0, 0, 0);
    EXPECT_EQ(hidden_by_the_sface(position(0.5, 0.5, 0.5), nullptr, nullptr), 1);
    m.sface->set_view_limits();
    set_current_sface(m.sface);
    set_point_flags(0, 0, 0, 0);
    EXPECT_EQ(hidden_by_the_sface(position(0.5, 0.5, 0.5), nullptr, nullptr), 0);
    EXPECT_EQ(hidden_by_the_sface(position(0.5, 0.5, -0.5), nullptr, nullptr), 1);
    EXPECT_EQ(hidden_by_the_sface(position(1.5, 0.5, -0.5), nullptr, nullptr), 0);
    // On the sub-face: no count.
    set_point_flags(1, 1, 0, 0);
    EXPECT_EQ(hidden_by_the_sface(position(0.5, 0.5, -0.5), nullptr, nullptr), 0);
}

int stop_now() { return 1; }

TEST_F(NodesOnTheSquare, TheHookAndAKernelErrorStopTheLoop) {
    ENODE *n = node(0.5, 0.5, 0);
    segment(n, node(0.5, 0.4, -1));
    prepare();
    ASSERT_EQ(create_regions(), 1);
    HREGION *r = region_with_number(0);
    create_cells(r);
    put_nodes_in_cells(r);
    unsigned const before = current_memory();
    EXPECT_EQ(visibility_of_nodes(stop_now, r), 0);
    EXPECT_EQ(current_memory(), before);
    // Without the model's arena the jump record raises: caught, the mini-edges freed, 0.
    entity_test::captured_file debug;
    FILE *saved = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    temp_allocator *arena = phl_temp_allocator;
    phl_temp_allocator = nullptr;
    int const failed = visibility_of_nodes(nullptr, r);
    phl_temp_allocator = arena;
    set_debug_file_ptr(saved);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(current_memory(), before);
    EXPECT_EQ(visibility_of_nodes(nullptr, r), 1);
    delete_list_of_cells();
    delete_regions();
}

TEST_F(NodesOnTheSquare, PiecesAreRedecidedFromTheirMiddles) {
    // Under the square from x = 0.2 to 1.8 at depth -1: the part up to x = 0.6 has its middle
    // under it, the rest not.
    SEDGE *s = segment(node(0.2, 0.5, -1), node(1.8, 0.5, -1));
    prepare();
    PART_OF_HEDGE *p1 = new PART_OF_HEDGE(s);
    PART_OF_HEDGE *p2 = new PART_OF_HEDGE(s);
    p1->next = p2;
    p1->u_end = 0.4;
    p2->u_start = 0.4;
    p1->visibility = 5;
    p2->visibility = 7;
    ASSERT_EQ(new_visibility_of_parts(p1), 1);
    EXPECT_EQ(p1->visibility, 1);
    EXPECT_EQ(p2->visibility, 0);
}


// The sub-faces found through the grid of their boxes are those the plain walk tries: every
// sub-edge of a 3 x 3 grid of blocks, cut into three parts, gets the same hidden counts either
// way, and the same sub-face is current at the end.
TEST_F(HiddenPoints, PartsRedecidedThroughTheGridAsByTheWalk) {
    std::vector<FACE *> faces;
    for (int i = 0; i < 9; ++i) {
        position const lo(2.0 * (i % 3), 2.0 * (i / 3), 0);
        obri_test::block_body blk;
        in_board([&] { blk = obri_test::make_block_body(lo, lo + vector(1, 1, 1)); });
        keep(blk.body);
        faces.insert(faces.end(), blk.faces, blk.faces + 6);
    }
    look_from(position(9, 7, 6));
    ASSERT_EQ(build(faces), 1);
    int hidden = 0, tried = 0;
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next) {
        if (!s->hedge || !s->hedge->curve)
            continue;
        PART_OF_HEDGE *p[3];
        double const a = s->u_start, b = s->u_end;
        for (int k = 0; k < 3; ++k) {
            p[k] = new PART_OF_HEDGE(s);
            p[k]->u_start = a + k * (b - a) / 3;
            p[k]->u_end = a + (k + 1) * (b - a) / 3;
            if (k > 0)
                p[k - 1]->next = p[k];
        }
        ASSERT_EQ(new_visibility_of_parts(p[0]), 1);
        int const walked[3] = {p[0]->visibility, p[1]->visibility, p[2]->visibility};
        SFACE *const walked_last = current_sface();
        set_current_sface(nullptr);
        {
            sface_grid_in_use const grid;
            ASSERT_EQ(new_visibility_of_parts(p[0]), 1);
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(p[k]->visibility, walked[k]);
            hidden += walked[k] > 0;
        }
        EXPECT_EQ(current_sface(), walked_last);
        ++tried;
    }
    EXPECT_EQ(tried, 108);
    EXPECT_GT(hidden, 0);
}

TEST_F(HiddenPoints, LayersInDepthFileSubFacesOnceAndCellsTakeTheNodesBehind) {
    // Two unit cubes 3 apart in depth, seen nearly along z: the model spans about 1 x 1 x 5, so
    // that r reaches 6 with F = 1 and the depth is cut into 5 layers of one region each.
    std::vector<FACE *> faces;
    for (double z0 : {0.0, 4.0}) {
        obri_test::block_body blk;
        in_board([&] { blk = obri_test::make_block_body(position(0, 0, z0), position(1, 1, z0 + 1)); });
        keep(blk.body);
        faces.insert(faces.end(), blk.faces, blk.faces + 6);
    }
    look_from(position(0.1, 0.2, 20));
    ASSERT_EQ(build(faces), 1);
    set_region_factor(1);
    int const n = create_regions();
    int nx, ny, nz;
    region_counts(nx, ny, nz);
    ASSERT_EQ(nx, 1);
    ASSERT_EQ(ny, 1);
    ASSERT_EQ(nz, 5);
    ASSERT_EQ(n, 5);
    // Each sub-face in one layer only: the one of its nearest depth.
    for (SFACE *f : hiding_sfaces()) {
        int layers = 0, layer = -1;
        for (int i = 0; i < n; ++i)
            for (SFACE_OF_REGION *e = region_with_number(i)->sfaces; e; e = e->next)
                if (e->sface == f) {
                    ++layers;
                    int x, y;
                    region_with_number(i)->coordinates(x, y, layer);
                }
        EXPECT_EQ(layers, 1);
        double const dz = region_depth().length() / nz;
        int const nearest = std::min(nz - 1, (int)floor((f->z_int.end_pt() - region_depth().start_pt()) / dz));
        EXPECT_EQ(layer, nearest);
    }
    // The cells of a layer hold the nodes of that layer and of all behind it.
    int filed_up_to[5] = {0, 0, 0, 0, 0};
    for (int z = 0; z < 5; ++z) {
        for (NODE_OF_REGION *e = region_with_coordinates(0, 0, z)->nodes; e; e = e->next)
            ++filed_up_to[z];
        if (z > 0)
            filed_up_to[z] += filed_up_to[z - 1];
    }
    EXPECT_GT(filed_up_to[0], 0);
    EXPECT_GT(filed_up_to[4], filed_up_to[2]);
    for (int z = 0; z < 5; ++z) {
        create_cells(region_with_coordinates(0, 0, z));
        put_nodes_in_cells(region_with_coordinates(0, 0, z));
        int in_cells = 0;
        for (PCELL *c = first_cell_of_list(); c != last_cell_of_list(); ++c)
            for (NODE_IN_PCELL *e = c->nodes; e; e = e->next) {
                ++in_cells;
                int col, row;
                get_row_and_line_of_xy(par_pos_on_projection_plane(e->node->position), col, row);
                EXPECT_EQ(c, get_cell_with_row_and_line(col, row));
            }
        EXPECT_EQ(in_cells, filed_up_to[z]) << z;
        delete_list_of_cells();
    }
}


TEST_F(HiddenPoints, ThePlaneTestAgreesWithAMarch) {
    // A plane hides whatever lies behind it, the side it turns to the eye being its sense.
    std::mt19937 rng(1581);
    std::uniform_real_distribution<double> coord(-3, 3);
    look_from(position(3, 4, 12));
    unit_vector const e = to_eye();
    for (double side : {1.0, -1.0}) {
        unit_vector const n = normalise(vector(0.3, -0.2, side));
        position const root(0.2, 0.1, -0.3);
        int const sense = (n % e) > 0 ? 1 : -1;
        SFACE *sf = sface_on(*this, new plane(root, n), sense, par_box(par_pos(0, 0), par_pos(1, 1)));
        set_current_sface(sf);
        get_surface_datas();
        auto g = [&](position const &q) { return (q - root) % n; };
        auto grad = [&](position const &) { return vector(n); };
        int tested = 0;
        while (tested < 200) {
            position const p(coord(rng), coord(rng), coord(rng));
            int const ahead = marched_layers(g, grad, p, e, sense, 40.0);
            if (ahead < 0)
                continue;
            ++tested;
            set_point_flags(0, 0, 0, 0);
            EXPECT_EQ(hidden_by_the_plane(p), ahead) << p.x() << " " << p.y() << " " << p.z();
            EXPECT_EQ(coincident_flag(), 0);
        }
        set_current_sface(nullptr);
    }
}

}  // namespace
}  // namespace hidlines_test
