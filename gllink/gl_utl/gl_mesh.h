#pragma once
// An indexed mesh as OpenGL primitives. With "gl_vertex_array" on, triangles and quads go in
// batches and other polygons one by one; otherwise neighbouring triangles and quads are chained
// into strips and fans to cut the vertices sent.

class INDEXED_MESH;
class transf;
class option_header;

extern option_header gl_vertex_array_option;

// The transform may be null; reverse mirrors the texture's u.
void MeshToGL(INDEXED_MESH *mesh, transf const *t, int reverse);
