#pragma once
// Tests of gllink: the driver started over a bare off-screen context of 64 × 64 pixels made
// current in the fixture, every process-wide mode and hook of the driver given back at the end.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <stdlib.h>

#include <vector>

#include "gllink/gllink.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/option/option.h"
#include "outside/tesskit/indexed_mesh.h"
#include "tests/support/boards.h"
#include "tests/support/trapped_modeller_test.h"

namespace gllink_test {

using obri_test::in_board;

constexpr int side = 64;

class GllinkTest : public TrappedModellerTest {
protected:
    OSMesaContext context_ = nullptr;
    std::vector<unsigned char> pixels_ = std::vector<unsigned char>(side * side * 4, 0);

    void SetUp() override {
        TrappedModellerTest::SetUp();
        ASSERT_TRUE(initialize_opengl_rendering());
        // The software renderer starts no threads of its own.
        setenv("LP_NUM_THREADS", "0", 1);
        mesa_calls const mesa;
        context_ = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
        ASSERT_NE(context_, nullptr);
        ASSERT_TRUE(OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, side, side));
        // Null when the GL entry points are not OSMesa's own.
        ASSERT_NE(glGetString(GL_RENDERER), nullptr);
    }
    void TearDown() override {
        SetGLFillMode(GL_FILL);
        SetGLCullMode(CULL_FROM_PROPERTIES);
        SetDefaultGLSurfaceProps(0.2f, 0.8f, 0.8f, 0.0f, 40);
        set_gl_emitter(nullptr);
        set_gl_gen_lists_hook(nullptr);
        set_gl_compile_hook(nullptr);
        if (context_ != nullptr) {
            mesa_calls const mesa;
            OSMesaDestroyContext(context_);
        }
        EXPECT_TRUE(terminate_opengl_rendering());
        TrappedModellerTest::TearDown();
    }

    unsigned char const *pixel(int x, int y) const { return &pixels_[4 * (y * side + x)]; }
};

// What MeshToGL issues, one primitive per entry: its mode and its vertices by mesh index.
struct primitive {
    unsigned mode;
    std::vector<int> vertices;
    bool operator==(primitive const &o) const { return mode == o.mode && vertices == o.vertices; }
};

class recorder : public gl_emitter {
public:
    std::vector<primitive> issued;
    std::vector<double> u, v;      // texture coordinates in order
    std::vector<double> nz;        // normals' z in order
    std::vector<position> points;  // vertices in order
    int order_faults = 0;          // a vertex not after its texture coordinate and normal
    int pending = 0;

    void begin(unsigned mode) override { issued.push_back(primitive{mode, {}}); }
    void tex_coord(double a, double b) override {
        u.push_back(a);
        v.push_back(b);
        pending = pending == 0 ? 1 : 9;
    }
    void normal(double, double, double z) override {
        nz.push_back(z);
        pending = pending == 1 ? 2 : 9;
    }
    void vertex(double x, double y, double z) override {
        if (pending != 2)
            ++order_faults;
        pending = 0;
        points.push_back(position(x, y, z));
        // The tests' meshes put vertex i at x = i.
        if (!issued.empty())
            issued.back().vertices.push_back((int)(x < 0 ? x - 0.5 : x + 0.5));
    }
    void end() override {}
};

// Puts a recorder in place of OpenGL for its life.
struct recording {
    recorder r;
    gl_emitter *was;
    recording() : was(set_gl_emitter(&r)) {}
    ~recording() { set_gl_emitter(was); }
    recording(recording const &) = delete;
    recording &operator=(recording const &) = delete;
};

// A mesh whose vertex i sits at (i, i², 0), normal +z, parameters (i / 100, 0.5).
inline INDEXED_MESH *make_mesh(int num_vertex, std::vector<std::vector<int>> const &polygons) {
    std::vector<polygon_vertex> vs;
    for (int i = 0; i < num_vertex; ++i)
        vs.emplace_back(position(i, (double)i * i, 0), unit_vector(0, 0, 1), par_pos(i / 100.0, 0.5));
    std::vector<int> sizes, indices;
    for (auto const &p : polygons) {
        sizes.push_back((int)p.size());
        indices.insert(indices.end(), p.begin(), p.end());
    }
    return new INDEXED_MESH(num_vertex, vs.data(), (int)polygons.size(), sizes.data(), indices.data());
}

struct mesh_holder {
    INDEXED_MESH *m;
    explicit mesh_holder(INDEXED_MESH *mesh) : m(mesh) {}
    ~mesh_holder() { m->remove_ref(); }
    mesh_holder(mesh_holder const &) = delete;
    mesh_holder &operator=(mesh_holder const &) = delete;
};

}  // namespace gllink_test
