#pragma once
// The hidden-line library's face to the application: its start and stop, the computation with
// its results stored on the bodies per view token, their retrieval and removal, and the
// engine's settings.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"

class ENTITY_LIST;
class PHL_CAMERA;

int initialize_precise_hidden_line();
int terminate_precise_hidden_line();
outcome api_initialize_precise_hidden_line();
outcome api_terminate_precise_hidden_line();

// The work behind the api functions; Retrieve raises PHL_CAMERA_MISMATCH, so it runs in a frame.
class Phl_Funcs {
public:
    static outcome Compute(ENTITY_LIST const &entities, int view, position const &eye, position const &target,
                           int perspective, ENTITY_LIST &results);
    static outcome Retrieve(ENTITY_LIST const &entities, int view, ENTITY_LIST &results, PHL_CAMERA *&camera);
    static void Clean(ENTITY_LIST const &entities, int view);
    static void SetOcclusion(int on);
    static int ShowOcclusion();
};

// View token 0 stores nothing; any other keeps copies of each body's result edges on it. An eye
// or target farther than 1e154 from the origin or from each other (where the view's squared
// distances overflow) is refused with VALUE_OUT_RANGE.
outcome api_phl_compute(ENTITY_LIST const &entities, int view, position const &eye, position const &target,
                        int perspective, ENTITY_LIST &results);
// Copies of the stored results of the view, in the order of the list, and a new camera (null
// when nothing is stored).
outcome api_phl_retrieve(ENTITY_LIST const &entities, int view, ENTITY_LIST &results, PHL_CAMERA *&camera);
outcome api_phl_clean(ENTITY_LIST const &entities, int view);

outcome api_phl_set_cell_factor(double f);
outcome api_phl_show_cell_factor(double &f);
outcome api_phl_set_curve_resolution(double r);
outcome api_phl_show_curve_resolution(double &r);
outcome api_phl_set_shooting(double p);
outcome api_phl_show_shooting(double &p);
outcome api_phl_set_occlusion(int on);
outcome api_phl_show_occlusion(int &on);
// In a bare trap: no board, no interrupt poll, no check.
outcome api_phl_set_smooth_angle(double angle);
