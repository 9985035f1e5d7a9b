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
void WriteKeyLists(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                   CvxAttrEventInfo* pTable)
{
    const CvxAttributeDescription* pDescription = nullptr;
    CvxAttribute* pAttribute = NodeAttribute(node, rule.iAttribute, owner, pDescription);
    if (pAttribute == nullptr || rule.properties.size() != 2)
        return;
    int32_t iKey = -1, iValue = -1;
    CvxContiguousArray<int32_t> keyPath =
        PropertyPath(*pDescription, CvxConstantString(rule.properties.begin()[0]), &iKey);
    CvxContiguousArray<int32_t> valuePath =
        PropertyPath(*pDescription, CvxConstantString(rule.properties.begin()[1]), &iValue);
    if (iKey < 0 || iValue < 0)
        return;
    keyPath.Data()[iKey] = -1;
    WriteProperty(*pAttribute, keyPath, CvxPropertyValueInt(0));
    const auto keys = EventValue<CvxVRMLMFValue<SvxVRMLSFFloat>>(pTable, u"key");
    for (int32_t i = 0; i < std::min(keys.Count(), kMaxElements); ++i)
    {
        keyPath.Data()[iKey] = i;
        WriteProperty(*pAttribute, keyPath, CvxPropertyValueFloat(keys.pObject()->Data()[i].m_value));
    }
    const auto values = EventValue<CvxVRMLMFValue<SvxVRMLSFVec3F>>(pTable, u"keyValue");
    for (int32_t i = 0; i < std::min(values.Count(), kMaxElements); ++i)
    {
        valuePath.Data()[iValue] = i;
        WriteProperty(*pAttribute, valuePath,
                      CvxPropertyValueVector3D(VectorOf(values.pObject()->Data()[i], CvxVector3D())));
    }
}

} // namespace

// The rule's value conversions: each value the node's attributes take, from the field's transferred value
// (and, where the rule reads other fields too, from the node's events).
void ApplyConversion(const SvxVRMLNodeEntry& node, const SvxAdapterRuleEntry& rule, CvxEntity& owner,
                     const void* pValue, CvxAttrEventInfo* pTable)
{
    switch (rule.rule)
    {
    case EvxAdapterRule::RotAxisAngle:
    {
        const SvxVRMLSFRotationStruct r = RotationOf(TransferredValue<SvxVRMLSFRotation>(pValue));
        const float fDegrees = r.m_fAngle * kDegreesPerRadian;
        if (rule.properties.size() == 2)
        {
            // An axis property and an angle property.
            const CvxVector3D vAxis[] = {CvxVector3D(r.m_x, r.m_y, r.m_z)};
            const SvxAdapterRuleEntry axis{rule.pszNode, rule.pszField,   rule.type,
                                           rule.rule,    rule.iAttribute, {rule.properties.begin()[0]}};
            const SvxAdapterRuleEntry angle{rule.pszNode, rule.pszField,   rule.type,
                                            rule.rule,    rule.iAttribute, {rule.properties.begin()[1]}};
            WriteProperties<CvxPropertyValueVector3D>(node, axis, owner, std::span<const CvxVector3D>(vAxis));
            WriteProperties<CvxPropertyValueFloat>(node, angle, owner, std::span<const float>(&fDegrees, 1));
            return;
        }
        const float af[] = {r.m_x, r.m_y, r.m_z, fDegrees};
        WriteProperties<CvxPropertyValueFloat>(node, rule, owner, std::span<const float>(af));
        return;
    }
    case EvxAdapterRule::RotCamera:
    {
        const SvxVRMLSFRotationStruct r = RotationOf(TransferredValue<SvxVRMLSFRotation>(pValue));
        const CvxVector3D vAxis(r.m_x, r.m_y, r.m_z);
        const CvxVector3D vAngles = vAxis.x() == 0.0f && vAxis.y() == 0.0f && vAxis.z() == 0.0f
                                        ? CvxVector3D(0.0f, 0.0f, 0.0f)
                                        : CvxMatrix(r.m_fAngle, vAxis).GetEulerAngles(evxRotZXY);
        const float af[] = {vAngles.x() * kDegreesPerRadian, vAngles.y() * kDegreesPerRadian,
                            vAngles.z() * kDegreesPerRadian};
        WriteProperties<CvxPropertyValueFloat>(node, rule, owner, std::span<const float>(af));
        return;
    }
    case EvxAdapterRule::MFRotAxisAngle:
        WriteRotationArray(node, rule, owner, pValue);
        return;
    case EvxAdapterRule::Copy:
    case EvxAdapterRule::Scale:
    case EvxAdapterRule::Exponent:
    case EvxAdapterRule::FovZoom:
    {
        if (rule.type == evxSFVec2f)
        {
            const SvxVRMLSFVec2F value = TransferredValue<SvxVRMLSFVec2F>(pValue);
            if (value.pObject() == nullptr)
                return;
            const float af[] = {value.pObject()->x(), value.pObject()->y()};
            WriteProperties<CvxPropertyValueFloat>(node, rule, owner, std::span<const float>(af));
            return;
        }
        if (rule.type == evxSFVec3f)
        {
            const SvxVRMLSFVec3F value = TransferredValue<SvxVRMLSFVec3F>(pValue);
            if (value.pObject() == nullptr)
                return;
            const CvxVector3D& v = *value.pObject();
            const float af[] = {v.x(), v.y(), v.z()};
            WriteProperties<CvxPropertyValueFloat>(node, rule, owner, std::span<const float>(af));
            return;
        }
        float f = TransferredValue<SvxVRMLSFFloat>(pValue).m_value;
        if (rule.rule == EvxAdapterRule::Scale)
            f *= kDegreesPerRadian;
        else if (rule.rule == EvxAdapterRule::Exponent)
            f *= kFullShininessExponent;
        else if (rule.rule == EvxAdapterRule::FovZoom)
            f = std::tan(f / 2.0f);
        WriteProperties<CvxPropertyValueFloat>(node, rule, owner, std::span<const float>(&f, 1));
        return;
    }
    case EvxAdapterRule::Enum:
    {
        const int32_t ai[] = {FirstKnownCode(StringsOf(rule.type, pValue), rule.names)};
        if (ai[0] >= 0)
            WriteProperties<CvxPropertyValueInt>(node, rule, owner, std::span<const int32_t>(ai));
        return;
    }
    case EvxAdapterRule::Justify:
    {
        const std::vector<CvxString> astr = StringsOf(rule.type, pValue);
        const int32_t iMajor = astr.empty() ? kJustifyBegin : CodeOf(astr[0], rule.names);
        const int32_t iMinor = astr.size() < 2 ? kJustifyFirst : CodeOf(astr[1], rule.names);
        const int32_t ai[] = {iMajor >= 0 ? iMajor : kJustifyBegin, iMinor >= 0 ? iMinor : kJustifyBegin};
        WriteProperties<CvxPropertyValueInt>(node, rule, owner, std::span<const int32_t>(ai));
        return;
    }
    case EvxAdapterRule::FirstString:
    {
        const std::vector<CvxString> astr = StringsOf(rule.type, pValue);
        const CvxString astrFirst[] = {astr.empty() ? CvxString() : astr[0]};
        WriteProperties<CvxPropertyValueString>(node, rule, owner, std::span<const CvxString>(astrFirst));
        return;
    }
    case EvxAdapterRule::FontFile:
    {
        const CvxString astrFile[] = {FontFileOf(pTable)};
        WriteProperties<CvxPropertyValueString>(node, rule, owner, std::span<const CvxString>(astrFile));
        return;
    }
    case EvxAdapterRule::NotBool:
    case EvxAdapterRule::PartSwitch:
    {
        const bool fOn = TransferredValue<SvxVRMLSFBool>(pValue).m_value != 0;
        const int32_t ai[] = {rule.rule == EvxAdapterRule::NotBool ? (fOn ? 0 : 1) : (fOn ? 0 : -1)};
        WriteProperties<CvxPropertyValueInt>(node, rule, owner, std::span<const int32_t>(ai));
        return;
    }
    case EvxAdapterRule::ColorList:
    {
        CvxSiblingAttribute colors(&owner, kColorsPath, "NumColors", "Color[0]");
        if (colors.CreateWhenMissing() != nullptr)
            WriteColorList(colors, TransferredValue<CvxVRMLMFValue<SvxVRMLSFColor>>(pValue));
        return;
    }
    case EvxAdapterRule::Material:
        WriteMaterialColor(node, rule, owner, pValue);
        return;
    case EvxAdapterRule::KeyLists:
        WriteKeyLists(node, rule, owner, pTable);
        return;
    case EvxAdapterRule::AngleList:
        WriteAngleList(node, rule, owner, pValue);
        return;
    case EvxAdapterRule::Panorama:
        BuildPanorama(node, owner, pTable, false);
        return;
    case EvxAdapterRule::Image:
        WriteImage(node, rule, owner, pValue);
        return;
    case EvxAdapterRule::Extrude:
        WriteExtrusion(node, rule, owner, pTable);
        return;
    default:
        return;
    }
}

} // namespace AdapterRules

} // namespace Quillomere
