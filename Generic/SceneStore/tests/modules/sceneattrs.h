// Attribute and component types for the scene store's tests and benchmarks: "Attributes/SceneTest/AllTypes"
// with a property of every type (scalars, vectors, a matrix, a colour, references, groups, arrays of every
// kind, embedded components, and properties that no file or only the standard files store), the embedded
// component "AttributeComponents/SceneTest/Part", and "Attributes/SceneTest/Note", which release files leave
// out.
#pragma once

#include "SceneStore/tests/modules/sceneattrids.h"

#include "Core/base/color.h"
#include "Core/base/matrix.h"
#include "Core/base/vector.h"
#include "Core/model/attribute.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/renumber.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Quillomere::SceneTest
{

struct SvxTypes
{
    CvxAttributeDescription* pAllTypes = nullptr;
    CvxAttributeDescription* pNote = nullptr;
    CvxAttributeComponentDescription* pPart = nullptr;
};
inline SvxTypes g_types;

[[noreturn]] inline void ThrowBadID(const int32_t* pPath, int32_t idType)
{
    VX_THROW(XvxPropertyValueID, pPath[0], idType);
}

template <class T>
T& Element(std::vector<T>& a, const int32_t* pPath, int32_t idType)
{
    if (pPath[1] < 0 || static_cast<size_t>(pPath[1]) >= a.size())
        VX_THROW(XvxPropertyValueIndex, pPath[1], pPath[0], idType);
    return a[static_cast<size_t>(pPath[1])];
}

template <class T>
void Resize(std::vector<T>& a, const int32_t* pPath, int32_t idType, int32_t cLength)
{
    if (cLength < 0)
        VX_THROW(XvxPropertyValueIndex, cLength, pPath[0], idType);
    a.resize(static_cast<size_t>(cLength));
}

// The embedded component: a count and a label.
class CvxPart : public CvxAttributeComponent
{
public:
    int32_t Type() const override { return g_types.pPart->ID(); }
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        if (pPath[0] == evxPartCount)
            pValue->SetInt(m_iCount);
        else if (pPath[0] == evxPartLabel)
            pValue->SetString(m_strLabel);
        else
            ThrowBadID(pPath, Type());
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        if (pPath[0] == evxPartCount)
            m_iCount = value.Int();
        else if (pPath[0] == evxPartLabel)
            m_strLabel = value.String();
        else
            ThrowBadID(pPath, Type());
    }

    int32_t m_iCount = 0;
    CvxString m_strLabel;
};

struct SvxPair
{
    int32_t i = 0;
    float f = 0.0f;
};

class CvxAllTypes : public CvxAttribute
{
public:
    explicit CvxAllTypes(CvxEntity* pEntity) : CvxAttribute(pEntity) {}
    CvxAllTypes(const CvxAllTypes& a) : CvxAttribute(a) { CopyValues(a); }

    int32_t Type() const override { return g_types.pAllTypes->ID(); }
    CvxAttribute* Duplicate(CvxRenumber& renumber) const override
    {
        CvxAllTypes* pCopy = new CvxAllTypes(*this);
        RecordDuplicate(renumber, *pCopy);
        return pCopy;
    }
    void Renumber(const CvxRenumber& renumber) override
    {
        CvxAttribute::Renumber(renumber);
        m_idTarget.Renumber(renumber);
        m_idLink.Renumber(renumber);
        for (const std::unique_ptr<CvxAttributeComponent>& pPart : m_apParts)
        {
            if (pPart != nullptr)
                pPart->Renumber(renumber);
        }
    }

    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        const int32_t t = Type();
        switch (pPath[0])
        {
        case evxInt:
            pValue->SetInt(m_iInt);
            return;
        case evxFloat:
            pValue->SetFloat(m_fFloat);
            return;
        case evxDouble:
            pValue->SetDouble(m_dDouble);
            return;
        case evxText:
            pValue->SetString(m_strText);
            return;
        case evxPosition:
            pValue->SetVector3D(m_vPosition);
            return;
        case evxPlane:
            pValue->SetVector4D(m_vPlane);
            return;
        case evxTransform:
            pValue->SetMatrix(m_mTransform);
            return;
        case evxTint:
            pValue->SetColor(m_cTint);
            return;
        case evxTarget:
            pValue->SetEntityID(m_idTarget);
            return;
        case evxLink:
            pValue->SetAttrID(m_idLink);
            return;
        case evxGroupInt:
            pValue->SetInt(m_iGroupInt);
            return;
        case evxGroupText:
            pValue->SetString(m_strGroupText);
            return;
        case evxPackedInt:
            pValue->SetInt(m_iPackedInt);
            return;
        case evxPackedFloat:
            pValue->SetFloat(m_fPackedFloat);
            return;
        case evxPackedDouble:
            pValue->SetDouble(m_dPackedDouble);
            return;
        case evxPackedText:
            pValue->SetString(m_strPackedText);
            return;
        case evxScratch:
            pValue->SetInt(m_iScratch);
            return;
        case evxEditorNote:
            pValue->SetString(m_strEditorNote);
            return;
        case evxHandle:
            pValue->SetPointer(m_pHandle);
            return;
        case evxFlat:
            pValue->SetVector2D(m_vFlat);
            return;
        case evxHome:
            pValue->SetWorldID(m_idHome);
            return;
        case evxTriple:
            if (pPath[1] == -1)
                pValue->SetInt(3);
            else if (pPath[1] >= 0 && pPath[1] < 3)
                pValue->SetFloat(m_afTriple[pPath[1]]);
            else
                VX_THROW(XvxPropertyValueIndex, pPath[1], pPath[0], t);
            return;
        default:
            break;
        }
        if (pPath[0] == evxInts || pPath[0] == evxTexts || pPath[0] == evxPoints || pPath[0] == evxParts ||
            pPath[0] == evxDoubles || pPath[0] == evxPairs || pPath[0] == evxColors ||
            pPath[0] == evxMatrices)
        {
            if (pPath[1] == -1)
            {
                pValue->SetInt(Length(pPath[0]));
                return;
            }
            switch (pPath[0])
            {
            case evxInts:
                pValue->SetInt(Element(m_aiInts, pPath, t));
                return;
            case evxTexts:
                pValue->SetString(Element(m_astrTexts, pPath, t));
                return;
            case evxPoints:
                pValue->SetVector3D(Element(m_avPoints, pPath, t));
                return;
            case evxParts:
                pValue->SetPointer(Element(m_apParts, pPath, t).get());
                return;
            case evxDoubles:
                pValue->SetDouble(Element(m_adDoubles, pPath, t));
                return;
            case evxColors:
                pValue->SetColor(Element(m_acColors, pPath, t));
                return;
            case evxMatrices:
                pValue->SetMatrix(Element(m_amMatrices, pPath, t));
                return;
            case evxPairs:
            {
                const SvxPair& pair = Element(m_aPairs, pPath, t);
                if (pPath[2] == evxPairInt)
                    pValue->SetInt(pair.i);
                else if (pPath[2] == evxPairFloat)
                    pValue->SetFloat(pair.f);
                else
                    ThrowBadID(pPath + 2, t);
                return;
            }
            default:
                break;
            }
        }
        CvxAttribute::GetPropertyValue(pPath, pValue);
    }

    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        const int32_t t = Type();
        Change();
        switch (pPath[0])
        {
        case evxInt:
            m_iInt = value.Int();
            return;
        case evxFloat:
            m_fFloat = value.Float();
            return;
        case evxDouble:
            m_dDouble = value.Double();
            return;
        case evxText:
            m_strText = value.String();
            return;
        case evxPosition:
            m_vPosition = value.Vector3D();
            return;
        case evxPlane:
            m_vPlane = value.Vector4D();
            return;
        case evxTransform:
            m_mTransform = value.Matrix();
            return;
        case evxTint:
            m_cTint = value.Color();
            return;
        case evxTarget:
            m_idTarget = value.EntityID();
            return;
        case evxLink:
            m_idLink = value.AttrID();
            return;
        case evxGroupInt:
            m_iGroupInt = value.Int();
            return;
        case evxGroupText:
            m_strGroupText = value.String();
            return;
        case evxPackedInt:
            m_iPackedInt = value.Int();
            return;
        case evxPackedFloat:
            m_fPackedFloat = value.Float();
            return;
        case evxPackedDouble:
            m_dPackedDouble = value.Double();
            return;
        case evxPackedText:
            m_strPackedText = value.String();
            return;
        case evxScratch:
            m_iScratch = value.Int();
            return;
        case evxEditorNote:
            m_strEditorNote = value.String();
            return;
        case evxHandle:
            m_pHandle = value.Pointer();
            return;
        case evxFlat:
            m_vFlat = value.Vector2D();
            return;
        case evxHome:
            m_idHome = value.WorldID();
            return;
        case evxTriple:
            if (pPath[1] >= 0 && pPath[1] < 3)
                m_afTriple[pPath[1]] = value.Float();
            else if (pPath[1] != -1 || value.Int() != 3)
                VX_THROW(XvxPropertyValueIndex, pPath[1], pPath[0], t);
            return;
        default:
            break;
        }
        switch (pPath[0])
        {
        case evxInts:
            if (pPath[1] == -1)
                Resize(m_aiInts, pPath, t, value.Int());
            else
                Element(m_aiInts, pPath, t) = value.Int();
            return;
        case evxTexts:
            if (pPath[1] == -1)
                Resize(m_astrTexts, pPath, t, value.Int());
            else
                Element(m_astrTexts, pPath, t) = value.String();
            return;
        case evxPoints:
            if (pPath[1] == -1)
                Resize(m_avPoints, pPath, t, value.Int());
            else
                Element(m_avPoints, pPath, t) = value.Vector3D();
            return;
        case evxDoubles:
            if (pPath[1] == -1)
                Resize(m_adDoubles, pPath, t, value.Int());
            else
                Element(m_adDoubles, pPath, t) = value.Double();
            return;
        case evxColors:
            if (pPath[1] == -1)
                Resize(m_acColors, pPath, t, value.Int());
            else
                Element(m_acColors, pPath, t) = value.Color();
            return;
        case evxMatrices:
            if (pPath[1] == -1)
                Resize(m_amMatrices, pPath, t, value.Int());
            else
                Element(m_amMatrices, pPath, t) = value.Matrix();
            return;
        case evxParts:
            if (pPath[1] == -1)
                Resize(m_apParts, pPath, t, value.Int());
            else
                // The array takes the component it is given.
                Element(m_apParts, pPath, t).reset(static_cast<CvxAttributeComponent*>(value.Pointer()));
            return;
        case evxPairs:
            if (pPath[1] == -1)
            {
                Resize(m_aPairs, pPath, t, value.Int());
                return;
            }
            if (pPath[2] == evxPairInt)
                Element(m_aPairs, pPath, t).i = value.Int();
            else if (pPath[2] == evxPairFloat)
                Element(m_aPairs, pPath, t).f = value.Float();
            else
                ThrowBadID(pPath + 2, t);
            return;
        default:
            break;
        }
        CvxAttribute::SetPropertyValue(pPath, value);
    }

    int32_t Length(int32_t id) const
    {
        switch (id)
        {
        case evxInts:
            return static_cast<int32_t>(m_aiInts.size());
        case evxTexts:
            return static_cast<int32_t>(m_astrTexts.size());
        case evxPoints:
            return static_cast<int32_t>(m_avPoints.size());
        case evxParts:
            return static_cast<int32_t>(m_apParts.size());
        case evxDoubles:
            return static_cast<int32_t>(m_adDoubles.size());
        case evxPairs:
            return static_cast<int32_t>(m_aPairs.size());
        case evxColors:
            return static_cast<int32_t>(m_acColors.size());
        case evxMatrices:
            return static_cast<int32_t>(m_amMatrices.size());
        default:
            return 0;
        }
    }

    int32_t m_iInt = 0;
    float m_fFloat = 0.0f;
    double m_dDouble = 0.0;
    CvxString m_strText;
    CvxVector3D m_vPosition;
    CvxVector4D m_vPlane;
    CvxMatrix m_mTransform;
    CvxTransparentColor m_cTint;
    CvxEntityID m_idTarget;
    CvxAttributeID m_idLink;
    int32_t m_iGroupInt = 0;
    CvxString m_strGroupText;
    int32_t m_iPackedInt = 0;
    float m_fPackedFloat = 0.0f;
    double m_dPackedDouble = 0.0;
    CvxString m_strPackedText;
    std::vector<int32_t> m_aiInts;
    float m_afTriple[3] = {0.0f, 0.0f, 0.0f};
    std::vector<CvxString> m_astrTexts;
    std::vector<CvxVector3D> m_avPoints;
    std::vector<std::unique_ptr<CvxAttributeComponent>> m_apParts;
    int32_t m_iScratch = 0;
    CvxString m_strEditorNote;
    std::vector<double> m_adDoubles;
    std::vector<SvxPair> m_aPairs;
    void* m_pHandle = nullptr;
    CvxVector2D m_vFlat;
    int32_t m_idHome = 0;
    std::vector<CvxTransparentColor> m_acColors;
    std::vector<CvxMatrix> m_amMatrices;

private:
    void CopyValues(const CvxAllTypes& a)
    {
        m_iInt = a.m_iInt;
        m_fFloat = a.m_fFloat;
        m_dDouble = a.m_dDouble;
        m_strText = a.m_strText;
        m_vPosition = a.m_vPosition;
        m_vPlane = a.m_vPlane;
        m_mTransform = a.m_mTransform;
        m_cTint = a.m_cTint;
        m_idTarget = a.m_idTarget;
        m_idLink = a.m_idLink;
        m_iGroupInt = a.m_iGroupInt;
        m_strGroupText = a.m_strGroupText;
        m_iPackedInt = a.m_iPackedInt;
        m_fPackedFloat = a.m_fPackedFloat;
        m_dPackedDouble = a.m_dPackedDouble;
        m_strPackedText = a.m_strPackedText;
        std::copy(a.m_afTriple, a.m_afTriple + 3, m_afTriple);
        m_iScratch = a.m_iScratch;
        m_strEditorNote = a.m_strEditorNote;
        m_pHandle = a.m_pHandle;
        m_vFlat = a.m_vFlat;
        m_idHome = a.m_idHome;
        m_acColors = a.m_acColors;
        m_amMatrices = a.m_amMatrices;
        m_aiInts = a.m_aiInts;
        m_astrTexts = a.m_astrTexts;
        m_avPoints = a.m_avPoints;
        m_adDoubles = a.m_adDoubles;
        m_aPairs = a.m_aPairs;
        for (const std::unique_ptr<CvxAttributeComponent>& p : a.m_apParts)
        {
            const CvxPart* pPart = dynamic_cast<const CvxPart*>(p.get());
            m_apParts.emplace_back(pPart != nullptr ? new CvxPart(*pPart) : nullptr);
        }
    }
};

// An attribute that only the standard files store.
class CvxNote : public CvxAttribute
{
public:
    explicit CvxNote(CvxEntity* pEntity) : CvxAttribute(pEntity) {}
    CvxNote(const CvxNote& a) : CvxAttribute(a), m_strRemark(a.m_strRemark) {}

    int32_t Type() const override { return g_types.pNote->ID(); }
    CvxAttribute* Duplicate(CvxRenumber& renumber) const override
    {
        CvxNote* pCopy = new CvxNote(*this);
        RecordDuplicate(renumber, *pCopy);
        return pCopy;
    }
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        if (pPath[0] == evxRemark)
            pValue->SetString(m_strRemark);
        else
            CvxAttribute::GetPropertyValue(pPath, pValue);
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        if (pPath[0] == evxRemark)
            m_strRemark = value.String();
        else
            CvxAttribute::SetPropertyValue(pPath, value);
    }

    CvxString m_strRemark;
};

// A factory that makes the attribute and places it on the entity.
template <class A>
CvxAttribute* Make(CvxEntity* pEntity)
{
    A* pAttribute = new A(pEntity);
    pEntity->LinkAttribute(pAttribute);
    return pAttribute;
}

inline CvxAttributeComponent* MakePart()
{
    return new CvxPart;
}

inline void RegisterTypes(CvxModule* pModule)
{
    const int32_t all = evxUsageAll;
    CvxAttributeComponentDescription* pPart = new CvxAttributeComponentDescription(
        CvxString(u"AttributeComponents/SceneTest/Part"), CvxString(u"Part"), &MakePart, pModule, nullptr);
    new CvxAttributeProperty(pPart, CvxString(u"PartCount"), evxPropInt, all, evxPartCount);
    new CvxAttributeProperty(pPart, CvxString(u"PartLabel"), evxPropString, all, evxPartLabel);

    CvxAttributeDescription* p =
        new CvxAttributeDescription(CvxString(u"Attributes/SceneTest/AllTypes"), CvxString(u"All types"),
                                    CvxString(u"AllTypes"), &Make<CvxAllTypes>, pModule, nullptr);
    new CvxAttributeProperty(p, CvxString(u"Int"), evxPropInt, all, evxInt);
    new CvxAttributeProperty(p, CvxString(u"Float"), evxPropFloat, all, evxFloat);
    new CvxAttributeProperty(p, CvxString(u"Double"), evxPropDouble, all, evxDouble);
    new CvxAttributeProperty(p, CvxString(u"Text"), evxPropString, all, evxText);
    new CvxAttributeProperty(p, CvxString(u"Position"), evxPropVector3D, all, evxPosition);
    new CvxAttributeProperty(p, CvxString(u"Plane"), evxPropVector4D, all, evxPlane);
    new CvxAttributeProperty(p, CvxString(u"Transform"), evxPropMatrix, all, evxTransform);
    new CvxAttributeProperty(p, CvxString(u"Tint"), evxPropColor, all, evxTint);
    new CvxAttributeProperty(p, CvxString(u"Target"), evxPropEntityRef, all, evxTarget);
    new CvxAttributeProperty(p, CvxString(u"Link"), evxPropAttributeRef, all, evxLink);
    CvxAttributeProperty* pGroup =
        new CvxAttributeProperty(p, CvxString(u"Group"), evxPropGroup, all, evxGroup);
    new CvxAttributeProperty(pGroup, CvxString(u"GroupInt"), evxPropInt, all, evxGroupInt);
    new CvxAttributeProperty(pGroup, CvxString(u"GroupText"), evxPropString, all, evxGroupText);
    CvxAttributeProperty* pPacked =
        new CvxAttributeProperty(p, CvxString(u"Packed"), evxPropGroup | evxPropCompact, all, evxPacked);
    new CvxAttributeProperty(pPacked, CvxString(u"PackedInt"), evxPropInt, all, evxPackedInt);
    new CvxAttributeProperty(pPacked, CvxString(u"PackedFloat"), evxPropFloat, all, evxPackedFloat);
    new CvxAttributeProperty(pPacked, CvxString(u"PackedDouble"), evxPropDouble, all, evxPackedDouble);
    new CvxAttributeProperty(pPacked, CvxString(u"PackedText"), evxPropString, all, evxPackedText);
    new CvxAttributeProperty(p, CvxString(u"Ints"), evxPropInt | evxPropArray, all, evxInts, 0);
    new CvxAttributeProperty(p, CvxString(u"Triple"), evxPropFloat | evxPropArray, all, evxTriple, 3);
    new CvxAttributeProperty(p, CvxString(u"Texts"), evxPropString | evxPropArray, all, evxTexts, 0);
    new CvxAttributeProperty(p, CvxString(u"Points"), evxPropVector3D | evxPropArray, all, evxPoints, 0);
    new CvxAttributeProperty(p, CvxString(u"Parts"), evxPropComponent | evxPropArray, all, evxParts, 0);
    new CvxAttributeProperty(p, CvxString(u"Scratch"), evxPropInt, evxUsageNotSaved, evxScratch);
    new CvxAttributeProperty(p, CvxString(u"EditorNote"), evxPropString, evxUsageSceneFile, evxEditorNote);
    new CvxAttributeProperty(p, CvxString(u"Doubles"), evxPropDouble | evxPropArray, all, evxDoubles, 0);
    CvxAttributeProperty* pPairs =
        new CvxAttributeProperty(p, CvxString(u"Pairs"), evxPropGroup | evxPropArray, all, evxPairs, 0);
    new CvxAttributeProperty(pPairs, CvxString(u"PairInt"), evxPropInt, all, evxPairInt);
    new CvxAttributeProperty(pPairs, CvxString(u"PairFloat"), evxPropFloat, all, evxPairFloat);
    new CvxAttributeProperty(p, CvxString(u"Handle"), evxPropPointer, all, evxHandle);
    new CvxAttributeProperty(p, CvxString(u"Flat"), evxPropVector2D, all, evxFlat);
    new CvxAttributeProperty(p, CvxString(u"Home"), evxPropWorldID, all, evxHome);
    new CvxAttributeProperty(p, CvxString(u"Colors"), evxPropColor | evxPropArray, all, evxColors, 0);
    new CvxAttributeProperty(p, CvxString(u"Matrices"), evxPropMatrix | evxPropArray, all, evxMatrices, 0);

    CvxAttributeDescription* pNote =
        new CvxAttributeDescription(CvxString(u"Attributes/SceneTest/Note"), CvxString(u"Note"),
                                    CvxString(u"Note"), evxUsageSceneFile, &Make<CvxNote>, pModule, nullptr);
    new CvxAttributeProperty(pNote, CvxString(u"Remark"), evxPropString, evxUsageSceneFile, evxRemark);

    g_types = SvxTypes{p, pNote, pPart};
}

inline void RemoveTypes()
{
    delete g_types.pNote;
    delete g_types.pAllTypes;
    delete g_types.pPart;
    g_types = SvxTypes{};
}

} // namespace Quillomere::SceneTest
