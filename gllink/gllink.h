#pragma once
// gllink: the OpenGL display driver. Its start-up and modes, the display lists of entities and
// the sketch that compiles them from the faceter's meshes; lights, textures, and the rendering
// context that draws and picks views through OpenGL.

#include "gllink/gl_ctx/gl_context.h"
#include "gllink/gl_intf/gl_api.h"
#include "gllink/gl_utl/gl_emit.h"
#include "gllink/gl_utl/gl_lists.h"
#include "gllink/gl_utl/gl_mesh.h"
#include "gllink/gl_utl/gl_modes.h"
#include "gllink/gl_utl/gl_texture.h"
