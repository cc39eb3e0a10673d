/*
 * Passes primitives, list names and list openings on to OpenGL through pointers that can be
 * replaced. The emitter and the name hook stand in for OpenGL, while the compile hook is only told
 * of a list, which is then opened as usual.
 */
#include "gllink/gl_utl/gl_emit.h"

#include <GL/gl.h>

#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

class opengl_emitter : public gl_emitter {
public:
    void begin(unsigned mode) override { glBegin(mode); }
    void tex_coord(double u, double v) override { glTexCoord2d(u, v); }
    void normal(double x, double y, double z) override { glNormal3d(x, y, z); }
    void vertex(double x, double y, double z) override { glVertex3d(x, y, z); }
    void end() override { glEnd(); }
};

opengl_emitter opengl;
gl_emitter *emitter = &opengl;
gl_gen_lists_fn gen_hook = nullptr;
gl_compile_fn compile_hook = nullptr;

}  // namespace

gl_emitter *get_gl_emitter() { return emitter; }

gl_emitter *set_gl_emitter(gl_emitter *e) {
    // The built-in emitter is answered as null, so handing the old value back to this function
    // restores it.
    gl_emitter *const old = emitter == &opengl ? nullptr : emitter;
    emitter = e == nullptr ? &opengl : e;
    return old;
}

gl_gen_lists_fn set_gl_gen_lists_hook(gl_gen_lists_fn hook) {
    gl_gen_lists_fn const old = gen_hook;
    gen_hook = hook;
    return old;
}

unsigned gl_gen_lists(int range) {
    // Answers 0, the value glGenLists() gives on failure, without asking the hook.
    if (range <= 0)
        return 0;
    if (gen_hook != nullptr)
        return gen_hook(range);
    mesa_calls const mesa;
    return glGenLists(range);
}

gl_compile_fn set_gl_compile_hook(gl_compile_fn hook) {
    gl_compile_fn const old = compile_hook;
    compile_hook = hook;
    return old;
}

void gl_new_list(unsigned name, unsigned mode) {
    if (compile_hook != nullptr)
        compile_hook(name, mode);
    mesa_calls const mesa;
    glNewList(name, mode);
}

// Tied to scope, so an early return also ends the bracket.
mesa_calls::mesa_calls() { un_error_begin(); }
mesa_calls::~mesa_calls() { un_error_end(); }
