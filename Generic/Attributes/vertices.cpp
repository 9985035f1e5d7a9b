// Vertex positions: the vertex components (absolute, geometric, relative), the standard vertices (a list of
// components evaluated in order) and the simple vertices (a plain array).
#include "Attributes/vertices.h"

namespace Quillomere
{

namespace
{

using namespace PropType;

constexpr int32_t kAll = evxUsageAll;
constexpr int32_t kScripts = evxUsageNotSaved;
constexpr int32_t kAllButScripts = evxUsageAllButNotSaved;

constexpr SvxPropertyEntry kAbsProperties[] = {
    {"x", 1, kFloat, kScripts, 1},
    {"y", 2, kFloat, kScripts, 1},
    {"z", 3, kFloat, kScripts, 1},
    {"Position", 4, kVector, kAll, 1},
};

constexpr SvxPropertyEntry kGeomPosition[] = {
    {"Start", 1, kInt, kAllButScripts, 1},
    {"End", 2, kInt, kAllButScripts, 1},
    {"Fraction", 3, kFloat, kAllButScripts, 1},
};
constexpr SvxPropertyEntry kGeomProperties[] = {
    {"Start", 1, kInt, kScripts, 1},
    {"End", 2, kInt, kScripts, 1},
    {"Fraction", 3, kFloat, kScripts, 1},
    {"Position", 4, kCompactGroup, kAllButScripts, 1, kGeomPosition},
};

constexpr SvxPropertyEntry kRelProperties[] = {
    {"x", 1, kFloat, kScripts, 1}, {"y", 2, kFloat, kScripts, 1},   {"z", 3, kFloat, kScripts, 1},
    {"Origin", 4, kInt, kAll, 1},  {"Offset", 5, kVector, kAll, 1},
};

constexpr SvxPropertyEntry kVerticesProperties[] = {
    kPropertyName,
    kPropertyEntity,
    {"NumVertices", 1, kInt, kScripts, 1},
    {"Vertex", 2, kComponentArray, kAll, 0},
};

constexpr SvxPropertyEntry kVerticesSimpleProperties[] = {
    kPropertyName,
    kPropertyEntity,
    {"NumVertices", 1, kInt, kScripts, 1},
    {"Vertex", 2, kVectorArray, kAll, 0},
};

// One coordinate (1 to 3) of a vector.
float Coordinate(const CvxVector3D& vec, int32_t id)
{
    return id == 1 ? vec.x() : id == 2 ? vec.y() : vec.z();
}

void SetCoordinate(CvxVector3D& vec, int32_t id, float f)
{
    if (id == 1)
        vec.x(f);
    else if (id == 2)
        vec.y(f);
    else
        vec.z(f);
}

} // namespace

// ---- components -------------------------------------------------------------------------------------------

const SvxComponentTable CvxVertexAbs::kTable{"AttributeComponents/Vertices/Absolute", "Abs", kAbsProperties};

void CvxVertexAbs::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (pPath[0] >= 1 && pPath[0] <= 3)
        pValue->SetFloat(Coordinate(m_vecPosition, pPath[0]));
    else if (pPath[0] == 4)
        pValue->SetVector3D(m_vecPosition);
}

void CvxVertexAbs::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    if (pPath[0] >= 1 && pPath[0] <= 3)
        SetCoordinate(m_vecPosition, pPath[0], value.Float());
    else if (pPath[0] == 4)
        m_vecPosition = value.Vector3D();
}

CvxVector3D CvxVertexAbs::Vertex(const CvxEvaluated<CvxVector3D>&) const
{
    return m_vecPosition;
}

const SvxComponentTable CvxVertexGeom::kTable{"AttributeComponents/Vertices/Geometric", "Geom",
                                              kGeomProperties};

void CvxVertexGeom::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    switch (pPath[0])
    {
    case 1:
        pValue->SetInt(m_iStart);
        break;
    case 2:
        pValue->SetInt(m_iEnd);
        break;
    case 3:
        pValue->SetFloat(m_fFraction);
        break;
    default:
        break;
    }
}

void CvxVertexGeom::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    switch (pPath[0])
    {
    case 1:
        m_iStart = value.Int();
        break;
    case 2:
        m_iEnd = value.Int();
        break;
    case 3:
        m_fFraction = value.Float();
        break;
    default:
        break;
    }
}

CvxVector3D CvxVertexGeom::Vertex(const CvxEvaluated<CvxVector3D>& avecSoFar) const
{
    const CvxVector3D* pStart = avecSoFar.pAt(m_iStart);
    const CvxVector3D* pEnd = avecSoFar.pAt(m_iEnd);
    if (pStart == nullptr || pEnd == nullptr)
        return avecSoFar.Fault(CvxVector3D());
    return *pStart + (*pEnd - *pStart) * m_fFraction;
}

const SvxComponentTable CvxVertexRel::kTable{"AttributeComponents/Vertices/Relative", "Rel", kRelProperties};

void CvxVertexRel::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (pPath[0] >= 1 && pPath[0] <= 3)
        pValue->SetFloat(Coordinate(m_vecOffset, pPath[0]));
    else if (pPath[0] == 4)
        pValue->SetInt(m_iOrigin);
    else if (pPath[0] == 5)
        pValue->SetVector3D(m_vecOffset);
}

void CvxVertexRel::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    if (pPath[0] >= 1 && pPath[0] <= 3)
        SetCoordinate(m_vecOffset, pPath[0], value.Float());
    else if (pPath[0] == 4)
        m_iOrigin = value.Int();
    else if (pPath[0] == 5)
        m_vecOffset = value.Vector3D();
}

CvxVector3D CvxVertexRel::Vertex(const CvxEvaluated<CvxVector3D>& avecSoFar) const
{
    const CvxVector3D* pOrigin = avecSoFar.pAt(m_iOrigin);
    if (pOrigin == nullptr)
        return avecSoFar.Fault(CvxVector3D());
    return *pOrigin + m_vecOffset;
}

const CvxContiguousArray<CvxVector3D>& EvaluateVertexList(CvxEvaluatedCache<CvxVector3D>& cache,
                                                          const CvxAttribute& owner,
                                                          const CvxComponentList<CvxVertex>& list,
                                                          const char* pszWhat)
{
    return TvxEvaluateList(cache, owner, list, CvxVector3D(), pszWhat,
                           [](const CvxVertex& vertex, const CvxEvaluated<CvxVector3D>& avecSoFar)
                           { return vertex.Vertex(avecSoFar); });
}

// ---- standard vertices ------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrVertices::kTable{"Attributes/Geometry/Vertices/Standard", "Vertices",
                                                "Vertices", kVerticesProperties};
const SvxImplementorEntry CvxAttrVertices::kImplementors[1] = {{"AttrInterfaces/Geometry/Vertices/Standard"}};

CvxAttrVertices::CvxAttrVertices(CvxEntity* pEntity) : TvxComponentListAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrVertices::CvxAttrVertices(CvxEntity* pEntity, const CvxVertex* const* papVertices, int32_t cVertices)
    : TvxComponentListAttribute(pEntity, papVertices, cVertices)
{
    LinkToEntity();
}

const CvxContiguousArray<CvxVector3D>& CvxAttrVertices::Vertices(CvxContextInterface*)
{
    return EvaluateVertexList(m_cache, *this, List(), "Vertices");
}

// ---- simple vertices --------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrVerticesSimple::kTable{"Attributes/Geometry/Vertices/Simple", "VerticesSimple",
                                                      "VerticesSimple", kVerticesSimpleProperties};
const SvxImplementorEntry CvxAttrVerticesSimple::kImplementors[1] = {
    {"AttrInterfaces/Geometry/Vertices/Simple"}};

CvxAttrVerticesSimple::CvxAttrVerticesSimple(CvxEntity* pEntity) : TvxVectorArrayAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrVerticesSimple::CvxAttrVerticesSimple(CvxEntity* pEntity, const CvxVector3D* pavecVertices,
                                             int32_t cVertices)
    : TvxVectorArrayAttribute(pEntity, pavecVertices, cVertices)
{
    LinkToEntity();
}

void CvxAttrVerticesSimple::BadIndex(int32_t idProperty, int32_t iIndex)
{
    // Messages name this error's source as "vertices", line 1125, wherever it is thrown from.
    throw XvxPropertyValueIndex(iIndex, idProperty, m_Type, 1125, "vertices");
}

const CvxContiguousArray<CvxVector3D>& CvxAttrVerticesSimple::Vertices(CvxContextInterface*)
{
    return avecValues();
}

} // namespace Quillomere
