#include "hidlines/phl_model/phl_model.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_hd_model/hd_model.h"
#include "hidlines/phl_hdn_line/hdn_line.h"
#include "hidlines/phl_hdn_pts/hdn_pts.h"
#include "hidlines/phl_region/regions.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kernapi/api/api_delete.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/entity_transform.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"

// The directory of model files new_model tries after the current one (empty: none).
option_header phl_model_dir_option("phl_model_dir", "");

namespace {

constexpr int max_token = 19;
constexpr int max_ranges = 20;
constexpr int max_bodies = 1000;

// The console's line state.
constinit int last_separator = 0;  // '\n', ' ', ',' or 0
constinit bool first_prompt = false;

struct index_range {
    int low, high;
};
index_range ranges[max_ranges];
constinit int range_count = 0;

std::vector<BODY *> &model_bodies() {
    static std::vector<BODY *> bodies;
    return bodies;
}

void out(char const *fmt, ...) __attribute__((format(printf, 1, 2)));
void out(char const *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    obri_vfprintf(debug_file_ptr, fmt, args);
    va_end(args);
}

void prompt() {
    out(" * ");
    last_separator = 0;
    first_prompt = true;
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// The next token of the line, empty when the line has ended or none comes. The end of the
// input reads as "@", so that every question is abandoned and the dialog can end.
std::string token() {
    std::string t;
    if (last_separator == '\n')
        return t;
    int c = obri_getc(stdin);
    while (is_blank(c))
        c = obri_getc(stdin);
    for (;;) {
        if (c == EOF) {
            last_separator = '\n';
            return t.empty() ? std::string("@") : t;
        }
        if (c == '\n' || c == ',' || is_blank(c)) {
            last_separator = is_blank(c) ? ' ' : c;
            return t;
        }
        t.push_back((char)c);
        if ((int)t.size() == max_token) {
            last_separator = 0;
            return t;
        }
        c = obri_getc(stdin);
    }
}

void skip_line() {
    if (last_separator != '\n') {
        int c = obri_getc(stdin);
        while (c != '\n' && c != EOF)
            c = obri_getc(stdin);
    }
    last_separator = 0;
}

bool numeric(std::string const &t) {
    if (t.empty())
        return false;
    for (size_t i = 0; i < t.size(); ++i) {
        char const c = t[i];
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')
            continue;
        if (i > 0 && (c == 'e' || c == 'E'))
            continue;
        return false;
    }
    return true;
}

void refuse(std::string const &t, char const *question) {
    out(" %s ???  \n", t.c_str());
    out(" %s \n + ", question);
}

int read_integers(char const *question, int n, int *values) {
    int count = 0;
    while (count < n) {
        std::string const t = token();
        if (t.empty())
            break;
        if (t[0] == '@') {
            skip_line();
            return phl_dialog_abort;
        }
        if (!numeric(t)) {
            refuse(t, question);
            skip_line();
            continue;
        }
        values[count++] = atoi(t.c_str());
    }
    return count;
}

int read_reals(char const *question, int n, double *values) {
    if (last_separator == '\n') {
        out(" %s \n + ", question);
        last_separator = 0;
    }
    int count = 0;
    while (count < n) {
        std::string const t = token();
        if (t.empty()) {
            out(" %s \n + ", question);
            last_separator = 0;
            continue;
        }
        if (t[0] == '@') {
            skip_line();
            return phl_dialog_abort;
        }
        if (!numeric(t)) {
            refuse(t, question);
            skip_line();
            count = 0;
            continue;
        }
        values[count++] = atof(t.c_str());
    }
    return n;
}

int read_name(char const *question, std::string &name) {
    if (last_separator == '\n') {
        skip_line();
        out(" %s \n + ", question);
    }
    for (;;) {
        std::string const t = token();
        if (t.empty()) {
            out(" %s \n + ", question);
            last_separator = 0;
            continue;
        }
        if (t[0] == '@') {
            skip_line();
            return 0;
        }
        if (numeric(t)) {
            refuse(t, question);
            continue;
        }
        name = t;
        return 1;
    }
}

std::vector<std::string> keywords_of(char const *list) {
    std::vector<std::string> k;
    std::string w;
    for (char const *c = list;; ++c) {
        if (*c == ' ' || *c == ',' || *c == '\0') {
            if (!w.empty() && k.size() < 20)
                k.push_back(w.substr(0, max_token));
            w.clear();
            if (*c == '\0')
                break;
        } else {
            w.push_back(*c);
        }
    }
    return k;
}

void list_keywords(std::vector<std::string> const &k) {
    for (std::string const &w : k)
        out(" %s \n", w.c_str());
    out(first_prompt ? " * " : " + ");
}

// The position of the keyword chosen, from 1; 0 when abandoned.
int choose(char const *list) {
    std::vector<std::string> const k = keywords_of(list);
    for (;;) {
        if (last_separator == '\n') {
            list_keywords(k);
            last_separator = 0;
        }
        std::string const t = token();
        if (t.empty()) {
            last_separator = '\n';
            continue;
        }
        if (t[0] == '@') {
            skip_line();
            return 0;
        }
        int found = 0, matches = 0;
        for (size_t i = 0; i < k.size(); ++i)
            if (k[i].compare(0, t.size(), t) == 0 || t.compare(0, k[i].size(), k[i]) == 0) {
                ++matches;
                found = (int)i + 1;
            }
        if (matches == 1) {
            first_prompt = false;
            return found;
        }
        if (matches > 1)
            out(" Give more letters for this key_word \n");
        else
            out(" %s ???   available key-word(s): \n", t.c_str());
        skip_line();
        last_separator = '\n';
    }
}

// The number of ranges; 0 every index, -1 abandoned.
int choose_indices(char const *question) {
    int const k = choose("all numbers pairs");
    if (k == 0)
        return range_count = -1;
    range_count = 0;
    if (k == 1)
        return 0;
    while (range_count < max_ranges) {
        int v[2];
        int const want = k == 2 ? 1 : 2;
        int const got = read_integers(question, want, v);
        if (got == phl_dialog_abort)
            return range_count = -1;
        if (got < want)
            break;
        ranges[range_count++] = want == 1 ? index_range{v[0], v[0]}
                                          : index_range{v[0] < v[1] ? v[0] : v[1], v[0] < v[1] ? v[1] : v[0]};
    }
    return range_count;
}

bool index_chosen(int i) {
    if (range_count == 0)
        return true;
    for (int r = 0; r < range_count; ++r)
        if (i >= ranges[r].low && i <= ranges[r].high)
            return true;
    return false;
}

void set_level_of(char const *name, unsigned level) {
    for (module_debug *m = get_module_list(); m; m = m->next())
        if (strcmp(m->name(), name) == 0)
            m->level = level;
}

void debug_dialog() {
    static unsigned const levels[] = {0, 10, 20, 30, 40};
    int const l = choose("off calls flow details all");
    unsigned const level = l > 0 ? levels[l - 1] : 0;
    int const g = choose("all part_model sub_model turned hidden occlu");
    static char const *const all[] = {"part_model", "sub_model", "hidden_turned", "hidden_points", "hidden_lines",
                                      "occl_lines"};
    switch (g) {
    case 1:
        for (char const *n : all)
            set_level_of(n, level);
        break;
    case 2:
        set_level_of("part_model", level);
        break;
    case 3:
        set_level_of("sub_model", level);
        break;
    case 4:
        set_level_of("hidden_turned", level);
        break;
    case 5:
        set_level_of("hidden_points", level);
        set_level_of("hidden_lines", level);
        break;
    case 6:
        set_level_of("occl_lines", level);
        break;
    default:
        break;
    }
}

void settings_dialog() {
    double r = 0;
    int i[3] = {0, 0, 0};
    switch (choose("resol region cell shooting hidden disp occ smooth debug manif")) {
    case 1:
        if (int const k = choose("medge net"); k == 1) {
            if (read_reals(" the resolution", 1, &r) == 1)
                set_resolution_curve(r);
        } else if (k == 2) {
            if (read_integers(" the number of divisions", 1, i) == 1)
                set_div_net(i[0]);
        }
        break;
    case 2:
        if (read_integers(" 3 numbers of regions", 3, i) != phl_dialog_abort &&
            read_integers(" Middle number of faces pro region", 1, i) == 1)
            set_region_factor(i[0]);
        break;
    case 3:
        if (read_reals(" the cell-factor", 1, &r) == 1)
            set_cell_factor(r);
        break;
    case 4:
        if (read_reals(" the shooting precision", 1, &r) == 1)
            set_shooting_precision(r);
        break;
    case 5:
        if (read_integers(" the numbers of covering to assure invisibility", 1, i) == 1)
            set_number_of_coverings(i[0]);
        break;
    case 6:
        if (read_reals(" displacement of the view-direction ", 1, &r) == 1)
            set_displacement(r);
        break;
    case 7:
        if (int const k = choose("yes no"); k > 0)
            set_occlusion_switch(k == 1);
        break;
    case 8:
        if (read_reals(" an angle (.0 <= angle < 180.", 1, &r) == 1)
            set_smooth_angle(r);
        break;
    case 9:
        debug_dialog();
        break;
    case 10:
        if (int const k = choose("yes no"); k > 0)
            set_no_manifold_check(k == 1);
        break;
    default:
        break;
    }
}

transf const *transform_of(BODY const *b) {
    TRANSFORM *t = b ? b->transform() : nullptr;
    return t ? &t->transform() : nullptr;
}

BODY *body_of_face(FACE const *f) {
    SHELL *s = f ? f->shell() : nullptr;
    LUMP *l = s ? s->lump() : nullptr;
    return l ? l->body() : nullptr;
}

BODY *body_of_edge(EDGE const *e) {
    COEDGE *c = e ? e->coedge() : nullptr;
    ENTITY *owner = c ? c->owner() : nullptr;
    if (!owner)
        return nullptr;
    if (owner->identity(1) == WIRE_TYPE)
        return static_cast<WIRE *>(owner)->body();
    if (owner->identity(1) == LOOP_TYPE)
        return body_of_face(static_cast<LOOP *>(owner)->face());
    return nullptr;
}

void point_line(char const *label, position const &p) { out("      %s x = %f  y = %f  z = %f \n", label, p.x(), p.y(), p.z()); }
void vector_line(char const *label, vector const &v) { out("      %s x = %f  y = %f  z = %f \n", label, v.x(), v.y(), v.z()); }

void ellipse_lines(ellipse const &e) {
    point_line("center", e.centre);
    vector_line("direction ", e.normal);
    vector_line("major axis ", e.major_axis);
    out("      radius ratio   %f \n", e.radius_ratio);
}

}  // namespace

int get_edges_of_faces(ENTITY_LIST &faces, ENTITY_LIST &edges) {
    for (int i = 0; i < faces.count(); ++i) {
        FACE *f = static_cast<FACE *>(faces[i]);
        for (LOOP *l = f ? f->loop() : nullptr; l; l = l->next()) {
            COEDGE *first = l->start();
            int guard = 0;
            for (COEDGE *c = first; c && guard++ < 1000000;) {
                edges.add(c->edge());
                c = c->next();
                if (c == first)
                    break;
            }
        }
    }
    return 1;
}

int get_points_of_edges(ENTITY_LIST &edges, ENTITY_LIST &points) {
    for (int i = 0; i < edges.count(); ++i) {
        EDGE *e = static_cast<EDGE *>(edges[i]);
        if (e && e->start())
            points.add(e->start());
        if (e && e->end())
            points.add(e->end());
    }
    return 1;
}

int list_faces(ENTITY_LIST &faces) {
    ENTITY_LIST edges;
    get_edges_of_faces(faces, edges);
    if (choose_indices("The number of a face (or <cr>)") < 0)
        return 0;
    for (int i = 0; i < faces.count(); ++i) {
        if (!index_chosen(i))
            continue;
        FACE *f = static_cast<FACE *>(faces[i]);
        BODY *b = body_of_face(f);
        transf const *t = transform_of(b);
        surface *s = f->geometry() ? f->geometry()->trans_surface(t ? *t : NULL_REF) : nullptr;
        out(f->sense() == 1 ? "\n Reversed " : "\n Forward ");
        out(s && s->left_handed_uv() ? "   left handed " : "   right handed ");
        if (t && t->reflect())
            out("   reflected ");
        switch (s ? s->type() : 0) {
        case 1: {
            plane const *p = static_cast<plane const *>(s);
            out("  plane %d    \n", i);
            point_line("point", p->root_point);
            vector_line("normal ", p->normal);
            break;
        }
        case 2: {
            cone const *c = static_cast<cone const *>(s);
            out("  cone %d    \n", i);
            point_line("center", c->base.centre);
            vector_line("direction ", c->base.normal);
            vector_line("major axis ", c->base.major_axis);
            out("      radius ratio   %f \n", c->base.radius_ratio);
            out("      sine   %f     cosine  %f \n", c->sine_angle, c->cosine_angle);
            break;
        }
        case 3: {
            sphere const *p = static_cast<sphere const *>(s);
            out("  sphere %d    \n", i);
            point_line("center", p->centre);
            out("      radius    %f \n", p->radius);
            break;
        }
        case 4: {
            torus const *p = static_cast<torus const *>(s);
            out("  torus %d    \n", i);
            out(" torus \n");
            point_line("center", p->centre);
            vector_line("normal ", p->normal);
            out("      major radius  %f \n", p->major_radius);
            out("      minor radius  %f \n", p->minor_radius);
            break;
        }
        case 10:
            out("  spline %d    \n", i);
            if (s->closed_u())
                obri_printf(" Closed in u \n");
            if (s->closed_v())
                obri_printf(" Closed in v \n");
            if (s->periodic_u())
                obri_printf(" Period %f in u \n", s->param_period_u());
            if (s->periodic_v())
                obri_printf(" Period %f in v \n", s->param_period_v());
            break;
        default:
            break;
        }
        delete s;
        int n = 0;
        for (LOOP *l = f->loop(); l; l = l->next(), ++n) {
            out(" Edge(s) of the loop %d : ", n);
            COEDGE *first = l->start();
            int guard = 0;
            for (COEDGE *c = first; c && guard++ < 1000000;) {
                if (c->sense() == 1)
                    out("-");
                out("%d  ", edges.lookup(c->edge()));
                c = c->next();
                if (c == first)
                    break;
            }
            out("\n");
        }
    }
    out("\n");
    return 1;
}

int list_edges(ENTITY_LIST &faces) {
    ENTITY_LIST edges, points;
    get_edges_of_faces(faces, edges);
    get_points_of_edges(edges, points);
    if (choose_indices("The number of an edge (or <cr>)") < 0)
        return 0;
    for (int i = 0; i < edges.count(); ++i) {
        if (!index_chosen(i))
            continue;
        EDGE *e = static_cast<EDGE *>(edges[i]);
        out("\n  edge %d        points %d %d  ", i, points.lookup(e->start()), points.lookup(e->end()));
        if (!e->geometry()) {
            out(" No geometry \n");
            continue;
        }
        out(e->sense() == 1 ? "   reversed" : "   forward");
        transf const *t = transform_of(body_of_edge(e));
        curve *c = e->geometry()->trans_curve(t ? *t : NULL_REF);
        switch (c->type()) {
        case 1: {
            straight const *s = static_cast<straight const *>(c);
            out("    straight \n");
            point_line("point", s->root_point);
            vector_line("direction ", s->direction);
            break;
        }
        case 2:
            out("    ellipse \n");
            ellipse_lines(*static_cast<ellipse const *>(c));
            break;
        case 11:
            out("    intcurve \n");
            break;
        default:
            break;
        }
        delete c;
    }
    return 1;
}

int list_points(ENTITY_LIST &faces) {
    ENTITY_LIST edges, points;
    get_edges_of_faces(faces, edges);
    get_points_of_edges(edges, points);
    if (choose_indices("The number of a point (or <cr>)") < 0)
        return 0;
    for (int i = 0; i < points.count(); ++i) {
        if (!index_chosen(i))
            continue;
        VERTEX *v = static_cast<VERTEX *>(points[i]);
        position p = v->geometry() ? v->geometry()->coords() : position(0, 0, 0);
        transf const *t = transform_of(body_of_edge(v->edge()));
        if (t)
            p = p * *t;
        out(" point %d x = %f y = %f z = %f \n", i, p.x(), p.y(), p.z());
    }
    return 1;
}

int list_entities(ENTITY_LIST &faces) {
    if (model_bodies().empty())
        out(" No body entered \n");
    switch (choose("faces edges points")) {
    case 1:
        return list_faces(faces);
    case 2:
        return list_edges(faces);
    case 3:
        return list_points(faces);
    default:
        return 0;
    }
}

int get_dialog(ENTITY_LIST &faces, ENTITY_LIST &chosen) {
    int result = 0;
    out("in get_dialog\n");
    for (;;) {
        prompt();
        switch (choose("list set face quit")) {
        case 1:
            list_entities(faces);
            break;
        case 2:
            settings_dialog();
            break;
        case 3:
            if (choose_indices("The number of a face (or <cr>)") < 0) {
                result = 0;
            } else {
                chosen.clear();
                for (int i = 0; i < faces.count(); ++i)
                    if (index_chosen(i))
                        chosen.add(faces[i]);
                result = 1;
            }
            break;
        default:
            // "quit", or an abandoned command (also the end of the input).
            return result;
        }
    }
}

int from_entities_to_faces(ENTITY_LIST &faces) {
    for (BODY *b : model_bodies())
        from_body_to_faces(b, faces);
    return 1;
}

int from_entities_to_bodies(ENTITY_LIST &bodies) {
    for (BODY *b : model_bodies())
        bodies.add(b);
    return 1;
}

int number_of_model_bodies() { return (int)model_bodies().size(); }

void forget_model_bodies() { model_bodies().clear(); }

int new_model() {
    std::vector<BODY *> &table = model_bodies();
    for (BODY *b : table)
        if (!api_delent(b).ok()) {
            obri_printf("Error deleting the body \n");
            return 0;
        }
    table.clear();
    FILE *fp = nullptr;
    while (!fp) {
        std::string name;
        if (!read_name("The name of the file", name))
            return 0;
        std::string const file = name + ".qtx";
        fp = fopen(file.c_str(), "r");
        char const *dir = phl_model_dir_option.string();
        if (!fp && dir && *dir) {
            std::string const there = std::string(dir) + "/" + file;
            fp = fopen(there.c_str(), "r");
        }
        if (!fp)
            out(" The file doesn't exist \n ");
    }
    ENTITY_LIST faces;
    int result = 1;
    for (;;) {
        int c = fgetc(fp);
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            c = fgetc(fp);
        if (c == EOF)
            break;
        ungetc(c, fp);
        ENTITY_LIST restored;
        outcome const r = api_restore_entity_list(fp, 1, restored);
        if (!r.ok()) {
            obri_printf("Error getting the body \n");
            fprintf(stderr, "###OBRI-Error errno %d: %s\n", r.error_number(), find_err_mess(r.error_number()));
            result = 0;
            break;
        }
        for (int i = 0; i < restored.count(); ++i) {
            ENTITY *e = restored[i];
            if (!e || e->identity(1) != BODY_TYPE)
                continue;
            if ((int)table.size() >= max_bodies) {
                out(" Only %d bodies can be read \n", max_bodies);
                fclose(fp);
                return 0;
            }
            BODY *b = static_cast<BODY *>(e);
            table.push_back(b);
            from_body_to_faces(b, faces);
            out(" The body %d contains %d faces \n", (int)table.size() - 1, faces.count());
            if (transf const *t = transform_of(b)) {
                out(" Body ");
                if (t->translation().len() > resabs)
                    out(" translated ");
                if (t->rotate())
                    out(" rotated ");
                if (t->reflect())
                    out(" reflected ");
                if (t->shear())
                    out(" deformed ");
                if (fabs(t->scaling() - 1) > resabs)
                    out(" scaled ");
                out("\n");
            }
        }
    }
    fclose(fp);
    return result;
}
