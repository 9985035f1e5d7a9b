// Vector fields: the field value classes (constant, isotropic point, directed point and pump), a world's
// array of active fields collected from the attributes that implement the vector-field interface, and the
// description of a vector-field kind.
#include "Core/model/vectorfield.h"

#include "Core/base/exception.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <cmath>
#include <typeinfo>

namespace Quillomere
{

// ---- field value classes -------------------------------------------------------------------------------

CvxVector3D CvxConstantVectorField::GetFieldVector(const CvxVector3D&)
{
    return m_vecVector;
}

CvxVector3D CvxIsotropicPointVectorField::GetFieldVector(const CvxVector3D& vecPosition)
{
    const CvxVector3D d = m_vecOrigin - vecPosition;
    const float r = d.Magnitude();
    return d / r * std::pow(m_fRadius / r, m_fFallOff);
}

CvxVector3D CvxDirectedPointVectorField::GetFieldVector(const CvxVector3D&)
{
    return CvxVector3D(0.0f, 0.0f, 0.0f);
}

CvxVector3D CvxDirectedPumpVectorField::GetFieldVector(const CvxVector3D&)
{
    return CvxVector3D(0.0f, 0.0f, 0.0f);
}

// ---- a world's active fields ----------------------------------------------------------------------------

namespace
{

// What a handler answers to skip the children of the entity it was called for.
constexpr int32_t kFunctorSkipChildren = 2;

// Adds the vector-field interface of every attribute it is given, through one implementor entry's cast. Its
// type value is the entry's attribute type, by which the walk finds the attributes to hand it.
class CvxVectorFieldCollector : public CvxFunctorTyped
{
public:
    CvxVectorFieldCollector(const CvxAttributeInterfaceBase* pEntry, CvxVectorFieldArray* pArray) noexcept
        : CvxFunctorTyped(pEntry->AttributeType()), m_pEntry(pEntry), m_pArray(pArray)
    {
    }

    EvxFunctor operator()(CvxAttribute* pAttribute) override
    {
        // The entry's interface type is the vector field's, so its untyped pointer was made from one.
        return m_pArray->AddVectorField(static_cast<CvxVectorFieldInterface*>(m_pEntry->Cast(pAttribute)));
    }

private:
    const CvxAttributeInterfaceBase* m_pEntry;
    CvxVectorFieldArray* m_pArray;
};

// One collector per leaf below the implementor path; every leaf there must be a vector-field implementor.
// Plain entries are the path's own nodes, made when an implementor below them was registered: they stay
// after it is removed, and are passed over like the nodes that still have children.
void MakeCollectors(const CvxRegistryEntry* pStart, const CvxWorld* pWorld, CvxVectorFieldArray* pArray,
                    CvxList<CvxFunctorTyped>& lstCollectors)
{
    for (IvxRegistryDepthFirst walk(pStart, pWorld); walk.This() != nullptr; walk.Next())
    {
        const CvxRegistryEntry* pLeaf = walk.This();
        if (pLeaf->Child() != nullptr || typeid(*pLeaf) == typeid(CvxRegistryEntry))
            continue;
        const auto* pEntry = dynamic_cast<const CvxAttributeInterfaceBase*>(pLeaf);
        if (pEntry == nullptr || pEntry->InterfaceType() != CvxVectorFieldInterface::Type())
            VX_THROW(XvxException);
        lstCollectors.LinkLast(new CvxVectorFieldCollector(pEntry, pArray));
    }
}

// Calls each collector on the entity's attributes of its type (the head, then the rest of its chain) and
// answers the first non-zero result, which ends the entity's handling.
int32_t HandleEntity(CvxEntity* pEntity, const CvxList<CvxFunctorTyped>& lstCollectors)
{
    for (CvxFunctorTyped* pCollector : lstCollectors)
    {
        const int32_t idType = pCollector->Type();
        for (CvxAttribute* pAttribute = pEntity->FindAttributeType(idType);
             pAttribute != nullptr && pAttribute->Type() == idType;
             pAttribute = NodeCast<CvxAttribute>(pAttribute->Child()))
        {
            const int32_t iResult = (*pCollector)(pAttribute);
            if (iResult != evxFunctorContinue)
                return iResult;
        }
    }
    return evxFunctorContinue;
}

} // namespace

CvxVectorFieldArray::~CvxVectorFieldArray()
{
    ClearActiveFields();
}

CvxList<CvxVectorFieldContainer>& CvxVectorFieldArray::lvfcVectorFields(int32_t k)
{
    if (k < 0 || k >= kMaxFieldTypes)
        VX_THROW(XvxInvalid, evxInvalidNoInfo);
    return m_alvfcFields[k];
}

EvxFunctor CvxVectorFieldArray::AddVectorField(CvxVectorFieldInterface* pField)
{
    if (pField == nullptr)
        return evxFunctorContinue;
    const int32_t k = pField->FieldType(nullptr);
    if (k < 0 || k >= kMaxFieldTypes)
        return evxFunctorContinue;
    lvfcVectorFields(k).LinkLast(new CvxVectorFieldContainer(pField));
    return evxFunctorContinue;
}

EvxFunctor CvxVectorFieldArray::RemoveVectorField(CvxVectorFieldInterface* pField)
{
    if (pField == nullptr)
        return evxFunctorContinue;
    CvxList<CvxVectorFieldContainer>* pList = m_alvfcFields.pAt(pField->FieldType(nullptr));
    if (pList == nullptr)
        return evxFunctorContinue;
    for (CvxVectorFieldContainer* pContainer : *pList)
        if (pContainer->pvfatVectorField() == pField)
        {
            delete pContainer; // leaves the list as it goes
            break;
        }
    return evxFunctorContinue;
}

void CvxVectorFieldArray::ClearActiveFields() noexcept
{
    // Dropping the blocks deletes every list, and each list its containers.
    m_alvfcFields.SetCount(0);
}

CvxVector3D CvxVectorFieldArray::vecGetFieldVector(int32_t k, const CvxVector3D& vecPosition) const
{
    CvxVector3D vecSum(0.0f, 0.0f, 0.0f);
    const CvxList<CvxVectorFieldContainer>* pList = m_alvfcFields.pAt(k);
    if (pList == nullptr)
        return vecSum;
    for (const CvxVectorFieldContainer* pContainer : *pList)
        if (CvxVectorFieldInterface* pField = pContainer->pvfatVectorField())
            vecSum += pField->GetFieldVector(&vecPosition, nullptr);
    return vecSum;
}

void CvxVectorFieldArray::RebuildActiveFieldList(CvxWorld* pWorld)
{
    ClearActiveFields();
    if (pWorld == nullptr)
        return;
    CvxEntity* pRoot = pWorld->pentSceneRoot();
    const CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRoot == nullptr || pRegistry == nullptr)
        return;

    // The entries stay whole while the collectors use them.
    CvxRegistryReadLock lock(pRegistry);
    const CvxRegistryEntry* pStart = pRegistry->Find(CvxString(kImplementorPath));
    if (pStart == nullptr)
        return;
    CvxList<CvxFunctorTyped> lstCollectors;
    MakeCollectors(pStart, pWorld, this, lstCollectors);
    if (lstCollectors.IsEmpty())
        return;

    IvxDepthFirstUnique walk(pRoot);
    while (walk.This() != nullptr)
    {
        auto* pEntity = NodeCast<CvxEntity>(walk.This());
        const int32_t iResult =
            pEntity != nullptr ? HandleEntity(pEntity, lstCollectors) : evxFunctorContinue;
        if (iResult == kFunctorSkipChildren)
            walk.Bounce();
        else
            walk.Next();
    }
}

// ---- description ---------------------------------------------------------------------------------------

CvxVectorFieldDescription* CvxVectorFieldDescription::TranslateID(int32_t id) noexcept
{
    return dynamic_cast<CvxVectorFieldDescription*>(CvxDescription::TranslateID(id));
}

} // namespace Quillomere
