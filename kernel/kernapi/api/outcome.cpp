/*
 * Prints an outcome as one line of text, leaving the bulletin board out of it.
 */
#include "kernel/kernapi/api/outcome.h"

#include "kernel/kernutil/callback/obri_io.h"

void outcome::debug(FILE *fp) const {
    if (fp == nullptr)
        return;
    if (ok())
        obri_fprintf(fp, "Outcome: ok\n");
    else
        obri_fprintf(fp, "Outcome: error number %d\n", (int)quant_);
}
