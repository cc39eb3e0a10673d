#include "kernel/kernutil/spline/nurbkit_bridge.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/nurbkit_host.h"

namespace {
message_list const nurbkit_errmod_table[] = {
    {"BS_BAD_COUNT", "B-spline record has a count out of range"},
    {"BS_BAD_DEGREE", "B-spline record has a degree out of range"},
    {"BS_BAD_KNOTS", "B-spline knots decrease or repeat too often"},
    {"BS_BAD_WEIGHT", "B-spline weight is not positive"},
    {"BS_BAD_VALUE", "B-spline record holds a number that is not finite"},
    {"BS_BAD_RECORD", "B-spline record of unknown kind or cut short"},
    {"BS_NULL_CURVE", "B-spline operation given no curve"},
    {"BS_NULL_SURFACE", "B-spline operation given no surface"},
    {"BS_BAD_EVAL", "B-spline curve cannot be evaluated: its weights vanish"},
    {nullptr, nullptr},
};
}  // namespace

message_module outside_nurbkit_errmod("outside/nurbkit", nurbkit_errmod_table);
option_header check_output_option("check_output", 0);

namespace {

void host_raise(int which) { sys_error(outside_nurbkit_errmod.message_code(which)); }
int host_check_output() { return check_output_option.on(); }
void host_print(char const *text) { obri_printf("%s", text); }
int host_stream_active() { return get_savres_file() != nullptr; }
void host_write_int(int v) { write_int(v); }
void host_write_real(double v) { write_real(v); }
void host_write_id(char const *s) { write_id(s); }
int host_read_int() { return read_int(); }
double host_read_real() { return read_real(); }
int host_read_id(char *buffer, int size) { return read_id(buffer, size); }

nurbkit_host host;

// Fills the table once the sentinels exist (they are function-local statics, made on first use).
struct install_host {
    install_host() {
        host.resabs = &resabs;
        host.resnor = &resnor;
        host.null_double = &null_ref_object<double>();
        host.null_int = &null_ref_object<int>();
        host.null_position = &null_ref_object<position>();
        host.null_vector = &null_ref_object<vector>();
        host.null_unit_vector = &null_ref_object<unit_vector>();
        host.null_interval = &null_ref_object<interval>();
        host.null_par_pos = &null_ref_object<par_pos>();
        host.null_par_vec = &null_ref_object<par_vec>();
        host.null_transf = &null_ref_object<transf>();
        host.null_box = &null_ref_object<box>();
        host.null_parameter = &null_ref_object<parameter>();
        host.raise = host_raise;
        host.check_output = host_check_output;
        host.print = host_print;
        host.stream_active = host_stream_active;
        host.write_int = host_write_int;
        host.write_real = host_write_real;
        host.write_id = host_write_id;
        host.read_int = host_read_int;
        host.read_real = host_read_real;
        host.read_id = host_read_id;
        host.null_par_box = &null_ref_object<par_box>();
        set_nurbkit_host(&host);
    }
    ~install_host() { set_nurbkit_host(nullptr); }
} install_host_at_load;

}  // namespace
