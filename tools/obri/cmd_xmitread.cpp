// Commands of the transmit-file reader: `romulus FILE [SCALE]` reads one body and prints the
// body line of `obri info` for it.

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "kernel/kernapi/api/modeller.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "romulus/xmitread.h"
#include "tools/obri/obri_command.h"

namespace {

obri_library const xmitread_library("xmitread", initialize_romulus, terminate_romulus);

int run_romulus(int argc, char **argv);
obri_command const romulus_cmd("romulus", "FILE [SCALE]", run_romulus,
                               "  FILE   a transmit file of one body\n"
                               "  SCALE  the factor its lengths are multiplied by, above 0 (default 1)\n"
                               "Prints the body's line as `obri info` does: its kind and its counts of lumps,\n"
                               "shells, faces, edges, vertices and wires; on standard error, \"warning: IDENT:\n"
                               "TEXT\" for each kind of geometry the reader made bare.\n");

int run_romulus(int argc, char **argv) {
    if (argc != 2 && argc != 3)
        return obri_usage(romulus_cmd);
    double scale = 1;
    if (argc == 3) {
        if (!obri_read_number(argv[2], scale) || scale <= 0)
            return obri_usage(romulus_cmd);
    }
    api_start_modeller(0);
    FILE *fp = obri_open_input(argv[1], "r", false);
    if (fp == nullptr)
        return 1;
    BODY *body = nullptr;
    init_warnings();
    outcome const r = api_read_romulus(fp, scale, body);
    // What the reader could not carry over (geometry of a kind it does not know, made bare),
    // each once, on standard error.
    int *warnings = nullptr;
    int const count = get_warnings(warnings);
    for (int i = 0; i < count; ++i)
        fprintf(stderr, "warning: %s: %s\n", find_err_ident(warnings[i]), find_err_mess(warnings[i]));
    // A failure before the data leaves the file open; the program ends at once either way.
    if (!r.ok())
        return obri_fail(r.error_number(), argv[1]);
    print_body(1, body);
    return 0;
}

}  // namespace
