// Commands of the RenderWare driver. rwscript: the RenderWare script of every top-level entity
// of a save file, one model block each, written to OUT. The driver is started by its own command
// only: its start also starts the part manager, whose stop takes the modeller's history with
// it, which the other commands do not expect. So the command stops the modeller it started
// before the driver stops: the modeller's stop frees the model with its history, also what no
// deletion of the top entities would reach (a mesh node only an attribute names). A face that
// cannot be faceted is left out of the script and reported as an error; the script keeps the
// other faces.

#include <stdio.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kernutil/list/entity_list.h"
#include "rwlink/rw_init/rw_init.h"
#include "rwlink/rw_intf/rw_interface.h"
#include "tools/obri/obri_command.h"

namespace {

int write_script(char const *in, char const *out_path);

// The face's number within its top entity, from 1 in the order of its lumps, shells and faces;
// 1 for the entity itself, 0 when it is not found.
int face_number(ENTITY *top, FACE *face) {
    if (top == face)
        return 1;
    int n = 0;
    auto in_shell = [&](SHELL *s) {
        for (FACE *f = s->first_face(); f; f = f->next()) {
            ++n;
            if (f == face)
                return true;
        }
        return false;
    };
    auto in_lump = [&](LUMP *l) {
        for (SHELL *s = l->shell(); s; s = s->next())
            if (in_shell(s))
                return true;
        return false;
    };
    if (is_BODY(top)) {
        for (LUMP *l = static_cast<BODY *>(top)->lump(); l; l = l->next())
            if (in_lump(l))
                return n;
    } else if (is_LUMP(top)) {
        if (in_lump(static_cast<LUMP *>(top)))
            return n;
    } else if (is_SHELL(top)) {
        if (in_shell(static_cast<SHELL *>(top)))
            return n;
    }
    return 0;
}

// How many faces the top entity holds (1 for a face).
int face_count(ENTITY *top) {
    if (is_FACE(top))
        return 1;
    int n = 0;
    auto in_lump = [&](LUMP *l) {
        for (SHELL *s = l->shell(); s; s = s->next())
            for (FACE *f = s->first_face(); f; f = f->next())
                ++n;
    };
    if (is_BODY(top)) {
        for (LUMP *l = static_cast<BODY *>(top)->lump(); l; l = l->next())
            in_lump(l);
    } else if (is_LUMP(top)) {
        in_lump(static_cast<LUMP *>(top));
    } else if (is_SHELL(top)) {
        for (FACE *f = static_cast<SHELL *>(top)->first_face(); f; f = f->next())
            ++n;
    }
    return n;
}

int run_rwscript(int argc, char **argv);
obri_command const rwscript_cmd("rwscript", "FILE OUT", run_rwscript,
                                "  FILE  a save file (text or binary)\n"
                                "  OUT   the script written: one model block for each top entity of FILE\n"
                                "Prints \"N entities written\". A face that cannot be faceted is left out of the\n"
                                "script and reported as an error (\"entity N, face M\", each counted from 1 in\n"
                                "the file's order); the script keeps the other faces, the line says so (\"N\n"
                                "entities written with K of their M faces\") and the status is 1.\n");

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
    FILE *out = file.stream("w");
    if (out == nullptr)
        return obri_fail_own("CANNOT_OPEN", "cannot open %s", out_path);
    std::vector<RwUnfacetedFace> unfaceted;
    WriteEntitiesToRwFile(out, tops, unfaceted);
    if (fclose(out) != 0)
        return obri_fail_own("CANNOT_WRITE", "cannot write %s", out_path);
    if (int const e = file.commit())
        return e;
    if (unfaceted.empty()) {
        printf("%d entities written\n", tops.count());
    } else {
        int faces = 0;
        for (int i = 0; i < tops.count(); ++i)
            faces += face_count(tops[i]);
        printf("%d entities written with %d of their %d faces\n", tops.count(), faces - (int)unfaceted.size(), faces);
    }
    for (RwUnfacetedFace const &u : unfaceted) {
        int entity = 0;
        for (int i = 0; i < tops.count() && entity == 0; ++i)
            if (tops[i] == u.entity)
                entity = i + 1;
        std::string const where =
            "entity " + std::to_string(entity) + ", face " + std::to_string(face_number(u.entity, u.face));
        obri_fail(u.error, where.c_str());
    }
    return unfaceted.empty() ? 0 : 1;
}

}  // namespace
