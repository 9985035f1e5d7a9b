// The adapter's rotation and angle rules (MFRotAxisAngle, AngleList, Place): rotations into axes and angles
// in degrees, angle lists into degrees, and a Transform's position placed from all its transform fields.
#include "VRMLNodes/adapterrules.h"

#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "VRMLNodes/eventinfo.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

namespace Quillomere
{

namespace AdapterRules
{

namespace
{

// A rotation about the axis (normalised; none for a zero axis) by the angle in radians, as VRML turns a
// vector: counter-clockwise when the axis points at the viewer.
CvxVector3D Rotated(const CvxVector3D& v, const SvxVRMLSFRotationStruct& r, float fSign = 1.0f)
{
    const double dLength = std::sqrt(double(r.m_x) * r.m_x + double(r.m_y) * r.m_y + double(r.m_z) * r.m_z);
    if (dLength == 0.0)
        return v;
    const double ax = r.m_x / dLength, ay = r.m_y / dLength, az = r.m_z / dLength;
    const double a = double(fSign) * r.m_fAngle, c = std::cos(a), s = std::sin(a);
    const double x = v.x(), y = v.y(), z = v.z();
    const double dot = (ax * x + ay * y + az * z) * (1.0 - c);
    return CvxVector3D(static_cast<float>(x * c + (ay * z - az * y) * s + ax * dot),
                       static_cast<float>(y * c + (az * x - ax * z) * s + ay * dot),
                       static_cast<float>(z * c + (ax * y - ay * x) * s + az * dot));
}

} // namespace

SvxVRMLSFRotationStruct RotationOf(const SvxVRMLSFRotation& value)
{
    return value.pObject() != nullptr ? value.pObject()->Value() : SvxVRMLSFRotationStruct{0, 0, 1, 0};
}

CvxVector3D VectorOf(const SvxVRMLSFVec3F& value, const CvxVector3D& vDefault)
{
    return value.pObject() != nullptr ? CvxVector3D(*value.pObject()) : vDefault;
}

// A Transform's position: its translation, and the offset that makes its rotation and its scale (about the
// scale orientation) turn and scale about its center, T + C - R SR S SR- C, as the attributes compose
// rotation and scale about the origin.
void PlaceTransform(const SvxVRMLNodeEntry& node, CvxEntity& owner, CvxAttrEventInfo* pTable)
{
    const CvxAttributeDescription* pDescription = nullptr;
    CvxAttribute* pPosition = NodeAttribute(node, 0, owner, pDescription);
    if (pPosition == nullptr)
        return;
    const CvxVector3D vZero(0.0f, 0.0f, 0.0f);
    const CvxVector3D vCenter = VectorOf(EventValue<SvxVRMLSFVec3F>(pTable, u"center"), vZero);
    const CvxVector3D vScale =
        VectorOf(EventValue<SvxVRMLSFVec3F>(pTable, u"scale"), CvxVector3D(1.0f, 1.0f, 1.0f));
    const SvxVRMLSFRotationStruct orientation =
        RotationOf(EventValue<SvxVRMLSFRotation>(pTable, u"scaleOrientation"));
    const SvxVRMLSFRotationStruct rotation = RotationOf(EventValue<SvxVRMLSFRotation>(pTable, u"rotation"));
    CvxVector3D v = Rotated(vCenter, orientation, -1.0f);
    v = CvxVector3D(v.x() * vScale.x(), v.y() * vScale.y(), v.z() * vScale.z());
    v = Rotated(Rotated(v, orientation), rotation);
    const CvxVector3D vTranslation = VectorOf(EventValue<SvxVRMLSFVec3F>(pTable, u"translation"), vZero);
    WriteProperty(*pPosition, PropertyPath(*pDescription, CvxConstantString(u"Position")),
                  CvxPropertyValueVector3D(CvxVector3D(vTranslation.x() + vCenter.x() - v.x(),
                                                       vTranslation.y() + vCenter.y() - v.y(),
                                                       vTranslation.z() + vCenter.z() - v.z())));
}

// An MFRotation into the attribute's array of axis and angle groups: the count, then each element's axis
// and its angle in degrees.
void WriteRotationArray(const SvxRuleTarget& target, const void* pValue)
{
    SvxRowPath axis, angle;
    if (!ElementPaths(target, axis, angle))
        return;
    const auto value = TransferredValue<CvxVRMLMFValue<SvxVRMLSFRotation>>(pValue);
    const int32_t c = std::min(value.Count(), kMaxElements);
    // The path up to the element index, with the index -1, names the count.
    CvxContiguousArray<int32_t> countPath = axis.ids;
    countPath.SetCount(axis.iElement + 1);
    countPath.Data()[axis.iElement] = -1;
    countPath[countPath.Count()] = 0;
    WriteProperty(*target.pAttribute, countPath, CvxPropertyValueInt(c));
    for (int32_t i = 0; i < c; ++i)
    {
        const SvxVRMLSFRotationStruct r = RotationOf(value.pObject()->Data()[i]);
        axis.ids.Data()[axis.iElement] = i;
        angle.ids.Data()[angle.iElement] = i;
        WriteProperty(*target.pAttribute, axis.ids,
                      CvxPropertyValueVector3D(CvxVector3D(r.m_x, r.m_y, r.m_z)));
        WriteProperty(*target.pAttribute, angle.ids, CvxPropertyValueFloat(r.m_fAngle * kDegreesPerRadian));
    }
}

// An MFFloat of angles in radians into the count and the elements, in degrees, of the attribute's list.
void WriteAngleList(const SvxRuleTarget& target, const void* pValue)
{
    CvxAttribute* pAttribute = target.pAttribute;
    if (pAttribute == nullptr || target.Count() != 2)
        return;
    const int32_t iElement = target.Path(1).iElement;
    if (iElement < 0)
        return;
    CvxContiguousArray<int32_t> elementPath = target.Path(1).ids;
    const auto value = TransferredValue<CvxVRMLMFValue<SvxVRMLSFFloat>>(pValue);
    const int32_t c = std::min(value.Count(), kMaxElements);
    WriteProperty(*pAttribute, target.Path(0).ids, CvxPropertyValueInt(c));
    for (int32_t i = 0; i < c; ++i)
    {
        elementPath.Data()[iElement] = i;
        WriteProperty(*pAttribute, elementPath,
                      CvxPropertyValueFloat(value.pObject()->Data()[i].m_value * kDegreesPerRadian));
    }
}

} // namespace AdapterRules

} // namespace Quillomere
