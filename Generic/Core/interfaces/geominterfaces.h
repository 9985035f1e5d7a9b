// The geometry interfaces: vertices, normals, texture coordinates, per-vertex colours, facets and cull hints.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/color.h"
#include "Core/base/matrix.h"
#include "Core/base/vector.h"
#include "Core/model/interface.h"

#include <cstdint>

namespace Quillomere
{

class CvxContextInterface;
class CvxFacet;

// Every operation takes the traversal context of the renderer or picker that calls it last (null from
// scripts). Arrays handed out belong to the implementing attribute and stay valid until it changes.

// "Interfaces/Vertex": the vertex positions.
class CvxVertexInterface
{
    VX_STANDARD_INTERFACE(CvxVertexInterface)

    virtual const CvxContiguousArray<CvxVector3D>& Vertices(CvxContextInterface* pContext) = 0;
};

// "Interfaces/Normal": the normals, computed for the vertex positions the caller passes.
class CvxNormalInterface
{
    VX_STANDARD_INTERFACE(CvxNormalInterface)

    virtual const CvxContiguousArray<CvxVector3D>&
    Normals(const CvxContiguousArray<CvxVector3D>& avecVertices, CvxContextInterface* pContext) = 0;
};

// "Interfaces/TexCoord": the texture coordinates.
class CvxTexCoordInterface
{
    VX_STANDARD_INTERFACE(CvxTexCoordInterface)

    virtual const CvxContiguousArray<CvxVector3D>& Coordinates(CvxContextInterface* pContext) = 0;
};

// "Interfaces/Color": the per-vertex colours.
class CvxColorInterface
{
    VX_STANDARD_INTERFACE(CvxColorInterface)

    virtual const CvxContiguousArray<CvxTransparentColor>& Colors(CvxContextInterface* pContext) = 0;
    // Non-zero when the colours changed after the stamp.
    virtual int32_t ColorChanged(int32_t iStamp, CvxContextInterface* pContext) = 0;
};

// "Interfaces/Facet": two lists of facets, the I list and the O list. h is a facet index; a kind of 1 selects
// the I list, any other kind the O list. Index lists are handed out as a pointer to their first entry, null
// for an empty list.
class CvxFacetInterface
{
    VX_STANDARD_INTERFACE(CvxFacetInterface)

    virtual int32_t NumIFacets(CvxContextInterface* pContext) = 0;
    virtual int32_t NumIVertices(int32_t h, CvxContextInterface* pContext) = 0;
    virtual const int32_t* IVertices(int32_t h, CvxContextInterface* pContext) = 0;
    virtual const int32_t* INormals(int32_t h, CvxContextInterface* pContext) = 0;
    virtual const int32_t* ITexCoords(int32_t h, CvxContextInterface* pContext) = 0;
    virtual const int32_t* IColors(int32_t h, CvxContextInterface* pContext) = 0;
    virtual int32_t IMaterialRef(int32_t h, CvxContextInterface* pContext) = 0;
    virtual int32_t IActivationTag(int32_t h, CvxContextInterface* pContext) = 0;
    virtual const CvxContiguousArray<CvxFacet>& IFacets(CvxContextInterface* pContext) = 0;

    virtual int32_t NumOFacets(CvxContextInterface* pContext) = 0;
    virtual int32_t NumOVertices(int32_t h, CvxContextInterface* pContext) = 0;
    virtual const int32_t* OVertices(int32_t h, CvxContextInterface* pContext) = 0;
    virtual const int32_t* ONormals(int32_t h, CvxContextInterface* pContext) = 0;
    virtual const int32_t* OTexCoords(int32_t h, CvxContextInterface* pContext) = 0;
    virtual const int32_t* OColors(int32_t h, CvxContextInterface* pContext) = 0;
    virtual int32_t OMaterialRef(int32_t h, CvxContextInterface* pContext) = 0;
    virtual int32_t OActivationTag(int32_t h, CvxContextInterface* pContext) = 0;
    virtual const CvxContiguousArray<CvxFacet>& OFacets(CvxContextInterface* pContext) = 0;

    virtual int32_t NumFacets(int32_t iKind, CvxContextInterface* pContext) = 0;
    virtual int32_t NumVertices(int32_t h, int32_t iKind, CvxContextInterface* pContext) = 0;
    virtual const int32_t* GetVertices(int32_t h, int32_t iKind, CvxContextInterface* pContext) = 0;
    virtual const int32_t* GetNormals(int32_t h, int32_t iKind, CvxContextInterface* pContext) = 0;
    virtual const int32_t* GetTexCoords(int32_t h, int32_t iKind, CvxContextInterface* pContext) = 0;
    virtual const int32_t* GetColors(int32_t h, int32_t iKind, CvxContextInterface* pContext) = 0;
    virtual int32_t MaterialRef(int32_t h, int32_t iKind, CvxContextInterface* pContext) = 0;
    virtual int32_t ActivationTag(int32_t h, int32_t iKind, CvxContextInterface* pContext) = 0;
    virtual const CvxContiguousArray<CvxFacet>& Facets(int32_t iKind, CvxContextInterface* pContext) = 0;

    // The list kind that selects the I list; every other value selects the O list.
    static constexpr int32_t kIFacets = 1;

    // Geometry that is built when it is first read may leave out the texture coordinates it would generate
    // until a reader says it draws with a texture. A reader that draws counts and reads the facets with the
    // Untextured forms, and when a texture applies and LacksTexCoords, asks for them with AddTexCoords
    // before it reads any texture coordinates. Every other reader gets them with the facets, as before.
    virtual int32_t NumOFacetsUntextured(CvxContextInterface* pContext) { return NumOFacets(pContext); }
    virtual int32_t NumFacetsUntextured(int32_t iKind, CvxContextInterface* pContext)
    {
        return NumFacets(iKind, pContext);
    }
    virtual const CvxContiguousArray<CvxFacet>& FacetsUntextured(int32_t iKind, CvxContextInterface* pContext)
    {
        return Facets(iKind, pContext);
    }
    virtual bool LacksTexCoords() { return false; }
    virtual void AddTexCoords(CvxContextInterface*) {}
};

// "Interfaces/CullHint": a bounding volume for culling and picking.
class CvxCullHintInterface
{
    VX_STANDARD_INTERFACE(CvxCullHintInterface)

    // Non-zero when the hinted volume, taken to view space by the matrix, lies wholly outside one of the
    // planes.
    virtual int32_t IsCulled(const CvxMatrix& mEntityToView, const CvxContiguousArray<CvxPlane>& aplnView,
                             CvxContextInterface* pContext) = 0;
    // Non-zero when the ray hits the volume; the distance is written through pfDistance. Origin and direction
    // may be null.
    virtual int32_t Intersects(const CvxVector3D* pvecOrigin, const CvxVector3D* pvecDirection,
                               float* pfDistance, CvxContextInterface* pContext) = 0;
};

} // namespace Quillomere
