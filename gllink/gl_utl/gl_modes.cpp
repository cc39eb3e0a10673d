/*
 * Keeps the driver's modes and default surface properties in variables shared by the whole
 * process, and turns a kernel transform into an OpenGL matrix.
 */
#include "gllink/gl_utl/gl_modes.h"

#include "kernel/kernutil/vector/matrix.h"
#include "kernel/kernutil/vector/transf.h"

namespace {

unsigned fill_mode = 0x1B02;  // GL_FILL
GL_CullMode cull_mode = CULL_FROM_PROPERTIES;
float default_ambient = 0.2f, default_diffuse = 0.8f, default_specular = 0.8f, default_emission = 0.0f;
int default_shininess = 40;

void keep_unit(float v, float &slot) {
    // A NaN fails both comparisons and so leaves the slot alone, as a value out of range does.
    if (v >= 0.0f && v <= 1.0f)
        slot = v;
}

}  // namespace

void SetGLFillMode(unsigned mode) { fill_mode = mode; }
unsigned GetGLFillMode() { return fill_mode; }
void SetGLCullMode(GL_CullMode mode) { cull_mode = mode; }
GL_CullMode GetGLCullMode() { return cull_mode; }

void SetDefaultGLSurfaceProps(float ambient, float diffuse, float specular, float emission, int shininess) {
    keep_unit(ambient, default_ambient);
    keep_unit(diffuse, default_diffuse);
    keep_unit(specular, default_specular);
    keep_unit(emission, default_emission);
    if (shininess >= 0 && shininess <= 128)
        default_shininess = shininess;
}

void GetDefaultGLSurfaceProps(float &ambient, float &diffuse, float &specular, float &emission, int &shininess) {
    ambient = default_ambient;
    diffuse = default_diffuse;
    specular = default_specular;
    emission = default_emission;
    shininess = default_shininess;
}

void transfToGLMatrix(transf const &t, double *m) {
    if (m == nullptr)
        return;
    matrix const a = t.affine();
    double const s = t.scaling();
    for (int i = 0; i < 3; ++i) {
        // Row i of the kernel's matrix becomes column i here, because the kernel multiplies points
        // as row vectors. The scale goes into this block and not into the translation: with no
        // rotation, scale 2 and translation (5, 0, 0), the point (1, 0, 0) goes to (7, 0, 0).
        for (int j = 0; j < 3; ++j)
            m[4 * i + j] = a.element(i, j) * s;
        m[4 * i + 3] = 0.0;
    }
    vector const tr = t.translation();
    m[12] = tr.x();
    m[13] = tr.y();
    m[14] = tr.z();
    m[15] = 1.0;
}
