// An application of an installed OBRI: starts the modeller and the crossings library, restores
// the save file given (text, binary or old binary), prints its first body's counts of faces, edges and
// vertices and its volume, and stops.
//
//   app FILE

#include <stdio.h>
#include <string.h>

#include "intersct/crossings.h"
#include "kernel/solidcore.h"

namespace {
// A text file begins with the digits of its header; binary files (tagged or old) with bytes.
bool is_text_file(FILE *fp) {
    char head[15];
    size_t const n = fread(head, 1, sizeof head, fp);
    rewind(fp);
    if (n == sizeof head && memcmp(head, "OBRI BinaryFile", sizeof head) == 0)
        return false;
    size_t i = 0;
    while (i < n && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < n && ((head[i] >= '0' && head[i] <= '9') || head[i] == '-');
}

int fail(char const *what, outcome const &o) {
    fprintf(stderr, "%s: %s\n", what, find_err_ident(o.error_number()));
    return 1;
}

outcome volume_of(BODY *body, double &volume) {
    API_BEGIN
        int count = 0;
        plane const proj(position(0, 0, 0), unit_vector(0, 0, 1));
        volume = body_mass_pr(body, proj, 2, 1e-9, count).volume();
    API_END
    return result;
}

int report(char const *path) {
    FILE *fp = fopen(path, "rb");
    if (fp == nullptr) {
        fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    ENTITY_LIST tops;
    outcome const r = api_restore_entity_list(fp, is_text_file(fp), tops);
    fclose(fp);
    if (!r.ok())
        return fail("restore", r);
    for (int i = 0; i < tops.count(); ++i) {
        if (!is_BODY(tops[i]))
            continue;
        BODY *body = static_cast<BODY *>(tops[i]);
        ENTITY_LIST faces, edges, vertices;
        body_face_edge_vert(body, faces, edges, vertices);
        printf("faces %d\nedges %d\nvertices %d\n", faces.iteration_count(), edges.iteration_count(),
               vertices.iteration_count());
        double volume = 0;
        outcome const m = volume_of(body, volume);
        if (!m.ok())
            return fail("volume", m);
        printf("volume %.12g\n", volume);
        return 0;
    }
    fprintf(stderr, "%s holds no body\n", path);
    return 1;
}
}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: app FILE\n");
        return 1;
    }
    if (!api_start_modeller(0).ok() || !api_initialize_intersectors().ok()) {
        fprintf(stderr, "OBRI did not start\n");
        return 1;
    }
    int const status = report(argv[1]);
    api_terminate_intersectors();
    api_stop_modeller();
    return status;
}
