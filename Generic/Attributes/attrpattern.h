// The attribute class pattern of the geometry module: the module's attributes and components on the core's
// attribute kind (TvxAttribute, TvxComponent), lists of owned components, plain vector arrays, and the
// evaluated caches that change stamps keep current.
//
// An attribute class is written as
//
//     class CvxAttrThing : public TvxAttribute<CvxAttrThing, CvxSomeInterface>
//     {
//     public:
//         static const SvxAttributeTable kTable;                  // path, names, properties
//         static const SvxImplementorEntry kImplementors[1];      // one per interface, in the same order
//         explicit CvxAttrThing(CvxEntity* pEntity) : TvxAttribute(pEntity) { LinkToEntity(); }
//         CvxAttrThing(const CvxAttrThing&) = default;            // a new ID; the caller links the copy
//         ...interface operations
//     private:
//         friend struct TvxPropertyRows<CvxAttrThing>;             // its rows bind its members
//     };
//
// with its table in its source file, one row per property, each row binding what the property reads and
// writes (Core/model/propbinding.h, Core/model/propconverters.h):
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
// and registered by CvxAttrThing::RegisterDescription in the module's step table. The pattern's
// GetPropertyValue and SetPropertyValue (which takes a new change stamp first) go through the rows'
// bindings; a class overrides them only for what a binding cannot say, and says why. A component class is
// written the same way on TvxComponent<CvxThing, CvxBase>.
#pragma once

#include "Attributes/attrmodule.h"
#include "Core/base/arrays.h"
#include "Core/base/vector.h"
#include "Core/model/attribute.h"
#include "Core/model/attrkind.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/propbinding.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"
#include "Core/model/renumber.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <utility>

namespace Quillomere
{

// ---- bounds -----------------------------------------------------------------------------------------------

// A list, array or facet of the module takes at most kMaxElements elements (CheckedCount,
// Core/model/propvalue.h).

// The code of the warnings that evaluation reports to the core's error list (position 0).
inline constexpr int32_t kEvaluationWarning = 10000;
// One warning for one evaluation pass of an attribute: cFaults components (the first at iFirst) named an
// entry that does not exist, or were missing, and took the default value.
void ReportEvaluationFaults(const char* pszWhat, int32_t iFirst, int32_t cFaults);
// Any other warning of the module, as one entry of the core's error list.
void ReportWarning(const CvxConstantString& strText);

// ---- evaluation -------------------------------------------------------------------------------------------

// The values an evaluation step may read: the first Count () results (those already final). Reading outside
// them gives the caller's default and counts a fault, which the evaluating attribute reports once per pass.
template <class T>
class CvxEvaluated
{
public:
    CvxEvaluated(const T* p, int32_t n) noexcept : m_p(p), m_n(n > 0 ? n : 0), m_cFaults(0) {}
    explicit CvxEvaluated(const CvxContiguousArray<T>& a) noexcept : CvxEvaluated(a.Data(), a.Count()) {}

    int32_t Count() const noexcept { return m_n; }
    const T* Data() const noexcept { return m_p; }
    // The value at i, or null outside (without counting a fault).
    const T* pAt(int32_t i) const noexcept
    {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(m_n) ? m_p + i : nullptr;
    }
    // Counts a fault and returns tDefault, for a step that cannot be evaluated.
    const T& Fault(const T& tDefault) const noexcept
    {
        ++m_cFaults;
        return tDefault;
    }
    int32_t cFaults() const noexcept { return m_cFaults; }

private:
    const T* m_p;
    int32_t m_n;
    mutable int32_t m_cFaults;
};

// The evaluated array of an interface and the change stamp it was made at (0 at construction). It is current
// while its stamp is not lower than its attribute's change stamp.
template <class T>
class CvxEvaluatedCache
{
public:
    CvxEvaluatedCache() noexcept = default;
    // A copy starts empty: the copied attribute evaluates for itself.
    CvxEvaluatedCache(const CvxEvaluatedCache&) noexcept : CvxEvaluatedCache() {}
    CvxEvaluatedCache& operator=(const CvxEvaluatedCache&) = delete;

    bool IsCurrent(const CvxAttribute& owner) const noexcept { return !(m_uStamp < owner.LastChange()); }
    // Stamps the cache with the current change number and sizes it to n; returns the elements to fill.
    T* Refill(int32_t n)
    {
        m_uStamp = CvxCore::CurrentChange();
        m_a.SetCount(n);
        return m_a.Data();
    }
    const CvxContiguousArray<T>& Values() const noexcept { return m_a; }
    uint32_t Stamp() const noexcept { return m_uStamp; }

private:
    CvxContiguousArray<T> m_a;
    uint32_t m_uStamp = 0;
};

// ---- component lists --------------------------------------------------------------------------------------

// An array of owned components of base T (which has a virtual Duplicate). Slots may be null after a resize;
// they read as null and evaluate to the default value. Every change replaces the slot array, so no slot
// beyond the count is ever kept.
template <class T>
class CvxComponentList
{
public:
    CvxComponentList() noexcept = default;
    // Duplicates of the source's components (empty slots stay empty).
    CvxComponentList(const CvxComponentList& src) { Assign(src.Data(), src.Count()); }
    CvxComponentList& operator=(const CvxComponentList&) = delete;
    ~CvxComponentList() { Clear(); }

    int32_t Count() const noexcept { return m_ap.Count(); }
    T* const* Data() const noexcept { return m_ap.Data(); }
    // Component i, or null outside the list or for an empty slot.
    T* At(int32_t i) const noexcept
    {
        T* const* pp = m_ap.pAt(i);
        return pp != nullptr ? *pp : nullptr;
    }

    // Deletes every component, then holds duplicates of the n given ones (which stay the caller's).
    void Assign(const T* const* ap, int32_t n)
    {
        CvxContiguousGranularArray<T*, 0> apNew;
        try
        {
            apNew.SetCount(n > 0 && ap != nullptr ? n : 0);
            for (int32_t i = 0; i < apNew.Count(); ++i)
                apNew.Data()[i] = ap[i] != nullptr ? ap[i]->Duplicate() : nullptr;
        }
        catch (...)
        {
            DeleteAll(apNew);
            throw;
        }
        Adopt(std::move(apNew));
    }
    // Deletes every component and takes over the given slots (and their components).
    void Adopt(CvxContiguousGranularArray<T*, 0>&& apNew) noexcept
    {
        Clear();
        m_ap = std::move(apNew);
    }
    // n slots: the first min (n, Count ()) kept, the rest empty; components beyond n deleted.
    void Resize(int32_t n)
    {
        if (n < 0)
            n = 0;
        for (int32_t i = n; i < m_ap.Count(); ++i)
        {
            delete m_ap.Data()[i];
            m_ap.Data()[i] = nullptr;
        }
        m_ap.SetCount(n);
    }
    // Deletes component i and holds p (owned now) in its place; nothing outside the list.
    bool Replace(int32_t i, T* p)
    {
        T** pp = m_ap.pAt(i);
        if (pp == nullptr)
            return false;
        if (*pp != p)
            delete *pp;
        *pp = p;
        return true;
    }
    void Clear() noexcept
    {
        DeleteAll(m_ap);
        m_ap.SetCount(0);
    }
    // Renumbers the components from the last to the first.
    void Renumber(const CvxRenumber& renumber)
    {
        for (int32_t i = m_ap.Count() - 1; i >= 0; --i)
            if (T* p = m_ap.Data()[i])
                p->Renumber(renumber);
    }

private:
    static void DeleteAll(CvxContiguousGranularArray<T*, 0>& ap) noexcept
    {
        for (int32_t i = 0; i < ap.Count(); ++i)
        {
            delete ap.Data()[i];
            ap.Data()[i] = nullptr;
        }
    }

    CvxContiguousGranularArray<T*, 0> m_ap;
};

// Components handed to a list that are not of its kind: owned, never used, deleted with their holder. A copy
// of the holder starts empty.
class CvxRefusedComponents
{
public:
    CvxRefusedComponents() noexcept = default;
    CvxRefusedComponents(const CvxRefusedComponents&) noexcept : CvxRefusedComponents() {}
    CvxRefusedComponents& operator=(const CvxRefusedComponents&) = delete;
    ~CvxRefusedComponents()
    {
        for (int32_t i = 0; i < m_ap.Count(); ++i)
            delete m_ap.Data()[i];
    }
    void Keep(CvxAttributeComponent* p)
    {
        try
        {
            m_ap[m_ap.Count()] = p;
        }
        catch (...)
        {
            delete p;
            throw;
        }
    }
    int32_t Count() const noexcept { return m_ap.Count(); }

private:
    CvxContiguousArray<CvxAttributeComponent*> m_ap;
};

// Evaluates a list into its cache when the cache is stale: element i is fnEvaluate (component i, the first i
// results); an empty slot or a step that faults gives tDefault. One warning per pass names the faults.
// fnEvaluate: (const T& component, const CvxEvaluated<V>& soFar) -> V.
template <class V, class T, class F>
const CvxContiguousArray<V>& TvxEvaluateList(CvxEvaluatedCache<V>& cache, const CvxAttribute& owner,
                                             const CvxComponentList<T>& list, const V& vDefault,
                                             const char* pszWhat, F fnEvaluate, bool fForce = false)
{
    if (!fForce && cache.IsCurrent(owner))
        return cache.Values();
    const int32_t n = list.Count();
    V* pValues = cache.Refill(n);
    int32_t cFaults = 0;
    int32_t iFirst = -1;
    for (int32_t i = 0; i < n; ++i)
    {
        const CvxEvaluated<V> soFar(pValues, i);
        const T* pComponent = list.At(i);
        if (pComponent != nullptr)
            pValues[i] = fnEvaluate(*pComponent, soFar);
        if (pComponent == nullptr || soFar.cFaults() > 0)
        {
            if (pComponent == nullptr)
                pValues[i] = vDefault;
            if (cFaults++ == 0)
                iFirst = i;
        }
    }
    if (cFaults > 0)
        ReportEvaluationFaults(pszWhat, iFirst, cFaults);
    return cache.Values();
}

// ---- the attribute classes --------------------------------------------------------------------------------

// What every attribute class C of the module shares, for the interfaces I... it implements (in the order of
// its implementor entries): the core's attribute kind, registered with one implementor entry per interface.
// C provides:
//   static const SvxAttributeTable kTable;
//   static const SvxImplementorEntry kImplementors[sizeof... (I)];
//   optionally static void RegisterComponents (CvxModule*) / RemoveComponents () for the component
//   descriptions its registration makes (after its own entries / after removing them).
// Its entity constructor ends with LinkToEntity (); its copy constructor copies its own fields.
template <class C, class... I>
class TvxAttribute : public TvxAttributeKind<C, I...>
{
    using Kind = TvxAttributeKind<C, I...>;

public:
    // The description (owned by the module, which its step table passes), its properties, one implementor
    // entry per interface, then C's component descriptions.
    static void RegisterDescription(CvxModule* pModule = CvxModuleAttributes::pSingleton())
    {
        Kind::RegisterKind(pModule);
        C::RegisterComponents(pModule);
    }
    // The description, then each implementor entry (those that exist), then C's component descriptions.
    static void RemoveDescription()
    {
        Kind::RemoveKind();
        C::RemoveComponents();
    }
    static void RegisterComponents(CvxModule*) {}
    static void RemoveComponents() {}

protected:
    explicit TvxAttribute(CvxEntity* pEntity) : Kind(pEntity) {}
    // A copy is stamped, so that whatever it derives from its data is evaluated afresh.
    TvxAttribute(const TvxAttribute& a) : Kind(a) { this->Change(); }
};

// A list attribute: the component list of T that C keeps (IDs 1, the count, and 2, the components), with the
// dispatch and renumbering every list attribute shares. C says with kNullForBadIndex whether a read of an
// element outside the list hands out a null pointer (true) or leaves the value as it was.
template <class C, class T, class I>
class TvxComponentListAttribute : public TvxAttribute<C, I>
{
    using Base = TvxAttribute<C, I>;

public:
    static constexpr int32_t kPropCount = 1;
    static constexpr int32_t kPropList = 2;

    int32_t cComponents() const noexcept { return m_list.Count(); }
    T* const* papComponents() const noexcept { return m_list.Data(); }
    // Component i, or null.
    T* operator[](int32_t i) const noexcept { return m_list.At(i); }
    // The list setter: a new stamp, the old components deleted, duplicates of the given ones held.
    void SetpapComponents(const T* const* ap, int32_t n)
    {
        this->Change();
        m_list.Assign(ap, n);
    }
    // The same, taking over the given slots and their components.
    void AdoptComponents(CvxContiguousGranularArray<T*, 0>&& ap)
    {
        this->Change();
        m_list.Adopt(std::move(ap));
    }

    // 1 -> the count; 2 with -1 -> the count; 2 with an index inside -> a new stamp (the caller may change
    // the component through the pointer) and the component (a CvxAttributeComponent*, null for an empty
    // slot).
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        if (pPath[0] == kPropCount || (pPath[0] == kPropList && pPath[1] == -1))
        {
            pValue->SetInt(m_list.Count());
            return;
        }
        if (pPath[0] != kPropList)
        {
            this->CvxAttribute::GetPropertyValue(pPath, pValue);
            return;
        }
        if (static_cast<uint32_t>(pPath[1]) < static_cast<uint32_t>(m_list.Count()))
        {
            this->Change();
            pValue->SetPointer(static_cast<CvxAttributeComponent*>(m_list.At(pPath[1])));
        }
        else if (C::kNullForBadIndex)
            pValue->SetPointer(nullptr);
    }
    // A new stamp first. 1, or 2 with -1 -> the list resized (new slots empty); 2 with an index inside -> the
    // component there deleted and the given one (a CvxAttributeComponent*, owned by the list from now on)
    // held in its place. A component of another kind leaves the slot empty; it is owned all the same and
    // kept, unused, while the attribute lives (a reader goes on filling in what it handed over).
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        this->Change();
        if (pPath[0] == kPropCount || (pPath[0] == kPropList && pPath[1] == -1))
        {
            m_list.Resize(CheckedCount(value.Int(), pPath[0], Base::m_Type));
            return;
        }
        if (pPath[0] != kPropList)
        {
            this->CvxAttribute::SetPropertyValue(pPath, value);
            return;
        }
        if (static_cast<uint32_t>(pPath[1]) >= static_cast<uint32_t>(m_list.Count()))
            return;
        auto* pGiven = static_cast<CvxAttributeComponent*>(value.Pointer());
        T* pComponent = dynamic_cast<T*>(pGiven);
        if (pGiven != nullptr && pComponent == nullptr)
        {
            m_refused.Keep(pGiven);
            ReportWarning(CvxString(C::kTable.pszName) +
                          CvxString(": a component of another kind was refused"));
        }
        m_list.Replace(pPath[1], pComponent);
    }
    // A new stamp, the attribute part, then the components from the last to the first.
    void Renumber(const CvxRenumber& renumber) override
    {
        this->Change();
        this->CvxAttribute::Renumber(renumber);
        m_list.Renumber(renumber);
    }

protected:
    explicit TvxComponentListAttribute(CvxEntity* pEntity) : Base(pEntity) {}
    // With duplicates of an initial list.
    TvxComponentListAttribute(CvxEntity* pEntity, const T* const* ap, int32_t n) : Base(pEntity)
    {
        if (n > 0)
            SetpapComponents(ap, n);
    }
    TvxComponentListAttribute(const TvxComponentListAttribute&) = default;

    const CvxComponentList<T>& List() const noexcept { return m_list; }

private:
    CvxComponentList<T> m_list;
    CvxRefusedComponents m_refused;
};

// A plain vector array attribute: the CvxContiguousArray of CvxVector3D that C keeps (IDs 1, the count, and
// 2, the vectors). C::BadIndex (property ID, index) is called for an element index that is neither -1 nor
// inside the array; the base ignores such indices.
template <class C, class I>
class TvxVectorArrayAttribute : public TvxAttribute<C, I>
{
    using Base = TvxAttribute<C, I>;

public:
    static constexpr int32_t kPropCount = 1;
    static constexpr int32_t kPropArray = 2;

    const CvxContiguousArray<CvxVector3D>& avecValues() const noexcept { return m_avec; }
    int32_t cValues() const noexcept { return m_avec.Count(); }
    // Setters take a new stamp first. The count: the first elements kept, new ones (0, 0, 0).
    void SetcValues(int32_t n)
    {
        this->Change();
        Resize(CheckedCount(n, kPropCount, Base::m_Type));
    }
    void SetValues(const CvxVector3D* pavec, int32_t n)
    {
        this->Change();
        m_avec.SetCount(pavec != nullptr ? CheckedCount(n, kPropArray, Base::m_Type) : 0);
        for (int32_t i = 0; i < m_avec.Count(); ++i)
            m_avec.Data()[i] = pavec[i];
    }
    // Element i; nothing outside the array.
    void SetValue(int32_t i, const CvxVector3D& vec)
    {
        this->Change();
        if (CvxVector3D* p = m_avec.pAt(i))
            *p = vec;
    }

    static void BadIndex(int32_t, int32_t) {}

    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        if (pPath[0] == kPropCount || (pPath[0] == kPropArray && pPath[1] == -1))
        {
            pValue->SetInt(m_avec.Count());
            return;
        }
        if (pPath[0] != kPropArray)
        {
            this->CvxAttribute::GetPropertyValue(pPath, pValue);
            return;
        }
        if (const CvxVector3D* p = m_avec.pAt(pPath[1]))
            pValue->SetVector3D(*p);
        else
            C::BadIndex(pPath[0], pPath[1]);
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        this->Change();
        if (pPath[0] == kPropCount || (pPath[0] == kPropArray && pPath[1] == -1))
        {
            Resize(CheckedCount(value.Int(), pPath[0], Base::m_Type));
            return;
        }
        if (pPath[0] != kPropArray)
        {
            this->CvxAttribute::SetPropertyValue(pPath, value);
            return;
        }
        if (CvxVector3D* p = m_avec.pAt(pPath[1]))
            *p = value.Vector3D();
        else
            C::BadIndex(pPath[0], pPath[1]);
    }
    // The vectors at {2, -1}: the count checked as its write checks it, then every element, under one new
    // stamp.
    bool SetVectorArray(const int32_t* pPath, const CvxVector3D* pavec, int32_t c) override
    {
        if (pPath[0] != kPropArray)
            return false;
        this->Change();
        m_avec.SetCount(CheckedCount(c, pPath[0], Base::m_Type));
        std::copy_n(pavec, c, m_avec.Data());
        return true;
    }

protected:
    explicit TvxVectorArrayAttribute(CvxEntity* pEntity) : Base(pEntity) {}
    TvxVectorArrayAttribute(CvxEntity* pEntity, const CvxVector3D* pavec, int32_t n) : Base(pEntity)
    {
        if (n > 0)
            SetValues(pavec, n);
    }
    TvxVectorArrayAttribute(const TvxVectorArrayAttribute&) = default;

    CvxContiguousArray<CvxVector3D>& Values() noexcept { return m_avec; }

private:
    // Elements that reappear when the count grows again start at (0, 0, 0), not at what they held before.
    void Resize(int32_t n)
    {
        const int32_t cOld = m_avec.Count();
        m_avec.SetCount(n);
        for (int32_t i = cOld; i < n; ++i)
            m_avec.Data()[i] = CvxVector3D();
    }

    CvxContiguousArray<CvxVector3D> m_avec;
};

// ---- the component classes --------------------------------------------------------------------------------

// What every component class C on its abstract base B (CvxVertex, CvxNormal, CvxColorComponent) shares.
// C provides static const SvxComponentTable kTable; its rows' bindings answer the properties, and property
// IDs that no row binds are ignored.
template <class C, class B>
class TvxComponent : public B
{
public:
    static inline int32_t m_Type = 0;
    static int32_t TypeID() noexcept { return m_Type; }
    static void SetTypeID(int32_t id) noexcept { m_Type = id; }

    // The description's factory: a default-constructed component; null when memory runs out.
    static CvxAttributeComponent* Create()
    {
        try
        {
            return new C();
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }
    static void RegisterDescription(CvxModule* pModule = CvxModuleAttributes::pSingleton())
    {
        m_Type = RegisterComponentTable(C::kTable, &Create, pModule)->ID();
    }
    static void RemoveDescription() { RemoveComponentDescriptionAt(C::kTable.pszPath); }

    int32_t Type() const override { return m_Type; }
    B* Duplicate() const override { return new C(static_cast<const C&>(*this)); }

    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        C::kTable.index.Get(*this, pPath, pValue);
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        C::kTable.index.Set(*this, pPath, value);
    }
};

} // namespace Quillomere
