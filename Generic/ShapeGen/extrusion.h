// CvxAttrExtrusion: the swept-surface primitive, cross-sections placed along a spine and joined by triangles,
// with smooth normals and caps at both ends.
#pragma once

#include "ShapeGen/evaluated.h"
#include "ShapeGen/primitive.h"

#include <cstdint>

namespace Quillomere
{

class CvxExecutorState;

// "Attributes/Geometry/Extrusion". Each spine point places one cross-section ("rib"): a rib's points are
// scaled (about the scale orientation), turned by the spine point's orientation, set into the spine's frame
// at that point and moved to the point, the order VRML97 gives: point × R(scale orientation) S
// R(-scale orientation) R(orientation) F T. Neighbouring cross-sections are joined by two triangles per pair
// of points, and the two ends can be closed by caps triangulated as general polygons.
//
// The VRML field adapter writes one rib shared by every spine point (RibIndex 0) with the points (x, 0, z) of
// the crossSection field, a spine point per spine entry with its Scale (sx, 1, sz) and its orientation's axis
// and angle (radians; angles are stored as they are given), and CreaseAngle in degrees; then it initialises
// the attribute.
//
// The geometry is a cache, built when it is first read after a property was written (the count or list of
// its facets, its vertices, normals or texture coordinates) and by the script function "Extrusion@Evaluate"
// when a property was written after the last build, not when the world initialises the attribute; Evaluate
// rebuilds it at once.
class CvxAttrExtrusion
    : public TvxShape<CvxAttrExtrusion, CvxVertexInterface, TvxOnDemandFacets<CvxAttrExtrusion>,
                      CvxNormalInterface, CvxTexCoordInterface>
{
public:
    static constexpr int32_t kPropNumRibs = 1;
    static constexpr int32_t kPropRib = 2;
    static constexpr int32_t kPropRibVertex = 3;
    static constexpr int32_t kPropRibNumVertices = 4;
    static constexpr int32_t kPropNumSpines = 5;
    static constexpr int32_t kPropSpine = 6;
    static constexpr int32_t kPropRibIndex = 7;
    static constexpr int32_t kPropTranslation = 8;
    static constexpr int32_t kPropScale = 9;
    static constexpr int32_t kPropScaleOrientationAxis = 10;
    static constexpr int32_t kPropScaleOrientationAngle = 11;
    static constexpr int32_t kPropOrientationAxis = 12;
    static constexpr int32_t kPropOrientationAngle = 13;
    static constexpr int32_t kPropCreaseAngle = 14;
    static constexpr int32_t kPropBeginCap = 15;
    static constexpr int32_t kPropEndCap = 16;
    static constexpr int32_t kPropCcw = 17;
    static constexpr int32_t kPropConvex = 18;
    static constexpr int32_t kPropSolid = 19;

    // The facet flag of the facets of an extrusion that is not solid (seen from both sides).
    static constexpr int32_t kFlagTwoSided = 1;
    // The most distinct points a cap polygon is triangulated with: the triangulation takes time quadratic in
    // the points, and a larger cross-section is left without caps (with a warning).
    static constexpr int32_t kMaxCapPoints = 4096;

    // One cross-section: points in the x-z plane of the spine frame (the caps use x and z; the sweep all
    // three).
    struct SvxRib
    {
        CvxGrowingArray<CvxVector3D> avecPoints;
    };
    // One spine point: which rib it places, where, and how that rib is scaled and turned there (angles in
    // radians).
    struct SvxSpinePoint
    {
        int32_t iRib = 0;
        CvxVector3D vecTranslation{0.0f, 0.0f, 0.0f};
        CvxVector3D vecScale{1.0f, 1.0f, 1.0f};
        CvxVector3D vecScaleOrientationAxis{0.0f, 1.0f, 0.0f};
        float fScaleOrientationAngle = 0.0f;
        CvxVector3D vecOrientationAxis{0.0f, 1.0f, 0.0f};
        float fOrientationAngle = 0.0f;
    };

    static const SvxPrimitiveTable kTable;

    // No ribs and no spine, crease angle 0, both caps, ccw, convex, solid; linked, with no geometry.
    explicit CvxAttrExtrusion(CvxEntity* pEntity);
    // The scalars, every rib and every spine point; the copy is built on its first read.
    CvxAttrExtrusion(const CvxAttrExtrusion& a);

    // "Extrusion@Evaluate" (signature "(T)v"): rebuilds the extrusion its argument names when a property was
    // written after the last build; anything else is left alone.
    static void ScriptEvaluate(CvxExecutorState* pState);

    // Rebuilds everything now (Build).
    void Evaluate();
    // Whether a property was written after the last build.
    bool IsBehind() const noexcept { return ChangedSince(BuiltChange()); }
    uint32_t EvaluatedChange() const noexcept { return BuiltChange(); }

    // The ID paths [2, i, 3, j] (point j of rib i), [2, i, 4] and [2, i, 3, -1] (its point count), [2, -1]
    // and [1] (the rib count), [6, i, 7 ... 13] (a field of spine point i), [6, -1] and [5] (the spine
    // count), and the scalars. An element at or past the end of a list is reached by growing the list; a
    // count beyond kMaxElements, or an index at or past it, is refused with XvxPropertyValueIndex.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    // A new change stamp first, whatever the ID.
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    // The evaluated arrays, brought up to date first (the context and the vertices passed are not used).
    const CvxContiguousArray<CvxVector3D>& Vertices(CvxContextInterface*) override
    {
        BuildWhenBehind();
        return m_avecVertices;
    }
    const CvxContiguousArray<CvxVector3D>& Normals(const CvxContiguousArray<CvxVector3D>&,
                                                   CvxContextInterface*) override
    {
        BuildWhenBehind();
        return m_avecNormals;
    }
    const CvxContiguousArray<CvxVector3D>& Coordinates(CvxContextInterface*) override
    {
        BuildWhenBehind();
        return m_avecTexCoords;
    }

    // What the facet interface reads: side triangles, then the begin cap's, then the end cap's; material 0,
    // and the facet's number as its tag.
    const CvxContiguousArray<CvxFacet>& OuterFacets() const noexcept { return m_afacFacets; }
    int32_t FacetMaterial(int32_t) const noexcept { return 0; }
    int32_t FacetTag(int32_t h) const noexcept { return h; }

    const CvxContiguousArray<SvxRib>& aRibs() const noexcept { return m_aRibs; }
    const CvxContiguousArray<SvxSpinePoint>& aSpine() const noexcept { return m_aSpine; }

private:
    struct SvxSweep;
    struct SvxCap;
    friend class TvxOnDemandFacets<CvxAttrExtrusion>;

    // The build itself: everything, with the attribute stamped with the change number of the build. No ribs
    // or fewer than two spine points give empty geometry, and so does geometry that would pass kMaxElements
    // (with a warning).
    void Build();

    // The rib a spine point places, or null when its index names none.
    const SvxRib* pRib(const SvxSpinePoint& point) const noexcept;
    // The scalar property of an ID (none for the other IDs).
    SvxField Field(int32_t id) noexcept;
    // Rib i and spine point i, reached for a property access (the list grown to include them).
    SvxRib& RibAt(int32_t i);
    SvxSpinePoint& SpinePointAt(int32_t i);

    // The steps of Build: the points and texture coordinates; the cap of spine point k's ring,
    // triangulated (nothing when its rib has too few or too many points); the side triangles; their normals;
    // and a cap's triangles from facet iFacet on, with the normal iNormal (the next free facet returned).
    void Sweep(const SvxSweep& sweep);
    void PlanCap(SvxSweep& sweep, int32_t k, const CvxVector3D& vecNormal);
    void JoinRings(SvxSweep& sweep);
    void SmoothSideNormals(const SvxSweep& sweep);
    int32_t StoreCap(const SvxSweep& sweep, const SvxCap& cap, int32_t iFacet, int32_t iNormal);

    CvxContiguousArray<CvxVector3D> m_avecVertices;
    CvxContiguousArray<CvxFacet> m_afacFacets;
    CvxContiguousArray<CvxVector3D> m_avecNormals;
    CvxContiguousArray<CvxVector3D> m_avecTexCoords;
    CvxGrowingArray<SvxRib> m_aRibs;
    CvxGrowingArray<SvxSpinePoint> m_aSpine;
    float m_fCreaseAngle;
    int32_t m_fBeginCap;
    int32_t m_fEndCap;
    int32_t m_fCcw;
    int32_t m_fConvex;
    int32_t m_fSolid;
};

} // namespace Quillomere
