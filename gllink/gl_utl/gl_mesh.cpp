// The two paths of MeshToGL. Vertices are compared by identity: the faceter shares one vertex
// object between the polygons that meet at it.

#include "gllink/gl_utl/gl_mesh.h"

#include <GL/gl.h>

#include <vector>

#include "gllink/gl_utl/gl_emit.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/tesskit/indexed_mesh.h"

namespace {

// One triangle or quad in a chain. Edge k runs from vertex k to vertex k + 1, counted modulo n. An
// out of -1 means the chain ends here, an in of -1 that it starts here; when out is set, next is
// the neighbour across that edge.
struct node {
    indexed_polygon *poly;
    int n;
    int out = -1;  // exit edge
    int in = -1;   // entry edge
    node *next = nullptr;
};

// The added n keeps the answer within 0..n-1 for a negative k, since % keeps the sign of k:
// wrap(-1, 3) gives 2. Callers lean on this when they pass out - 1 or in - 1.
inline int wrap(int k, int n) { return ((k % n) + n) % n; }
inline polygon_vertex *V(node const *t, int k) { return t->poly->get_vertex(wrap(k, t->n)); }

// Sends vertices to the emitter either at once or through collected_, so that a strip or fan can
// be gathered over several nodes, and reordered, before begin is called.
class issuer {
    gl_emitter *e_;
    transf const *t_;
    int reverse_;
    // Grown as needed: a polygon may have any number of vertices.
    std::vector<polygon_vertex *> collected_;

public:
    issuer(gl_emitter *e, transf const *t, int reverse) : e_(e), t_(t), reverse_(reverse) {}

    void vertex(polygon_vertex const *v) {
        if (v == nullptr)
            return;
        position p = v->get_position();
        vector nrm = v->get_normal();
        if (t_ != nullptr) {
            p = p * *t_;
            nrm = nrm * *t_;
        }
        // Texture coordinate and normal go ahead of the position, because OpenGL gives a vertex
        // the values current when its position arrives. Mirroring turns a u of 0.25 into 0.75 and
        // leaves v and the normal as they are.
        par_pos const uv = v->get_uv();
        e_->tex_coord(reverse_ ? 1.0 - uv.u : uv.u, uv.v);
        e_->normal(nrm.x(), nrm.y(), nrm.z());
        e_->vertex(p.x(), p.y(), p.z());
    }
    void begin(unsigned mode) { e_->begin(mode); }
    void end() { e_->end(); }

    void collect(polygon_vertex *v) { collected_.push_back(v); }
    std::vector<polygon_vertex *> &collection() { return collected_; }
    void draw(unsigned mode) {
        begin(mode);
        for (polygon_vertex *v : collected_)
            vertex(v);
        end();
        // Emptied so that the next strip or fan does not begin with these vertices.
        collected_.clear();
    }
    void polygon(indexed_polygon const *p, unsigned mode) {
        begin(mode);
        for (int j = 0; j < p->num_vertex(); ++j)
            vertex(p->get_vertex(j));
        end();
    }
};

// A's edge i is B's edge j run backwards.
bool edges_meet(node *a, int i, node *b, int j) {
    // With a = (p, q, r) and b = (q, p, s), edge 0 of both is the common one: b's vertex 1 is p
    // and its vertex 0 is q. An edge that both run in the same direction does not match. The marks
    // are written only on a match.
    if (V(b, j + 1) == V(a, i) && V(b, j) == V(a, i + 1)) {
        a->out = wrap(i, a->n);
        b->in = wrap(j, b->n);
        return true;
    }
    return false;
}

int vertex_in(node const *a, node const *b) {
    for (int k = 0; k < b->n; ++k)
        if (V(b, k) == V(a, 0))
            return k;
    return -1;
}

bool adjacent(node *a, node *b) {
    // Cleared first, so a failed try leaves a without an exit and b without an entry; chain relies
    // on this to show where a run ends.
    a->out = -1;
    b->in = -1;
    static int const order[4] = {1, 0, 3, 2};
    if (a->n == 3) {
        // If b holds a's vertex 0 at k, the edges tried are the two that touch it: a's edge 0
        // against b's edge k - 1, and a's edge 2 against b's edge k. Otherwise only a's edge 1 can
        // be common.
        int const k = vertex_in(a, b);
        if (k >= 0)
            return edges_meet(a, 0, b, k - 1) || edges_meet(a, 2, b, k);
        return edges_meet(a, 1, b, 2) || edges_meet(a, 1, b, 0) || edges_meet(a, 1, b, 1);
    }
    // A quad that was entered may be left only through the opposite edge, because a quad strip
    // runs straight on: entered by edge 3, it is left by edge 5, which wraps to 1.
    if (a->in >= 0) {
        for (int j : order)
            if (edges_meet(a, a->in + 2, b, j))
                return true;
        return false;
    }
    // The first quad of a chain has no entry, so any of its four edges may become the exit.
    int const k = vertex_in(a, b);
    if (k >= 0)
        return edges_meet(a, 0, b, k - 1) || edges_meet(a, 3, b, k);
    for (int i = 1; i <= 2; ++i)
        for (int j : order)
            if (edges_meet(a, i, b, j))
                return true;
    return false;
}

// Links the nodes into one list, each chain a run of neighbours; looks ahead at most 10 entries.
node *chain(std::vector<node> &nodes) {
    int const n = (int)nodes.size();
    if (n == 0)
        return nullptr;
    std::vector<char> taken((size_t)n, 0);
    node *cur = &nodes[0];
    taken[0] = 1;
    // Entries below a are all taken. A node taken further ahead leaves a where it is, so the
    // skipped ones are still reached later. Taken entries count towards the ten looked at.
    int a = 1;
    while (a < n) {
        int found = -1;
        for (int idx = a, looked = 0; idx < n && looked < 10; ++idx, ++looked) {
            if (taken[idx]) {
                if (idx == a)
                    ++a;
                continue;
            }
            if (adjacent(cur, &nodes[idx])) {
                found = idx;
                break;
            }
        }
        if (found < 0) {
            // With no neighbour in reach, the next free node starts a new chain. It is linked into
            // the same list, and cur's out of -1 marks the break.
            int j = a;
            while (j < n && taken[j])
                ++j;
            if (j >= n)
                break;
            found = j;
            a = j + 1;
        } else if (found == a) {
            ++a;
        }
        cur->next = &nodes[found];
        cur = &nodes[found];
        taken[found] = 1;
    }
    // The last node linked has no exit: it was either never tried against another or failed every
    // try. The walkers need this to close their last primitive.
    return &nodes[0];
}

void reverse_fan(issuer &out, node *f, node *t) {
    // The hub is the start of f's exit edge, and the rim is gathered against the winding, so
    // everything after the hub is turned round. For f = (a, b, c) leaving by edge 0 and a
    // neighbour (b, a, d), the order a, c, b, d becomes a, d, b, c, which gives (a, d, b) and (a,
    // b, c).
    out.collect(V(f, f->out));
    out.collect(V(f, f->out - 1));
    out.collect(V(f, f->out + 1));
    for (node *m = f->next; m != nullptr; m = m->next) {
        out.collect(V(m, m->in - 1));
        if (m == t)
            break;
    }
    std::vector<polygon_vertex *> &c = out.collection();
    if (c.size() > 2) {
        for (size_t i = 1, j = c.size() - 1; i < j; ++i, --j) {
            polygon_vertex *const s = c[i];
            c[i] = c[j];
            c[j] = s;
        }
    }
    out.draw(GL_TRIANGLE_FAN);
}

// The first three vertices of a strip from F and S, with the repeated vertex when F's and S's
// exits meet at one vertex; answers whether it was repeated.
bool strip_start(issuer &out, node *f, node *s) {
    out.collect(V(f, f->out - 1));
    out.collect(V(f, f->out));
    out.collect(V(f, f->out + 1));
    // Take f = (a, b, c) leaving by edge 0, which starts the strip with c, a, b. If s = (b, a, d)
    // is left across a-d, a is sent again: c, a, b, a, d holds (c, a, b), an empty triangle and
    // (b, a, d), and its last edge is a-d. Without the repeat the last edge would be b-d.
    bool const repeat = s->out >= 0 && V(f, f->out) == V(s, s->out);
    if (repeat)
        out.collect(V(f, f->out));
    return repeat;
}

// A state machine over the chains: S0 waits for a first triangle, S1 and S2 hold one and two, S3
// gathers a strip, S4 a fan and S5 a fan turning the other way. P0 and P1 are the start and end of
// the previous triangle's entry edge. The last node has no exit, so whatever is open is drawn
// there and nothing is left over after the loop.
void triangle_chains(issuer &out, node *head) {
    enum { S0, S1, S2, S3, S4, S5 } state = S0;
    node *F = nullptr, *S = nullptr;
    polygon_vertex *P0 = nullptr, *P1 = nullptr;
    for (node *T = head; T != nullptr; T = T->next) {
        bool const exits = T->out >= 0;
        switch (state) {
        case S0:
            if (!exits) {
                out.polygon(T->poly, GL_TRIANGLES);
            } else {
                F = T;
                state = S1;
            }
            break;
        case S1:
            if (!exits) {
                out.collect(V(F, F->out - 1));
                out.collect(V(F, F->out));
                out.collect(V(F, F->out + 1));
                // The vertex at in - 1 is the corner opposite the entry edge, the one vertex a
                // triangle adds to its predecessor.
                out.collect(V(T, T->in - 1));
                out.draw(GL_TRIANGLE_STRIP);
                state = S0;
            } else {
                S = T;
                P1 = V(T, T->in + 1);
                P0 = V(T, T->in);
                state = S2;
            }
            break;
        case S2:
            if (!exits) {
                strip_start(out, F, S);
                out.collect(V(S, S->in - 1));
                out.collect(V(T, T->in - 1));
                out.draw(GL_TRIANGLE_STRIP);
                state = S0;
            } else {
                polygon_vertex *const Z = V(T, T->out), *const W = V(T, T->out + 1);
                // An exit ending at P0 means that F, S, T and the next triangle all touch P0, so
                // it is the hub of a fan; F->out + 1 is the same vertex and goes first. An exit
                // starting at P1 makes F->out the hub, and nothing is gathered until reverse_fan
                // walks the nodes again from F.
                if (P0 == W) {
                    out.collect(V(F, F->out + 1));
                    out.collect(V(F, F->out - 1));
                    out.collect(V(F, F->out));
                    out.collect(V(S, S->in - 1));
                    out.collect(V(T, T->in - 1));
                    state = S4;
                } else if (P1 == Z) {
                    state = S5;
                } else {
                    bool const repeat = strip_start(out, F, S);
                    out.collect(V(S, S->in - 1));
                    out.collect(V(T, T->in - 1));
                    if (repeat) {
                        out.draw(GL_TRIANGLE_STRIP);
                        state = S0;
                    } else {
                        state = S3;
                    }
                }
                P1 = V(T, T->in + 1);
                P0 = V(T, T->in);
            }
            break;
        case S3:
        case S4: {
            unsigned const mode = state == S3 ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN;
            // Added before the test, so T belongs to this primitive whether or not the primitive
            // goes on.
            out.collect(V(T, T->in - 1));
            if (exits && P0 == V(T, T->out + 1)) {
                P1 = V(T, T->in + 1);
                P0 = V(T, T->in);
            } else {
                out.draw(mode);
                state = S0;
            }
            break;
        }
        case S5:
            if (exits && P1 == V(T, T->out)) {
                P1 = V(T, T->in + 1);
                P0 = V(T, T->in);
            } else {
                reverse_fan(out, F, T);
                state = S0;
            }
            break;
        }
    }
}

void quad_chains(issuer &out, node *head) {
    bool open = false;
    for (node *Q = head; Q != nullptr; Q = Q->next) {
        bool const exits = Q->out >= 0;
        if (!open) {
            if (!exits) {
                out.polygon(Q->poly, GL_QUADS);
                continue;
            }
            // A quad strip takes vertices in pairs, and each quad reads its second pair backwards.
            // So the edge opposite the exit goes first and the exit edge last: (a, b, c, d)
            // leaving by edge 0 sends c, d, b, a.
            out.collect(V(Q, Q->out + 2));
            out.collect(V(Q, Q->out + 3));
            out.collect(V(Q, Q->out + 1));
            out.collect(V(Q, Q->out));
            open = true;
        } else if (!exits) {
            out.collect(V(Q, Q->in + 3));
            out.collect(V(Q, Q->in + 2));
            out.draw(GL_QUAD_STRIP);
            open = false;
        } else {
            // The entry edge was sent by the quad before. As out is in + 2 here, this is the same
            // pair the closing branch sends.
            out.collect(V(Q, Q->out + 1));
            out.collect(V(Q, Q->out));
        }
    }
}

void simple_path(issuer &out, INDEXED_MESH *mesh) {
    unsigned batch = 0;  // 0: none open
    int const count = mesh->get_num_polygon();
    for (int i = 0; i < count; ++i) {
        indexed_polygon *p = mesh->get_polygon(i);
        int const n = p->num_vertex();
        unsigned const want = n == 3 ? GL_TRIANGLES : n == 4 ? GL_QUADS : 0;
        // An open batch must end before the next begin, including that of a lone polygon. Sizes 3,
        // 3, 4, 5, 3 give triangles, quads, a polygon and triangles again.
        if (batch != 0 && want != batch) {
            out.end();
            batch = 0;
        }
        if (want == 0) {
            out.polygon(p, GL_POLYGON);
            continue;
        }
        if (batch == 0) {
            out.begin(want);
            batch = want;
        }
        for (int j = 0; j < n; ++j)
            out.vertex(p->get_vertex(j));
    }
    if (batch != 0)
        out.end();
}

void strip_path(issuer &out, INDEXED_MESH *mesh) {
    std::vector<node> triangles, quads;
    std::vector<indexed_polygon *> others;
    int const count = mesh->get_num_polygon();
    for (int i = 0; i < count; ++i) {
        indexed_polygon *p = mesh->get_polygon(i);
        int const n = p->num_vertex();
        if (n == 3)
            triangles.push_back(node{p, 3});
        else if (n == 4)
            quads.push_back(node{p, 4});
        else if (n != 0)
            others.push_back(p);
    }
    // The links are addresses of vector elements, so both vectors must be complete before chain
    // runs and stay unchanged during the walk.
    triangle_chains(out, chain(triangles));
    quad_chains(out, chain(quads));
    // The polygon list holds them in reverse mesh order.
    for (size_t i = others.size(); i-- > 0;)
        out.polygon(others[i], GL_POLYGON);
}

}  // namespace

void MeshToGL(INDEXED_MESH *mesh, transf const *t, int reverse) {
    if (mesh == nullptr)
        return;
    mesa_calls const mesa;
    issuer out(get_gl_emitter(), t, reverse);
    if (gl_vertex_array_option.on())
        simple_path(out, mesh);
    else
        strip_path(out, mesh);
}
