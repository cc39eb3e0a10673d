#pragma once
// Where MeshToGL and the sketch send primitives: OpenGL itself unless a recorder is put in its
// place (tests and benchmarks see exactly what would be issued). The hooks around list names
// and compiles let a test starve the name allocator and count recompiles.

class gl_emitter {
public:
    virtual ~gl_emitter() = default;
    virtual void begin(unsigned mode) = 0;
    virtual void tex_coord(double u, double v) = 0;
    virtual void normal(double x, double y, double z) = 0;
    virtual void vertex(double x, double y, double z) = 0;
    virtual void end() = 0;
};

// The emitter in force (never null); set_gl_emitter(nullptr) puts OpenGL back. Answers the old one.
gl_emitter *get_gl_emitter();
gl_emitter *set_gl_emitter(gl_emitter *e);

// glGenLists, or the hook in its place (null: OpenGL). Answers the old hook.
using gl_gen_lists_fn = unsigned (*)(int range);
gl_gen_lists_fn set_gl_gen_lists_hook(gl_gen_lists_fn hook);
unsigned gl_gen_lists(int range);

// Called with the name and compile mode of every list the driver opens. Answers the old hook.
using gl_compile_fn = void (*)(unsigned name, unsigned mode);
gl_compile_fn set_gl_compile_hook(gl_compile_fn hook);
void gl_new_list(unsigned name, unsigned mode);

// Mesa runs with the kernel's floating-point traps put aside.
struct mesa_calls {
    mesa_calls();
    ~mesa_calls();
    mesa_calls(mesa_calls const &) = delete;
    mesa_calls &operator=(mesa_calls const &) = delete;
};
