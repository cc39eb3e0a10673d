#pragma once
// The driver of a hidden-line computation: the library's options and debug modules, the
// smooth angle, the interrupt hook, the settings handed to the stages, and the engine entry.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/position.h"

class ENTITY_LIST;
class temp_allocator;

extern option_header phl_cell_factor_option;         // "phl_cell_factor", 1.0
extern option_header phl_approx_evaluators_option;   // "phl_approx#imate_evaluators", off
extern option_header phl_smooth_angle_option;        // "phl_smooth#_angle", 0.0
extern option_header phl_dialog_option;              // "phl_dialog", off
extern option_header phl_reshoot_option;             // "phl_reshoot", 0.001
extern option_header phl_rescrv_option;              // "phl_rescrv", 24.0
extern option_header phl_occlusion_option;           // "phl_occ#lusion", off

extern module_debug phl_cell_module_header;
extern module_debug phl_compute_module_header;
extern module_debug phl_cosedge_module_header;
extern module_debug phl_enode_module_header;
extern module_debug phl_geo_func_module_header;
extern module_debug phl_hdn_line_module_header;
extern module_debug phl_hdn_pts_module_header;
extern module_debug phl_hd_model_module_header;
extern module_debug phl_hedge_module_header;
extern module_debug phl_hface_module_header;
extern module_debug phl_medge_module_header;
extern module_debug phl_model_module_header;
extern module_debug phl_occlines_module_header;
extern module_debug phl_pt_model_module_header;
extern module_debug phl_region_module_header;
extern module_debug phl_sb_model_module_header;
extern module_debug phl_sedge_module_header;
extern module_debug phl_sface_module_header;
extern module_debug phl_sloop_module_header;
extern module_debug phl_talloc_module_header;
extern module_debug phl_hidden_turned_module_header;
extern module_debug phl_viewplan_module_header;
extern module_debug phl_viewspac_module_header;

// The allocator of the view model while a computation runs (null otherwise).
extern temp_allocator *phl_temp_allocator;

// Stores the angle in "phl_smooth#_angle" and its cosine (magnitude capped at 180 - resabs);
// 1 when edges can be smooth (the cosine is not 1).
int set_smooth_angle(double angle);
double get_smooth_cosine();
// Installs the hook the stages ask whether to stop (null removes it); 1.
int set_phl_interrupted(int (*hook)());
int (*get_phl_interrupted())();

// The settings each computation hands to its stages from the options; each setter also sets
// its option.
int set_cell_factor(double f);
double get_cell_factor();
// The curve resolution keeps its previous value for one not above resabs or not finite (its
// option then unchanged too); 1.
int set_resolution_curve(double r);
double get_resolution_curve();
int set_shooting_precision(double p);
double get_shooting_precision();
int set_occlusion_switch(int on);
int get_occlusion_switch();

// The approximation flag the library's curve and surface evaluations pass, set from
// "phl_approx#imate_evaluators" by every computation; the setter answers the previous flag.
int get_phl_evaluation_flag();
int set_phl_evaluation_flag(int approx);

// The driver's own stages, each 1 to go on: outline sums on the sub-edges (0 when the hook
// answers non-zero), smooth sub-edges by the smooth angle, the undecided sub-edges filed at
// their nodes, and the view limits of every sub-edge and sub-face.
int get_silhouettes_of_sedges();
int get_smooth_sedges();
int assign_sedges_to_nodes();
int set_view_limits_of_sedges();
int set_view_limits_of_sfaces();

class BODY;
// Every face of every shell of every lump of the body, in order; every wire of the body.
void from_body_to_faces(BODY *body, ENTITY_LIST &faces);
void put_wires_of_body_in_the_list(ENTITY_LIST &wires, BODY *body);

// One computation for one view: the faces and wires of the bodies and faces given, seen from
// eye towards target. A null results list is replaced by a new one, which the caller deletes.
// A computation started while one runs (from a hook or a callback) fails at once, as does one
// whose eye lies at the target.
outcome Compute_Hidden_Lines(ENTITY_LIST const &entities, position const &eye, position const &target,
                             int perspective, ENTITY_LIST *&results);

// 1 while a computation runs.
int phl_computation_running();
// A stage whose own trap caught an error gives it here: the computation then fails with the
// first such error rather than PHL_COMPUTE_FAILED.
void phl_stage_error(int error_number);

// A stand-in for the stages behind Compute_Hidden_Lines, run inside its frame after the
// settings are read: answers 1 to succeed and appends its result edges. Null puts the
// library's own stages back.
typedef int (*phl_engine_fn)(ENTITY_LIST const &entities, position const &eye, position const &target,
                             int perspective, ENTITY_LIST &results);
phl_engine_fn set_phl_engine(phl_engine_fn engine);

// Test hook: asked before each stage of the computation with its number (1 the view model, 2
// the outline sums, 3 the smooth sub-edges, 4 the turned faces, 5 the view limits, 6 the
// occlusions, 7 the sub-edges at nodes, 8 the visibility of lines); 0 fails that stage. It
// answers the previous hook.
typedef int (*phl_stage_fn)(int stage);
phl_stage_fn set_phl_stage_hook(phl_stage_fn hook);
