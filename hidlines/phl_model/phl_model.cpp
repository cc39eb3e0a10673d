/*
 * Runs a console dialog over a list of faces and loads the bodies such faces come from. Characters
 * pass from obri_getc through token to read_answers for numbers and names or to choose for
 * keywords, and from there to the listing, setting and loading functions. The readers share
 * last_separator, which tells them whether the current line is used up and so whether to ask again
 * or to go on with words typed ahead. A choice of indices is left in ranges and range_count, so
 * choose_indices has to run before index_chosen is asked. new_model fills the table of bodies that
 * the from_entities functions read.
 */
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

// A longer word is split, not refused: 25 characters come back as one token of 19 and a second of
// 6.
constexpr int max_token = 19;
constexpr int max_ranges = 20;
// Bounds the table of bodies; new_model gives up with 0 at the first body beyond it.
constexpr int max_bodies = 1000;

// The console's line state.
constinit int last_separator = 0;  // '\n', ' ', ',' or 0
// Set by prompt and cleared once a keyword is accepted, so list_keywords ends with " * " at
// command level and " + " inside a command.
constinit bool first_prompt = false;

// Both ends belong to the range, and choose_indices stores them with low <= high.
struct index_range {
    int low, high;
};
index_range ranges[max_ranges];
// Two values are more than a count: 0 means no restriction, so every index is chosen, and -1 means
// the choice was abandoned.
constinit int range_count = 0;

// A static inside the function is built at the first call, so the table does not depend on the
// order in which globals are initialised.
std::vector<BODY *> &model_bodies() {
    static std::vector<BODY *> bodies;
    return bodies;
}

// The attribute lets the compiler check the arguments against the format; it sits on a separate
// declaration because GCC does not take it after the declarator of a definition.
void out(char const *fmt, ...) __attribute__((format(printf, 1, 2)));
void out(char const *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    obri_vfprintf(debug_file_ptr, fmt, args);
    va_end(args);
}

void prompt() {
    out(" * ");
    // With 0 here, choose reads the command at once; '\n' would make it list the keywords first.
    last_separator = 0;
    first_prompt = true;
}

// The carriage return counts as a blank, so a line ending in "\r\n" leaves no stray character on
// its last word. The newline is left out because it ends the line.
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// The next token of the line, empty when the line has ended or none comes. The end of the
// input reads as "@", so that every question is abandoned and the dialog can end.
std::string token() {
    std::string t;
    // A used-up line keeps giving empty tokens without reading, so a question cannot eat into the
    // next line by accident. Reading resumes after ask, prompt, skip_line or choose has reset the
    // separator.
    if (last_separator == '\n')
        return t;
    int c = obri_getc(stdin);
    while (is_blank(c))
        c = obri_getc(stdin);
    for (;;) {
        // A word cut short by the end of the input is still handed out. The next call then finds
        // the line ended, and "@" comes once the separator has been reset and the end is met
        // again.
        if (c == EOF) {
            last_separator = '\n';
            return t.empty() ? std::string("@") : t;
        }
        // "faces 3,5" and a newline give "faces" with ' ', "3" with ',' and "5" with '\n'. A
        // separator with no word before it gives an empty token: in "3,,5" the second token is
        // empty, and so is the one read after a trailing blank.
        if (c == '\n' || c == ',' || is_blank(c)) {
            last_separator = is_blank(c) ? ' ' : c;
            return t;
        }
        t.push_back((char)c);
        if ((int)t.size() == max_token) {
            // Nothing separated this token from what follows, so the next call goes on in the
            // middle of the same word.
            last_separator = 0;
            return t;
        }
        c = obri_getc(stdin);
    }
}

void skip_line() {
    // token may have consumed the newline already; reading on in that case would throw away the
    // line after it.
    if (last_separator != '\n') {
        int c = obri_getc(stdin);
        while (c != '\n' && c != EOF)
            c = obri_getc(stdin);
    }
    last_separator = 0;
}

// Characters are checked, not their order: "1.5e-3" passes, "edges" fails at its first letter
// because an exponent sign may not lead, and a lone "-" passes and is converted to 0.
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

void ask(char const *question) {
    out(" %s \n + ", question);
    last_separator = 0;
}

// How a question's answers are read: numbers or a name; where the line ends before all are
// given, stop with fewer or ask again; at a token of the other kind (refused), whether the rest
// of its line is skipped and whether the answers start again from the first.
struct answer_rules {
    bool numbers;
    bool ask_again;
    bool skip_refused_line;
    bool restart_when_refused;
};

// Up to n answers, each handed to take with its place; the number taken, or phl_dialog_abort
// at "@" (the rest of the line skipped).
template <class F>
int read_answers(char const *question, answer_rules const &rules, int n, F take) {
    int count = 0;
    while (count < n) {
        std::string const t = token();
        // The line has ended, or two separators stood together. Integer questions stop here with
        // what they have; the others print the question and wait for a new line.
        if (t.empty()) {
            if (!rules.ask_again)
                break;
            ask(question);
            continue;
        }
        // Tested before the kind of the token, so "@" abandons number and name questions alike.
        // Answers handed to take before it stay stored.
        if (t[0] == '@') {
            skip_line();
            return phl_dialog_abort;
        }
        if (numeric(t) != rules.numbers) {
            out(" %s ???  \n", t.c_str());
            out(" %s \n + ", question);
            if (rules.skip_refused_line)
                skip_line();
            if (rules.restart_when_refused)
                count = 0;
            continue;
        }
        // take gets the place counted from 0, while count ends as the number of answers.
        take(count++, t);
    }
    return count;
}

// Integers stop at the end of the line; reals are all asked for, from the first again after a
// refusal; a name is asked for until one comes.
constexpr answer_rules integer_rules{
    .numbers = true, .ask_again = false, .skip_refused_line = true, .restart_when_refused = false};
// For three reals, "1.5 abc 2" takes 1.5, refuses "abc", drops the 2 and starts over, so the next
// number typed overwrites the first.
constexpr answer_rules real_rules{
    .numbers = true, .ask_again = true, .skip_refused_line = true, .restart_when_refused = true};
// The rest of a refused line is kept: "12 part" refuses 12 and then takes "part" as the name.
constexpr answer_rules name_rules{
    .numbers = false, .ask_again = true, .skip_refused_line = false, .restart_when_refused = false};

// Returns how many came before the line ended and leaves the other values untouched, so callers
// check the count or set the values beforehand. On a line already used up it returns 0 at once;
// the question is printed just after a refusal.
int read_integers(char const *question, int n, int *values) {
    return read_answers(question, integer_rules, n,
                        [&](int k, std::string const &t) { values[k] = atoi(t.c_str()); });
}

// All n reals, or phl_dialog_abort.
int read_reals(char const *question, int n, double *values) {
    // Asks when the line is used up; otherwise answers typed ahead are taken silently, so "set
    // cell 2.5" goes through both keywords and the number without a question.
    if (last_separator == '\n')
        ask(question);
    return read_answers(question, real_rules, n,
                        [&](int k, std::string const &t) { values[k] = atof(t.c_str()); });
}

// A name that is not a number; 0 when abandoned.
int read_name(char const *question, std::string &name) {
    if (last_separator == '\n') {
        skip_line();
        ask(question);
    }
    // The abort value differs from 1, so an abandoned question turns into 0 here.
    return read_answers(question, name_rules, 1, [&](int, std::string const &t) { name = t; }) == 1;
}

// Splits the list at blanks and commas and keeps its order, since callers work with the position
// of a word. At most 20 words are kept, each cut to the length a token can have.
std::vector<std::string> keywords_of(char const *list) {
    std::vector<std::string> k;
    std::string w;
    for (char const *c = list;; ++c) {
        if (*c == ' ' || *c == ',' || *c == '\0') {
            // An empty word must stay out: choose would find it to be the beginning of whatever is
            // typed.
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
        // The keywords are shown when nothing is left on the line, so a command typed in full
        // brings up no menu.
        if (last_separator == '\n') {
            list_keywords(k);
            last_separator = 0;
        }
        std::string const t = token();
        if (t.empty()) {
            // Also reached after a lone comma; setting '\n' makes the next pass list the keywords
            // before reading again.
            last_separator = '\n';
            continue;
        }
        if (t[0] == '@') {
            skip_line();
            return 0;
        }
        int found = 0, matches = 0;
        // Either text may begin the other: "li" and "lists" both choose "list". Case counts. Among
        // the settings "s" fits both "shooting" and "smooth" and is sent back, while "sh" is
        // enough.
        for (size_t i = 0; i < k.size(); ++i)
            if (k[i].compare(0, t.size(), t) == 0 || t.compare(0, k[i].size(), k[i]) == 0) {
                ++matches;
                // Holds the last match, which is the answer just when matches ends at 1.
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
        // What follows a refused keyword was meant for it and is dropped. skip_line leaves the
        // separator at 0, so it is set to '\n' afterwards to have the keywords listed again.
        skip_line();
        last_separator = '\n';
    }
}

// The number of ranges; 0 every index, -1 abandoned.
int choose_indices(char const *question) {
    // The positions are 1 for "all", 2 for "numbers" and 3 for "pairs"; the tests below rely on
    // that order.
    int const k = choose("all numbers pairs");
    if (k == 0)
        return range_count = -1;
    range_count = 0;
    if (k == 1)
        return 0;
    while (range_count < max_ranges) {
        int v[2];
        // "numbers 3 7" stores 3..3 and 7..7; "pairs 7 3" stores the single range 3..7, its ends
        // put in order.
        int const want = k == 2 ? 1 : 2;
        int const got = read_integers(question, want, v);
        if (got == phl_dialog_abort)
            return range_count = -1;
        // The end of the line closes the choice, and a half-given pair is dropped: "pairs 1 4 9"
        // keeps 1..4. If no number came at all, range_count stays 0, which has the meaning of
        // "all".
        if (got < want)
            break;
        ranges[range_count++] = want == 1 ? index_range{v[0], v[0]}
                                          : index_range{v[0] < v[1] ? v[0] : v[1], v[0] < v[1] ? v[1] : v[0]};
    }
    return range_count;
}

// After an abandoned choice the count is -1, the loop does not run and no index is chosen.
bool index_chosen(int i) {
    if (range_count == 0)
        return true;
    for (int r = 0; r < range_count; ++r)
        if (i >= ranges[r].low && i <= ranges[r].high)
            return true;
    return false;
}

// Modules are found by name in the linked list, and a name that matches none changes nothing.
void set_level_of(char const *name, unsigned level) {
    for (module_debug *m = get_module_list(); m; m = m->next())
        if (strcmp(m->name(), name) == 0)
            m->level = level;
}

void debug_dialog() {
    static unsigned const levels[] = {0, 10, 20, 30, 40};
    int const l = choose("off calls flow details all");
    // An abandoned level counts as "off", and the group is still asked for. For "flow hidden" the
    // level is levels[2], which is 20, and it goes to the modules of groups[4], hidden_points and
    // hidden_lines.
    unsigned const level = l > 0 ? levels[l - 1] : 0;
    // The modules of each group, in the order of the keywords.
    static char const *const groups[][6] = {
        {"part_model", "sub_model", "hidden_turned", "hidden_points", "hidden_lines", "occl_lines"},
        {"part_model"},
        {"sub_model"},
        {"hidden_turned"},
        {"hidden_points", "hidden_lines"},
        {"occl_lines"},
    };
    // Rows with fewer than six names are filled up with null pointers, which the loop passes over.
    if (int const g = choose("all part_model sub_model turned hidden occlu"); g > 0)
        for (char const *n : groups[g - 1])
            if (n)
                set_level_of(n, level);
}

// One answer to the question, handed to the setter unless abandoned.
void set_real(char const *question, int (*set)(double)) {
    double r = 0;
    if (read_reals(question, 1, &r) == 1)
        set(r);
}

// If the line ends without a number, read_integers gives 0 and the setting stays as it is, whereas
// set_real goes on asking.
void set_integer(char const *question, int (*set)(int)) {
    int i = 0;
    if (read_integers(question, 1, &i) == 1)
        set(i);
}

void set_yes_no(int (*set)(int)) {
    // Position 1 is "yes", so the setter gets 1 for yes and 0 for no, and is not called when the
    // question is abandoned.
    if (int const k = choose("yes no"); k > 0)
        set(k == 1);
}

void settings_dialog() {
    // One question (or choice) a keyword, in the order of the keywords.
    static void (*const settings[])() = {
        [] {
            if (int const k = choose("medge net"); k == 1)
                set_real(" the resolution", set_resolution_curve);
            else if (k == 2)
                set_integer(" the number of divisions", set_div_net);
        },
        [] {
            // The three numbers are read and not used.
            int i[3] = {0, 0, 0};
            if (read_integers(" 3 numbers of regions", 3, i) != phl_dialog_abort)
                set_integer(" Middle number of faces pro region", set_region_factor);
        },
        [] { set_real(" the cell-factor", set_cell_factor); },
        [] { set_real(" the shooting precision", set_shooting_precision); },
        [] { set_integer(" the numbers of covering to assure invisibility", set_number_of_coverings); },
        [] { set_real(" displacement of the view-direction ", set_displacement); },
        [] { set_yes_no(set_occlusion_switch); },
        [] { set_real(" an angle (.0 <= angle < 180.", set_smooth_angle); },
        debug_dialog,
        [] { set_yes_no(set_no_manifold_check); },
    };
    // The keyword's position is the index into the table, so a new setting has to be put at the
    // same place in both.
    if (int const k = choose("resol region cell shooting hidden disp occ smooth debug manif"); k > 0)
        settings[k - 1]();
}

// Null stands for a missing body as well as for a body without a transform; the listings then pass
// NULL_REF or leave the coordinates as they are.
transf const *transform_of(BODY const *b) {
    TRANSFORM *t = b ? b->transform() : nullptr;
    return t ? &t->transform() : nullptr;
}

BODY *body_of_face(FACE const *f) {
    SHELL *s = f ? f->shell() : nullptr;
    LUMP *l = s ? s->lump() : nullptr;
    return l ? l->body() : nullptr;
}

// Follows the one coedge the edge refers to. Its owner is told apart by type, since a wire leads
// straight to the body and a loop goes through its face; an edge without a coedge has no body here
// and is listed untransformed.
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

// A position or a vector.
template <class P>
void xyz_line(char const *label, P const &p) {
    out("      %s x = %f  y = %f  z = %f \n", label, p.x(), p.y(), p.z());
}

void ellipse_lines(ellipse const &e) {
    xyz_line("center", e.centre);
    xyz_line("direction ", e.normal);
    xyz_line("major axis ", e.major_axis);
    out("      radius ratio   %f \n", e.radius_ratio);
}

// The listing of each kind of surface, under its name and number.
void kind_lines(plane const &p) {
    xyz_line("point", p.root_point);
    xyz_line("normal ", p.normal);
}

void kind_lines(cone const &c) {
    ellipse_lines(c.base);
    out("      sine   %f     cosine  %f \n", c.sine_angle, c.cosine_angle);
}

void kind_lines(sphere const &p) {
    xyz_line("center", p.centre);
    out("      radius    %f \n", p.radius);
}

void kind_lines(torus const &p) {
    out(" torus \n");
    xyz_line("center", p.centre);
    xyz_line("normal ", p.normal);
    out("      major radius  %f \n", p.major_radius);
    out("      minor radius  %f \n", p.minor_radius);
}

// A spline's closure and periods go to the output callback, not to the debug file.
void kind_lines(surface const &s) {
    if (s.closed_u())
        obri_printf(" Closed in u \n");
    if (s.closed_v())
        obri_printf(" Closed in v \n");
    if (s.periodic_u())
        obri_printf(" Period %f in u \n", s.param_period_u());
    if (s.periodic_v())
        obri_printf(" Period %f in v \n", s.param_period_v());
}

template <class S>
void named_lines(char const *name, int i, surface const *s) {
    out("  %s %d    \n", name, i);
    // The cast picks the overload for the concrete kind; without it, overload resolution on a
    // surface would take the spline version for all of them.
    kind_lines(*static_cast<S const *>(s));
}

void surface_lines(surface const *s, int i) {
    // The type number decides an unchecked static_cast, so number and class must agree in each
    // case. A null surface is given 0 and, like an unlisted type, prints nothing.
    switch (s ? s->type() : 0) {
    case 1: return named_lines<plane>("plane", i, s);
    case 2: return named_lines<cone>("cone", i, s);
    case 3: return named_lines<sphere>("sphere", i, s);
    case 4: return named_lines<torus>("torus", i, s);
    case 10: return named_lines<surface>("spline", i, s);
    default: break;
    }
}

// The numbers printed for edges and points are places in these lists. Listings that gather them
// from the same faces in the same order therefore agree on the numbers.
void edges_and_points(ENTITY_LIST &faces, ENTITY_LIST &edges, ENTITY_LIST &points) {
    get_edges_of_faces(faces, edges);
    get_points_of_edges(edges, points);
}

// Each coedge of the loop in turn, from its start (a broken ring is cut off).
template <class F>
void for_each_coedge(LOOP const *l, F visit) {
    COEDGE *first = l->start();
    // A chain that enters a cycle without its first coedge would never meet the test against
    // first; the count ends it. A null next ends the walk as well.
    int guard = 0;
    for (COEDGE *c = first; c && guard++ < 1000000;) {
        visit(c);
        c = c->next();
        if (c == first)
            break;
    }
}

// Asks which of the n items to list, and lists each one chosen; 0 when abandoned.
template <class F>
int list_chosen(char const *question, int n, F list_one) {
    if (choose_indices(question) < 0)
        return 0;
    // The loop runs over the items, not over the ranges, so items come out in ascending order and
    // once each, and numbers outside the list have no effect.
    for (int i = 0; i < n; ++i)
        if (index_chosen(i))
            list_one(i);
    return 1;
}

}  // namespace

int get_edges_of_faces(ENTITY_LIST &faces, ENTITY_LIST &edges) {
    for (int i = 0; i < faces.count(); ++i) {
        FACE *f = static_cast<FACE *>(faces[i]);
        for (LOOP *l = f ? f->loop() : nullptr; l; l = l->next())
            for_each_coedge(l, [&](COEDGE *c) { edges.add(c->edge()); });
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
    // Collected from all faces, not just the chosen ones, so an edge keeps its number whatever
    // faces are listed.
    get_edges_of_faces(faces, edges);
    if (!list_chosen("The number of a face (or <cr>)", faces.count(), [&](int i) {
            FACE *f = static_cast<FACE *>(faces[i]);
            BODY *b = body_of_face(f);
            transf const *t = transform_of(b);
            // The surface is obtained with the body's transform applied and belongs to this pass,
            // which deletes it after printing. A face without geometry gives null, which the lines
            // below allow for.
            surface *s = f->geometry() ? f->geometry()->trans_surface(t ? *t : NULL_REF) : nullptr;
            out(f->sense() == 1 ? "\n Reversed " : "\n Forward ");
            out(s && s->left_handed_uv() ? "   left handed " : "   right handed ");
            if (t && t->reflect())
                out("   reflected ");
            surface_lines(s, i);
            delete s;
            int n = 0;
            for (LOOP *l = f->loop(); l; l = l->next(), ++n) {
                out(" Edge(s) of the loop %d : ", n);
                for_each_coedge(l, [&](COEDGE *c) {
                    // The sign is printed as text of its own, so a reversed use of edge 0 still
                    // shows, as "-0".
                    if (c->sense() == 1)
                        out("-");
                    out("%d  ", edges.lookup(c->edge()));
                });
                out("\n");
            }
        }))
        return 0;
    out("\n");
    return 1;
}

int list_edges(ENTITY_LIST &faces) {
    ENTITY_LIST edges, points;
    edges_and_points(faces, edges, points);
    return list_chosen("The number of an edge (or <cr>)", edges.count(), [&](int i) {
        EDGE *e = static_cast<EDGE *>(edges[i]);
        out("\n  edge %d        points %d %d  ", i, points.lookup(e->start()), points.lookup(e->end()));
        if (!e->geometry()) {
            out(" No geometry \n");
            // Leaves the function for this one edge; the listing goes on with the next one chosen.
            return;
        }
        out(e->sense() == 1 ? "   reversed" : "   forward");
        transf const *t = transform_of(body_of_edge(e));
        curve *c = e->geometry()->trans_curve(t ? *t : NULL_REF);
        switch (c->type()) {
        case 1: {
            straight const *s = static_cast<straight const *>(c);
            out("    straight \n");
            xyz_line("point", s->root_point);
            xyz_line("direction ", s->direction);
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
        // The transformed curve is owned here, so the cases above leave by break and not by
        // return, or this would be passed over.
        delete c;
    });
}

int list_points(ENTITY_LIST &faces) {
    ENTITY_LIST edges, points;
    edges_and_points(faces, edges, points);
    return list_chosen("The number of a point (or <cr>)", points.count(), [&](int i) {
        VERTEX *v = static_cast<VERTEX *>(points[i]);
        // A vertex without geometry is listed as the origin, moved by the body's transform if
        // there is one.
        position p = v->geometry() ? v->geometry()->coords() : position(0, 0, 0);
        // The stored coordinates are in the body's own space; the body is reached through the
        // vertex's edge.
        transf const *t = transform_of(body_of_edge(v->edge()));
        if (t)
            p = p * *t;
        out(" point %d x = %f y = %f z = %f \n", i, p.x(), p.y(), p.z());
    });
}

int list_entities(ENTITY_LIST &faces) {
    // A message and no more: the faces come from the caller, not from the table, so they can be
    // listed while the table is empty.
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
            // The result is not looked at; an abandoned listing just leads back to the prompt.
            list_entities(faces);
            break;
        case 2:
            settings_dialog();
            break;
        case 3:
            // Abandoning gives 0 even after an earlier successful "face" command, whose faces stay
            // in chosen, so a caller goes by the result and not by the list.
            if (choose_indices("The number of a face (or <cr>)") < 0) {
                result = 0;
            } else {
                // Each "face" command replaces the list, including what the caller had put into
                // it. The result is 1 even if no face has a number in the ranges.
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

// Drops the pointers and leaves the bodies alone, so a later new_model does not call api_delent on
// them.
void forget_model_bodies() { model_bodies().clear(); }

int new_model() {
    // The old model goes before the new name is asked for, so abandoning that question leaves no
    // model at all.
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
        // After a failed attempt, further words on the same line are tried as the next names
        // before the question is printed again.
        if (!read_name("The name of the file", name))
            return 0;
        // The ending is added to whatever is typed: "part" opens "part.qtx".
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
        // A file may hold several saves in a row. White space between them is passed over here, so
        // a newline at the end of the file is not taken for the start of another save.
        int c = fgetc(fp);
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            c = fgetc(fp);
        if (c == EOF)
            break;
        // The first character of the save is put back for the restore to read; one character of
        // push-back is what the C library guarantees.
        ungetc(c, fp);
        ENTITY_LIST restored;
        outcome const r = api_restore_entity_list(fp, 1, restored);
        if (!r.ok()) {
            obri_printf("Error getting the body \n");
            fprintf(stderr, "###OBRI-Error errno %d: %s\n", r.error_number(), find_err_mess(r.error_number()));
            // Bodies restored from earlier saves in the file stay in the table although the result
            // is 0.
            result = 0;
            break;
        }
        for (int i = 0; i < restored.count(); ++i) {
            ENTITY *e = restored[i];
            // A save may hold entities that are not bodies; they are not entered in the table.
            if (!e || e->identity(1) != BODY_TYPE)
                continue;
            if ((int)table.size() >= max_bodies) {
                out(" Only %d bodies can be read \n", max_bodies);
                // This return bypasses the fclose at the end, so the file is closed here. The
                // bodies read so far stay in the table.
                fclose(fp);
                return 0;
            }
            BODY *b = static_cast<BODY *>(e);
            table.push_back(b);
            from_body_to_faces(b, faces);
            out(" The body %d contains %d faces \n", (int)table.size() - 1, faces.count());
            if (transf const *t = transform_of(b)) {
                out(" Body ");
                // Movement and scaling are compared with resabs, so rounding in the stored
                // transform is not reported as a change.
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
