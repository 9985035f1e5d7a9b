// The attribute kind: what every attribute class with a property table shares, whatever module defines it
// (its type ID, factory, type, duplicates, registration on behalf of its module, its implementor entries, and
// the generic property access through the bindings of its table's rows).
//
// An attribute class is written as
//
//     class CvxAttrThing : public TvxAttributeKind<CvxAttrThing, CvxSomeInterface>
//     {
//     public:
//         static const SvxAttributeTable kTable;                  // path, names, properties
//         explicit CvxAttrThing(CvxEntity* pEntity) : TvxAttributeKind(pEntity) { LinkToEntity(); }
//         CvxAttrThing(const CvxAttrThing&) = default;            // a new ID; the caller links the copy
//         ...interface operations
//     private:
//         friend struct TvxPropertyRows<CvxAttrThing>;             // its rows bind its members
//     };
//
// with its rows in its source file, one row per property, each binding what the property reads and writes
// (Core/model/propbinding.h, Core/model/propconverters.h):
//
//     template <> struct TvxPropertyRows<CvxAttrThing>
//     {
//         using C = CvxAttrThing;
//         static constexpr SvxPropertyEntry kRows[] = {
//             kPropertyName, kPropertyEntity,
//             {"Size", 1, PropType::kFloat, evxUsageAll, 1, Bind<C, &C::m_fSize> ()}};
//     };
//     const SvxAttributeTable CvxAttrThing::kTable = AttributeTable<TvxPropertyRows<CvxAttrThing>::kRows> (
//         "Attributes/Thing/Standard", "Thing", "Thing");
//
// GetPropertyValue and SetPropertyValue (which takes a new change stamp first) go through the rows'
// bindings; a class overrides them only for what a binding cannot say, and says why.
#pragma once

#include "Core/model/attribute.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/propbinding.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"
#include "Core/model/renumber.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <typeinfo>
#include <utility>

namespace Quillomere
{

class CvxModule;

// What every attribute class C that implements the interfaces I... shares. C's entity constructor ends with
// LinkToEntity (); its copy constructor copies its own fields. C provides static const SvxAttributeTable
// kTable when it uses the generic property access or RegisterTable.
template <class C, class... I>
class TvxAttributeKind : public CvxAttribute, public I...
{
public:
    // The attribute type ID: 0 until the description is registered.
    static inline int32_t m_Type = 0;
    static int32_t TypeID() noexcept { return m_Type; }
    static void SetTypeID(int32_t id) noexcept { m_Type = id; }

    // The entity's attribute of this kind; null for a null entity or one without it. The attribute filed
    // under this kind's type is nearly always of the class itself, told by its exact type without a cast.
    static C* FindOn(const CvxEntity* pEntity) noexcept
    {
        CvxAttribute* pAttribute = pEntity != nullptr ? pEntity->FindAttributeType(m_Type) : nullptr;
        if (pAttribute == nullptr)
            return nullptr;
        return typeid(*pAttribute) == typeid(C) ? static_cast<C*>(pAttribute) : dynamic_cast<C*>(pAttribute);
    }

    // The description's factory: a new attribute on (and linked below) the entity; null when memory runs
    // out.
    static CvxAttribute* Create(CvxEntity* pEntity)
    {
        try
        {
            return new C(pEntity);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }

    // The attribute's sub-object of interface J (one of I...), null for a null attribute.
    template <class J>
    static J* CastToInterface(CvxAttribute* pAttribute) noexcept
    {
        return TvxCastToInterface<J, C>(pAttribute);
    }
    // A new functor for interface J that calls pfnCallback with an attribute's sub-object of J.
    template <class J>
    static CvxFunctorTyped* CreateFunctorInterface(typename CvxAttributeInterface<J>::PvxCallback pfnCallback,
                                                   CvxProcessor* pProcessor)
    {
        return CvxFunctorInterface<J, C>::Create(pfnCallback, pProcessor);
    }

    int32_t Type() const override { return m_Type; }

    // A copy by C's copy constructor (new ID, same entity, not linked), recorded as old -> new ID.
    CvxAttribute* Duplicate(CvxRenumber& renumber) const override
    {
        C* pCopy = new C(static_cast<const C&>(*this));
        RecordDuplicate(renumber, *pCopy);
        return pCopy;
    }

    // Whether the IDs that no row of C's table binds are ignored instead of going to the core's attribute
    // part; C may say so for itself, or for reads and writes apart (kIgnoresUnboundReads,
    // kIgnoresUnboundWrites).
    static constexpr bool kIgnoresUnboundIDs = false;

    // A path whose first ID a row of C's table binds goes through that binding; any other goes to the core's
    // attribute part ("Name", "Entity", and XvxPropertyValueID for the rest) unless C ignores it. A write
    // takes a new change stamp first, whatever its ID. A class without a table is the attribute part alone.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        GetBoundProperty(pPath, pValue);
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        if constexpr (kHasTable)
            this->Change();
        SetBoundProperty(pPath, value);
    }

protected:
    static constexpr bool kHasTable = requires { C::kTable.index; };
    static constexpr bool IgnoresUnboundReads()
    {
        if constexpr (requires { C::kIgnoresUnboundReads; })
            return C::kIgnoresUnboundReads;
        else
            return C::kIgnoresUnboundIDs;
    }
    static constexpr bool IgnoresUnboundWrites()
    {
        if constexpr (requires { C::kIgnoresUnboundWrites; })
            return C::kIgnoresUnboundWrites;
        else
            return C::kIgnoresUnboundIDs;
    }

    explicit TvxAttributeKind(CvxEntity* pEntity) : CvxAttribute(pEntity) {}
    TvxAttributeKind(CvxEntity* pEntity, const CvxConstantString& strName) : CvxAttribute(pEntity, strName) {}
    TvxAttributeKind(const TvxAttributeKind& a) : CvxAttribute(a), I(a)... {}

    // The last step of every entity constructor: the attribute goes below its entity (nothing without one).
    void LinkToEntity()
    {
        if (CvxEntity* pEntity = Entity())
            pEntity->LinkAttribute(this);
    }

    // The generic property access without the stamp, for a class that answers some paths itself first.
    // A class without a table answers only what the core's attribute part answers.
    void GetBoundProperty(const int32_t* pPath, CvxPropertyValue* pValue)
    {
        if constexpr (kHasTable)
            if (C::kTable.index.Get(*this, pPath, pValue) || IgnoresUnboundReads())
                return;
        CvxAttribute::GetPropertyValue(pPath, pValue);
    }
    void SetBoundProperty(const int32_t* pPath, const CvxPropertyValue& value)
    {
        if constexpr (kHasTable)
            if (C::kTable.index.Set(*this, pPath, value) || IgnoresUnboundWrites())
                return;
        CvxAttribute::SetPropertyValue(pPath, value);
    }

    // C's description from its table, owned by pModule, its ID kept as the type ID.
    static CvxAttributeDescription* RegisterTable(CvxModule* pModule)
    {
        CvxAttributeDescription* pDescription = RegisterAttributeTable(C::kTable, &Create, pModule);
        m_Type = pDescription->ID();
        return pDescription;
    }
    // C's description, then one implementor entry for each interface of I..., at the paths and with the
    // ordering values of C's static SvxImplementorEntry kImplementors[sizeof... (I)], in the same order.
    static void RegisterKind(CvxModule* pModule)
    {
        RegisterTable(pModule);
        if constexpr (sizeof...(I) > 0)
            AddImplementors(pModule, std::index_sequence_for<I...>());
    }
    // The description, then each implementor entry (those that exist).
    static void RemoveKind()
    {
        RemoveAttributeDescriptionAt(C::kTable.pszPath);
        if constexpr (sizeof...(I) > 0)
            for (const SvxImplementorEntry& entry : C::kImplementors)
                RemoveImplementorAt(entry.pszPath);
    }
    // A new implementor entry of interface J (one of I...) at the path, owned by pModule, added to the
    // description of the type with its ordering value.
    template <class J>
    static void AddImplementor(CvxModule* pModule, const CvxConstantString& strPath, int32_t iOrder = 0)
    {
        AddImplementorEntry(new CvxAttributeInterface<J>(strPath, pModule, nullptr, m_Type,
                                                         &CvxFunctorInterface<J, C>::Create,
                                                         &TvxCastToInterface<J, C>),
                            iOrder);
    }

private:
    template <std::size_t... k>
    static void AddImplementors(CvxModule* pModule, std::index_sequence<k...>)
    {
        (AddImplementor<I>(pModule, CvxString(C::kImplementors[k].pszPath), C::kImplementors[k].iOrder), ...);
    }
};

} // namespace Quillomere
