// The adapter's Extrude rule: an Extrusion's cross section, spine, scales and orientations (fields or the
// eventIns that took a value later) into the extrusion's one rib and its spine points.
#include "VRMLNodes/adapterrules.h"

#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include <algorithm>
#include <string>

namespace Quillomere
{

namespace AdapterRules
{

namespace
{

// The value of a field or of its eventIn ("set_" + name), whichever took a value last.
template <class T>
T LatestValue(CvxAttrEventInfo* pTable, const char16_t* pszField)
{
    const std::u16string strIn = std::u16string(u"set_") + pszField;
    CvxVRMLEvent* pField = pTable != nullptr ? pTable->FindEvent(CvxConstantString(pszField)) : nullptr;
    CvxVRMLEvent* pIn = pTable != nullptr ? pTable->FindEventIn(CvxConstantString(strIn.c_str())) : nullptr;
    const bool fIn =
        pIn != nullptr && pIn != pField && (pField == nullptr || pIn->LastTime() > pField->LastTime());
    return EventValue<T>(pTable, fIn ? strIn.c_str() : pszField);
}

// The element of a list that holds one per spine point or one for all: element k, else the first, else the
// default.
template <class T>
const T* PerSpinePoint(const CvxVRMLMFValue<T>& list, int32_t k)
{
    if (list.Count() == 0)
        return nullptr;
    return &list.pObject()->Data()[k < list.Count() ? k : 0];
}

} // namespace

// An Extrusion as its events hold it now: its cross section as the one rib (x and z in the rib's plane), and
// per spine point the rib, the translation, the scale (x and z) and the orientation (in radians, as the
// extrusion holds it).
void WriteExtrusion(const SvxRuleTarget& target, CvxAttrEventInfo* pTable)
{
    CvxAttribute* pExtrusion = target.pAttribute;
    const CvxAttributeDescription* pDescription = target.pDescription;
    if (pExtrusion == nullptr)
        return;
    const auto path = [pDescription](const char16_t* psz, int32_t* pi = nullptr)
    { return PropertyPath(*pDescription, CvxConstantString(psz), pi); };
    const auto section = LatestValue<CvxVRMLMFValue<SvxVRMLSFVec2F>>(pTable, u"crossSection");
    const auto spine = LatestValue<CvxVRMLMFValue<SvxVRMLSFVec3F>>(pTable, u"spine");
    const auto scales = LatestValue<CvxVRMLMFValue<SvxVRMLSFVec2F>>(pTable, u"scale");
    const auto orientations = LatestValue<CvxVRMLMFValue<SvxVRMLSFRotation>>(pTable, u"orientation");
    const int32_t cPoints = std::min(section.Count(), kMaxElements);
    const int32_t cSpine = std::min(spine.Count(), kMaxElements);

    WriteProperty(*pExtrusion, path(u"NumRibs"), CvxPropertyValueInt(1));
    WriteProperty(*pExtrusion, path(u"Rib[0].NumVertices"), CvxPropertyValueInt(cPoints));
    int32_t iVertex = -1;
    CvxContiguousArray<int32_t> vertexPath = path(u"Rib[0].Vertex[0]", &iVertex);
    for (int32_t j = 0; iVertex >= 0 && j < cPoints; ++j)
    {
        vertexPath.Data()[iVertex] = j;
        const CvxObjectVector2D* p = section.pObject()->Data()[j].pObject();
        WriteProperty(
            *pExtrusion, vertexPath,
            CvxPropertyValueVector3D(p != nullptr ? CvxVector3D(p->x(), 0.0f, p->y()) : CvxVector3D()));
    }

    WriteProperty(*pExtrusion, path(u"NumSpines"), CvxPropertyValueInt(cSpine));
    int32_t iSpine = -1;
    CvxContiguousArray<int32_t> ribPath = path(u"Spine[0].RibIndex", &iSpine);
    CvxContiguousArray<int32_t> translationPath = path(u"Spine[0].Translation");
    CvxContiguousArray<int32_t> scalePath = path(u"Spine[0].Scale");
    CvxContiguousArray<int32_t> axisPath = path(u"Spine[0].OrientationAxis");
    CvxContiguousArray<int32_t> anglePath = path(u"Spine[0].OrientationAngle");
    for (int32_t k = 0; iSpine >= 0 && k < cSpine; ++k)
    {
        for (CvxContiguousArray<int32_t>* pPath :
             {&ribPath, &translationPath, &scalePath, &axisPath, &anglePath})
            if (pPath->Count() > iSpine)
                pPath->Data()[iSpine] = k;
        WriteProperty(*pExtrusion, ribPath, CvxPropertyValueInt(0));
        WriteProperty(*pExtrusion, translationPath,
                      CvxPropertyValueVector3D(VectorOf(spine.pObject()->Data()[k], CvxVector3D())));
        const SvxVRMLSFVec2F* pScale = PerSpinePoint(scales, k);
        const CvxObjectVector2D* pFactors = pScale != nullptr ? pScale->pObject() : nullptr;
        WriteProperty(*pExtrusion, scalePath,
                      CvxPropertyValueVector3D(pFactors != nullptr
                                                   ? CvxVector3D(pFactors->x(), 1.0f, pFactors->y())
                                                   : CvxVector3D(1.0f, 1.0f, 1.0f)));
        const SvxVRMLSFRotation* pTurn = PerSpinePoint(orientations, k);
        const SvxVRMLSFRotationStruct r =
            pTurn != nullptr ? RotationOf(*pTurn) : SvxVRMLSFRotationStruct{0, 0, 1, 0};
        WriteProperty(*pExtrusion, axisPath, CvxPropertyValueVector3D(CvxVector3D(r.m_x, r.m_y, r.m_z)));
        WriteProperty(*pExtrusion, anglePath, CvxPropertyValueFloat(r.m_fAngle));
    }
}

} // namespace AdapterRules

} // namespace Quillomere
