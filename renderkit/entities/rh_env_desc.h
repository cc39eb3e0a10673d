#pragma once
// How an environment map's renderer environment is made: rendered from entities, from six
// pixmaps the descriptor owns, or from six images of the application's. Plain classes.

#include <stdint.h>
#include <stdio.h>

#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/position.h"
#include "renderkit/intrface/rbase_callback.h"

class RH_ENV_DESC {
    int32_t identity_ = 0;

public:
    RH_ENV_DESC() = default;
    RH_ENV_DESC(RH_ENV_DESC const &) = default;
    RH_ENV_DESC &operator=(RH_ENV_DESC const &) = default;
    virtual char const *name() const { return nullptr; }
    virtual ~RH_ENV_DESC() = default;
    virtual void debug_details(FILE *) const {}
    virtual RH_ENV_DESC *new_copy() const { return nullptr; }
    virtual void *create_handle() { return nullptr; }
    int identity() const { return identity_; }
};

class RH_RNDR_ENV_DESC : public RH_ENV_DESC {
    ENTITY_LIST *entities_;
    int32_t resolution_;
    position centre_;

public:
    static char const *cname() { return "Cube Environment"; }
    // The list is copied, removed slots left out.
    RH_RNDR_ENV_DESC(ENTITY_LIST const &entities, int resolution, position const &centre);
    ~RH_RNDR_ENV_DESC() override;
    RH_RNDR_ENV_DESC(RH_RNDR_ENV_DESC const &) = delete;
    RH_RNDR_ENV_DESC &operator=(RH_RNDR_ENV_DESC const &) = delete;
    char const *name() const override { return cname(); }
    void debug_details(FILE *fp) const override;
    RH_ENV_DESC *new_copy() const override;
    void *create_handle() override;
};

class RH_PIX_ENV_DESC : public RH_ENV_DESC {
    unsigned char *faces_[6];
    int32_t channels_;
    int32_t widths_[6], heights_[6];

public:
    static char const *cname() { return "Pixmap Environment"; }
    // Takes the six blocks as its own (each width × height × channels bytes).
    RH_PIX_ENV_DESC(unsigned char **faces, int channels, int const *widths, int const *heights);
    ~RH_PIX_ENV_DESC() override;
    RH_PIX_ENV_DESC(RH_PIX_ENV_DESC const &) = delete;
    RH_PIX_ENV_DESC &operator=(RH_PIX_ENV_DESC const &) = delete;
    char const *name() const override { return cname(); }
    void debug_details(FILE *fp) const override;
    // A copy has blocks of its own.
    RH_ENV_DESC *new_copy() const override;
    void *create_handle() override;
    unsigned char const *face(int i) const { return faces_[i]; }
};

class RH_APP_ENV_DESC : public RH_ENV_DESC {
    unsigned char *faces_[6];
    int32_t channels_;
    int32_t widths_[6], heights_[6];
    cube_image_fn image_fn_;

public:
    static char const *cname() { return "Application Environment"; }
    // The blocks stay the application's.
    RH_APP_ENV_DESC(unsigned char **faces, int channels, int const *widths, int const *heights, cube_image_fn fn);
    char const *name() const override { return cname(); }
    void debug_details(FILE *fp) const override;
    RH_ENV_DESC *new_copy() const override;
    void *create_handle() override;
};
