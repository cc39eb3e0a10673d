/*
 * Keeps one use count for the crossings library and turns its first start and last stop into
 * starts and stops of the kernel and the spline library. The first start runs both dependency
 * starts and then the registration anchors; later starts only count and answer the stored result.
 * Another library can lay its own counted layer on top through a crossings_user_start, which takes
 * one use here and one direct kernel use. Each start needs its own stop, even one that answered 0,
 * because the count rises before anything can fail.
 */
#include "intersct/interface/intersectors.h"

#include "intersct/kernint/intcucu/int_cur_cur.h"
#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/int_ell_sur.h"
#include "intersct/kernint/intcusf/int_int_sur.h"
#include "intersct/kernint/intcusf/int_str_sur.h"
#include "intersct/kernint/intcusf/int_poly_sur.h"
#include "intersct/kernint/intsfsf/cone_surf_int.h"
#include "intersct/kernint/intsfsf/int_plane_cone.h"
#include "intersct/kernint/intsfsf/int_plane_plane.h"
#include "intersct/kernint/intsfsf/int_plane_sphere.h"
#include "intersct/kernint/intsfsf/int_plane_torus.h"
#include "intersct/kernint/intsfsf/int_sphere_torus.h"
#include "intersct/kernint/intsfsf/int_torus_torus.h"
#include "intersct/kernint/intsfsf/cone_torus.h"
#include "intersct/kernint/intsfsf/int_sphere_sphere.h"
#include "intersct/kernint/intsfsf/int_spline_pairs.h"
#include "intersct/kernint/intsfsf/torus_surf_int.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/int_cone_cone.h"
#include "intersct/kernint/intsfsf/int_cone_sphere.h"
#include "intersct/kernint/makesil/make_sil.h"
#include "intersct/kernint/makesil/spline_sil.h"
#include "intersct/kernint/makesil/torus_sil.h"
#include "intersct/kerndata/ptinface/plane_cone_loops.h"
#include "intersct/kerndata/ptinface/sphere_torus_loops.h"
#include "intersct/kerndata/ptinface/spline_loops.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kernint/march/march_anchor.h"
#include "intersct/meshsupport/mesh_props.h"
#include "intersct/meshsupport/mesh_silhouettes.h"
#include "intersct/kernint/extend/ext_exact.h"
#include "intersct/kernint/extend/ext_rot.h"
#include "intersct/kernint/extend/ext_spline.h"
#include "intersct/meshsupport/attrib_int.h"
#include "intersct/kernint/extend/ext_sum.h"
#include "intersct/kernint/extend/ext_taper.h"
#include "intersct/kernint/extend/ext_law.h"
#include "intersct/kernint/extend/ext_net.h"
#include "intersct/kernint/extend/ext_offset.h"
#include "intersct/kernint/extend/ext_rb_blend.h"
#include "intersct/kernint/extend/ext_skin.h"
#include "intersct/kernint/extend/ext_sweep.h"
#include "intersct/kernint/extend/ext_cur.h"
#include "intersct/kernint/extend/ext_int_cur.h"
#include "intersct/meshsupport/mesh_loops.h"
#include "intersct/kernint/extend/ext_silh.h"
#include "intersct/kernbody/faceprop/cone_area.h"
#include "intersct/kernbody/faceprop/sphere_area.h"
#include "intersct/kernbody/massprop/cone_mass.h"
#include "intersct/kernbody/massprop/sphere_mass.h"
#include "intersct/kernbody/massprop/torus_mass.h"
#include "intersct/kernbody/faceprop/torus_area.h"
#include "intersct/kernbody/faceprop/spline_area.h"
#include "intersct/kernbody/massprop/spline_mass.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "outside/nurbkit/spline_life.h"

namespace {
// Constant-initialised, so a start made from another unit's static constructor finds 0 here and
// not data still to be set up.
constinit int use_count = 0;
// Begins at 1, the neutral value for the ANDs of the first start. Once 0 it stays 0, even when a
// full stop is followed by a start that succeeds.
constinit int start_result = 1;
using life_fn = int (*)();
// A null hook selects the real call at the point of use, so each of the four can be replaced
// alone.
constinit life_fn kernel_start_fn = nullptr;
constinit life_fn spline_start_fn = nullptr;
constinit life_fn kernel_stop_fn = nullptr;
constinit life_fn spline_stop_fn = nullptr;

// The units that register at load; each later unit adds its anchor here.
void call_anchors() {
    ptinface_anchor();
    plane_cone_loops_anchor();
    sphere_torus_loops_anchor();
    spline_loops_anchor();
    mesh_loops_anchor();
    surf_func_anchor();
    march_options_anchor();
    spline_extend_anchor();
    exact_spl_sur_extend_anchor();
    rot_spl_sur_extend_anchor();
    sum_spl_sur_extend_anchor();
    taper_spl_sur_extend_anchor();
    law_spl_sur_extend_anchor();
    net_spl_sur_extend_anchor();
    off_spl_sur_extend_anchor();
    rb_blend_spl_sur_extend_anchor();
    skin_spl_sur_extend_anchor();
    sweep_spl_sur_extend_anchor();
    sweep_spl_sur_extend_anchor();
    blend_int_cur_extend_anchor();
    int_int_cur_extend_anchor();
    off_int_cur_extend_anchor();
    par_int_cur_extend_anchor();
    para_silh_int_cur_extend_anchor();
    persp_silh_int_cur_extend_anchor();
    exact_int_cur_extend_anchor();
    intcurve_extend_anchor();
    int_surf_surf_anchor();
    int_cur_sur_anchor();
    int_poly_sur_anchor();
    int_ell_pla_anchor();
    int_ell_con_anchor();
    int_ell_sph_anchor();
    int_ell_tor_anchor();
    int_ell_spl_anchor();
    int_ell_stc_anchor();
    int_str_pla_anchor();
    int_str_con_anchor();
    int_str_sph_anchor();
    int_str_tor_anchor();
    int_str_spl_anchor();
    int_str_stc_anchor();
    int_int_pla_anchor();
    int_int_con_anchor();
    int_int_sph_anchor();
    int_int_tor_anchor();
    int_int_spl_anchor();
    int_int_stc_anchor();
    curve_surf_cleanup_anchor();
    int_undefc_sur_anchor();
    int_cur_cur_anchor();
    int_plane_plane_anchor();
    int_plane_sphere_anchor();
    int_plane_cone_anchor();
    cone_surf_int_anchor();
    int_sphere_sphere_anchor();
    int_plane_torus_anchor();
    int_sphere_torus_anchor();
    torus_surf_int_anchor();
    int_plane_spline_anchor();
    int_cone_spline_anchor();
    int_sphere_spline_anchor();
    int_torus_spline_anchor();
    int_spline_spline_anchor();
    makesil_anchor();
    make_spline_sil_anchor();
    make_torus_sil_anchor();
    int_cone_sphere_anchor();
    int_cone_cone_anchor();
    cone_mass_anchor();
    cone_area_anchor();
    sphere_mass_anchor();
    sphere_area_anchor();
    torus_mass_anchor();
    torus_area_anchor();
    spline_mass_anchor();
    spline_area_anchor();
    int_torus_torus_anchor();
    int_cone_torus_anchor();
    mesh_silhouettes_anchor();
    mesh_props_anchor();
    attrib_int_anchor();
}
}  // namespace

// Overwrites all four hooks at once, so a test that sets one passes null for the rest. Set them
// while the use count is 0: a change between the first start and the last stop would pair a
// replaced start with a real stop, or the reverse.
void set_intersectors_dependencies(int (*ks)(), int (*ss)(), int (*kt)(), int (*st)()) {
    kernel_start_fn = ks;
    spline_start_fn = ss;
    kernel_stop_fn = kt;
    spline_stop_fn = st;
}

int intersectors_use_count() { return use_count; }

int initialize_intersectors() {
    int was = use_count++;
    if (was != 0)
        return start_result;
    // Each start is called in its own statement before the AND, because && would skip the second
    // after a failed first. With k = 0 and s = 1 the result goes 1, 0, 0, yet both starts have
    // run.
    int k = kernel_start_fn ? kernel_start_fn() : initialize_kernel();
    start_result = start_result && k;
    int s = spline_start_fn ? spline_start_fn() : initialize_spline();
    start_result = start_result && s;
    // Runs whatever the two starts answered and adds nothing to the result. A restart after a full
    // stop calls the anchors again, so an anchor must tolerate repeated calls.
    call_anchors();
    return start_result;
}

int terminate_intersectors() {
    if (use_count == 0)
        return 0;
    // A count going from 2 to 1 answers 1 with nothing stopped; only 1 to 0 reaches the
    // dependencies.
    if (--use_count > 0)
        return 1;
    // Both stops run before their answers are combined, so a kernel stop that answers 0 does not
    // skip the spline stop.
    int k = kernel_stop_fn ? kernel_stop_fn() : terminate_kernel();
    int s = spline_stop_fn ? spline_stop_fn() : terminate_spline();
    return k && s;
}

int start_crossings_user(crossings_user_start &s) {
    if (s.use_count++ == 0) {
        // However often one user starts, it holds a single use of the crossings library. The
        // kernel start beside it goes straight to initialize_kernel, past the test hooks.
        int const crossings = initialize_intersectors();
        int const kernel = initialize_kernel();
        s.start_result = s.start_result && crossings && kernel;
    }
    return s.start_result;
}

int stop_crossings_user(crossings_user_start &s) {
    if (s.use_count == 0)
        return 0;
    if (--s.use_count > 0)
        return 1;
    // Gives back the two uses taken by the first start. A 1 from terminate_intersectors can also
    // mean that other users still hold the library, so the answer does not prove that it has shut
    // down.
    int const crossings = terminate_intersectors();
    int const kernel = terminate_kernel();
    return crossings && kernel;
}

outcome api_initialize_intersectors() {
    // The frame turns an error raised by a dependency's start into the returned outcome, and
    // api_result converts the logical answer.
    API_BEGIN
        result = api_result(initialize_intersectors());
    API_END
    return result;
}

outcome api_terminate_intersectors() {
    API_BEGIN
        result = api_result(terminate_intersectors());
    API_END
    return result;
}
