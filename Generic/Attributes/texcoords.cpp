// Texture coordinates: the standard ones (a list of vertex components evaluated in order) and the simple
// ones (a plain array).
#include "Attributes/texcoords.h"
#include "Core/model/registrypaths.h"

namespace Quillomere
{

namespace
{

using namespace PropType;

constexpr SvxPropertyEntry kTexCoordsProperties[] = {
    kPropertyName,
    kPropertyEntity,
    {"NumCoordinates", 1, kInt, evxUsageNotSaved, 1},
    {"TexCoord", 2, kComponentArray, evxUsageAll, 0},
};
constexpr SvxPropertyEntry kTexCoordsSimpleProperties[] = {
    kPropertyName,
    kPropertyEntity,
    {"NumCoordinates", 1, kInt, evxUsageNotSaved, 1},
    {"TexCoord", 2, kVectorArray, evxUsageAll, 0},
};

} // namespace

const SvxAttributeTable CvxAttrTexCoords::kTable{RegistryPaths::Narrow::kAttrGeometryTexCoordsStandard,
                                                 "TexCoords", "TexCoords", kTexCoordsProperties};
const SvxImplementorEntry CvxAttrTexCoords::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplGeometryTexCoordsStandard}};

CvxAttrTexCoords::CvxAttrTexCoords(CvxEntity* pEntity) : TvxComponentListAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrTexCoords::CvxAttrTexCoords(CvxEntity* pEntity, const CvxVertex* const* papCoordinates,
                                   int32_t cCoordinates)
    : TvxComponentListAttribute(pEntity, papCoordinates, cCoordinates)
{
    LinkToEntity();
}

const CvxContiguousArray<CvxVector3D>& CvxAttrTexCoords::Coordinates(CvxContextInterface*)
{
    return EvaluateVertexList(m_cache, *this, List(), "TexCoords");
}

const SvxAttributeTable CvxAttrTexCoordsSimple::kTable{RegistryPaths::Narrow::kAttrGeometryTexCoordsSimple,
                                                       "TexCoordsSimple", "TexCoordsSimple",
                                                       kTexCoordsSimpleProperties};
const SvxImplementorEntry CvxAttrTexCoordsSimple::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplGeometryTexCoordsSimple}};

CvxAttrTexCoordsSimple::CvxAttrTexCoordsSimple(CvxEntity* pEntity) : TvxVectorArrayAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrTexCoordsSimple::CvxAttrTexCoordsSimple(CvxEntity* pEntity, const CvxVector3D* pavecCoordinates,
                                               int32_t cCoordinates)
    : TvxVectorArrayAttribute(pEntity, pavecCoordinates, cCoordinates)
{
    LinkToEntity();
}

const CvxContiguousArray<CvxVector3D>& CvxAttrTexCoordsSimple::Coordinates(CvxContextInterface*)
{
    return avecValues();
}

} // namespace Quillomere
