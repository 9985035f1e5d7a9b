// The adapter's value rules (RotAxisAngle, RotCamera, Copy, Scale, Exponent, FovZoom, Enum, Justify,
// FirstString, NotBool, PartSwitch, KeyLists) and the one switch that sends every conversion rule's value to
// its family.
#include "VRMLNodes/adapterrules.h"

#include "Core/base/matrix.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "VRMLNodes/eventinfo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quillomere
{

namespace AdapterRules
{

namespace
{

// An interpolator's keys and key values as the node's events hold them now: both lists emptied (a count
// written to one list cuts both), then each key and each key value written at its index.
void WriteKeyLists(const SvxRuleTarget& target, CvxAttrEventInfo* pTable)
{
    SvxRowPath key, value;
    // Both paths have to resolve before anything is written, so a failure here leaves the old
    // lists as they were.
    if (!ElementPaths(target, key, value))
        return;
    // Index -1 in the element's place addresses the list's count. The cut has to come before both
    // loops: after them it would drop what they wrote, and without it a shorter new list would
    // keep the old tail.
    key.ids.Data()[key.iElement] = -1;
    WriteProperty(*target.pAttribute, key.ids, CvxPropertyValueInt(0));
    const auto keys = EventValue<CvxVRMLMFValue<SvxVRMLSFFloat>>(pTable, u"key");
    // Each loop is bounded by its own list and by kMaxElements, so keys and values may differ in
    // number. An empty list never reaches pObject().
    for (int32_t i = 0; i < std::min(keys.Count(), kMaxElements); ++i)
    {
        key.ids.Data()[key.iElement] = i;
        WriteProperty(*target.pAttribute, key.ids, CvxPropertyValueFloat(keys.pObject()->Data()[i].m_value));
    }
    const auto values = EventValue<CvxVRMLMFValue<SvxVRMLSFVec3F>>(pTable, u"keyValue");
    for (int32_t i = 0; i < std::min(values.Count(), kMaxElements); ++i)
    {
        value.ids.Data()[value.iElement] = i;
        WriteProperty(*target.pAttribute, value.ids,
                      CvxPropertyValueVector3D(VectorOf(values.pObject()->Data()[i], CvxVector3D())));
    }
}

} // namespace

// The rule's value conversions: each value the node's attributes take, from the field's transferred value
// (and, where the rule reads other fields too, from the node's events).
void ApplyConversion(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field, CvxEntity& owner,
                     const void* pValue, CvxAttrEventInfo* pTable)
{
    // The rule alone picks the case below; the field's type matters only inside some of the cases.
    const EvxAdapterRule rule = RuleOf(field);
    const SvxRuleTarget target = TargetOf(node, field, owner);
    switch (rule)
    {
    case EvxAdapterRule::RotAxisAngle:
    {
        const SvxVRMLSFRotationStruct r = RotationOf(TransferredValue<SvxVRMLSFRotation>(pValue));
        const float fDegrees = r.m_fAngle * kDegreesPerRadian;
        // The number of target properties picks the layout. A rotation of 0 1 0 by 1.5708 becomes
        // the vector (0, 1, 0) and the float 90 with two properties, and otherwise the four floats
        // 0, 1, 0, 90. WriteExtrusion, by contrast, hands its angles on in radians.
        if (target.Count() == 2)
        {
            // An axis property and an angle property.
            if (target.pAttribute == nullptr)
                return;
            WriteProperty(*target.pAttribute, target.Path(0).ids,
                          CvxPropertyValueVector3D(CvxVector3D(r.m_x, r.m_y, r.m_z)));
            WriteProperty(*target.pAttribute, target.Path(1).ids, CvxPropertyValueFloat(fDegrees));
            return;
        }
        const float af[] = {r.m_x, r.m_y, r.m_z, fDegrees};
        WriteProperties<CvxPropertyValueFloat>(target, std::span<const float>(af));
        return;
    }
    case EvxAdapterRule::RotCamera:
    {
        const SvxVRMLSFRotationStruct r = RotationOf(TransferredValue<SvxVRMLSFRotation>(pValue));
        const CvxVector3D vAxis(r.m_x, r.m_y, r.m_z);
        // An all-zero axis gives no direction to turn about, so it counts as no rotation whatever
        // its angle. Otherwise evxRotZXY sets how the matrix is taken apart, while the angles are
        // still written in the order x, y, z.
        const CvxVector3D vAngles = vAxis.x() == 0.0f && vAxis.y() == 0.0f && vAxis.z() == 0.0f
                                        ? CvxVector3D(0.0f, 0.0f, 0.0f)
                                        : CvxMatrix(r.m_fAngle, vAxis).GetEulerAngles(evxRotZXY);
        const float af[] = {vAngles.x() * kDegreesPerRadian, vAngles.y() * kDegreesPerRadian,
                            vAngles.z() * kDegreesPerRadian};
        WriteProperties<CvxPropertyValueFloat>(target, std::span<const float>(af));
        return;
    }
    case EvxAdapterRule::MFRotAxisAngle:
        WriteRotationArray(target, pValue);
        return;
    // These four rules differ for single floats only: the two vector branches return before any
    // factor is applied, so a vector is copied unchanged under each of them.
    case EvxAdapterRule::Copy:
    case EvxAdapterRule::Scale:
    case EvxAdapterRule::Exponent:
    case EvxAdapterRule::FovZoom:
    {
        if (field.type == evxSFVec2f)
        {
            const SvxVRMLSFVec2F value = TransferredValue<SvxVRMLSFVec2F>(pValue);
            // A value that holds no object leaves the properties as they were.
            if (value.pObject() == nullptr)
                return;
            const float af[] = {value.pObject()->x(), value.pObject()->y()};
            WriteProperties<CvxPropertyValueFloat>(target, std::span<const float>(af));
            return;
        }
        if (field.type == evxSFVec3f)
        {
            const SvxVRMLSFVec3F value = TransferredValue<SvxVRMLSFVec3F>(pValue);
            if (value.pObject() == nullptr)
                return;
            const CvxVector3D& v = *value.pObject();
            const float af[] = {v.x(), v.y(), v.z()};
            WriteProperties<CvxPropertyValueFloat>(target, std::span<const float>(af));
            return;
        }
        // Every type other than the two vectors is read as an SFFloat here.
        float f = TransferredValue<SvxVRMLSFFloat>(pValue).m_value;
        // Copy matches no branch and keeps f. Scale turns radians into degrees, and FovZoom takes
        // the tangent of half the angle, so a field of view of 1.5708 gives tan(0.7854), about 1.
        if (rule == EvxAdapterRule::Scale)
            f *= kDegreesPerRadian;
        else if (rule == EvxAdapterRule::Exponent)
            f *= kFullShininessExponent;
        else if (rule == EvxAdapterRule::FovZoom)
            f = std::tan(f / 2.0f);
        WriteProperties<CvxPropertyValueFloat>(target, std::span<const float>(&f, 1));
        return;
    }
    case EvxAdapterRule::Enum:
    {
        const int32_t ai[] = {FirstKnownCode(StringsOf(field.type, pValue), field.adapter.names)};
        // A negative code means that no string was recognised. The property then keeps its last
        // value, whereas FontFileOf falls back to its first entry.
        if (ai[0] >= 0)
            WriteProperties<CvxPropertyValueInt>(target, std::span<const int32_t>(ai));
        return;
    }
    case EvxAdapterRule::Justify:
    {
        const std::vector<CvxString> astr = StringsOf(field.type, pValue);
        const int32_t iMajor = astr.empty() ? kJustifyBegin : CodeOf(astr[0], field.adapter.names);
        // An absent minor string and an unknown one end differently: absent gives kJustifyFirst,
        // unknown gives kJustifyBegin through the check below. An empty list therefore writes
        // kJustifyBegin and kJustifyFirst.
        const int32_t iMinor = astr.size() < 2 ? kJustifyFirst : CodeOf(astr[1], field.adapter.names);
        const int32_t ai[] = {iMajor >= 0 ? iMajor : kJustifyBegin, iMinor >= 0 ? iMinor : kJustifyBegin};
        WriteProperties<CvxPropertyValueInt>(target, std::span<const int32_t>(ai));
        return;
    }
    case EvxAdapterRule::FirstString:
    {
        const std::vector<CvxString> astr = StringsOf(field.type, pValue);
        // An empty list still writes an empty string, so that the earlier text does not stay
        // behind.
        const CvxString astrFirst[] = {astr.empty() ? CvxString() : astr[0]};
        WriteProperties<CvxPropertyValueString>(target, std::span<const CvxString>(astrFirst));
        return;
    }
    case EvxAdapterRule::FontFile:
    {
        // The file depends on family and style together, so it is worked out from the events and
        // not from pValue, which carries one field's value.
        const CvxString astrFile[] = {FontFileOf(pTable)};
        WriteProperties<CvxPropertyValueString>(target, std::span<const CvxString>(astrFile));
        return;
    }
    case EvxAdapterRule::NotBool:
    case EvxAdapterRule::PartSwitch:
    {
        const bool fOn = TransferredValue<SvxVRMLSFBool>(pValue).m_value != 0;
        // True gives 0 under both rules; false gives 1 for NotBool and -1 for PartSwitch.
        const int32_t ai[] = {rule == EvxAdapterRule::NotBool ? (fOn ? 0 : 1) : (fOn ? 0 : -1)};
        WriteProperties<CvxPropertyValueInt>(target, std::span<const int32_t>(ai));
        return;
    }
    case EvxAdapterRule::ColorList:
    {
        // The colours go to a sibling attribute of the owner, made here if it is missing, and not
        // to the rule's target.
        CvxSiblingAttribute colors(&owner, kColorsPath, "NumColors", "Color[0]");
        if (colors.CreateWhenMissing() != nullptr)
            WriteColorList(colors, TransferredValue<CvxVRMLMFValue<SvxVRMLSFColor>>(pValue));
        return;
    }
    case EvxAdapterRule::Material:
        WriteMaterialColor(field, target, owner, pValue);
        return;
    case EvxAdapterRule::KeyLists:
        // Emptying one list cuts the other too, so a change to either field has to write both
        // again from the events.
        WriteKeyLists(target, pTable);
        return;
    case EvxAdapterRule::AngleList:
        WriteAngleList(target, pValue);
        return;
    case EvxAdapterRule::Panorama:
        // With false, an owner that has no material table yet is left alone. Where there is one, a
        // change to one URL goes through all six faces again.
        BuildPanorama(node, owner, pTable, false);
        return;
    case EvxAdapterRule::Image:
        // The target must have exactly four properties, in the order width, height, modulation,
        // pixel data, or nothing is written. In a 2 by 2 image, pixel 0 lands at index (2 - 1 - 0)
        // * 2 + 0 = 2.
        WriteImage(target, pValue);
        return;
    case EvxAdapterRule::Extrude:
        // The extrusion is rebuilt whole from the events, whichever field changed; the target
        // supplies only the attribute and its description.
        WriteExtrusion(target, pTable);
        return;
    // A rule without a case, such as ChildSlot, writes nothing here and reports nothing, so a new
    // value rule needs its own case above.
    default:
        return;
    }
}

} // namespace AdapterRules

} // namespace Quillomere
