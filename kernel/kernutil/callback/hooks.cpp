#include "kernel/kernutil/callback/hooks.h"

namespace {
// Plain data, constant-initialised: crossings' initialisers may set them before or after any of
// solidcore's dynamic initialisers have run.
pt_srf_loop_function pt_srf_loop_hook = nullptr;
cur_cur_int_function cur_cur_int_hook = nullptr;
}  // namespace

pt_srf_loop_function set_pt_srf_loop_cb(pt_srf_loop_function f) {
    pt_srf_loop_function old = pt_srf_loop_hook;
    pt_srf_loop_hook = f;
    return old;
}

cur_cur_int_function set_cur_cur_int_cb(cur_cur_int_function f) {
    cur_cur_int_function old = cur_cur_int_hook;
    cur_cur_int_hook = f;
    return old;
}

pt_srf_loop_function get_pt_srf_loop_cb() { return pt_srf_loop_hook; }
cur_cur_int_function get_cur_cur_int_cb() { return cur_cur_int_hook; }
