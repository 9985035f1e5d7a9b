// CvxAttrVRMLBackground: a VRML Background node's sky and ground bands and panorama faces, turned lazily into
// the geometry renderers draw around the viewer (a banded sphere and a textured cube).
#pragma once

#include "Core/base/angle.h"
#include "Core/base/arrays.h"
#include "Core/base/color.h"
#include "Core/base/vector.h"
#include "Core/interfaces/geominterfaces.h"
#include "VRMLNodes/nodedescription.h"

#include "Core/model/attribute.h"
#include "Core/model/polyfacet.h"

#include <cstdint>

namespace Quillomere
{

class CvxEntity;
class CvxRenumber;

// "Attributes/Geometry/VRMLBackground". The sphere has radius kSphereRadius and Segments vertices per ring:
// the sky bands from the zenith down to the ground limit, then the ground bands down to the nadir, coloured
// through per-vertex colour indices with a sharp edge at the horizon. The cube has half-size kCubeHalfSize
// and carries the six panorama material references. Every interface call but ColorChanged and the outer
// facet list rebuilds the geometry first when a property was written since the last build, and only then.
class CvxAttrVRMLBackground
    : public TvxAttributeKind<CvxAttrVRMLBackground, CvxVertexInterface, CvxFacetInterface, CvxColorInterface,
                              CvxTexCoordInterface>
{
public:
    static constexpr int32_t kPropTopMaterial = 1, kPropBottomMaterial = 2, kPropFrontMaterial = 3,
                             kPropBackMaterial = 4, kPropLeftMaterial = 5, kPropRightMaterial = 6;
    static constexpr int32_t kPropNumSkyAngles = 7, kPropSkyAngles = 8;
    static constexpr int32_t kPropNumSkyColors = 9, kPropSkyColors = 10;
    static constexpr int32_t kPropNumGroundAngles = 11, kPropGroundAngles = 12;
    static constexpr int32_t kPropNumGroundColors = 13, kPropGroundColors = 14;
    // Not in the description, so never in a scene file: a renderer's choice of detail.
    static constexpr int32_t kPropSegments = 15;

    static constexpr float kSphereRadius = 200.0f;
    static constexpr float kCubeHalfSize = 100.0f;
    static constexpr int32_t kMinSegments = 3;
    // The list kind of the facet interface that names the (always empty) outer list.
    static constexpr int32_t kOuterFacets = 2;

    // No angles, colours or materials, 4 segments, nothing built; linked below the entity.
    explicit CvxAttrVRMLBackground(CvxEntity* pEntity);
    // The angles, colours, materials and segments copied; the copy builds its own geometry on first use.
    CvxAttrVRMLBackground(const CvxAttrVRMLBackground& a);

    // The description with its properties and the Vertices, Facets, Colors and TexCoords implementor entries
    // below "AttrInterfaces/Geometry/" / all five removed, those that are there.
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[4];
    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    static void RemoveDescription();

    // Through the rows, and Segments by hand: it is not in the description, so no row can carry it. Every
    // write moves the change number on first.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    const CvxContiguousArray<CvxVector3D>& Vertices(CvxContextInterface* pContext) override;
    const CvxContiguousArray<CvxVector3D>& Coordinates(CvxContextInterface* pContext) override;
    const CvxContiguousArray<CvxTransparentColor>& Colors(CvxContextInterface* pContext) override;
    // 1 when the stamp is below the build mark; builds nothing.
    int32_t ColorChanged(int32_t iStamp, CvxContextInterface* pContext) override;

    // The built facets are the inner list. A facet number at or past the end grows the list with empty facets
    // up to it (within the element cap); a negative one has nothing.
    int32_t NumIFacets(CvxContextInterface* pContext) override;
    int32_t NumIVertices(int32_t h, CvxContextInterface* pContext) override;
    const int32_t* IVertices(int32_t h, CvxContextInterface* pContext) override;
    const int32_t* INormals(int32_t h, CvxContextInterface* pContext) override;
    const int32_t* ITexCoords(int32_t h, CvxContextInterface* pContext) override;
    const int32_t* IColors(int32_t h, CvxContextInterface* pContext) override;
    int32_t IMaterialRef(int32_t h, CvxContextInterface* pContext) override;
    int32_t IActivationTag(int32_t h, CvxContextInterface* pContext) override;
    const CvxContiguousArray<CvxFacet>& IFacets(CvxContextInterface* pContext) override;
    // The outer list is always empty.
    int32_t NumOFacets(CvxContextInterface* pContext) override;
    int32_t NumOVertices(int32_t h, CvxContextInterface* pContext) override;
    const int32_t* OVertices(int32_t h, CvxContextInterface* pContext) override;
    const int32_t* ONormals(int32_t h, CvxContextInterface* pContext) override;
    const int32_t* OTexCoords(int32_t h, CvxContextInterface* pContext) override;
    const int32_t* OColors(int32_t h, CvxContextInterface* pContext) override;
    int32_t OMaterialRef(int32_t h, CvxContextInterface* pContext) override;
    int32_t OActivationTag(int32_t h, CvxContextInterface* pContext) override;
    const CvxContiguousArray<CvxFacet>& OFacets(CvxContextInterface* pContext) override;
    // Kind kOuterFacets answers for the empty outer list, any other kind for the inner list.
    int32_t NumFacets(int32_t iKind, CvxContextInterface* pContext) override;
    int32_t NumVertices(int32_t h, int32_t iKind, CvxContextInterface* pContext) override;
    const int32_t* GetVertices(int32_t h, int32_t iKind, CvxContextInterface* pContext) override;
    const int32_t* GetNormals(int32_t h, int32_t iKind, CvxContextInterface* pContext) override;
    const int32_t* GetTexCoords(int32_t h, int32_t iKind, CvxContextInterface* pContext) override;
    const int32_t* GetColors(int32_t h, int32_t iKind, CvxContextInterface* pContext) override;
    int32_t MaterialRef(int32_t h, int32_t iKind, CvxContextInterface* pContext) override;
    int32_t ActivationTag(int32_t h, int32_t iKind, CvxContextInterface* pContext) override;
    const CvxContiguousArray<CvxFacet>& Facets(int32_t iKind, CvxContextInterface* pContext) override;

    // The change number of the last build (0 before the first).
    uint32_t BuildMark() const noexcept { return m_uBuildMark; }

private:
    friend struct TvxPropertyRows<CvxAttrVRMLBackground>;

    // The six panorama faces, in the order of their material properties.
    enum EvxFace : int32_t
    {
        evxTop,
        evxBottom,
        evxFront,
        evxBack,
        evxLeft,
        evxRight,
        evxNumFaces
    };

    // Rebuilds when a property was written since the last build.
    void Refresh();
    void BuildGeometry();
    // The built facet h after a refresh, the list grown up to it first; null for a negative h or one past the
    // element cap.
    CvxFacet* pFacet(int32_t h);

    CvxContiguousArray<CvxVector3D> m_avecVertices;
    CvxContiguousArray<CvxFacet> m_afacFacets;
    CvxContiguousArray<CvxVector3D> m_avecTexCoords;
    CvxContiguousArray<CvxTransparentColor> m_acolColors;
    uint32_t m_uBuildMark = 0;
    CvxContiguousArray<CvxAngle> m_afSkyAngles;
    CvxContiguousArray<CvxAngle> m_afGroundAngles;
    CvxContiguousArray<CvxColor> m_acolSkyColors;
    CvxContiguousArray<CvxColor> m_acolGroundColors;
    // TopMaterial, BottomMaterial, FrontMaterial, BackMaterial, LeftMaterial, RightMaterial.
    int32_t m_aiMaterials[evxNumFaces] = {};
    int32_t m_cSegments = 4;
};

} // namespace Quillomere
