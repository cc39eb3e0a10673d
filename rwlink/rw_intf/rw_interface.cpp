// The library builder and the script writer.

#include "rwlink/rw_intf/rw_interface.h"

#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "outside/tesskit/face_mesh_attrib.h"
#include "outside/tesskit/facet_entity.h"
#include "outside/tesskit/indexed_mesh.h"
#include "outside/tesskit/tesskit_errmod.h"
#include "rwlink/rw_lib/rw_library_ops.h"
#include "rwlink/rw_sketch/rw_sketch.h"
#include "rwlink/rw_utl/rw_utils.h"

int CRwInterface::ModelBegin() { return rwl_model_begin(); }
int CRwInterface::ModelEnd() { return rwl_model_end(); }
int CRwInterface::ClumpBegin() { return rwl_clump_begin(); }
_clump *CRwInterface::ClumpEnd(_clump **where) { return rwl_clump_end(where); }

_clump *CRwInterface::TransformClump(_clump *clump, transf const *t) {
    if (clump == nullptr)
        return nullptr;
    RwMatrix4d *m = rwl_obtain_matrix();
    if (m == nullptr)
        return nullptr;
    transfToRwMatrix(t == nullptr ? transf() : *t, m);
    _clump *const result = rwl_transform_clump(clump, m);
    rwl_release_matrix(m);
    return result;
}

int CRwInterface::MaterialBegin() { return rwl_material_begin(); }
int CRwInterface::MaterialEnd() { return rwl_material_end(); }
int CRwInterface::SetColor(float r, float g, float b) { return rwl_set_color(r, g, b); }
int CRwInterface::SetSurface(double ambient, double diffuse, double specular) {
    return rwl_set_surface(ambient, diffuse, specular);
}
int CRwInterface::SetGeometrySampling(RwGeometrySampling sampling) { return rwl_set_geometry_sampling(sampling); }
int CRwInterface::SetLightSampling(RwLightSampling sampling) { return rwl_set_light_sampling(sampling); }
int CRwInterface::SetOpacity(double opacity) { return rwl_set_opacity(opacity); }
int CRwInterface::SetTextureModes(unsigned long modes) { return rwl_set_texture_modes(modes); }
int CRwInterface::SetHints(unsigned long hints) { return rwl_set_hints(hints); }
long CRwInterface::Vertex(position const &p) { return rwl_add_vertex(p.x(), p.y(), p.z()); }
long CRwInterface::VertexExt(position const &p, par_pos const &uv, unit_vector const &n) {
    return rwl_add_vertex_ext(p.x(), p.y(), p.z(), uv.u, uv.v, n.x(), n.y(), n.z());
}
int CRwInterface::Polygon(int count, long *indices, short tag) {
    return rwl_add_polygon(count, indices, tag) != nullptr;
}

CRwFileInterface::CRwFileInterface(FILE *stream) : stream_(stream == nullptr ? stdout : stream) {}

void CRwFileInterface::Indent(int delta) {
    static char const blanks[] = "                               ";  // 31
    if (delta < 0)
        level_ = level_ + delta < 0 ? 0 : level_ + delta;
    if (level_ > 0) {
        int const n = 4 * level_ < 31 ? 4 * level_ : 31;
        obri_fprintf(stream_, "%.*s", n, blanks);
    }
    if (delta > 0)
        level_ = level_ + delta > 8 ? 8 : level_ + delta;
}

int CRwFileInterface::ModelBegin() {
    Indent(1);
    obri_fprintf(stream_, "ModelBegin\n");
    return 1;
}

int CRwFileInterface::ModelEnd() {
    Indent(-1);
    obri_fprintf(stream_, "ModelEnd\n");
    return 1;
}

int CRwFileInterface::ClumpBegin() {
    Indent(1);
    obri_fprintf(stream_, "ClumpBegin\n");
    next_vertex_ = 1;
    return 1;
}

_clump *CRwFileInterface::ClumpEnd(_clump **) {
    Indent(-1);
    obri_fprintf(stream_, "ClumpEnd\n");
    return nullptr;
}

int CRwFileInterface::MaterialBegin() {
    Indent(0);
    obri_fprintf(stream_, "MaterialBegin\n");
    return 1;
}

int CRwFileInterface::MaterialEnd() {
    Indent(0);
    obri_fprintf(stream_, "MaterialEnd\n");
    return 1;
}

int CRwFileInterface::SetColor(float r, float g, float b) {
    Indent(0);
    obri_fprintf(stream_, "Color %g %g %g\n", (double)r, (double)g, (double)b);
    return 1;
}

int CRwFileInterface::SetSurface(double ambient, double diffuse, double specular) {
    Indent(0);
    obri_fprintf(stream_, "Surface %g %g %g\n", ambient, diffuse, specular);
    return 1;
}

int CRwFileInterface::SetGeometrySampling(RwGeometrySampling sampling) {
    Indent(0);
    obri_fprintf(stream_, "GeometrySampling ");
    switch ((int)sampling) {
    case 1:
        obri_fprintf(stream_, "PointCloud\n");
        break;
    case 2:
        obri_fprintf(stream_, "WireFrame\n");
        break;
    case 4:
        obri_fprintf(stream_, "Solid\n");
        break;
    default:
        break;
    }
    return 1;
}

int CRwFileInterface::SetLightSampling(RwLightSampling sampling) {
    Indent(0);
    obri_fprintf(stream_, "LightSampling ");
    if ((int)sampling == 1)
        obri_fprintf(stream_, "Facet\n");
    else if ((int)sampling == 2)
        obri_fprintf(stream_, "Vertex\n");
    return 1;
}

int CRwFileInterface::SetOpacity(double opacity) {
    Indent(0);
    obri_fprintf(stream_, "Opacity %g\n", opacity);
    return 1;
}

int CRwFileInterface::SetTextureModes(unsigned long modes) {
    Indent(0);
    obri_fprintf(stream_, "TextureModes");
    if (modes & 1)
        obri_fprintf(stream_, " Lit");
    if (modes & 2)
        obri_fprintf(stream_, " Forshorten");
    obri_fprintf(stream_, "\n");
    return 1;
}

int CRwFileInterface::SetHints(unsigned long hints) {
    Indent(0);
    obri_fprintf(stream_, "Hints");
    if (hints & 2)
        obri_fprintf(stream_, " HS");
    if (hints & 4)
        obri_fprintf(stream_, " Editable");
    if (hints & 1)
        obri_fprintf(stream_, " Container");
    obri_fprintf(stream_, "\n");
    return 1;
}

long CRwFileInterface::Vertex(position const &p) {
    Indent(0);
    obri_fprintf(stream_, "Vertex %g %g %g\n", p.x(), p.y(), p.z());
    return next_vertex_++;
}

long CRwFileInterface::VertexExt(position const &p, par_pos const &uv, unit_vector const &n) {
    Indent(0);
    obri_fprintf(stream_, "VertexExt %g %g %g", p.x(), p.y(), p.z());
    obri_fprintf(stream_, " Normal %g %g %g", n.x(), n.y(), n.z());
    obri_fprintf(stream_, " UV %g %g\n", uv.u, uv.v);
    return next_vertex_++;
}

int CRwFileInterface::Polygon(int count, long *indices, short) {
    Indent(0);
    if (count < 3 || indices == nullptr)
        return 1;
    if (count == 3) {
        obri_fprintf(stream_, "Triangle %d %d %d\n", (int)indices[0], (int)indices[1], (int)indices[2]);
    } else if (count == 4) {
        obri_fprintf(stream_, "Quad %d %d %d %d\n", (int)indices[0], (int)indices[1], (int)indices[2],
                     (int)indices[3]);
    } else {
        obri_fprintf(stream_, "Polygon %d ", count);
        for (int i = 0; i < count; ++i)
            obri_fprintf(stream_, " %d", (int)indices[i]);
        obri_fprintf(stream_, "\n");
    }
    return 1;
}

namespace {

// Facets incrementally under a local trap, as the sketch does: the error, or 0.
int facet_trapped(ENTITY *e) {
    int failed = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        FacetEntity(e, 1);
    EXCEPTION_CATCH(false)
        failed = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    return failed;
}

// Every face of a body, lump, shell or face, in their order.
template <class F>
void each_face(ENTITY *e, F visit) {
    auto shell_faces = [&](SHELL *s) {
        for (FACE *f = s->first_face(); f; f = f->next())
            visit(f);
    };
    auto lump_faces = [&](LUMP *l) {
        for (SHELL *s = l->shell(); s; s = s->next())
            shell_faces(s);
    };
    if (is_BODY(e)) {
        for (LUMP *l = static_cast<BODY *>(e)->lump(); l; l = l->next())
            lump_faces(l);
    } else if (is_LUMP(e)) {
        lump_faces(static_cast<LUMP *>(e));
    } else if (is_SHELL(e)) {
        shell_faces(static_cast<SHELL *>(e));
    } else if (is_FACE(e)) {
        visit(static_cast<FACE *>(e));
    }
}

// Facets the entity ahead of the sketch. The sketch facets a whole entity at once and, when one
// face raises, draws none; so when the whole fails each face is faceted alone, those that fail
// are noted and the sketch goes face by face (answer 1), keeping the others. Faces the faceter
// takes but left without polygons are noted too.
int facet_ahead(ENTITY *e, std::vector<RwUnfacetedFace> &unfaceted) {
    int const face_by_face = facet_trapped(e) != 0;
    each_face(e, [&](FACE *f) {
        int error = face_by_face ? facet_trapped(f) : 0;
        if (error == 0 && FacetTakesFace(f)) {
            INDEXED_MESH *m = GetMesh(f);
            if (m == nullptr || m->get_num_polygon() == 0)
                error = TESS_NO_MESH;
        }
        if (error != 0)
            unfaceted.push_back(RwUnfacetedFace{e, f, error});
    });
    return face_by_face;
}

}  // namespace

void WriteEntitiesToRwFile(FILE *f, ENTITY_LIST const &list) {
    std::vector<RwUnfacetedFace> unfaceted;
    WriteEntitiesToRwFile(f, list, unfaceted);
}

void WriteEntitiesToRwFile(FILE *f, ENTITY_LIST const &list, std::vector<RwUnfacetedFace> &unfaceted) {
    CRwFileInterface writer(f);
    // A cursor of our own: the sketch may walk lists of its own.
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = list.next_from(index, entry)) {
        int const face_by_face = facet_ahead(e, unfaceted);
        writer.ModelBegin();
        CreateClumpFromEntity(&writer, e, nullptr, nullptr, face_by_face);
        writer.ModelEnd();
    }
}
