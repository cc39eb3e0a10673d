#pragma once
// Textures of faces read from Windows bitmap files, scaled to powers of two and shared by file
// name through a use-counted list per context; and the sketch that lowers the counts of an
// entity's textures when its display data goes.

#include <stddef.h>

#include <vector>

#include "gllink/gl_utl/gl_lists.h"
#include "intersct/interface/tk_list.h"

class texture_list_object : public reference_list_object, public gl_texture_image {
public:
    char *file_name = nullptr;

    explicit texture_list_object(char const *name);
    texture_list_object(texture_list_object const &other);
    texture_list_object &operator=(texture_list_object const &other);
    ~texture_list_object();

    // Reads the file into a texture of powers of two; 0 when it cannot be read.
    int read_file();
};

// A bitmap decoded: width × height RGB pixels, rows from the bottom, no row padding.
struct gl_bitmap {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// The largest width or height a bitmap may claim.
constexpr int gl_bitmap_max_side = 16384;

// Decodes an uncompressed bottom-up bitmap of 1, 4, 8, 16, 24 or 32 bits, with or without its
// file header, 12- or 40-byte information header; every offset is checked against size. 0 when
// the bytes are not such a bitmap.
int gl_decode_bitmap(unsigned char const *data, size_t size, gl_bitmap &out);
int gl_read_bitmap_file(char const *name, gl_bitmap &out);

// The smallest power of two not below n (n ≥ 1); 0 for n < 1 or beyond the largest side.
int gl_power_of_two(int n);

// The textures of a context by file name.
class gl_texture_list : public texture_list, public reference_list {
public:
    gl_texture_list() = default;
    ~gl_texture_list() override;

    texture_list_object *find_texture(char const *name);
    // The found or newly read texture with its use count raised; null when it cannot be read (a
    // failed file is not kept, so it is tried again at the next compile).
    gl_texture_image const *load_texture(char const *name) override;
    texture_list_object *load(char const *name);
    // Deletes every texture whose use count is 0.
    void remove_unused();
};

// Notified over an entity whose display data is going: lowers the use count of the texture of
// each of its faces once, makes no meshes.
class gl_decrease_texture_counts : public render_sketch {
    int flag_ = 0;
    gl_texture_list *list_;

public:
    explicit gl_decrease_texture_counts(gl_texture_list *list) : list_(list) {}
    gl_decrease_texture_counts(gl_decrease_texture_counts const &) = default;
    gl_decrease_texture_counts &operator=(gl_decrease_texture_counts const &) = default;

    void new_props_notification(render_sketch_props const &) override { flag_ = 1; }
    void restore_props_notification(render_sketch_props const &) override { flag_ = 1; }
    RH_SKETCH_NOTIFY_RES entity_notification(ENTITY *, render_sketch_props const &, transf const *) override;
    RH_SKETCH_NOTIFY_RES face_notification(FACE *, render_sketch_props const &, transf const *) override;
    RH_SKETCH_NOTIFY_RES edge_notification(EDGE *, render_sketch_props const &, transf const *) override { return RH_SKETCH_STOP; }
};
