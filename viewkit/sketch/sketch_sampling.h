#pragma once
// The options of display sketching, the curve faceting tolerance and the curve sampling rule
// shared by the sketch walk and the entity sketch methods.

class curve;
class position;
class option_header;
class module_debug;

extern option_header u_param_lines_option, v_param_lines_option;
extern option_header plane_param_lines_option, cone_param_lines_option, sphere_param_lines_option,
    torus_param_lines_option, spline_param_lines_option;
extern option_header silhouettes_option, plane_silhouettes_option, cone_silhouettes_option,
    sphere_silhouettes_option, torus_silhouettes_option, spline_silhouettes_option;
extern option_header face_normals_option, display_facets_option, display_fwd_facets_option,
    facet_normals_option, fwd_facet_normals_option;
extern option_header pixel_tol_option, sketch_mesh_option;
extern module_debug sketchvmr_module_header;

// The model length of "pixel_tol" pixels in the active view (100 over 300 pixels without one).
double get_facet_tol();

// At most this many points come out of one sampling.
constexpr int sketch_max_points = 256;

// Samples c from t0 to t1 (a closed curve wraps t1 by its period) into points, which holds
// sketch_max_points; answers the count, 0 when the curve class is not sampled. Composite curves
// are not handled here: sample_curve_polylines takes them element by element.
int sample_curve(curve const &c, double t0, double t1, position *points);

// Receives the polylines of a sampling.
class sample_sink {
public:
    virtual void polyline(int count, position const *points) = 0;

protected:
    ~sample_sink() = default;
};

// The polylines of c from t0 to t1: one, or for a composite curve one per element met, each
// over that element's own parameters.
void sample_curve_polylines(curve const &c, double t0, double t1, sample_sink &out);
