// Commands of the RenderWare driver. rwscript: the RenderWare script of every top-level entity
// of a save file, one model block each, written to OUT. The driver is started by its own command
// only: its start also starts the part manager, whose stop takes the modeller's history with
// it, which the other commands do not expect. So the command stops the modeller it started
// before the driver stops: the modeller's stop frees the model with its history, also what no
// deletion of the top entities would reach (a mesh node only an attribute names).

#include <stdio.h>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kernutil/list/entity_list.h"
#include "rwlink/rw_init/rw_init.h"
#include "rwlink/rw_intf/rw_interface.h"
#include "tools/obri/obri_command.h"

namespace {

int write_script(char const *in, char const *out_path);

int run_rwscript(int argc, char **argv);
obri_command const rwscript_cmd("rwscript", "FILE OUT", run_rwscript,
                                "  FILE  a save file (text or binary)\n"
                                "  OUT   the script written: one model block for each top entity of FILE\n"
                                "Prints \"N entities written\".\n");

int run_rwscript(int argc, char **argv) {
    if (argc != 3)
        return obri_usage(rwscript_cmd);
    if (!initialize_renderware_rendering()) {
        terminate_renderware_rendering();
        return obri_fail_own("NOT_STARTED", "the rwlink library did not start");
    }
    api_start_modeller(0);
    int const status = write_script(argv[1], argv[2]);
    api_stop_modeller();
    terminate_renderware_rendering();
    return status;
}

int write_script(char const *in, char const *out_path) {
    ENTITY_LIST tops;
    if (int const e = obri_restore_file(in, tops))
        return e;
    obri_output file(out_path);
    if (!file.ok())
        return 1;
    FILE *out = fopen(file.temp(), "w");
    if (out == nullptr)
        return obri_fail_own("CANNOT_OPEN", "cannot open %s", out_path);
    WriteEntitiesToRwFile(out, tops);
    if (fclose(out) != 0)
        return obri_fail_own("CANNOT_WRITE", "cannot write %s", out_path);
    if (int const e = file.commit())
        return e;
    printf("%d entities written\n", tops.count());
    return 0;
}

}  // namespace
