// Writes the seed inputs that the fuzz targets start from: the block with history in the text
// and binary forms (for the restore targets), saved B-spline curves and surfaces with the
// form byte the B-spline targets read first, and part files with and without history. The example files and the law texts are copied
// by scripts/fuzz.sh.
// Usage: make_corpus DIR (the corpus folder, one subfolder per target)

#include <math.h>
#include <stdio.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "facemover/api/lop_shadow.h"
#include "genattr/genattr.h"
#include "part/partbook.h"
#include "persistid/persistid.h"
#include "hidlines/hidlines.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kernapi/api/api_state.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/derived/offset_int_cur.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"
#include "kernel/kerngeom/splsur/rot_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/splsur/sum_spl_sur.h"
#include "kernel/derived/off_spl_sur.h"
#include "kernel/derived/sub_spl_sur.h"
#include "kernel/derived/subset_int_cur.h"
#include "kernel/kerngeom/splsur/tube_spl_sur.h"
#include "kernel/kernutil/spline/bs3_surface_make_pipe.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerngeom/intcur/blend_int_cur.h"
#include "kernel/kerngeom/intcur/spring_int_cur.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/intcur/off_int_cur.h"
#include "kernel/kerngeom/intcur/silh_int_cur.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_parser.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/list/entity_list.h"
#include "operator/opkit.h"
#include "outside/roundkit/roundkit.h"
#include "outside/tesskit/tesskit.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/skin/net_spl_sur.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"
#include "kernel/zk_husk/sweep/sweep_spl_sur.h"
#include "kernel/kernutil/law/law_parser.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "renderkit/intrface/render_start.h"
#include "tests/support/app_attributes_model.h"
#include "tests/support/gl_bitmaps.h"
#include "tests/support/raster_pictures.h"
#include "tests/support/render_entities_model.h"
#include "viewkit/viewkit.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/zk_husk/vrbln/var_cross_section.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "intersct/meshsupport/attrib_int.h"
#include "intersct/meshsupport/int_elem_elem.h"
#include "kernel/meshhusk/entity/compcurv_ent.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"
#include "kernel/meshhusk/surface/tri3_msh_sur.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/zk_husk/vrbln/crv_crv_v_bl_spl_sur.h"
#include "kernel/zk_husk/vrbln/crv_srf_v_bl_spl_sur.h"
#include "kernel/zk_husk/vrbln/sfcv_free_bl_spl_sur.h"
#include "tests/support/block_body.h"
#include "kernel/geomhusk/check_outcome.h"
#include "offset/zk_husk/cur_off/attrib_offrel.h"
#include "offset/zk_husk/cur_off/offsetting_life.h"
#include "outside/buildkit/make_wire.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/srf_srf_v_bl_spl_sur.h"

namespace {

std::string dir;

bool fail(char const *what, outcome const &r) {
    if (r.ok())
        return false;
    fprintf(stderr, "make_corpus: %s: %s\n", what, find_err_ident(r.error_number()));
    return true;
}

FILE *open_out(std::string const &target, std::string const &name) {
    std::string const folder = dir + "/" + target;
    mkdir(folder.c_str(), 0777);
    std::string const path = folder + "/" + name;
    FILE *fp = fopen(path.c_str(), "wb");
    if (fp == nullptr)
        fprintf(stderr, "make_corpus: cannot write %s\n", path.c_str());
    return fp;
}

// The raster reader's seeds: the renderware tests' picture in each format it reads.
bool write_raster_pictures() {
    raster_pictures::bytes const rgb = raster_pictures::sample_rgb();
    struct {
        char const *name;
        raster_pictures::bytes file;
    } const pictures[] = {{"picture.ppm", raster_pictures::p6(3, 2, rgb)},
                          {"picture24.bmp", raster_pictures::bmp(3, 2, 24, rgb)},
                          {"picture32.bmp", raster_pictures::bmp(3, 2, 32, rgb)}};
    for (auto const &p : pictures) {
        FILE *fp = open_out("renderware_raster", p.name);
        if (fp == nullptr)
            return false;
        bool const ok = fwrite(p.file.data(), 1, p.file.size(), fp) == p.file.size();
        fclose(fp);
        if (!ok)
            return false;
    }
    return true;
}

// The OpenGL driver's bitmap reader's seeds: the picture in every depth and header it reads.
bool write_gl_bitmaps() {
    struct {
        char const *name;
        gl_bitmaps::bytes file;
    } const pictures[] = {{"bits1.bmp", gl_bitmaps::make_bmp(5, 3, 1)},
                          {"bits4.bmp", gl_bitmaps::make_bmp(5, 3, 4)},
                          {"bits8.bmp", gl_bitmaps::make_bmp(5, 3, 8)},
                          {"bits16.bmp", gl_bitmaps::make_bmp(5, 3, 16)},
                          {"bits24.bmp", gl_bitmaps::make_bmp(5, 3, 24)},
                          {"bits32.bmp", gl_bitmaps::make_bmp(5, 3, 32)},
                          {"core8.bmp", gl_bitmaps::make_bmp(5, 3, 8, true)},
                          {"bare4.dib", gl_bitmaps::make_bmp(5, 3, 4, false, false)}};
    for (auto const &p : pictures) {
        FILE *fp = open_out("gl_bmp_read", p.name);
        if (fp == nullptr)
            return false;
        bool const ok = fwrite(p.file.data(), 1, p.file.size(), fp) == p.file.size();
        fclose(fp);
        if (!ok)
            return false;
    }
    return true;
}

outcome make_block(BODY *&body) {
    API_BEGIN
        body = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body;
    API_END
    return result;
}

// The block made, moved and moved again, a state noted after each step.
bool block_with_history(ENTITY_LIST &list) {
    BODY *body = nullptr;
    DELTA_STATE *ds = nullptr;
    if (fail("block", make_block(body)) || fail("note", api_note_state(ds)))
        return false;
    if (fail("move", api_transform_entity(body, translate_transf(vector(1, 2, 3)))) || fail("note", api_note_state(ds)))
        return false;
    if (fail("turn", api_transform_entity(body, rotate_transf(0.5, vector(0, 0, 1)))) || fail("note", api_note_state(ds)))
        return false;
    list.add(body);
    return true;
}

void save_with_history(ENTITY_LIST const &list, std::string const &name, int text) {
    HISTORY_STREAM_LIST streams;
    streams.add(get_default_stream());
    DELTA_STATE_LIST states;
    for (char const *target : {text ? "restore_text" : "restore_binary", "restore_history"}) {
        FILE *fp = open_out(target, name);
        if (fp == nullptr)
            continue;
        fail(name.c_str(), api_save_entity_list_with_history(fp, text, list, streams, states));
        fclose(fp);
    }
}

bs2_curve bs2_line(par_pos const &p, par_pos const &q) {
    double achieved = 0.0;
    bs2_curve c = bs2_curve_make_line(p, q, 0.0, achieved);
    bs2_curve_reparam(0.0, 4.0, c);
    return c;
}

// The line where the planes z = 0 and y = 0 meet, as an intersection curve: B-spline records,
// surfaces, parameter curves and discontinuities inside an entity file.
outcome make_meeting_line(ENTITY_LIST &list) {
    API_BEGIN
        plane const floor(position(0, 0, 0), unit_vector(0, 0, 1));
        plane const wall(position(0, 0, 0), unit_vector(0, 1, 0));
        intcurve const c(bs3_curve_make_line(position(0, 0, 0), position(4, 0, 0), 0.0, 4.0), 0.0, floor, wall,
                         bs2_line(par_pos(0, 0), par_pos(4, 0)), bs2_line(par_pos(0, 0), par_pos(0, 4)));
        list.add(new INTCURVE(c));
    API_END
    return result;
}

// A straight curve and the meeting line, each listed before a parameter curve that refers to
// it: deleted as listed, each user must go before its curve.
outcome make_curves_before_their_pcurves(ENTITY_LIST &list) {
    API_BEGIN
        plane const floor(position(0, 0, 0), unit_vector(0, 0, 1));
        plane const wall(position(0, 0, 0), unit_vector(0, 1, 0));
        CURVE *line = new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0));
        CURVE *meeting = new INTCURVE(intcurve(bs3_curve_make_line(position(0, 0, 0), position(4, 0, 0), 0.0, 4.0),
                                               0.0, floor, wall, bs2_line(par_pos(0, 0), par_pos(4, 0)),
                                               bs2_line(par_pos(0, 0), par_pos(0, 4))));
        for (CURVE *c : {line, meeting}) {
            list.add(c);
            list.add(new PCURVE(c, 1, 0));
        }
    API_END
    return result;
}

// The offset line of the same planes, and a parallel and a perspective silhouette of a sphere.
outcome make_offset_and_silhouette_curves(ENTITY_LIST &list) {
    API_BEGIN
        plane const floor(position(0, 0, 0), unit_vector(0, 0, 1));
        plane const wall(position(0, 0, 0), unit_vector(0, 1, 0));
        sphere const ball(position(0, 0, 0), 2.0);
        list.add(new INTCURVE(intcurve(new off_int_cur(
            bs3_curve_make_line(position(0, 0.5, 0.25), position(4, 0.5, 0.25), 0.0, 4.0), 1e-6, floor, wall, 0.25,
            0.5, bs2_line(par_pos(0, 0), par_pos(4, 0)), bs2_line(par_pos(0, 0), par_pos(0, 4))))));
        bs3_curve equator = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 3.0);
        bs3_curve tangency = bs3_curve_make_ellipse(position(0, 0, 1), vector(0, 0, 1), vector(sqrt(3.0), 0, 0), 1.0,
                                                    0.0, 3.0);
        list.add(new INTCURVE(
            intcurve(new para_silh_int_cur(unit_vector(0, 0, 1), 0.0, equator, 1e-6, ball, nullptr, NULL_REF))));
        list.add(new INTCURVE(
            intcurve(new persp_silh_int_cur(position(0, 0, 4), tangency, 1e-6, ball, nullptr, NULL_REF))));
        ellipse const rim(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
        std::unique_ptr<curve> longer(zk_extend_curve(rim, interval(0, 1), interval(-0.5, 2), CURVE_EXTENSION_TANGENT));
        list.add(new INTCURVE(*static_cast<intcurve *>(longer.get())));
    API_END
    return result;
}

// A line offset by a varying distance with a twist: base-curve and law records inside an
// entity file.
outcome make_offset_line(ENTITY_LIST &list) {
    API_BEGIN
        straight const base(position(0, 0, 0), unit_vector(1, 0, 0));
        law_use d(str_to_law("1+0.1*X", nullptr, 0));
        law_use w(str_to_law("0.2*X", nullptr, 0));
        unit_vector const up(0, 0, 1);
        int const n = 5;
        position pts[n];
        vector dirs[n];
        double ts[n];
        for (int i = 0; i < n; ++i) {
            ts[i] = i;
            zk_point_on_offset(base, interval(0, 4), up, ts[i], pts[i], dirs[i], NULL_REF, d.get(), w.get());
        }
        offset_int_interp fitter(base, interval(0, 4), up, n, pts, dirs, ts, 1e-4, d.get(), w.get());
        list.add(new INTCURVE(intcurve(fitter, NULL_REF)));
    API_END
    return result;
}

// The swept spline surfaces: a tube and a pipe round an arc, a torus turned from a circle and
// a circle swept along a line.
outcome make_swept_surfaces(ENTITY_LIST &list) {
    API_BEGIN
        ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(4, 0, 0), 1.0);
        ellipse const guide(position(0, 0, 0), unit_vector(0, 0, 1), vector(6, 0, 0), 1.0);
        std::unique_ptr<curve> arc(circle.subset(interval(0.3, 2.9)));
        double err = 0.0;
        bs3_surface approx = bs3_surface_make_pipe(0.5, *arc, guide, interval(0, 6.0), 1e-4, err);
        list.add(make_surface(spline(new tube_spl_sur(0.5, arc.get(), approx, err))));
        spline const piped(new pipe_spl_sur(-0.5, *arc, guide, interval(0, 3.0)));
        list.add(make_surface(piped));
        list.add(make_surface(spline(new sub_spl_sur(piped, par_box(interval(0, 3.0), interval(0.1, 3.1))))));
        ellipse const profile(position(3, 0, 0), unit_vector(0, -1, 0), vector(1, 0, 0), 1.0);
        list.add(make_surface(spline(new rot_spl_sur(profile, position(0, 0, 0), unit_vector(0, 0, 1), NULL_REF,
                                                     interval(0, 2.0)))));
        straight const up(position(0, 0, 0), unit_vector(0, 0, 1));
        list.add(make_surface(spline(new sum_spl_sur(circle, up, NULL_REF, interval(0, 3), position(0, 0, -1)))));
        par_box const band(interval(-1.0, 1.0), interval(0.0, 2.0));
        list.add(make_surface(spline(new off_spl_sur(torus(position(0, 0, 0), unit_vector(0, 0, 1), 4.0, 1.0), 0.25, &band))));
    API_END
    return result;
}

// Skin surfaces: through three lines (chord-length v), and a loft with a tangent plane.
outcome make_skin_surfaces(ENTITY_LIST &list) {
    API_BEGIN
        straight a(position(0, 0, 0), unit_vector(1, 0, 0)), b(position(0, 1, 0), unit_vector(1, 0, 0)),
            c(position(0, 3, 1), unit_vector(1, 0, 0));
        a.limit(interval(0, 2));
        b.limit(interval(0, 2));
        c.limit(interval(0, 2));
        curve *sections[3] = {&a, &b, &c};
        double knots[3] = {0, 1, 3};
        double start[3] = {4, 2, 2}, end[3] = {2, 2, 3};
        list.add(new SPLINE(spline(new skin_spl_sur(1, 3, sections, knots, start, end))));
        surface *tangent[3] = {new plane(position(0, 0, 0), unit_vector(0, 0, -1)), nullptr, nullptr};
        double factors[3] = {1.5, 1, 1};
        list.add(new SPLINE(spline(new skin_spl_sur(0, 1, 3, sections, knots, nullptr, nullptr, tangent, factors))));
    API_END
    return result;
}

// Net surfaces: the saddle z = uv through four lines, and a net of meridians and parallels on
// the unit sphere (three each, with interior knots).
outcome make_net_surfaces(ENTITY_LIST &list) {
    API_BEGIN
        struct net {
            std::vector<std::unique_ptr<curve>> u, v;
            std::vector<double> uk, vk;
        } nets[2];
        straight sl[4] = {straight(position(0, 0, 0), unit_vector(0, 1, 0)),
                          straight(position(1, 0, 0), unit_vector(0, M_SQRT1_2, M_SQRT1_2), M_SQRT2),
                          straight(position(0, 0, 0), unit_vector(1, 0, 0)),
                          straight(position(0, 1, 0), unit_vector(M_SQRT1_2, 0, M_SQRT1_2), M_SQRT2)};
        for (int k = 0; k < 4; ++k) {
            sl[k].limit(interval(0, 1));
            (k < 2 ? nets[0].u : nets[0].v).emplace_back(sl[k].copy_curve());
        }
        nets[0].uk = nets[0].vk = {0, 1};
        for (int k = 0; k < 3; ++k) {
            double const th = 0.5 * k, ph = 0.4 * k;
            vector const a(cos(th), sin(th), 0);
            ellipse m(position(0, 0, 0), normalise(a * vector(0, 0, 1)), a, 1.0);
            m.limit(interval(0, 0.8));
            ellipse p(position(0, 0, sin(ph)), unit_vector(0, 0, 1), vector(cos(ph), 0, 0), 1.0);
            p.limit(interval(0, 1));
            nets[1].u.emplace_back(m.copy_curve());
            nets[1].v.emplace_back(p.copy_curve());
            nets[1].uk.push_back(th);
            nets[1].vk.push_back(ph);
        }
        for (net &n : nets) {
            int const nu = (int)n.u.size(), nv = (int)n.v.size();
            std::vector<curve *> u, v;
            for (auto &c : n.u)
                u.push_back(c.get());
            for (auto &c : n.v)
                v.push_back(c.get());
            corner **c = zk_create_corner_data(nv, nu);
            for (int i = 0; i < nu; ++i)
                for (int j = 0; j < nv; ++j) {
                    c[i][j].set_t_par(i / (nu - 1.0));
                    c[i][j].set_s_par(j / (nv - 1.0));
                }
            spl_sur *made = nullptr;
            EXCEPTION_BEGIN
            EXCEPTION_TRY
                zk_create_corner_data(c, nv, nu, v.data(), u.data());
                zk_calculate_surface_parameter_derivatives(c, nv, nu, n.vk.data(), n.uk.data());
                zk_calculate_twist_vectors(c, nv, nu, n.vk.data(), n.uk.data());
                made = new net_spl_sur(nv, nu, v.data(), u.data(), n.vk.data(), n.uk.data(), c);
            EXCEPTION_CATCH(false)
                zk_delete_corner_data(c, nu);
            EXCEPTION_END
            list.add(new SPLINE(spline(made)));
        }
    API_END
    return result;
}

// Sweep surfaces: a drafted strip up a line, and an annulus round a circle with a turning rail.
outcome make_sweep_surfaces(ENTITY_LIST &list) {
    API_BEGIN
        law_use scale(str_to_law("VEC(1,1,1)", nullptr, 0));
        law_use rail(str_to_law("VEC(1,0,0)", nullptr, 0));
        law_use draft(str_to_law("0.1*X", nullptr, 0));
        law_use turning(str_to_law("VEC(COS(X),SIN(X),0)", nullptr, 0));
        law_use none(str_to_law("0", nullptr, 0));
        straight const strip(position(1, 0, 0), unit_vector(0, 1, 0));
        straight const up(position(0, 0, 0), unit_vector(0, 0, 1));
        list.add(new SPLINE(spline(new sweep_spl_sur(strip, up, rail.get(), draft.get(), scale.get(), interval(0, 2),
                                                     interval(0, 4), 1, nullptr, nullptr, NULL_REF))));
        straight const spoke(position(2, 0, 0), unit_vector(1, 0, 0));
        ellipse const round(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1);
        list.add(new SPLINE(spline(new sweep_spl_sur(spoke, round, turning.get(), none.get(), scale.get(),
                                                     interval(0, 1), interval(0, 2 * M_PI), 1, nullptr, nullptr,
                                                     NULL_REF))));
    API_END
    return result;
}

// Rolling-ball blends between two planes and round one shared zero curve, and a boundary line
// of a blend as a blend parameter-space curve and as a spring curve: blend and support records
// inside an entity file.
// A rolling ball between two planes holding two-ends radii and a thumbweights section, so
// that the seeds carry radius and cross-section records.
class radius_blend : public rb_blend_spl_sur {
public:
    radius_blend(plane const &l, plane const &r, curve const &spine) {
        left_support = new blend_support_surface(l, nullptr);
        right_support = new blend_support_surface(r, nullptr);
        std::unique_ptr<var_radius> lr(new var_rad_two_ends(2.0, 3.0)), rr(new var_rad_two_ends(2.0, 2.5));
        std::unique_ptr<var_cross_section> xs(new var_cross_section(THUMBWEIGHTS, 0.8, 0.6));
        init_blend(spine, interval(0, 10), 2.0, 2.0, lr.get(), rr.get(), xs.get(), CLOSURE_OPEN, CLOSURE_OPEN);
        lr.release(), rr.release(), xs.release();
    }
};

outcome make_blends(ENTITY_LIST &list) {
    API_BEGIN
        plane const left(position(0, 0, 0), unit_vector(1, 0, 0));
        plane const right(position(0, 0, 0), unit_vector(0, 1, 0));
        straight spine(position(2, 2, 0), unit_vector(0, 0, 1));
        spine.limit(interval(-1, 11));
        spline const corner(new rb_blend_spl_sur(left, right, nullptr, nullptr, spine, interval(0, 10), 2.0, 2.0,
                                                 CLOSURE_OPEN, CLOSURE_OPEN));
        list.add(new SPLINE(corner));
        straight zero(position(3, 2, 0), unit_vector(0, 0, 1));
        zero.limit(interval(-1, 11));
        list.add(new SPLINE(spline(new rb_blend_spl_sur(zero, spine, interval(0, 10), 0.5, CLOSURE_OPEN))));
        list.add(new SPLINE(spline(new radius_blend(left, right, spine))));
        list.add(new INTCURVE(intcurve(new blend_int_cur(
            bs3_curve_make_line(position(0, 2, 0), position(0, 2, 10), 0.0, 10.0), 1e-3, corner,
            bs2_line(par_pos(0, 0), par_pos(0, 10)), 1))));
        list.add(new INTCURVE(intcurve(new spring_int_cur(
            bs3_curve_make_line(position(0, 2, 0), position(0, 2, 10), 0.0, 10.0), 1e-3, corner, left, nullptr,
            nullptr, 1))));
    API_END
    return result;
}

// A block whose body, a face and an edge carry comments: a plain text, an empty one and one
// with a byte above 127 (a negative integer in the old character form).
outcome make_commented_block(ENTITY_LIST &list) {
    API_BEGIN
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        new comment_attr_c(b.body, "a commented block", 7);
        new comment_attr_c(b.faces[0], "", -1);
        new comment_attr_c(b.edges[3], "byte \310 here", 2147483647);
        list.add(b.body);
    API_END
    return result;
}

// Shadow topology of the loop search: a candidate coedge on its edge between two vertices. Only
// the parents' data is written under the shadow names.
outcome make_shadow_edge(ENTITY_LIST &list) {
    API_BEGIN
        LOP_VERTEX *s = new LOP_VERTEX(position(0, 0, 0)), *e = new LOP_VERTEX(position(2, 0, 0));
        LOP_EDGE *le = new LOP_EDGE(s, e, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
        new LOP_COEDGE(le, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
        list.add(le);
    API_END
    return result;
}

// A block with one edge rounded (its blend face and supports carry the blending library's
// attributes) and a rounding instruction left on another edge.
outcome make_rounded_block(ENTITY_LIST &list) {
    API_BEGIN
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        new ATTRIB_CONST_ROUND(b.edges[11], 2.0);
        new ATTRIB_CONST_ROUND(b.edges[0], 1.5);
        ENTITY_LIST edges;
        edges.add(b.edges[11]);
        outcome const rounded = api_fix_blends(edges);
        if (!rounded.ok())
            sys_error(rounded.error_number());
        list.add(b.body);
    API_END
    return result;
}

// A block whose faces carry the faceter's mesh attributes, which save no data.
outcome make_faceted_block(ENTITY_LIST &list) {
    API_BEGIN
        BODY *body = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body;
        FacetEntity(body, 0);
        list.add(body);
    API_END
    return result;
}

// A one-face body on a two-triangle mesh surface whose edge is a composite curve along a side
// of the first triangle, its curve attribute tied to the face's surface.
outcome make_mesh_face(ENTITY_LIST &list) {
    API_BEGIN
        position const p[4] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)};
        par_pos const uv[4] = {par_pos(0, 0), par_pos(1, 0), par_pos(1, 1), par_pos(0, 1)};
        int const tris[6] = {0, 1, 2, 0, 2, 3};
        tri3_msh_sur *mesh = new tri3_msh_sur(4, 2, p, tris, uv);
        MESHSURF *surf = new MESHSURF(meshsurf(mesh));
        ELEM2D *first = mesh->element();
        position ends[2] = {first->index_node(0)->coords(), first->index_node(1)->coords()};
        straight *line = new straight(ends[0], normalise(ends[1] - ends[0]));
        line->limit(interval(0.0, (ends[1] - ends[0]).len()));
        curve *pieces[1] = {line};
        com_cur *chain = new com_cur(1, pieces, ends, 0);
        ATTRIB_CURSURF *a = new ATTRIB_CURSURF(chain->element());
        a->set_element(first);
        a->set_sur(mesh);
        a->set_start(first->index_node(0));
        a->set_end(first->index_node(1));
        a->set_coincident_side(0);
        COMPCURV *curve_entity = new COMPCURV(compcurv(chain));
        EDGE *edge = new EDGE(new VERTEX(new APOINT(ends[0])), new VERTEX(new APOINT(ends[1])), curve_entity, 0);
        FACE *face = new FACE(new LOOP(new COEDGE(edge, 0, nullptr, nullptr), nullptr), nullptr, surf, 0);
        list.add(new BODY(new LUMP(new SHELL(face, nullptr, nullptr), nullptr)));
        curve_entity->add_surf_attributes(edge);
    API_END
    return result;
}

// Two triangles, saved as entities, that cross: the partnered mesh intersection attributes
// on them (saved bare).
outcome make_int_attribs(ENTITY_LIST &list) {
    API_BEGIN
        position const p[6] = {position(0, 0, 0), position(1, 0, 0), position(0, 1, 0),
                               position(0.25, -1, -1), position(0.25, -1, 1), position(0.25, 2, 0)};
        P2NODE *n[6];
        for (int i = 0; i < 6; ++i)
            n[i] = new P2NODE(p[i], par_pos(p[i].x(), p[i].y()));
        TRI3_ELEM *a = new TRI3_ELEM(n[0], n[1], n[2]);
        TRI3_ELEM *b = new TRI3_ELEM(n[3], n[4], n[5]);
        for (int i = 0; i < 6; ++i) {
            n[i]->set_element(i < 3 ? a : b);
            list.add(n[i]);
        }
        list.add(a);
        list.add(b);
        int_elem_elem(a, b, NULL_REF);
    API_END
    return result;
}

// A variable-radius blend between the planes z = 0 and x = 0 along the y axis, radius 1 + v/8
// over [0, 8], written as the surface-surface kind writes itself ("srfsrfblndsur"; at 107 the
// older record under "varblndsur"). Its slices are the ball's closed form, so that the older
// record carries an approximation.
class plane_pair_var_blend : public var_blend_spl_sur {
public:
    plane_pair_var_blend(plane const &l, plane const &r, curve const &spine)
        : var_blend_spl_sur(new blend_support_surface(l, nullptr), new blend_support_surface(r, nullptr), spine,
                            interval(0, 8), 0.0, 0.0, new var_rad_two_ends(1.0, 2.0), nullptr, nullptr, CLOSURE_OPEN,
                            CLOSURE_OPEN) {
        calibrate_radius(0, 8);
    }
    int type() const override { return var_blend_spl_sur_type; }
    char const *type_name() const override { return save_version_number <= 107 ? "varblndsur" : "srfsrfblndsur"; }
    subtrans_object *copy() const override { return new plane_pair_var_blend(*this); }
    v_bl_contacts *eval_springs(curve const &, int, int, v_bl_contacts *, int, int) const override { return nullptr; }
    int set_save_slice(double v, int nderiv, v_bl_contacts *, int, int) const override {
        v_bl_contacts &s = *save_slice;
        double r = 0.0, r1 = 0.0;
        left_rad()->eval(v, &r, &r1);
        get_slicing_plane(v, &s.plane_pt, &s.plane_norm);
        s.v = v;
        s.off_pt = position(r, v, r);
        s.left_rad = s.right_rad = r;
        s.left_svec->overwrite(s.left_svec->sf().param(position(r, v, 0)));
        s.right_svec->overwrite(s.right_svec->sf().param(position(0, v, r)));
        s.v_set = s.plane_set = s.left_set = s.right_set = 1;
        s.num_derivs = 0;
        if (nderiv > 0) {
            s.left_rad_v = s.right_rad_v = r1;
            s.left_dv = vector(r1, 1, 0);
            s.right_dv = vector(0, 1, r1);
            s.off_pt_dv = vector(r1, 1, r1);
            s.num_derivs = 1;
        }
        return 1;
    }
    void slice_derivs(int, v_bl_contacts *) const override {}
};

outcome make_var_blend(ENTITY_LIST &list) {
    API_BEGIN
        plane const floor(position(0, 0, 0), unit_vector(0, 0, 1));
        plane const wall(position(0, 0, 0), unit_vector(1, 0, 0));
        straight spine(position(0, 0, 0), unit_vector(0, 1, 0));
        spine.limit(interval(-20, 20));
        plane_pair_var_blend *def = new plane_pair_var_blend(floor, wall, spine);
        spline hold(def);
        def->old_make_approximating_surface(resfit);
        list.add(new SPLINE(hold));
    API_END
    return result;
}

// A plane face through the origin with normal n, a support of the blend makers below.
FACE *origin_plane_face(unit_vector const &n) {
    return new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), n), 0);
}

// A variable-radius blend just made (its radius functions taken over) held by a spline at once,
// calibrated over [0, 8], approximated and put into the list.
void add_var_blend(ENTITY_LIST &list, var_blend_spl_sur *b) {
    spline const held(b);
    b->calibrate_radius(0, 8);
    b->old_make_approximating_surface(resfit);
    list.add(new SPLINE(held));
}

// A curve-curve variable-radius blend between the lines (1, t, 0) on z = 0 and (0, t, 1) on
// x = 0, radius 1 to 2, with and without a slicing curve.
outcome make_crv_crv_blends(ENTITY_LIST &list) {
    API_BEGIN
        FACE *z0 = origin_plane_face(unit_vector(0, 0, 1));
        FACE *x0 = origin_plane_face(unit_vector(1, 0, 0));
        straight lc(position(1, 0, 0), unit_vector(0, 1, 0)), rc(position(0, 0, 1), unit_vector(0, 1, 0));
        straight def(position(0.5, 0, 0.5), unit_vector(0, 1, 0));
        lc.limit(interval(-20, 20));
        rc.limit(interval(-20, 20));
        def.limit(interval(-20, 20));
        for (int sliced = 0; sliced < 2; ++sliced) {
            std::unique_ptr<var_radius> rad(new var_rad_two_ends(1.0, 2.0));
            std::unique_ptr<curve> slicing(sliced ? def.make_copy() : nullptr);
            crv_crv_v_bl_spl_sur *b = new crv_crv_v_bl_spl_sur(z0, &lc, x0, &rc, sliced, &def, interval(0, 8),
                                                               rad.get(), nullptr, nullptr, slicing.get());
            rad.release();
            slicing.release();
            add_var_blend(list, b);
        }
        z0->lose();
        x0->lose();
    API_END
    return result;
}

// Curve-surface variable-radius blends: the plane z = 0 against the line (0, t, 1) on x = 0,
// the curve on the right and (convex, on (0, t, -1)) on the left.
outcome make_crv_srf_blends(ENTITY_LIST &list) {
    API_BEGIN
        FACE *z0 = origin_plane_face(unit_vector(0, 0, 1));
        FACE *x0 = origin_plane_face(unit_vector(1, 0, 0));
        straight def(position(0.5, 0, 0.5), unit_vector(0, 1, 0));
        def.limit(interval(-20, 20));
        for (int left = 0; left < 2; ++left) {
            straight cu(position(0, 0, left ? -1 : 1), unit_vector(0, 1, 0));
            cu.limit(interval(-20, 20));
            std::unique_ptr<var_radius> rs(new var_rad_two_ends(1.0, 1.5)), rc(new var_rad_two_ends(1.0, 1.0));
            crv_srf_v_bl_spl_sur *b =
                left ? new crv_srf_v_bl_spl_sur(x0, &cu, z0, nullptr, 1, &def, interval(0, 8), rc.get(), rs.get(),
                                                nullptr, nullptr)
                     : new crv_srf_v_bl_spl_sur(z0, nullptr, x0, &cu, 0, &def, interval(0, 8), rs.get(), rc.get(),
                                                nullptr, nullptr);
            rs.release();
            rc.release();
            add_var_blend(list, b);
        }
        z0->lose();
        x0->lose();
    API_END
    return result;
}

// Surface-curve free blends: the line (1, t, 0) on z = 0 with the plane x = 0 free, the curve
// on the left and (convex) on the right.
outcome make_sfcv_free_blends(ENTITY_LIST &list) {
    API_BEGIN
        FACE *z0 = origin_plane_face(unit_vector(0, 0, 1));
        FACE *x0 = origin_plane_face(unit_vector(1, 0, 0));
        straight def(position(0, 0, 0), unit_vector(0, 1, 0)), cu(position(1, 0, 0), unit_vector(0, 1, 0));
        def.limit(interval(-20, 20));
        cu.limit(interval(-20, 20));
        for (int left = 0; left < 2; ++left) {
            std::unique_ptr<var_radius> rc(new var_rad_two_ends(1.0, 1.25)), rs(new var_rad_two_ends(2.0, 2.0));
            sfcv_free_bl_spl_sur *b =
                left ? new sfcv_free_bl_spl_sur(z0, &cu, x0, nullptr, 0, &def, interval(0, 8), rc.get(), rs.get(),
                                                nullptr, nullptr)
                     : new sfcv_free_bl_spl_sur(x0, nullptr, z0, &cu, 1, &def, interval(0, 8), rs.get(), rc.get(),
                                                nullptr, nullptr);
            rc.release();
            rs.release();
            add_var_blend(list, b);
        }
        z0->lose();
        x0->lose();
    API_END
    return result;
}

void save_plain(ENTITY_LIST const &list, std::string const &name, int text, char const *folder = nullptr) {
    FILE *fp = open_out(folder != nullptr ? folder : text ? "restore_text" : "restore_binary", name);
    if (fp == nullptr)
        return;
    fail(name.c_str(), api_save_entity_list(fp, text, list));
    fclose(fp);
}

// The list as stem.txt and stem.bin; with part_files TRUE, as seeds of the part-file reader too.
void save_both(ENTITY_LIST const &list, std::string const &stem, bool part_files = false) {
    save_plain(list, stem + ".txt", 1);
    save_plain(list, stem + ".bin", 0);
    if (part_files) {
        save_plain(list, stem + ".txt", 1, "part_load");
        save_plain(list, stem + ".bin", 0, "part_load");
    }
}

// The list saved at versions 3.00 and 1.07, as stem_300 and stem_107; the current version is set
// again after.
void save_at_versions(ENTITY_LIST const &list, std::string const &stem) {
    for (int version : {300, 107}) {
        api_save_version(version / 100, version % 100);
        save_both(list, stem + "_" + std::to_string(version));
    }
    api_save_version(0, -1);
}

// A spline surface over a vertex blend: the three quarter circles round the octant x, y, z >= 0
// of the unit sphere, the middle one of torus form, and its offset.
outcome make_vertex_blend(ENTITY_LIST &list) {
    API_BEGIN
        VBL_SURF *def = new VBL_SURF(3);
        spline hold(def);
        position const O(0, 0, 0);
        def->set_geometry(0, ellipse(O, unit_vector(0, 1, 0), vector(0, 0, 1), 1.0), 0.0, 1.5707963267949, 1.0, 0,
                          1, 1);
        def->set_geometry(1, ellipse(O, unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0.0, 1.5707963267949,
                          position(0, 0, -0.5), 1.0, 0, 1, 1);
        def->set_geometry(2, ellipse(O, unit_vector(1, 0, 0), vector(0, 1, 0), 1.0), 0.0, 1.5707963267949, 1.0, 0,
                          1, 1);
        def->make_sur(0.05);
        list.add(new SPLINE(hold));
        // And its offset, a record of its own.
        VBL_SURF *off = def->offset(-0.1);
        if (off != nullptr)
            list.add(new SPLINE(spline(off)));
    API_END
    return result;
}

// A B-spline record after its form byte: 0 text, 1 tagged binary.
template <class F>
void save_record(std::string const &target, std::string const &name, int binary, F write) {
    FILE *fp = open_out(target, name);
    if (fp == nullptr)
        return;
    fputc(binary, fp);
    FileInterface *previous = get_savres_file();
    {
        QtxFile text_file(fp);
        QbxFile binary_file(fp);
        set_savres_file(binary ? static_cast<FileInterface *>(&binary_file) : &text_file);
        write();
        set_savres_file(previous);
    }
    fclose(fp);
}

outcome save_splines() {
    API_NOP_BEGIN
        position const pts[5] = {position(0, 0, 0), position(1, 2, 0), position(2, 1, 1), position(3, 3, 0),
                                 position(4, 0, 2)};
        double achieved = 0.0;
        bs3_curve curves[3] = {
            bs3_curve_make_line(position(0, 0, 0), position(4, 3, 2), 0.0, 1.0),
            bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(2, 0, 0), 0.5, 0.0, 3.0),
            bs3_curve_interp(5, pts, unit_vector(1, 0, 0), unit_vector(0, 1, 0), 0.0, achieved),
        };
        char const *curve_names[3] = {"line", "ellipse_arc", "interpolated"};
        for (int i = 0; i < 3; ++i)
            for (int binary : {0, 1})
                save_record("bs3_curve_restore", std::string(curve_names[i]) + (binary ? ".bin" : ".txt"), binary,
                            [&] { bs3_curve_save(curves[i]); });
        double err = 0.0;
        bs3_surface surfaces[3] = {
            bs3_surface_ruled(curves[0], curves[2]),
            bs3_surface_revolve_curve(curves[2], position(0, 0, 0), unit_vector(0, 0, 1), 0.0, 2.0, 0.0, err),
            bs3_surface_sum_curves(curves[1], curves[2], 0.0, err),
        };
        char const *surface_names[3] = {"ruled", "revolved", "summed"};
        for (int i = 0; i < 3; ++i)
            for (int binary : {0, 1})
                save_record("bs3_surface_restore", std::string(surface_names[i]) + (binary ? ".bin" : ".txt"), binary,
                            [&] { bs3_surface_save(surfaces[i]); });
        for (bs3_surface &s : surfaces)
            bs3_surface_delete(s);
        for (bs3_curve &c : curves)
            bs3_curve_delete(c);
    API_NOP_END
    return result;
}

}  // namespace

// A surface-surface variable-radius blend between the planes z = 0 and x = 0 along the y axis,
// radius 1 to 2 over [0, 8], with its approximation, and a spring curve of its left edge.
outcome make_var_blends(ENTITY_LIST &list) {
    API_BEGIN
        plane const floor(position(0, 0, 0), unit_vector(0, 0, 1));
        plane const wall(position(0, 0, 0), unit_vector(1, 0, 0));
        straight spine(position(0, 0, 0), unit_vector(0, 1, 0));
        spine.limit(interval(-20, 20));
        srf_srf_v_bl_spl_sur *vb = new srf_srf_v_bl_spl_sur(
            new blend_support_surface(floor, nullptr), new blend_support_surface(wall, nullptr), 0, spine,
            interval(0, 8), new var_rad_two_ends(1.0, 2.0), nullptr, nullptr, nullptr);
        spline const blend(vb);
        vb->calibrate_radius(0, 8);
        vb->old_make_approximating_surface(resfit);
        list.add(new SPLINE(blend));
        list.add(new INTCURVE(intcurve(new spring_int_cur(
            bs3_curve_make_line(position(1, 0, 0), position(2, 8, 0), 0.0, 8.0), 1e-3, blend, floor, nullptr,
            nullptr, 1))));
    API_END
    return result;
}

// One attribute of every generic and named kind on a point.
outcome make_app_attributes(ENTITY_LIST &list) {
    API_BEGIN
        obri_test::make_app_attributes_model(list);
    API_END
    return result;
}

// A render entity of every kind with renderer data.
outcome make_render_entities(ENTITY_LIST &list) {
    API_BEGIN
        obri_test::make_render_entities_model(list);
    API_END
    return result;
}

// A camera entity in perspective, a point with a colour attribute, one with a colour index, a
// no-render marker and a display attribute.
outcome make_view_entities(ENTITY_LIST &list) {
    API_BEGIN
        list.add(new OBRI_CAMERA(obri_camera(position(1, 2, 3), position(4, 5, 6), unit_vector(0, 0, 1), 30, 20, 1,
                                             2, 900, 0.5, 0.25, -0.75)));
        APOINT *p = new APOINT(position(1, 0, 0));
        new ATTRIB_RGB(p, rgb_color(0.25, 0.5, 1));
        list.add(p);
        APOINT *q = new APOINT(position(0, 1, 0));
        new ATTRIB_COL(q, 6);
        new NORENDER_ATTRIB(q);
        // Saved with its revision only: no context is needed.
        DISPLAY_ATTRIB *shown = new DISPLAY_ATTRIB(q, nullptr, nullptr);
        shown->remove(nullptr);
        list.add(q);
    API_END
    return result;
}

// A point with a persistent identifier (fixed, so that the seed is the same every run) and a
// second with a part's identifier attribute.
outcome make_identifiers(ENTITY_LIST &list) {
    API_BEGIN
        APOINT *p = new APOINT(position(0, 0, 0));
        APOINT *q = new APOINT(position(1, 0, 0));
        new ATTRIB_PID(p, pid_base("corpus", 1000000, 3, 1));
        ID_ATTRIB *id = new ID_ATTRIB(q, part_handle());
        id->set_id(4);
        list.add(p);
        list.add(q);
    API_END
    return result;
}

// A block carrying the stored results of a view: a camera and, newest first, a silhouette of a
// face (owning its edge) and a model edge of three segments; and a lone camera beside it.
outcome make_hidden_line_results(ENTITY_LIST &list) {
    API_BEGIN
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        PHL_SEGMENT *head = nullptr;
        for (int i = 2; i >= 0; --i)
            head = (new PHL_SEGMENT(interval(i, i + 1.0), PHL_SEGMENT::PHL_SEG_EDGE, (PHL_SEGMENT::PhlSegVis)i))->hook(head);
        auto *stored = new ATTRIB_PHL_VW(b.body, new PHL_CAMERA(position(1, 2, 10), position(2, 1, 1), 1),
                                         new PHL_EDGE(b.edges[0], b.body, head, nullptr), 4);
        EDGE *silhouette = new EDGE(new VERTEX(new APOINT(0, 0, 0)), new VERTEX(new APOINT(4, 0, 0)),
                                    new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
        stored->add_edge(new PHL_EDGE(silhouette, nullptr,
                                      new PHL_SEGMENT(interval(0, 4), PHL_SEGMENT::PHL_SEG_SILHOUETTE,
                                                      PHL_SEGMENT::PHL_SEG_HIDDEN),
                                      b.faces[0]));
        list.add(b.body);
        list.add(new PHL_CAMERA);
    API_END
    return result;
}

// An offset wire whose coedges name their sources: the two coedges of the input wire and,
// for the gap filler between them, the input vertex. Saving the offset takes the input along.
outcome make_offset_relations(ENTITY_LIST &list) {
    API_BEGIN
        position const in[3] = {position(0, 0, 0), position(3, 0, 0), position(3, 3, 0)};
        position const out[4] = {position(0, -1, 0), position(3, -1, 0), position(4, 0, 0), position(4, 3, 0)};
        BODY *input = nullptr, *offset = nullptr;
        check_outcome(api_make_wire(nullptr, 3, in, input));
        check_outcome(api_make_wire(nullptr, 4, out, offset));
        COEDGE *source = input->wire()->coedge();
        COEDGE *piece = offset->wire()->coedge();
        new ATTRIB_OFFREL(piece, source);
        new ATTRIB_OFFREL(piece->next(), source->end());
        new ATTRIB_OFFREL(piece->next()->next(), source->next());
        list.add(offset);
    API_END
    return result;
}

// A part file's units entity.
outcome make_units(ENTITY_LIST &list) {
    API_BEGIN
        list.add(new UNITS_SCALE(25.4, 2.0, 0.5));
    API_END
    return result;
}

// The part-file reader's seeds, in both forms: a part of two blocks in inches saved with its
// units, and a part saved with its history (two states).
bool write_part_files() {
    if (fail("part manager", api_initialize_part_manager()))
        return false;
    for (int text : {1, 0}) {
        char const *const ext = text ? ".txt" : ".bin";
        HASHTABLE_PART plain;
        plain.SetPartUnits("inches", 0);
        plain.SetSaveScale(1);
        HASHTABLE_PART kept;
        kept.attach_history_stream();
        int count = 0;
        for (HASHTABLE_PART *p : {&plain, &kept}) {
            if (p == &kept && fail("state", api_pm_start_state(count)))
                return false;
            for (int i = 0; i < 2; ++i) {
                BODY *body = nullptr;
                if (fail("block", make_block(body)))
                    return false;
                if (i == 1 && fail("move", api_transform_entity(body, translate_transf(vector(5, 0, 0)))))
                    return false;
                p->add(body);
            }
            if (p == &kept) {
                if (fail("note", api_pm_note_state(outcome(0), count)) || fail("state", api_pm_start_state(count)))
                    return false;
                ENTITY_LIST tops;
                p->get_entities(tops, nullptr);
                if (fail("turn", api_transform_entity(tops[0], rotate_transf(0.5, vector(0, 0, 1)))))
                    return false;
                p->update(tops[0]);
                if (fail("note", api_pm_note_state(outcome(0), count)))
                    return false;
            }
        }
        for (auto [p, name] : {std::pair<HASHTABLE_PART *, char const *>{&plain, "part_inches"}, {&kept, "part_history"}}) {
            FILE *fp = open_out("part_load", name + std::string(ext));
            if (fp == nullptr)
                return false;
            bool const bad = fail(name, api_pm_save_part(fp, text, p, p == &kept));
            fclose(fp);
            if (bad)
                return false;
        }
    }
    return true;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_corpus DIR\n");
        return 1;
    }
    dir = argv[1];
    mkdir(dir.c_str(), 0777);
    if (fail("start", api_start_modeller(0)))
        return 1;
    ENTITY_LIST list;
    if (!block_with_history(list))
        return 1;
    for (int version : {300, 107}) {
        std::string const v = std::to_string(version);
        api_save_version(version / 100, version % 100);
        save_with_history(list, "block_history_" + v + ".txt", 1);
        save_with_history(list, "block_history_" + v + ".bin", 0);
    }
    api_save_version(0, -1);
    ENTITY_LIST curve;
    if (fail("intersection curve", make_meeting_line(curve)))
        return 1;
    save_both(curve, "intersection_curve");
    ENTITY_LIST used_curves;
    if (fail("curves before their parameter curves", make_curves_before_their_pcurves(used_curves)))
        return 1;
    save_both(used_curves, "curves-before-their-pcurves", true);
    ENTITY_LIST kinds;
    if (fail("offset and silhouette curves", make_offset_and_silhouette_curves(kinds)))
        return 1;
    save_both(kinds, "offset_silhouette_curves");
    ENTITY_LIST offset;
    if (fail("offset curve", make_offset_line(offset)))
        return 1;
    save_both(offset, "offset_curve");
    ENTITY_LIST swept;
    if (fail("swept surfaces", make_swept_surfaces(swept)))
        return 1;
    save_both(swept, "swept_surfaces");
    ENTITY_LIST skins;
    if (fail("skin surfaces", make_skin_surfaces(skins)))
        return 1;
    save_both(skins, "skin_surfaces");
    ENTITY_LIST nets;
    if (fail("net surfaces", make_net_surfaces(nets)))
        return 1;
    save_both(nets, "net_surfaces");
    ENTITY_LIST sweeps;
    if (fail("sweep surfaces", make_sweep_surfaces(sweeps)))
        return 1;
    save_both(sweeps, "sweep_surfaces");
    ENTITY_LIST blends;
    if (fail("blends", make_blends(blends)))
        return 1;
    save_both(blends, "blends");
    ENTITY_LIST blend;
    if (fail("vertex blend", make_vertex_blend(blend)))
        return 1;
    save_both(blend, "vertex_blend");
    ENTITY_LIST mesh_face;
    if (fail("mesh face", make_mesh_face(mesh_face)))
        return 1;
    save_both(mesh_face, "mesh_face");
    ENTITY_LIST int_attribs;
    if (fail("mesh intersection attributes", make_int_attribs(int_attribs)))
        return 1;
    save_both(int_attribs, "int_attribs");
    ENTITY_LIST faceted;
    if (fail("faceted block", make_faceted_block(faceted)))
        return 1;
    save_both(faceted, "faceted_block");
    ENTITY_LIST shadow;
    if (fail("shadow edge", make_shadow_edge(shadow)))
        return 1;
    save_both(shadow, "shadow_edge");
    ENTITY_LIST commented;
    if (fail("commented block", make_commented_block(commented)))
        return 1;
    save_both(commented, "commented_block");
    // The old form writes the text as character codes.
    set_save_file_version(1, 7);
    save_both(commented, "commented_block_107");
    set_save_file_version(0, -1);
    ENTITY_LIST rounded;
    if (fail("rounded block", make_rounded_block(rounded)))
        return 1;
    save_both(rounded, "rounded_block");
    ENTITY_LIST var_blend;
    if (fail("variable-radius blend", make_var_blend(var_blend)))
        return 1;
    save_both(var_blend, "var_blend");
    api_save_version(1, 7);
    save_both(var_blend, "var_blend_107");
    api_save_version(0, -1);
    ENTITY_LIST crv_crv;
    if (fail("curve-curve blends", make_crv_crv_blends(crv_crv)))
        return 1;
    save_both(crv_crv, "crv_crv_blends");
    ENTITY_LIST crv_srf;
    if (fail("curve-surface blends", make_crv_srf_blends(crv_srf)))
        return 1;
    save_both(crv_srf, "crv_srf_blends");
    ENTITY_LIST sfcv;
    if (fail("surface-curve free blends", make_sfcv_free_blends(sfcv)))
        return 1;
    save_both(sfcv, "sfcv_free_blends");
    if (fail("splines", save_splines()))
        return 1;
    ENTITY_LIST var_blends;
    if (fail("variable-radius blends", make_var_blends(var_blends)))
        return 1;
    save_at_versions(var_blends, "srf_srf_blend");
    ENTITY_LIST attributes;
    if (!initialize_generic_attributes() || fail("application attributes", make_app_attributes(attributes)))
        return 1;
    save_both(attributes, "application_attributes");
    ENTITY_LIST render;
    if (!initialize_rendering() || fail("render entities", make_render_entities(render)))
        return 1;
    save_both(render, "render_entities");
    ENTITY_LIST views;
    if (fail("view entities", make_view_entities(views)))
        return 1;
    save_both(views, "view_entities");
    ENTITY_LIST identifiers;
    if (!initialize_persistent_id() || fail("identifiers", make_identifiers(identifiers)))
        return 1;
    save_at_versions(identifiers, "identifiers");
    ENTITY_LIST hidden;
    if (!initialize_precise_hidden_line() || fail("hidden-line results", make_hidden_line_results(hidden)))
        return 1;
    save_both(hidden, "hidden_line_results");
    ENTITY_LIST offset_relations;
    if (!initialize_offsetting() || fail("offset relations", make_offset_relations(offset_relations)))
        return 1;
    // A part file whose records include a wire that no listed entity owns.
    save_both(offset_relations, "offset_relations", true);
    ENTITY_LIST units;
    if (fail("units", make_units(units)))
        return 1;
    save_both(units, "units");
    if (!write_raster_pictures() || !write_gl_bitmaps() || !write_part_files())
        return 1;
    return 0;
}
