#pragma once
// CRwInterface: the small modelling interface through which geometry reaches RenderWare. The
// class itself forwards each call to the library and so builds real clumps; CRwFileInterface
// writes the same calls as indented RenderWare script text to a stream instead.

#include <stdio.h>

#include <vector>

#include "outside/renderware/rw_types.h"

class ENTITY;
class ENTITY_LIST;
class FACE;
class par_pos;
class position;
class transf;
class unit_vector;

class CRwInterface {
public:
    CRwInterface() = default;
    CRwInterface(CRwInterface const &) = default;
    CRwInterface &operator=(CRwInterface const &) = default;
    virtual ~CRwInterface() = default;

    virtual int ModelBegin();
    virtual int ModelEnd();
    virtual int ClumpBegin();
    virtual _clump *ClumpEnd(_clump **where);
    // Nothing for a null clump.
    virtual _clump *TransformClump(_clump *clump, transf const *t);
    virtual int MaterialBegin();
    virtual int MaterialEnd();
    virtual int SetColor(float r, float g, float b);
    virtual int SetSurface(double ambient, double diffuse, double specular);
    virtual int SetGeometrySampling(RwGeometrySampling sampling);
    virtual int SetLightSampling(RwLightSampling sampling);
    virtual int SetOpacity(double opacity);
    virtual int SetTextureModes(unsigned long modes);
    virtual int SetHints(unsigned long hints);
    // The new vertex's index, counted from 1 within the clump.
    virtual long Vertex(position const &p);
    virtual long VertexExt(position const &p, par_pos const &uv, unit_vector const &normal);
    virtual int Polygon(int count, long *indices, short tag);
};

class CRwFileInterface : public CRwInterface {
    FILE *stream_;
    int level_ = 0;
    long next_vertex_ = 1;

    void Indent(int delta);

public:
    // Standard output for a null stream; the stream stays the caller's.
    explicit CRwFileInterface(FILE *stream);

    int ModelBegin() override;
    int ModelEnd() override;
    int ClumpBegin() override;
    // Null, with where untouched: the script holds no clump.
    _clump *ClumpEnd(_clump **where) override;
    int MaterialBegin() override;
    int MaterialEnd() override;
    int SetColor(float r, float g, float b) override;
    int SetSurface(double ambient, double diffuse, double specular) override;
    int SetGeometrySampling(RwGeometrySampling sampling) override;
    int SetLightSampling(RwLightSampling sampling) override;
    int SetOpacity(double opacity) override;
    int SetTextureModes(unsigned long modes) override;
    int SetHints(unsigned long hints) override;
    long Vertex(position const &p) override;
    long VertexExt(position const &p, par_pos const &uv, unit_vector const &normal) override;
    int Polygon(int count, long *indices, short tag) override;

    int level() const { return level_; }
};

// One model block of script per entity of the list, in order. A face that cannot be faceted is
// left out; the other faces of its entity are written.
void WriteEntitiesToRwFile(FILE *f, ENTITY_LIST const &list);

// A face that the script could not hold: the top entity of the list it belongs to, and the
// error of its faceting (TESS_NO_MESH where the faceter takes its surface yet made no mesh of
// it and raised nothing).
struct RwUnfacetedFace {
    ENTITY *entity;
    FACE *face;
    int error;
};
// As above, and every face left out, in the order of the list and of each entity's faces.
void WriteEntitiesToRwFile(FILE *f, ENTITY_LIST const &list, std::vector<RwUnfacetedFace> &unfaceted);
