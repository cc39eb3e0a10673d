/*
 * Keeps the inputs from which a renderer environment can be made, so that one can be requested
 * more than once. A descriptor stores its inputs at construction, and create_handle passes them to
 * the renderer on each call. The three kinds differ in what they own: the rendered one its entity
 * list, the pixmap one its pixel blocks, the application one neither pixels nor function. That
 * ownership decides what new_copy duplicates and what a destructor frees.
 */
#include "renderkit/entities/rh_env_desc.h"

#include <string.h>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"

namespace {

// A null array counts as six zeros, and a zero size later makes face_bytes answer 0 for that face.
void copy_six(int32_t to[6], int const *from) {
    for (int i = 0; i < 6; ++i)
        to[i] = from ? from[i] : 0;
}

// The sizes are taken as given; an empty one gives an empty block.
size_t face_bytes(int width, int height, int channels) {
    if (width <= 0 || height <= 0 || channels <= 0)
        return 0;
    // Each factor is widened first, so the product is not formed in int: 40000 × 40000 × 3 is
    // 4,800,000,000, beyond a 32-bit int but not a 64-bit size_t.
    return (size_t)width * (size_t)height * (size_t)channels;
}

}  // namespace

// ---- rendered from entities

RH_RNDR_ENV_DESC::RH_RNDR_ENV_DESC(ENTITY_LIST const &entities, int resolution, position const &centre)
    : entities_(new ENTITY_LIST), resolution_(resolution), centre_(centre) {
    // LIST_ENTRY_DELETED is a non-null marker, so a null test alone would let a removed slot
    // through as an entity.
    for (int i = 0; i < entities.count(); ++i)
        if (ENTITY *e = entities[i]; e != nullptr && e != LIST_ENTRY_DELETED)
            entities_->add(e);
}

RH_RNDR_ENV_DESC::~RH_RNDR_ENV_DESC() { delete entities_; }

RH_ENV_DESC *RH_RNDR_ENV_DESC::new_copy() const { return new RH_RNDR_ENV_DESC(*entities_, resolution_, centre_); }

void *RH_RNDR_ENV_DESC::create_handle() {
    if (entities_ == nullptr)
        return nullptr;
    int count = 0;
    void **handles = nullptr;
    // The rendering call below takes only a resolution and a centre, so the entities have to reach
    // the renderer before it.
    rh_set_entity_list(*entities_, count, handles, 1);
    double centre[3] = {centre_.x(), centre_.y(), centre_.z()};
    return pi_render_cube_environment(resolution_, centre);
}

void RH_RNDR_ENV_DESC::debug_details(FILE *fp) const {
    if (fp == nullptr)
        return;
    debug_string("Type", cname(), fp);
    debug_int("Resolution", resolution_, fp);
    debug_int("Entities", entities_->count(), fp);
    for (int i = 0; i < entities_->count(); ++i)
        debug_old_pointer("", (*entities_)[i], fp);
    debug_real("Centre.x", centre_.x(), fp);
    debug_real("Centre.y", centre_.y(), fp);
    debug_real("Centre.z", centre_.z(), fp);
}

// ---- six pixmaps it owns

RH_PIX_ENV_DESC::RH_PIX_ENV_DESC(unsigned char **faces, int channels, int const *widths, int const *heights)
    : channels_(channels) {
    for (int i = 0; i < 6; ++i)
        faces_[i] = faces ? faces[i] : nullptr;
    copy_six(widths_, widths);
    copy_six(heights_, heights);
}

// The blocks go back through delete[], so whoever hands them to the constructor must have got them
// from new[].
RH_PIX_ENV_DESC::~RH_PIX_ENV_DESC() {
    for (unsigned char *f : faces_)
        delete[] f;
}

RH_ENV_DESC *RH_PIX_ENV_DESC::new_copy() const {
    unsigned char *faces[6];
    int widths[6], heights[6];
    for (int i = 0; i < 6; ++i) {
        size_t const n = face_bytes(widths_[i], heights_[i], channels_);
        // A face with no pointer or no bytes becomes null in the copy, though its width and height
        // are still carried over; a 2 × 2 face with 3 channels gets 12 bytes.
        faces[i] = faces_[i] && n ? new unsigned char[n] : nullptr;
        if (faces[i])
            memcpy(faces[i], faces_[i], n);
        widths[i] = widths_[i];
        heights[i] = heights_[i];
    }
    return new RH_PIX_ENV_DESC(faces, channels_, widths, heights);
}

void *RH_PIX_ENV_DESC::create_handle() {
    int widths[6], heights[6];
    for (int i = 0; i < 6; ++i) {
        widths[i] = widths_[i];
        heights[i] = heights_[i];
    }
    return pi_create_cube_environment(faces_, channels_, widths, heights, nullptr);
}

void RH_PIX_ENV_DESC::debug_details(FILE *fp) const {
    if (fp == nullptr)
        return;
    debug_string("Type", cname(), fp);
    debug_int("Channels", channels_, fp);
    for (int i = 0; i < 6; ++i) {
        debug_title("Data", fp);
        obri_fprintf(fp, "%1d: width %4d height %4d name %p\n", i, widths_[i], heights_[i], (void *)faces_[i]);
    }
}

// ---- six images of the application's

RH_APP_ENV_DESC::RH_APP_ENV_DESC(unsigned char **faces, int channels, int const *widths, int const *heights,
                                 cube_image_fn fn)
    : channels_(channels), image_fn_(fn) {
    for (int i = 0; i < 6; ++i)
        faces_[i] = faces ? faces[i] : nullptr;
    copy_six(widths_, widths);
    copy_six(heights_, heights);
}

RH_ENV_DESC *RH_APP_ENV_DESC::new_copy() const {
    int widths[6], heights[6];
    for (int i = 0; i < 6; ++i) {
        widths[i] = widths_[i];
        heights[i] = heights_[i];
    }
    // Only the pointers are copied, so the images must outlive the copy as well. The const_cast is
    // needed because faces_ is const inside a const method; the constructor only reads the array.
    return new RH_APP_ENV_DESC(const_cast<unsigned char **>(faces_), channels_, widths, heights, image_fn_);
}

void *RH_APP_ENV_DESC::create_handle() {
    int widths[6], heights[6];
    for (int i = 0; i < 6; ++i) {
        widths[i] = widths_[i];
        heights[i] = heights_[i];
    }
    return pi_create_cube_environment(faces_, channels_, widths, heights, image_fn_);
}

void RH_APP_ENV_DESC::debug_details(FILE *fp) const {
    if (fp == nullptr)
        return;
    debug_string("Type", cname(), fp);
    debug_int("Channels", channels_, fp);
    for (int i = 0; i < 6; ++i) {
        debug_title("Data", fp);
        obri_fprintf(fp, "%1d: width %4d height %4d  data %p\n", i, widths_[i], heights_[i], (void *)faces_[i]);
    }
    debug_title("Image Function", fp);
    // %p takes an object pointer, so the function pointer has to be cast first.
    obri_fprintf(fp, "%p\n", reinterpret_cast<void *>(image_fn_));
}
