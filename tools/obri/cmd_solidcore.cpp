// Commands of the core library: version, the registered options and debug modules, and the
// save files: info lists what a file holds, convert writes it in another form or version.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/savres/file_info.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_gather.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/fileio/old_qbx_file.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/interrupt/version.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tools/obri/obri_command.h"

// The model convert restored, held to the program's end. Not file-local, so that the store is
// kept and the model stays reachable.
void *obri_convert_model = nullptr;

namespace {
int run_version(int argc, char **argv);
obri_command const version_cmd("version", "", run_version, "Prints the kernel's version: \"Obri version MAJOR.MINOR\".\n");
int run_options(int argc, char **argv);
obri_command const options_cmd("options", "", run_options,
                               "Prints every option the linked libraries register, \"option NAME TYPE DEFAULT\",\n"
                               "then every debug module, \"debug NAME LEVEL\".\n");

int run_version(int argc, char **) {
    if (argc != 1)
        return obri_usage(version_cmd);
    print_version(stdout);
    return 0;
}

char const *type_name(option_type t) {
    switch (t) {
    case logical_option:
        return "logical";
    case int_option:
        return "integer";
    case double_option:
        return "double";
    case string_option:
        return "string";
    default:
        return "none";
    }
}

int run_options(int argc, char **) {
    if (argc != 1)
        return obri_usage(options_cmd);
    for (option_header *o = get_option_list(); o; o = o->next()) {
        option_value const *d = o->default_value();
        printf("option %s %s ", o->name(), type_name(d ? d->type() : no_option));
        fflush(stdout);
        if (d)
            d->display(stdout);
        else
            printf("uninitialised");
        fflush(stdout);
        printf("\n");
    }
    for (module_debug *m = get_module_list(); m; m = m->next())
        printf("debug %s %s\n", m->name(), get_debug_level_name(m->level));
    return 0;
}

// ---- save files

char const *form_name(obri_file_form f) {
    return f == obri_text_form ? "text" : f == obri_binary_form ? "binary" : "old binary";
}

struct file_header {
    int version = 0, records = 0, entities = 0, history = 0;
    bool read = false;
};

file_header header_of(FILE *fp, obri_file_form form) {
    file_header h;
    if (form == obri_text_form) {
        QtxFile f(fp);
        h.read = f.read_header(h.version, h.records, h.entities, h.history) != 0;
    } else if (form == obri_binary_form) {
        QbxFile f(fp);
        h.read = f.read_header(h.version, h.records, h.entities, h.history) != 0;
    } else {
        OldQbxFile f(fp);
        h.read = f.read_header(h.version, h.records, h.entities, h.history) != 0;
    }
    rewind(fp);
    return h;
}

// Saved type names by type number, from the registrations.
void collect_names(restore_def const *r, std::map<int, std::string> &names) {
    for (; r; r = r->next()) {
        names[r->type()] = r->name();
        collect_names(r->get_sub_classes(), names);
    }
}

// The type name a record of e has in a file: its classes' names from the most derived to the
// one below ENTITY, after the parts kept from an unrecognised name.
std::string saved_name(ENTITY const *e, std::map<int, std::string> const &names) {
    int deepest = 0;
    while (e->identity(deepest + 1) > 0)
        ++deepest;
    std::string name;
    if (unknown_entity_text *u = e->unknown_text())
        if (u->id() && u->id()[0])
            name = u->id();
    for (int level = deepest; level >= 1; --level) {
        auto it = names.find(e->identity(level));
        if (!name.empty())
            name += "-";
        name += it != names.end() ? it->second : "?";
    }
    return name.empty() ? "unknown" : name;
}

struct loaded_model {
    ENTITY_LIST tops;
    // What a restore with history brought back.
    HISTORY_STREAM_LIST streams;
    DELTA_STATE_LIST states;
    obri_file_form form = obri_text_form;
    file_header header;
    bool has_history() const { return streams.count() > 0 || states.count() > 0; }
};

// Restores a file, with its history when asked; 0, or the exit status once the error is printed.
// When kept is given, the file is left open there, at its start.
int load(char const *path, loaded_model &m, bool history = false, FILE **kept = nullptr) {
    FILE *fp = obri_open_input(path, "rb");
    if (fp == nullptr)
        return 1;
    m.form = obri_form_of(fp);
    m.header = header_of(fp, m.form);
    int const text = m.form == obri_text_form;
    outcome r = history ? api_restore_entity_list_with_history(fp, text, m.tops, m.streams, m.states)
                        : api_restore_entity_list(fp, text, m.tops);
    if (kept != nullptr && r.ok()) {
        rewind(fp);
        *kept = fp;
    } else {
        fclose(fp);
    }
    return r.ok() ? 0 : obri_fail_restore(r.error_number(), path);
}

int run_info(int argc, char **argv);
obri_command const info_cmd("info", "FILE", run_info,
                            "  FILE  a save file (text, binary or the old binary form); a pipe is read whole,\n"
                            "        up to 256 MiB\n"
                            "Prints its form, its header (version, records, entities), \"history 1\" when it\n"
                            "holds a history (also where a header before version 107 says 0), for version\n"
                            "200 on its product, maker, date, units and tolerances, the count of top entities\n"
                            "and of records read, \"type NAME COUNT\" for each kind of record, and a line for\n"
                            "each top body: its kind and its counts of lumps, shells, faces, edges, vertices\n"
                            "and wires.\n");
int run_convert(int argc, char **argv);
obri_command const convert_cmd("convert", "IN OUT [--text|--binary] [--version N]", run_convert,
                               "  IN           a save file (text or binary)\n"
                               "  OUT          the file written; its name does not choose its form\n"
                               "  --text       write the text form\n"
                               "  --binary     write the binary form (default: IN's form, whatever OUT is called)\n"
                               "  --version N  the save version written, as 300 for 3.0 (default 300)\n"
                               "IN's history goes on into OUT; a version before 105 cannot hold it and is refused.\n"
                               "Prints nothing.\n");

int run_info(int argc, char **argv) {
    if (argc != 2)
        return obri_usage(info_cmd);
    api_start_modeller(0);
    loaded_model m;
    FILE *fp = nullptr;
    if (int e = load(argv[1], m, false, &fp))
        return e;
    FileInfo info;
    api_get_file_info(info);
    // From version 107 on the header says whether a history is there; a file of version 105 or
    // 106 may hold one under a flag of 0, which the restore passes over.
    int const history = restore_passed_over_history() ? 1 : m.header.history;
    fclose(fp);
    printf("form %s\n", form_name(m.form));
    printf("version %d\nrecords %d\nentities %d\nhistory %d\n", m.header.version, m.header.records,
           m.header.entities, history);
    if (info.file_version() >= 200) {
        printf("product %s\n", info.product_id() ? info.product_id() : "");
        printf("made by %s\n", info.obri_version() ? info.obri_version() : "");
        printf("date %s\n", info.date() ? info.date() : "");
        printf("units %.17g\nresabs %.17g\nresnor %.17g\n", info.units(), info.tol_abs(), info.tol_nor());
    }
    // Every record: the top entities and all they reach, each once.
    ENTITY_LIST all;
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = m.tops.next_from(index, entry))
        all.add(e);
    for (int i = 0; i < all.count(); ++i)
        if (ENTITY *e = all[i])
            e->copy_scan(all);
    std::map<int, std::string> names;
    collect_names(ENTITY_subclasses, names);
    std::map<std::string, int> counts;
    int total = 0;
    for (int i = 0; i < all.count(); ++i) {
        if (ENTITY *e = all[i]) {
            ++counts[saved_name(e, names)];
            ++total;
        }
    }
    printf("top entities %d\nrecords read %d\n", m.tops.count(), total);
    for (auto const &c : counts)
        printf("type %s %d\n", c.first.c_str(), c.second);
    int bodies = 0;
    index = -1;
    entry = nullptr;
    while (ENTITY *e = m.tops.next_from(index, entry))
        if (is_BODY(e))
            print_body(++bodies, static_cast<BODY *>(e));
    return 0;
}

int run_convert(int argc, char **argv) {
    char const *in = nullptr;
    char const *out = nullptr;
    int form = -1;  // IN's
    int version = 300;
    for (int i = 1; i < argc; ++i) {
        bool const text = strcmp(argv[i], "--text") == 0;
        if (text || strcmp(argv[i], "--binary") == 0) {
            // One form only, named once.
            if (form >= 0)
                return obri_usage(convert_cmd);
            form = text;
        } else if (strcmp(argv[i], "--version") == 0) {
            if (i + 1 >= argc)
                return obri_usage(convert_cmd);
            long v = 0;
            if (!obri_read_integer(argv[++i], 0, 100000, v))
                return obri_usage(convert_cmd);
            version = (int)v;
        } else if (in == nullptr) {
            in = argv[i];
        } else if (out == nullptr) {
            out = argv[i];
        } else {
            return obri_usage(convert_cmd);
        }
    }
    if (in == nullptr || out == nullptr)
        return obri_usage(convert_cmd);
    api_start_modeller(0);
    outcome v = api_save_version(version / 100, version % 100);
    if (!v.ok())
        return obri_fail(v.error_number());
    // The file's history goes on into the new one: a version that cannot hold it refuses the save.
    // What is restored stays, reachable, to the program's end, as a plain restore leaves it (in
    // the default stream, which records nothing of a restore with history).
    loaded_model &m = *new loaded_model;
    obri_convert_model = &m;
    if (int e = load(in, m, true))
        return e;
    // The product and units of the file go on into the new one.
    FileInfo info;
    api_get_file_info(info);
    api_set_file_info(3, info);
    int text = form >= 0 ? form : m.form == obri_text_form;
    obri_output file(out);
    if (!file.ok())
        return 1;
    FILE *fp = file.stream("wb");
    if (fp == nullptr)
        return obri_fail_own("CANNOT_OPEN", "cannot open %s", out);
    // Every stream the file brought is written, in its order, with the delta states it reaches.
    HISTORY_STREAM_LIST streams;
    for (int i = 0; i < m.streams.count(); ++i)
        streams.add(m.streams[i]);
    DELTA_STATE_LIST states;
    outcome r = m.has_history() ? api_save_entity_list_with_history(fp, text, m.tops, streams, states)
                                : api_save_entity_list(fp, text, m.tops);
    bool const closed = fclose(fp) == 0;
    // A save that failed half-way leaves no file that looks like a save.
    if (!r.ok())
        return obri_fail(r.error_number());
    if (!closed)
        return obri_fail_own("CANNOT_WRITE", "cannot write %s", out);
    return file.commit();
}

}  // namespace
namespace {
// The kind predicates call every body with lumps and no wires solid; one whose faces leave an
// edge with a single side (an edge with a curve and one coedge) is a sheet.
char const *body_kind(BODY *b, ENTITY_LIST &edges) {
    char const *kind = get_entity_type_string(b);
    if (strcmp(kind, "solid body") != 0)
        return kind;
    edges.init();
    while (ENTITY *e = edges.next()) {
        EDGE *ed = static_cast<EDGE *>(e);
        COEDGE *c = ed->coedge();
        if (ed->geometry() != nullptr && c != nullptr && (c->partner() == nullptr || c->partner() == c))
            return "sheet body";
    }
    return kind;
}
}  // namespace

// One line per top body: its kind and how many lumps, shells, faces, edges, vertices and
// wires it holds.
void print_body(int number, BODY *b) {
    int lumps = 0, shells = 0, wires = 0;
    for (WIRE *w = b->wire(); w; w = w->next())
        ++wires;
    for (LUMP *l = b->lump(); l; l = l->next()) {
        ++lumps;
        for (SHELL *s = l->shell(); s; s = s->next()) {
            ++shells;
            for (WIRE *w = s->wire(); w; w = w->next())
                ++wires;
        }
    }
    ENTITY_LIST faces, edges, vertices;
    body_face_edge_vert(b, faces, edges, vertices);
    char const *const kind = body_kind(b, edges);
    printf("body %d: %s, lumps %d, shells %d, faces %d, edges %d, vertices %d, wires %d\n", number,
           kind, lumps, shells, faces.iteration_count(), edges.iteration_count(),
           vertices.iteration_count(), wires);
}
