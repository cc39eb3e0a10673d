/*
 * Reads bitmap files into RGB textures and keeps them in a list by file name, with a count of
 * their uses. A load searches the list first; for a new name the file is read, decoded, scaled to
 * sides that are powers of two and added at the tail. Each successful load adds a reference, a
 * sketch through gl_decrease_texture_counts drops references, and remove_unused deletes the
 * entries left at zero. The list owns its entries, so a pointer it hands out is good only while
 * the entry stays in it.
 */
#include "gllink/gl_utl/gl_texture.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "gllink/gl_utl/gl_emit.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kernutil/heap/text_copy.h"

namespace {

// Little-endian fields; the caller has checked that they lie inside the data.
uint32_t u16(unsigned char const *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
uint32_t u32(unsigned char const *p) { return u16(p) | u16(p + 2) << 16; }

uint32_t table_length(uint32_t bits) {
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

}  // namespace

// Rounds up within the limit, so 5 gives 8 and 8 stays 8; 0 reports a side out of range.
int gl_power_of_two(int n) {
    if (n < 1 || n > gl_bitmap_max_side)
        return 0;
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// Sizes and offsets come from the data, so each is checked in 64 bits, where the sums and products
// cannot wrap, before the bytes behind it are read. On failure out stays empty.
int gl_decode_bitmap(unsigned char const *data, size_t size, gl_bitmap &out) {
    out = gl_bitmap();
    if (data == nullptr)
        return 0;
    uint64_t const len = size;
    uint64_t info = 0, pixels = 0;
    // Data without this header begin directly with the info header; the pixels are then taken to
    // follow the colour table.
    bool const file_header = len >= 2 && data[0] == 'B' && data[1] == 'M';
    if (file_header) {
        if (len < 14)
            return 0;
        info = 14;
        pixels = u32(data + 10);
    }
    if (info + 4 > len)
        return 0;
    unsigned char const *h = data + info;
    uint32_t const header = u32(h);
    if ((header != 12 && header != 40) || info + header > len)
        return 0;
    int64_t width, height;
    uint32_t bits, n, entry;
    // The short header has unsigned 16-bit sides and 3-byte table entries. The long one has signed
    // 32-bit sides, 4-byte entries and its own entry count, where 0 stands for the full table of
    // the bit depth.
    if (header == 12) {
        width = u16(h + 4);
        height = u16(h + 6);
        bits = u16(h + 10);
        n = table_length(bits);
        entry = 3;
    } else {
        width = (int32_t)u32(h + 4);
        height = (int32_t)u32(h + 8);
        bits = u16(h + 14);
        // Compressed pictures are not read.
        if (u32(h + 16) != 0)
            return 0;
        uint32_t const used = u32(h + 32);
        if (used > 256)
            return 0;
        n = used != 0 ? used : table_length(bits);
        entry = 4;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return 0;
    // A top-down picture (negative height) converts no rows.
    if (width < 1 || height < 1 || width > gl_bitmap_max_side || height > gl_bitmap_max_side)
        return 0;
    uint64_t const table = info + header;
    if (table + (uint64_t)n * entry > len)
        return 0;
    if (!file_header)
        pixels = table + (uint64_t)n * entry;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, which gives a
    // stride of 16 bytes with 15 in use.
    uint64_t const stride = ((uint64_t)width * bits + 31) / 32 * 4;
    // The offset is compared first, because len - pixels would wrap if it lay past the end.
    if (pixels > len || stride * (uint64_t)height > len - pixels)
        return 0;
    out.width = (int)width;
    out.height = (int)height;
    out.rgb.assign((size_t)(width * height * 3), 0);
    unsigned char *o = out.rgb.data();
    // Rows keep their stored order, bottom row first, which is also the order OpenGL expects of a
    // texture.
    for (int64_t y = 0; y < height; ++y) {
        unsigned char const *row = data + pixels + (uint64_t)y * stride;
        for (int64_t x = 0; x < width; ++x, o += 3) {
            if (bits <= 8) {
                // The leftmost pixel sits in the highest bits. At 4 bits a byte holds two pixels,
                // so x = 2 reads byte 1 shifted by 4 and x = 3 reads the same byte unshifted.
                uint32_t const per = 8 / bits;
                uint32_t const byte = row[x / per];
                uint32_t const shift = (uint32_t)(per - 1 - (uint32_t)(x % per)) * bits;
                uint32_t const index = (byte >> shift) & ((1u << bits) - 1);
                // An index past the table is black.
                if (index < n) {
                    unsigned char const *c = data + table + (uint64_t)index * entry;
                    o[0] = c[2];
                    o[1] = c[1];
                    o[2] = c[0];
                }
            } else if (bits == 16) {
                uint32_t const v = u16(row + 2 * x);
                uint32_t const r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                // Repeating the top bits at the bottom spreads 0..31 over the full 0..255: 31
                // becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
                o[0] = (unsigned char)(r << 3 | r >> 2);
                o[1] = (unsigned char)(g << 3 | g >> 2);
                o[2] = (unsigned char)(b << 3 | b >> 2);
            } else {
                // Stored as blue, green, red; the fourth byte of a 32-bit pixel is skipped.
                unsigned char const *c = row + (uint64_t)x * (bits / 8);
                o[0] = c[2];
                o[1] = c[1];
                o[2] = c[0];
            }
        }
    }
    return 1;
}

int gl_read_bitmap_file(char const *name, gl_bitmap &out) {
    out = gl_bitmap();
    if (name == nullptr)
        return 0;
    FILE *f = fopen(name, "rb");
    if (f == nullptr)
        return 0;
    std::vector<unsigned char> bytes;
    unsigned char buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + got);
    // fread answers 0 both at the end and on an error, so the stream has to be asked before it is
    // closed.
    bool const failed = ferror(f) != 0;
    fclose(f);
    return !failed && gl_decode_bitmap(bytes.data(), bytes.size(), out);
}

// ---- texture_list_object

texture_list_object::texture_list_object(char const *name) : file_name(copy_text(name)) {
    target = GL_TEXTURE_2D;
    components = 3;
    format = GL_RGB;
    type = GL_UNSIGNED_BYTE;
}

texture_list_object::texture_list_object(texture_list_object const &other)
    : reference_list_object(other), gl_texture_image(other) {
    file_name = copy_text(other.file_name);
    // The base copy has taken over the other object's pointer; it is replaced by a copy of the
    // bytes, since each object deletes its own pixels.
    if (other.pixels != nullptr) {
        size_t const n = (size_t)width * (size_t)height * 3;
        auto *p = new unsigned char[n];
        memcpy(p, other.pixels, n);
        pixels = p;
    }
}

texture_list_object &texture_list_object::operator=(texture_list_object const &other) {
    if (this != &other) {
        // The copy is made before anything is deleted, so a failed allocation leaves this object
        // whole. Its two pointers are then taken over and cleared in it, or its destructor would
        // free them.
        texture_list_object copy(other);
        delete[] file_name;
        delete[] static_cast<unsigned char const *>(pixels);
        static_cast<reference_list_object &>(*this) = copy;
        static_cast<gl_texture_image &>(*this) = copy;
        file_name = copy.file_name;
        copy.file_name = nullptr;
        copy.pixels = nullptr;
    }
    return *this;
}

texture_list_object::~texture_list_object() {
    delete[] static_cast<unsigned char const *>(pixels);
    delete[] file_name;
}

int texture_list_object::read_file() {
    gl_bitmap bmp;
    if (!gl_read_bitmap_file(file_name, bmp))
        return 0;
    int const w = gl_power_of_two(bmp.width), h = gl_power_of_two(bmp.height);
    if (w == 0 || h == 0)
        return 0;
    auto *scaled = new (std::nothrow) unsigned char[(size_t)w * (size_t)h * 3];
    if (scaled == nullptr)
        return 0;
    int result;
    {
        mesa_calls const mesa;
        // With the default alignment of 4, rows whose byte length is not a multiple of 4 would be
        // read with padding that the decoded picture does not have.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Packed rows both ways: the picture has no row padding.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        result = gluScaleImage(GL_RGB, bmp.width, bmp.height, GL_UNSIGNED_BYTE, bmp.rgb.data(), w, h,
                               GL_UNSIGNED_BYTE, scaled);
    }
    if (result != 0) {
        delete[] scaled;
        return 0;
    }
    // The old picture is given up only now, so every failure above leaves the object as it was.
    delete[] static_cast<unsigned char const *>(pixels);
    width = w;
    height = h;
    pixels = scaled;
    return 1;
}

// ---- gl_texture_list

gl_texture_list::~gl_texture_list() {
    // Entries are deleted whatever their reference count.
    while (tk_list_object *o = del_head())
        delete static_cast<texture_list_object *>(o);
}

texture_list_object *gl_texture_list::find_texture(char const *name) {
    if (name == nullptr)
        return nullptr;
    for (tk_list_object *o = head_obj; o != nullptr; o = o->next) {
        auto *t = static_cast<texture_list_object *>(o);
        if (t->file_name != nullptr && strcmp(t->file_name, name) == 0)
            return t;
    }
    return nullptr;
}

texture_list_object *gl_texture_list::load(char const *name) {
    if (name == nullptr)
        return nullptr;
    texture_list_object *t = find_texture(name);
    if (t == nullptr) {
        t = new texture_list_object(name);
        // A failed read is not remembered, so the next load of that name tries the file again.
        if (!t->read_file()) {
            delete t;
            return nullptr;
        }
        add_tail(t);
    }
    t->inc_references();
    return t;
}

gl_texture_image const *gl_texture_list::load_texture(char const *name) { return load(name); }

void gl_texture_list::remove_unused() {
    tk_list_object *o = head_obj;
    while (o != nullptr) {
        // Fetched before t can be deleted, as its link goes with it.
        tk_list_object *const next = o->next;
        auto *t = static_cast<texture_list_object *>(o);
        if (t->get_references() == 0) {
            set_current(t);
            del();
            delete t;
        }
        o = next;
    }
    // Leaves no entry current after the walk.
    set_current(nullptr);
}

// ---- gl_decrease_texture_counts

RH_SKETCH_NOTIFY_RES gl_decrease_texture_counts::entity_notification(ENTITY *e, render_sketch_props const &props,
                                                                     transf const *t) {
    if (is_FACE(e))
        return face_notification(static_cast<FACE *>(e), props, t);
    if (is_EDGE(e))
        return RH_SKETCH_STOP;
    flag_ = 1;
    return RH_SKETCH_CONTINUE;
}

RH_SKETCH_NOTIFY_RES gl_decrease_texture_counts::face_notification(FACE *, render_sketch_props const &props,
                                                                   transf const *) {
    // Only the first face after an entity that is neither face nor edge drops a reference: six
    // faces in a row drop one, not six. The flag is cleared even when that face has no texture or
    // its name is not in the list.
    if (flag_) {
        if (list_ != nullptr && props.texture_name != nullptr && props.texture_name[0] != '\0')
            if (texture_list_object *t = list_->find_texture(props.texture_name))
                t->dec_references();
        flag_ = 0;
    }
    return RH_SKETCH_STOP;
}
