// Commands of the skinning library. skin: the wire bodies of a save file, in file order,
// skinned into one sheet saved to a new file in the input's form.

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kernutil/list/entity_list.h"
#include "lofter/lofter.h"
#include "tools/obri/obri_command.h"

namespace {
obri_library const lofter_library("lofter", initialize_skinning, terminate_skinning);

// A body of wires only: a wire of its own or in its first shell, and no faces.
bool is_wire_body(BODY *b) {
    LUMP *l = b->lump();
    SHELL *s = l ? l->shell() : nullptr;
    if (s && s->face_list())
        return false;
    return zk_wire_of_body(b) != nullptr;
}

int run_skin(int argc, char **argv);
obri_command const skin_cmd("skin", "FILE OUT [--simplify]", run_skin,
                            "  FILE        a save file of wire bodies, the sections in file order\n"
                            "  OUT         the file the sheet is saved to, in FILE's form (text or binary)\n"
                            "  --simplify  make faces on planes, cylinders, cones and the like where the skin\n"
                            "              is one (default: spline faces)\n"
                            "Prints \"faces N\", the sheet's count of faces.\n");

int run_skin(int argc, char **argv) {
    int simplify = 0;
    char const *in = nullptr, *out = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--simplify") == 0)
            simplify = 1;
        else if (in == nullptr)
            in = argv[i];
        else if (out == nullptr)
            out = argv[i];
        else
            return obri_usage(skin_cmd);
    }
    if (in == nullptr || out == nullptr)
        return obri_usage(skin_cmd);
    // The output is made ready first, so that nothing is printed for a file never written.
    obri_output file(out);
    if (!file.ok())
        return 1;
    api_start_modeller(0);
    int text = 1;
    ENTITY_LIST tops;
    if (int const e = obri_restore_file(in, tops, &text))
        return e;
    std::vector<BODY *> wires;
    for (int i = 0; i < tops.count(); ++i)
        if (is_BODY(tops[i]) && is_wire_body(static_cast<BODY *>(tops[i])))
            wires.push_back(static_cast<BODY *>(tops[i]));
    // Skinning nothing is no skin (the skinner itself would fail far from the cause).
    if (wires.empty())
        return obri_fail_own("NO_WIRE_BODIES", "no wire bodies in %s", in);
    BODY *sheet = nullptr;
    outcome const s = api_skin_wires((int)wires.size(), wires.data(), sheet, 0, 0, 0, simplify);
    if (!s.ok())
        return obri_fail(s.error_number(), ("skinning the " + std::to_string(wires.size()) + " wire bodies of " + in).c_str());
    int faces = 0;
    for (LUMP *l = sheet->lump(); l; l = l->next())
        for (SHELL *sh = l->shell(); sh; sh = sh->next())
            for (FACE *f = sh->face_list(); f; f = f->next_in_list())
                ++faces;
    FILE *op = file.stream("wb");
    if (op == nullptr)
        return obri_fail_own("CANNOT_OPEN", "cannot open %s", out);
    ENTITY_LIST result;
    result.add(sheet);
    outcome const w = api_save_entity_list(op, text, result);
    bool const closed = fclose(op) == 0;
    if (!w.ok())
        return obri_fail(w.error_number(), ("saving the sheet to " + std::string(out)).c_str());
    if (!closed)
        return obri_fail_own("CANNOT_WRITE", "cannot write %s", out);
    if (int const e = file.commit())
        return e;
    printf("faces %d\n", faces);
    return 0;
}
}  // namespace
