#pragma once
// The driver's process-wide modes: the polygon mode of every draw, the culling of faces at the
// next compile, and the default surface properties.

// Fixed underlying type: callers may pass values outside the three.
enum GL_CullMode : int { CULL_FROM_PROPERTIES = 0, CULL_NEVER = 1, CULL_BACK_FACES = 2 };

class transf;

// Stored unchanged; read by every later draw.
void SetGLFillMode(unsigned mode);
unsigned GetGLFillMode();
// Any value but CULL_FROM_PROPERTIES and CULL_NEVER culls back faces.
void SetGLCullMode(GL_CullMode mode);
GL_CullMode GetGLCullMode();
// Each float is kept only inside [0, 1], the shininess only inside [0, 128].
void SetDefaultGLSurfaceProps(float ambient, float diffuse, float specular, float emission, int shininess);
void GetDefaultGLSurfaceProps(float &ambient, float &diffuse, float &specular, float &emission, int &shininess);

// Column-major, mapping a point as the kernel does: (p × M) × s + T.
void transfToGLMatrix(transf const &t, double *m);
