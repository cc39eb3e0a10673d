#pragma once
// The records behind the library's handles, shared by its files and read by tests. Callers of
// the library see only the handles.

#include <stddef.h>

#include <unordered_set>
#include <vector>

#include "outside/renderware/rw_types.h"
#include "outside/win32/win32_types.h"

// The modelling state a polygon is given at its addition.
struct rw_polygon_state {
    RwReal colour[3] = {1, 1, 1};
    RwReal ambient = 0.2f, diffuse = 0.6f, specular = 0.2f;
    RwReal opacity = 1;
    int geometry_sampling = rwSOLID;
    int light_sampling = rwFACET;
    unsigned long texture_modes = 0;
    unsigned long hints = 0;
    unsigned long mode = 0;
};

struct rw_vertex {
    RwReal position[3] = {0, 0, 0};
    RwReal normal[3] = {0, 0, 0};
    RwReal uv[2] = {0, 0};
    bool has_normal = false;
    bool has_uv = false;
};

struct _rwpolygon {
    _clump *clump = nullptr;
    std::vector<long> indices;  // from 1
    short tag = 0;
    void *data = nullptr;
    _rwmaterial *material = nullptr;  // one use held
    rw_polygon_state state;
};

struct _clump {
    _clump *parent = nullptr;
    RwScene *scene = nullptr;  // the scene holding the clump, if any
    _clump *first_child = nullptr, *last_child = nullptr, *next_sibling = nullptr;
    std::vector<rw_vertex> vertices;
    std::vector<_rwpolygon *> polygons;
    void *data = nullptr;
    RwReal transform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    int state = 0;
};

struct _rwmaterial {
    int uses = 1;
    bool caller_holds = true;
    RwReal colour[3] = {1, 1, 1};
    RwReal ambient = 0.2f, diffuse = 0.6f, specular = 0.2f;
    RwReal opacity = 1;
    int light_sampling = rwFACET;
    _RwTexture *texture = nullptr;
    unsigned long mode = 0;
};

struct _rwlight {
    int kind = rwDIRECTIONAL;
    RwReal brightness = 1;
    RwReal colour[3] = {1, 1, 1};
    RwReal direction[3] = {0, 0, -1};
    RwReal position[3] = {0, 0, 0};
    RwReal radius = 0;
    RwReal cone_angle = 45;
    int state = rwON;
    void *data = nullptr;
    RwScene *scene = nullptr;  // the scene holding the light, if any
};

// A picture: rows from the top, each pixel red, green, blue.
struct _RwRaster {
    int width = 0, height = 0;
    unsigned long flags = 0;
    std::vector<unsigned char> rgb;
};

struct _RwTexture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

struct RwMatrix4d {
    RwReal m[4][4];  // [row][column]
};

struct RwScene {
    std::vector<_clump *> clumps;  // in order of addition, which is the order of drawing
    std::vector<_rwlight *> lights;
};

struct RwCamera {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // rows from the top, red, green, blue
    std::vector<double> depth;       // nearness of what each pixel shows: larger is nearer
    int viewport[4] = {0, 0, 0, 0};  // x, y, width, height inside the image
    int clear_region[4] = {0, 0, 0, 0};
    RwReal background[3] = {0, 0, 0};
    _RwRaster *backdrop = nullptr;  // not owned
    RwReal position[3] = {0, 0, 0};
    RwReal look_at[3] = {0, 0, -1};
    RwReal look_up[3] = {0, 1, 0};
    RwReal near_distance = 0.1f, far_distance = 1000;
    int projection = 1;
    RwReal window_width = 0.5f, window_height = 0.5f;  // half sizes
    HWND window = nullptr;
    bool updating = false;
    int output_width = 0, output_height = 0;  // of the next copy; 0: the camera's size
};

namespace rw_inner {

// Every object alive, so that close can destroy them and tests can count them.
struct registry {
    std::unordered_set<_clump *> top_clumps;  // clumps without a parent; children hang off them
    long clumps = 0, polygons = 0;
    std::unordered_set<_rwmaterial *> materials;
    std::unordered_set<_rwlight *> lights;
    std::unordered_set<_RwRaster *> rasters;
    std::unordered_set<_RwTexture *> textures;
    std::unordered_set<RwScene *> scenes;
    std::unordered_set<RwCamera *> cameras;
};
registry &objects();

bool library_open();
char const *search_path();

// A diagnostic line on standard error, after the message prefix.
void diagnostic(char const *format, ...) __attribute__((format(printf, 1, 2)));
// A programming error of the caller: the message on standard error, then the program stops.
[[noreturn]] void programming_error(char const *what);

// What each part does when the library closes.
void close_modelling();
void close_clumps();
void close_materials();
void close_lights();
void close_rasters();
void close_matrices();
void close_scenes();
void close_cameras();

// A clump or light leaving whatever scene holds it (on its destruction); a raster destroyed
// leaves every camera showing it as backdrop.
void leave_scene(_clump *clump);
void leave_scene(_rwlight *light);
void forget_backdrop(_RwRaster *raster);

// The camera between its begin and end of update, or null.
RwCamera *current_camera();
// Draws the scene's clumps into the camera's image.
void draw_scene(RwScene const &scene, RwCamera &camera);
int scratch_in_use();

// A material's use given back; it goes at 0.
void release_material(_rwmaterial *material);
_clump *new_clump(_clump *parent);
void forget_open_clump(_clump *clump);

}  // namespace rw_inner
