// The Background node's attribute: its description and properties, and the build of its sky and ground
// sphere and panorama cube.
#include "VRMLNodes/background.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/propconverters.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace Quillomere
{

namespace
{

using C = CvxAttrVRMLBackground;

constexpr float kfPi = 3.1415927f;
constexpr float kfTwoPi = 6.2831855f;

// The outer facet list of every background: always empty.
const CvxContiguousArray<CvxFacet> s_afacOuter;

// One ring of the sphere: the colour entries of the band above it at its top and bottom edge, and its polar
// angle from the zenith in radians.
struct SvxRing
{
    int32_t iUpper;
    int32_t iLower;
    float fAngle;
};

// Appends an opaque colour to the table; its entry.
int32_t AddColor(CvxContiguousArray<CvxTransparentColor>& acol, const CvxColor& col)
{
    const int32_t i = acol.Count();
    acol[i] = CvxTransparentColor(col);
    return i;
}

CvxColor Blend(const CvxColor& a, const CvxColor& b, float u)
{
    return a * (1.0f - u) + b * u;
}

// The rings of the sky from the zenith down to the ground limit m: the sky colours at their angles (those
// with an angle and a colour past the first), the band reaching the limit taking the colour blended at it.
void AddSkyRings(const CvxContiguousArray<CvxAngle>& afAngles, const CvxContiguousArray<CvxColor>& acolSky,
                 float m, CvxContiguousArray<CvxTransparentColor>& acol, std::vector<SvxRing>& aRings)
{
    if (acolSky.Count() == 0)
        return;
    int32_t p = AddColor(acol, acolSky.Data()[0]);
    const int32_t a = afAngles.Count() < acolSky.Count() - 1 ? afAngles.Count() : acolSky.Count() - 1;
    if (a == 0)
    {
        aRings.push_back({p, p, m / 2.0f});
        aRings.push_back({p, p, m});
        return;
    }
    float f = 0.0f;
    for (int32_t i = 0; i < a; ++i)
    {
        const float fAngle = afAngles.Data()[i].fRadians();
        if (fAngle >= m)
        {
            // A band without height (an angle equal to the one before it, at the limit) takes the later
            // colour rather than dividing by nothing.
            const float fWidth = fAngle - f;
            const float u = fWidth > 0.0f ? (m - f) / fWidth : 1.0f;
            const int32_t n = AddColor(acol, Blend(acolSky.Data()[i], acolSky.Data()[i + 1], u));
            aRings.push_back({p, n, m});
            p = n;
            f = m;
            break;
        }
        const int32_t n = AddColor(acol, acolSky.Data()[i + 1]);
        aRings.push_back({p, n, fAngle});
        p = n;
        f = fAngle;
    }
    if (f < m)
        aRings.push_back({p, p, m});
}

// The rings of the ground from its limit down to the nadir; its first band starts with a colour entry of its
// own, so the horizon is a sharp edge.
void AddGroundRings(const CvxContiguousArray<CvxAngle>& afAngles,
                    const CvxContiguousArray<CvxColor>& acolGround,
                    CvxContiguousArray<CvxTransparentColor>& acol, std::vector<SvxRing>& aRings)
{
    const int32_t cColors = acolGround.Count();
    if (cColors == 0)
        return;
    const int32_t k = afAngles.Count() < cColors - 1 ? afAngles.Count() : cColors - 1;
    if (k < 1)
        return;
    int32_t p = AddColor(acol, acolGround.Data()[k]);
    for (int32_t j = k - 2; j >= 0; --j)
    {
        const int32_t n = AddColor(acol, acolGround.Data()[j + 1]);
        aRings.push_back({p, n, kfPi - afAngles.Data()[j].fRadians()});
        p = n;
    }
    aRings.push_back({p, AddColor(acol, acolGround.Data()[0]), kfPi});
}

// A facet of the sphere: its vertices and their colour entries, material 0, no texture.
CvxFacet SphereFacet(CvxAttribute* pContainer, std::initializer_list<int32_t> aiVertices,
                     std::initializer_list<int32_t> aiColors)
{
    return CvxFacet(pContainer, aiVertices.begin(), static_cast<int32_t>(aiVertices.size()), 0, 0, nullptr,
                    nullptr, aiColors.begin(), 0);
}

} // namespace

// A new background is stamped, so that its first use builds at least the cube.
CvxAttrVRMLBackground::CvxAttrVRMLBackground(CvxEntity* pEntity) : TvxAttributeKind(pEntity)
{
    Change();
    LinkToEntity();
}

CvxAttrVRMLBackground::CvxAttrVRMLBackground(const CvxAttrVRMLBackground& a)
    : TvxAttributeKind(a), m_afSkyAngles(a.m_afSkyAngles), m_afGroundAngles(a.m_afGroundAngles),
      m_acolSkyColors(a.m_acolSkyColors), m_acolGroundColors(a.m_acolGroundColors), m_cSegments(a.m_cSegments)
{
    for (int32_t i = 0; i < evxNumFaces; ++i)
        m_aiMaterials[i] = a.m_aiMaterials[i];
    Change();
}

// Angles in degrees (read back as written), colours opaque; index -1 of an array addresses its count. An
// element at or past the end grows its array first, for reading too; a negative index other than -1 reads a
// default and writes nothing; a count or index past the element cap is refused.
template <>
struct TvxPropertyRows<CvxAttrVRMLBackground>
{
    using C = CvxAttrVRMLBackground;
    template <std::size_t k>
    using Material = TvxItem<k, TvxAsStored<int32_t>>;
    using Angles = TvxZeroedElements<CvxAsDegrees, true>;
    using Colors = TvxZeroedElements<CvxAsOpaqueColor, true>;
    static constexpr int32_t kFloatArray = evxPropFloat | evxPropArray;
    static constexpr int32_t kColorArray = evxPropColor | evxPropArray;
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"TopMaterial", C::kPropTopMaterial, evxPropInt, evxUsageAll, 1,
         Bind<C, Material<0>, &C::m_aiMaterials>()},
        {"BottomMaterial", C::kPropBottomMaterial, evxPropInt, evxUsageAll, 1,
         Bind<C, Material<1>, &C::m_aiMaterials>()},
        {"FrontMaterial", C::kPropFrontMaterial, evxPropInt, evxUsageAll, 1,
         Bind<C, Material<2>, &C::m_aiMaterials>()},
        {"BackMaterial", C::kPropBackMaterial, evxPropInt, evxUsageAll, 1,
         Bind<C, Material<3>, &C::m_aiMaterials>()},
        {"LeftMaterial", C::kPropLeftMaterial, evxPropInt, evxUsageAll, 1,
         Bind<C, Material<4>, &C::m_aiMaterials>()},
        {"RightMaterial", C::kPropRightMaterial, evxPropInt, evxUsageAll, 1,
         Bind<C, Material<5>, &C::m_aiMaterials>()},
        {"NumSkyAngles", C::kPropNumSkyAngles, evxPropInt, evxUsageNotSaved, 1,
         Bind<C, CvxZeroedLength, &C::m_afSkyAngles>()},
        {"SkyAngles", C::kPropSkyAngles, kFloatArray, evxUsageAll, 0, Bind<C, Angles, &C::m_afSkyAngles>()},
        {"NumSkyColors", C::kPropNumSkyColors, evxPropInt, evxUsageNotSaved, 1,
         Bind<C, CvxZeroedLength, &C::m_acolSkyColors>()},
        {"SkyColors", C::kPropSkyColors, kColorArray, evxUsageAll, 0, Bind<C, Colors, &C::m_acolSkyColors>()},
        {"NumGroundAngles", C::kPropNumGroundAngles, evxPropInt, evxUsageNotSaved, 1,
         Bind<C, CvxZeroedLength, &C::m_afGroundAngles>()},
        {"GroundAngles", C::kPropGroundAngles, kFloatArray, evxUsageAll, 0,
         Bind<C, Angles, &C::m_afGroundAngles>()},
        {"NumGroundColors", C::kPropNumGroundColors, evxPropInt, evxUsageNotSaved, 1,
         Bind<C, CvxZeroedLength, &C::m_acolGroundColors>()},
        {"GroundColors", C::kPropGroundColors, kColorArray, evxUsageAll, 0,
         Bind<C, Colors, &C::m_acolGroundColors>()},
    };
};

const SvxAttributeTable CvxAttrVRMLBackground::kTable =
    AttributeTable<TvxPropertyRows<CvxAttrVRMLBackground>::kRows>(
        RegistryPaths::Narrow::kAttrGeometryVRMLBackground, "VRMLBackground", "VRMLBackground");
const SvxImplementorEntry CvxAttrVRMLBackground::kImplementors[4] = {
    {RegistryPaths::Narrow::kImplGeometryVerticesVRMLBackground},
    {RegistryPaths::Narrow::kImplGeometryFacetsVRMLBackground},
    {RegistryPaths::Narrow::kImplGeometryColorsVRMLBackground},
    {RegistryPaths::Narrow::kImplGeometryTexCoordsVRMLBackground},
};

void CvxAttrVRMLBackground::RegisterDescription(CvxModule* pModule)
{
    RegisterKind(pModule);
}

void CvxAttrVRMLBackground::RemoveDescription()
{
    RemoveKind();
}

void CvxAttrVRMLBackground::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (pPath[0] == kPropSegments)
        pValue->SetInt(m_cSegments);
    else
        GetBoundProperty(pPath, pValue);
}

void CvxAttrVRMLBackground::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    if (pPath[0] == kPropSegments)
        m_cSegments = value.Int();
    else
        SetBoundProperty(pPath, value);
}

// ---- the build --------------------------------------------------------------------------------------------

void CvxAttrVRMLBackground::Refresh()
{
    if (LastChange() > m_uBuildMark)
        BuildGeometry();
}

void CvxAttrVRMLBackground::BuildGeometry()
{
    m_uBuildMark = CvxCore::CurrentChange();

    // The colour table starts with transparent black and opaque white; the bands' colours follow.
    m_acolColors.SetCount(0);
    m_acolColors[0] = CvxTransparentColor(0.0f, 0.0f, 0.0f, 0.0f);
    m_acolColors[1] = CvxTransparentColor(1.0f, 1.0f, 1.0f, 1.0f);
    const int32_t cGroundAngles = m_afGroundAngles.Count();
    const float m = cGroundAngles > 0 ? kfPi - m_afGroundAngles.Data()[cGroundAngles - 1].fRadians() : kfPi;
    std::vector<SvxRing> aRings;
    AddSkyRings(m_afSkyAngles, m_acolSkyColors, m, m_acolColors, aRings);
    AddGroundRings(m_afGroundAngles, m_acolGroundColors, m_acolColors, aRings);

    // Ring 0 and the rings down to the one before the last have vertices; the last ring's band ends at the
    // nadir. A sphere that would pass the element cap (a file's colour lists, a script's segments) is left
    // out, and only the cube is drawn.
    const int64_t cRings = static_cast<int64_t>(aRings.size());
    const int64_t n64 = m_cSegments > kMinSegments ? m_cSegments : kMinSegments;
    const int64_t cRingsWithVertices = cRings > 2 ? cRings - 1 : 1;
    const int64_t cSphereVertices = cRings > 0 ? 2 + n64 * cRingsWithVertices : 0;
    const int64_t cSphereFacets = cRings > 0 ? n64 * (cRingsWithVertices + 1) : 0;
    const bool fSphere =
        cRings > 0 && cSphereVertices + 8 <= kMaxElements && cSphereFacets + 6 <= kMaxElements;
    const int32_t cVertices = static_cast<int32_t>(fSphere ? cSphereVertices : 0);
    const int32_t cFacets = static_cast<int32_t>(fSphere ? cSphereFacets : 0);
    m_avecVertices.SetCount(cVertices + 8);
    m_afacFacets.SetCount(cFacets + evxNumFaces);
    CvxVector3D* pvec = m_avecVertices.Data();
    CvxFacet* pfac = m_afacFacets.Data();
    int32_t iVertex = 0, iFacet = 0;

    if (fSphere)
    {
        const int32_t n = static_cast<int32_t>(n64);
        const float fStep = kfTwoPi / static_cast<float>(n);
        auto AddRingVertices = [&](float fAngle)
        {
            const double dRadius = kSphereRadius * std::sin(static_cast<double>(fAngle));
            const float y = static_cast<float>(kSphereRadius * std::cos(static_cast<double>(fAngle)));
            float fAzimuth = 0.0f;
            for (int32_t s = 0; s < n; ++s)
            {
                pvec[iVertex++] = CvxVector3D(static_cast<float>(dRadius * std::sin(fAzimuth)), y,
                                              static_cast<float>(dRadius * std::cos(fAzimuth)));
                fAzimuth += fStep;
            }
        };
        pvec[iVertex++] = CvxVector3D(0.0f, kSphereRadius, 0.0f);
        AddRingVertices(aRings[0].fAngle);
        for (int32_t s = 0; s < n; ++s)
        {
            const int32_t q = s == 0 ? n - 1 : s - 1;
            const SvxRing& r = aRings[0];
            pfac[iFacet++] = SphereFacet(this, {0, 1 + s, 1 + q}, {r.iUpper, r.iLower, r.iLower});
        }
        for (int64_t k = 1; k + 1 < cRings; ++k)
        {
            const SvxRing& r = aRings[static_cast<size_t>(k)];
            const int32_t b = iVertex;
            AddRingVertices(r.fAngle);
            for (int32_t s = 0; s < n; ++s)
            {
                const int32_t q = s == 0 ? n - 1 : s - 1;
                pfac[iFacet++] = SphereFacet(this, {b - n + q, b - n + s, b + s, b + q},
                                             {r.iUpper, r.iUpper, r.iLower, r.iLower});
            }
        }
        const SvxRing& rLast = aRings.back();
        const int32_t iPole = iVertex;
        for (int32_t s = 0; s < n; ++s)
        {
            const int32_t q = s == 0 ? n - 1 : s - 1;
            pfac[iFacet++] = SphereFacet(this, {iPole - n + q, iPole - n + s, iPole},
                                         {rLast.iUpper, rLast.iUpper, rLast.iLower});
        }
        pvec[iVertex++] = CvxVector3D(0.0f, -kSphereRadius, 0.0f);
    }

    // The panorama cube: V0 to V3 on top, V4 to V7 below them.
    const int32_t v = iVertex;
    const float h = kCubeHalfSize;
    const CvxVector3D avecCube[8] = {{-h, h, h},  {h, h, h},  {h, h, -h},  {-h, h, -h},
                                     {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}};
    for (const CvxVector3D& vec : avecCube)
        pvec[iVertex++] = vec;
    m_avecTexCoords.SetCount(4);
    m_avecTexCoords.Data()[0] = CvxVector3D(1.0f, 1.0f, 0.0f);
    m_avecTexCoords.Data()[1] = CvxVector3D(1.0f, 0.0f, 0.0f);
    m_avecTexCoords.Data()[2] = CvxVector3D(0.0f, 0.0f, 0.0f);
    m_avecTexCoords.Data()[3] = CvxVector3D(0.0f, 1.0f, 0.0f);
    static constexpr int32_t kaiFaceCorners[evxNumFaces][4] = {
        {0, 3, 2, 1}, // top
        {7, 4, 5, 6}, // bottom
        {3, 7, 6, 2}, // front (-Z)
        {1, 5, 4, 0}, // back (+Z)
        {0, 4, 7, 3}, // left (-X)
        {2, 6, 5, 1}, // right (+X)
    };
    static constexpr int32_t kaiFaceTexCoords[4] = {3, 2, 1, 0};
    for (int32_t iFace = 0; iFace < evxNumFaces; ++iFace)
    {
        const int32_t* piCorner = kaiFaceCorners[iFace];
        const int32_t aiVertices[4] = {v + piCorner[0], v + piCorner[1], v + piCorner[2], v + piCorner[3]};
        pfac[iFacet++] =
            CvxFacet(this, aiVertices, 4, m_aiMaterials[iFace], 0, nullptr, kaiFaceTexCoords, nullptr, 0);
    }
}

// ---- the geometry interfaces ------------------------------------------------------------------------------

const CvxContiguousArray<CvxVector3D>& CvxAttrVRMLBackground::Vertices(CvxContextInterface*)
{
    Refresh();
    return m_avecVertices;
}

const CvxContiguousArray<CvxVector3D>& CvxAttrVRMLBackground::Coordinates(CvxContextInterface*)
{
    Refresh();
    return m_avecTexCoords;
}

const CvxContiguousArray<CvxTransparentColor>& CvxAttrVRMLBackground::Colors(CvxContextInterface*)
{
    Refresh();
    return m_acolColors;
}

int32_t CvxAttrVRMLBackground::ColorChanged(int32_t iStamp, CvxContextInterface*)
{
    return static_cast<uint32_t>(iStamp) < m_uBuildMark ? 1 : 0;
}

CvxFacet* CvxAttrVRMLBackground::pFacet(int32_t h)
{
    Refresh();
    return GrownElementWithinCap(m_afacFacets, h);
}

int32_t CvxAttrVRMLBackground::NumIFacets(CvxContextInterface*)
{
    Refresh();
    return m_afacFacets.Count();
}

int32_t CvxAttrVRMLBackground::NumIVertices(int32_t h, CvxContextInterface*)
{
    const CvxFacet* p = pFacet(h);
    return p != nullptr ? p->cVertices() : 0;
}

const int32_t* CvxAttrVRMLBackground::IVertices(int32_t h, CvxContextInterface*)
{
    const CvxFacet* p = pFacet(h);
    return p != nullptr ? p->paiVertexList() : nullptr;
}

const int32_t* CvxAttrVRMLBackground::INormals(int32_t, CvxContextInterface*)
{
    Refresh();
    return nullptr;
}

const int32_t* CvxAttrVRMLBackground::ITexCoords(int32_t h, CvxContextInterface*)
{
    const CvxFacet* p = pFacet(h);
    return p != nullptr ? p->paiTexCoordList() : nullptr;
}

const int32_t* CvxAttrVRMLBackground::IColors(int32_t h, CvxContextInterface*)
{
    const CvxFacet* p = pFacet(h);
    return p != nullptr ? p->paiColorList() : nullptr;
}

int32_t CvxAttrVRMLBackground::IMaterialRef(int32_t h, CvxContextInterface*)
{
    const CvxFacet* p = pFacet(h);
    return p != nullptr ? p->iMaterialRef() : 0;
}

int32_t CvxAttrVRMLBackground::IActivationTag(int32_t, CvxContextInterface*)
{
    Refresh();
    return 0;
}

const CvxContiguousArray<CvxFacet>& CvxAttrVRMLBackground::IFacets(CvxContextInterface*)
{
    Refresh();
    return m_afacFacets;
}

int32_t CvxAttrVRMLBackground::NumOFacets(CvxContextInterface*)
{
    return 0;
}

int32_t CvxAttrVRMLBackground::NumOVertices(int32_t, CvxContextInterface*)
{
    return 0;
}

const int32_t* CvxAttrVRMLBackground::OVertices(int32_t, CvxContextInterface*)
{
    return nullptr;
}

const int32_t* CvxAttrVRMLBackground::ONormals(int32_t, CvxContextInterface*)
{
    return nullptr;
}

const int32_t* CvxAttrVRMLBackground::OTexCoords(int32_t, CvxContextInterface*)
{
    return nullptr;
}

const int32_t* CvxAttrVRMLBackground::OColors(int32_t, CvxContextInterface*)
{
    return nullptr;
}

int32_t CvxAttrVRMLBackground::OMaterialRef(int32_t, CvxContextInterface*)
{
    return 0;
}

int32_t CvxAttrVRMLBackground::OActivationTag(int32_t, CvxContextInterface*)
{
    return 0;
}

const CvxContiguousArray<CvxFacet>& CvxAttrVRMLBackground::OFacets(CvxContextInterface*)
{
    return s_afacOuter;
}

int32_t CvxAttrVRMLBackground::NumFacets(int32_t iKind, CvxContextInterface* pContext)
{
    Refresh();
    return iKind == kOuterFacets ? 0 : NumIFacets(pContext);
}

int32_t CvxAttrVRMLBackground::NumVertices(int32_t h, int32_t iKind, CvxContextInterface* pContext)
{
    Refresh();
    return iKind == kOuterFacets ? 0 : NumIVertices(h, pContext);
}

const int32_t* CvxAttrVRMLBackground::GetVertices(int32_t h, int32_t iKind, CvxContextInterface* pContext)
{
    Refresh();
    return iKind == kOuterFacets ? nullptr : IVertices(h, pContext);
}

const int32_t* CvxAttrVRMLBackground::GetNormals(int32_t, int32_t, CvxContextInterface*)
{
    Refresh();
    return nullptr;
}

const int32_t* CvxAttrVRMLBackground::GetTexCoords(int32_t h, int32_t iKind, CvxContextInterface* pContext)
{
    Refresh();
    return iKind == kOuterFacets ? nullptr : ITexCoords(h, pContext);
}

const int32_t* CvxAttrVRMLBackground::GetColors(int32_t h, int32_t iKind, CvxContextInterface* pContext)
{
    Refresh();
    return iKind == kOuterFacets ? nullptr : IColors(h, pContext);
}

int32_t CvxAttrVRMLBackground::MaterialRef(int32_t h, int32_t iKind, CvxContextInterface* pContext)
{
    Refresh();
    return iKind == kOuterFacets ? 0 : IMaterialRef(h, pContext);
}

int32_t CvxAttrVRMLBackground::ActivationTag(int32_t, int32_t, CvxContextInterface*)
{
    Refresh();
    return 0;
}

const CvxContiguousArray<CvxFacet>& CvxAttrVRMLBackground::Facets(int32_t iKind, CvxContextInterface*)
{
    Refresh();
    return iKind == kOuterFacets ? s_afacOuter : m_afacFacets;
}

} // namespace Quillomere
