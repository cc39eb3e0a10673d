// Reading one body of 400 box shells (2 400 faces, BY "SE" listing the shells) from a transmit
// file written here; the body is checked once and deleted after each read. Target: under 50 ms.

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/zk_husk/api/api_history.h"
#include "romulus/xmitread.h"

namespace {

// Two opposite corners. Each lo must be below its hi, or the loops and normals written for the box
// would no longer face outwards.
struct box_shell {
    double lo[3], hi[3];
};

// The file: types BY SH FA VR ED CU TR SF PT; per box 8 points, 12 curves and tracks, 6 faces
// each with one loop of 4 vertices and their 4 edge uses.
std::string transmit_file(std::vector<box_shell> const &boxes) {
    // Entities are numbered from 1 in blocks by type, and first[t] is where the block of type t
    // begins. With two boxes the shells start at 2, the faces at 4 and the vertices at 16;
    // first[9] is one past the last number, 188.
    int const nb = int(boxes.size());
    int const counts[9] = {1, nb, 6 * nb, 24 * nb, 24 * nb, 12 * nb, 12 * nb, 6 * nb, 8 * nb};
    int first[10];
    first[0] = 1;
    for (int i = 0; i < 9; ++i)
        first[i + 1] = first[i] + counts[i];
    // The order must match counts and the type table below, as these names index first.
    enum { BY, SH, FA, VR, ED, CU, TR, SF, PT };
    std::string f = "generated\nfor the reader's benchmark\n\nof many shells\nend\n9\n";
    f += std::to_string(first[9] - 1) + " 17\nBENCH 1 0\n8\n";
    // Each type gives its number of fields, then each field's name, kind and length. Kind 1 is
    // written as an integer, 2 as a real and 3 as an entity number. Length -1 means that the
    // record itself gives the count before the items, as the body does with its nb shells.
    f += "BY 1\n SE 3 -1\nSH 1\n FS 3 -1\nFA 4\n RV 1 1\n SF 3 1\n VR 3 -1\n SL 3 1\n";
    f += "VR 4\n PT 3 1\n BE 3 1\n BV 3 1\n FE 3 1\nED 2\n CU 3 1\n RV 1 1\nCU 1\n TR 3 1\n";
    f += "TR 2\n TY 1 1\n EQ 2 -1\nSF 2\n TY 1 1\n EQ 2 -1\nPT 1\n CO 2 3\n";
    for (int c : counts)
        f += std::to_string(c) + " ";
    f += "1\n";
    char line[256];
    f += std::to_string(first[BY]) + " " + std::to_string(nb);
    for (int i = 0; i < nb; ++i)
        f += " " + std::to_string(first[SH] + i);
    f += "\n";
    // Corner numbers are bits: 1 for high x, 2 for high y, 4 for high z, so corner 5 is high x,
    // low y, high z. Each row runs counterclockwise seen from outside, in step with the normals,
    // and so two neighbouring faces use their common edge in opposite directions.
    static int const quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    static int const normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int b = 0; b < nb; ++b) {
        box_shell const &x = boxes[size_t(b)];
        double p[8][3];
        for (int k = 0; k < 8; ++k)
            for (int a = 0; a < 3; ++a)
                p[k][a] = (k >> a) & 1 ? x.hi[a] : x.lo[a];
        // Numbers the 12 edges of the box from 0, keyed by their corners with the lower first.
        std::map<std::pair<int, int>, int> cus;
        for (auto const &q : quads)
            for (int i = 0; i < 4; ++i) {
                auto key = std::minmax(q[(i + 3) % 4], q[i]);
                // The second face on an edge finds the key present and emplace changes nothing, so
                // both faces share one curve.
                cus.emplace(key, int(cus.size()));
            }
        f += std::to_string(first[SH] + b) + " 6";
        for (int j = 0; j < 6; ++j)
            f += " " + std::to_string(first[FA] + 6 * b + j);
        f += "\n";
        for (int j = 0; j < 6; ++j) {
            int const face = 6 * b + j, vr0 = first[VR] + 4 * face;
            snprintf(line, sizeof line, "%d 0 %d 1 %d %d\n", first[FA] + face, first[SF] + face, vr0, first[SH] + b);
            f += line;
            // The plane is given by the first corner of the face and its outward normal.
            double const *r = p[quads[j][0]];
            snprintf(line, sizeof line, "%d 1 6 %g %g %g %d %d %d\n", first[SF] + face, r[0], r[1], r[2], normals[j][0],
                     normals[j][1], normals[j][2]);
            f += line;
            for (int i = 0; i < 4; ++i) {
                // Edge use i runs from the previous corner, a, to corner c of vertex i; adding 3
                // modulo 4 steps back one place round the loop.
                int const a = quads[j][(i + 3) % 4], c = quads[j][i];
                int const ed = first[ED] + 4 * face + i;
                // Two records: the vertex with its point, edge use, previous vertex and edge use
                // again, then the edge use with its curve and sense. The sense is 0 from a lower
                // to a higher corner, as from 0 to 2, and 1 from 3 to 1, against the curve.
                snprintf(line, sizeof line, "%d %d %d %d %d\n%d %d %d\n", vr0 + i, first[PT] + 8 * b + c, ed,
                         vr0 + (i + 3) % 4, ed, ed, first[CU] + 12 * b + cus[std::minmax(a, c)], a < c ? 0 : 1);
                f += line;
            }
        }
        // The map is walked by corners, not by curve number, which does no harm because each
        // record carries its own number.
        for (auto const &[key, k] : cus) {
            // The line starts at the lower corner, which the senses above rely on; its direction
            // is the whole edge, not a unit vector.
            double const *s = p[key.first], *e = p[key.second];
            snprintf(line, sizeof line, "%d %d\n%d 1 6 %g %g %g %g %g %g\n", first[CU] + 12 * b + k, first[TR] + 12 * b + k,
                     first[TR] + 12 * b + k, s[0], s[1], s[2], e[0] - s[0], e[1] - s[1], e[2] - s[2]);
            f += line;
        }
        for (int k = 0; k < 8; ++k) {
            snprintf(line, sizeof line, "%d %g %g %g\n", first[PT] + 8 * b + k, p[k][0], p[k][1], p[k][2]);
            f += line;
        }
    }
    return f;
}

// Parses the text from memory, so no disk access enters the time. The caller owns the body
// returned; a failed read ends the program.
BODY *read_once(std::string &text) {
    FILE *fp = fmemopen(text.data(), text.size(), "r");
    BODY *body = nullptr;
    outcome const r = api_read_romulus(fp, 1, body);
    if (!r.ok()) {
        fprintf(stderr, "the file could not be read: %s\n", find_err_ident(r.error_number()));
        exit(2);
    }
    return body;
}

void BM_ReadRomulus_400Shells(benchmark::State &state) {
    api_start_modeller(0);
    initialize_romulus();
    // The boxes stand 3 apart in 20 rows of 20 and measure 1 by 2 by 1.5, so no two touch. Box 45
    // has its low corner at (15, 6, 0).
    std::vector<box_shell> boxes;
    for (int i = 0; i < 400; ++i)
        boxes.push_back({{3.0 * (i % 20), 3.0 * (i / 20), 0}, {3.0 * (i % 20) + 1, 3.0 * (i / 20) + 2, 1.5}});
    std::string text = transmit_file(boxes);
    BODY *check = read_once(text);
    int shells = 0, faces = 0;
    // Only the first lump is walked, so the count also fails if the shells are spread over several
    // lumps.
    for (SHELL *s = check->lump()->shell(); s; s = s->next()) {
        ++shells;
        for (FACE *f = s->face(); f; f = f->next())
            ++faces;
    }
    if (shells != 400 || faces != 2400) {
        fprintf(stderr, "wrong body: %d shells, %d faces\n", shells, faces);
        exit(2);
    }
    api_del_entity(check);
    for (auto _ : state) {
        BODY *b = read_once(text);
        // Deleting is kept out of the time but done in every pass, so that bodies do not pile up.
        state.PauseTiming();
        api_del_entity(b);
        state.ResumeTiming();
    }
    terminate_romulus();
}

}  // namespace

BENCHMARK(BM_ReadRomulus_400Shells)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
