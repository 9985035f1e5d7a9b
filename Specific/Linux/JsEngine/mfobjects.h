// The MF script objects: array-like values of the nine MF types whose elements are SF script objects. A free
// value owns its elements' values; a bound value is a live view of a field or eventOut of the Script node
// (every change is written into the event and sent once when the script's call returns); the pixel view of
// an SFImage (sfimage.h) is an MFInt32 over the image's pixel words.
#pragma once

#include "JsEngine/sfobjects.h"
#include "JsEngine/sftypes.h"

#include "VRMLNodes/vrmlevent.h"
#include "VRMLNodes/vrmlvalues.h"

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

namespace Quillomere
{

// IMFValue: length (dispid 1), toString (dispid 2).
extern const SvxDispInterface kMFValueInterface;

// The most elements an MF value may hold; a longer length or a later index is refused as an allocation
// failure rather than letting one script statement make millions of objects.
inline constexpr int32_t kMaxMFLength = 1 << 20;

// The length a script asked for, checked: XvxBadIndex below 0, an allocation failure above the cap.
int32_t CheckedMFLength(int64_t n);

// The element class of an MF value over the VRML value S, how an element object is made over a value source,
// and how a script value becomes one element value.
template <class S>
struct TvxMFElement
{
    using CvxSF = CvxSimpleSFType<S>;
    static constexpr bool kObject = false;
    static CvxSFTypeBase<S>* Create(std::unique_ptr<CvxVRMLValueBase<S>> pSource)
    {
        return CvxSF::Create(std::move(pSource));
    }
    static S Value(const CvxVariant& value) { return ValueFromVariant<S>(value); }
};

// The structured kinds: elements are the SF objects themselves.
template <class C>
struct TvxMFObjectElement
{
    using CvxSF = C;
    static constexpr bool kObject = true;
    static CvxSFTypeBase<typename C::CvxValue>*
    Create(std::unique_ptr<CvxVRMLValueBase<typename C::CvxValue>> pSource)
    {
        return C::CreateBound(std::move(pSource));
    }
    static typename C::CvxValue Value(const CvxVariant& value) { return ObjectFromVariant<C>(value)->Read(); }
};
template <>
struct TvxMFElement<SvxVRMLSFColor> : TvxMFObjectElement<CvxSFColor>
{
};
template <>
struct TvxMFElement<SvxVRMLSFVec2F> : TvxMFObjectElement<CvxSFVec2f>
{
};
template <>
struct TvxMFElement<SvxVRMLSFVec3F> : TvxMFObjectElement<CvxSFVec3f>
{
};
template <>
struct TvxMFElement<SvxVRMLSFRotation> : TvxMFObjectElement<CvxSFRotation>
{
};
template <>
struct TvxMFElement<SvxVRMLSFNode> : TvxMFObjectElement<CvxSFNode>
{
};

// A new element object holding a free value of its own.
template <class S>
CvxSFTypeBase<S>* NewFreeElement(S v)
{
    return TvxMFElement<S>::Create(std::make_unique<CvxConcreteVRMLValue<S>>(std::move(v)));
}

// The common part of the three kinds over the element value S: the element list (one reference held on each
// element object), length, toString and element access. Reading an element past the end is XvxBadIndex and
// never grows the value; writing one grows the value with default elements first.
// A free value or a pixel view is never bound to a global name: its value members answer evxUnexpected.
template <class S>
class CvxMFTypeBase : public CvxValueDispatch
{
public:
    using CvxElement = CvxSFTypeBase<S>;

    int32_t Length() const noexcept { return int32_t(m_apElements.size()); }
    CvxElement* Element(int32_t i) const noexcept { return m_apElements[size_t(i)]; }
    // n checked already.
    virtual void SetLength(int32_t n) = 0;
    // The value written into the element at an index below the length.
    virtual void AssignElement(int32_t i, const CvxVariant& value) = 0;

    // "[ " and the elements' texts separated by spaces, then " ]"; "[ ]" when empty.
    CvxString ToString()
    {
        CvxString str(u"[ ");
        for (CvxElement* p : m_apElements)
        {
            str += p->ToString();
            str += CvxString(u" ");
        }
        str += CvxString(u"]");
        return str;
    }

protected:
    CvxMFTypeBase() noexcept : CvxValueDispatch(&kMFValueInterface) {}
    // Releases the elements in index order; an element a script still holds keeps its source.
    ~CvxMFTypeBase() override
    {
        for (CvxElement* p : m_apElements)
            p->Release();
    }

    CvxVariant GetElement(uint32_t uIndex) override
    {
        if (uIndex >= m_apElements.size())
            throw XvxBadIndex();
        return m_apElements[uIndex]->AsVariant();
    }
    void SetElement(uint32_t uIndex, const CvxVariant& value) override
    {
        if (uIndex >= m_apElements.size())
            SetLength(CheckedMFLength(int64_t(uIndex) + 1));
        AssignElement(int32_t(uIndex), value);
    }
    CvxVariant OnMember(const SvxDispMember& member, uint16_t wKind,
                        std::span<const CvxVariant> aArgs) override
    {
        if (member.iDispId == 1)
        {
            if (wKind == evxDispatchPropertyGet)
                return CvxVariant::Long(Length());
            const int32_t cLength = CheckedMFLength(ConvertedVariant(aArgs[0], evxVtI4).AsLong());
            if (cLength != Length())
                SetLength(cLength);
            return CvxVariant();
        }
        if (member.iDispId == 2)
        {
            const CvxString str = ToString();
            return CvxVariant::String(std::u16string_view(str.String(), size_t(str.Length())));
        }
        throw XvxMemberNotFound();
    }

    // Takes the caller's reference.
    void Append(CvxElement* p)
    {
        try
        {
            m_apElements.push_back(p);
        }
        catch (...)
        {
            p->Release();
            throw;
        }
    }
    // Drops the elements from n on, in index order; detached first when their source lives elsewhere, so
    // that a script that keeps one keeps its last value.
    void DropFrom(int32_t n, bool fDetach)
    {
        for (size_t i = size_t(n); i < m_apElements.size(); ++i)
        {
            if (fDetach)
                m_apElements[i]->Holder().Detach();
            m_apElements[i]->Release();
        }
        m_apElements.resize(size_t(n));
    }
    // Replaces the element, whose reference the list holds.
    void Replace(int32_t i, CvxElement* p)
    {
        CvxElement*& pSlot = m_apElements[size_t(i)];
        pSlot->Release();
        pSlot = p;
    }

    std::vector<CvxElement*> m_apElements;
};

// A free MF value: made by the constructors, received as an eventIn's argument, or by the Browser.
template <class S>
class CvxConcreteMFType final : public CvxMFTypeBase<S>
{
    using Traits = TvxMFElement<S>;

public:
    // A new empty value with one reference for the caller.
    static CvxConcreteMFType* Create()
    {
        auto* p = new CvxConcreteMFType();
        p->AddRef();
        return p;
    }
    // From new's arguments, one element each: the numbers and strings converted, the objects themselves.
    static CvxConcreteMFType* Construct(const SvxDispParams& params)
    {
        CvxComPtr<CvxConcreteMFType> p(Create());
        p->Release();
        CheckedMFLength(int64_t(params.aArgs.size()));
        for (size_t i = 0; i < params.aArgs.size(); ++i)
            p->Append(p->NewElement(*params.Arg(i)));
        p->AddRef();
        return p.Get();
    }
    // Enters an element made elsewhere, taking the caller's reference.
    void AppendElement(CvxSFTypeBase<S>* pElement) { this->Append(pElement); }

    void SetLength(int32_t n) override
    {
        if (n < this->Length())
            return this->DropFrom(n, false);
        this->m_apElements.reserve(size_t(n));
        while (this->Length() < n)
            this->Append(NewFreeElement(S()));
    }
    // The new element is made before the old one goes, so a value that does not convert changes nothing.
    void AssignElement(int32_t i, const CvxVariant& value) override { this->Replace(i, NewElement(value)); }

private:
    CvxConcreteMFType() = default;

    // A number or string converted into a free element of its own; an object of the element class is the
    // element itself, shared with every other holder of it.
    CvxSFTypeBase<S>* NewElement(const CvxVariant& value)
    {
        if constexpr (Traits::kObject)
        {
            auto* p = ObjectFromVariant<typename Traits::CvxSF>(value);
            p->AddRef();
            return p;
        }
        else
            return NewFreeElement(Traits::Value(value));
    }
};

// An MF value bound to a field or eventOut of the Script node (which outlives it): element i reads and
// writes index i of the event's own array, and every change sets the event for the script's call to send.
template <class S>
class CvxEventMFType final : public CvxMFTypeBase<S>
{
    using Traits = TvxMFElement<S>;

public:
    // A new object with one reference for the caller, its elements those of the event's value now.
    static CvxEventMFType* Create(CvxVRMLEvent* pEvent)
    {
        CvxComPtr<CvxEventMFType> p(new CvxEventMFType(pEvent));
        const int32_t cElements = p->EventArray().Count();
        p->m_apElements.reserve(size_t(cElements));
        for (int32_t i = 0; i < cElements; ++i)
            p->Append(p->NewBoundElement(i));
        p->AddRef();
        return p.Get();
    }

    // Assigning another MF value of the element type copies its every element into the event.
    EvxDispResult SetValue(const CvxVariant& value) override
    {
        const CvxComPtr<CvxMFTypeBase<S>> pSource(ObjectFromVariant<CvxMFTypeBase<S>>(value));
        if (pSource->Length() != this->Length())
            SetLength(pSource->Length());
        else
        {
            CvxVRMLMFValue<S> array = EventArray();
            SetEvent(array);
        }
        for (int32_t i = 0; i < pSource->Length(); ++i)
            AssignElement(i, pSource->Element(i)->AsVariant());
        return evxDispOk;
    }
    EvxDispResult GetValue(CvxVariant& value) override
    {
        value = CvxVariant::Dispatch(static_cast<IvxDispatch*>(this));
        return evxDispOk;
    }

    void SetLength(int32_t n) override
    {
        CvxVRMLMFValue<S> array = EventArray();
        CvxObjectDynArray<S>& a = *array.pObject();
        const int32_t cOld = this->Length();
        if (n > cOld)
        {
            this->m_apElements.reserve(size_t(n));
            a.SetCount(n);
            // Storage past the old count may still hold earlier elements: every new index gets a default.
            for (int32_t i = cOld; i < n; ++i)
                a.Data()[i] = S();
            for (int32_t i = cOld; i < n; ++i)
                this->Append(NewBoundElement(i));
        }
        else
        {
            this->DropFrom(n, true);
            a.SetCount(n);
        }
        SetEvent(array);
    }
    // Converted first; a value of the wrong kind leaves the element and the event as they were.
    void AssignElement(int32_t i, const CvxVariant& value) override
    {
        S v = Traits::Value(value);
        this->Element(i)->Holder().Set(std::move(v));
    }

private:
    explicit CvxEventMFType(CvxVRMLEvent* pEvent) noexcept : m_pEvent(pEvent) {}

    // The event's own array, shared; an event without one is given a new empty one.
    CvxVRMLMFValue<S> EventArray()
    {
        CvxVRMLMFValue<S> array(kVRMLNoValue);
        m_pEvent->GetValue(&array, 4);
        if (array.pObject() == nullptr)
            array = CvxVRMLMFValue<S>();
        return array;
    }
    void SetEvent(CvxVRMLMFValue<S>& array)
    {
        m_pEvent->SetValue(&array, 4, ScriptEventTime(), ScriptEventWorld(), 0, 1);
    }
    CvxSFTypeBase<S>* NewBoundElement(int32_t i)
    {
        return Traits::Create(std::make_unique<CvxArrayElementVRMLValue<S>>(m_pEvent, i));
    }

    CvxVRMLEvent* m_pEvent;
};

// The converters of an MF type (converters.cpp registers them): the bound object of a field or eventOut, an
// event's value as a new free MF value sharing nothing with the event, and an MF value written into an event
// as a new array of copies.
template <class S>
IvxDispatch* MakeBoundMF(CvxVRMLEvent* pEvent)
{
    return CvxEventMFType<S>::Create(pEvent);
}

template <class S>
CvxVariant GetMFEventVariant(CvxVRMLEvent* pEvent)
{
    CvxVRMLMFValue<S> array(kVRMLNoValue);
    pEvent->GetValue(&array, 4);
    CvxComPtr<CvxConcreteMFType<S>> p(CvxConcreteMFType<S>::Create());
    p->Release();
    for (int32_t i = 0; i < array.Count(); ++i)
    {
        S v = CloneVRMLValue(array.pObject()->Data()[i]);
        if constexpr (TvxVRMLType<S>::kShared)
            if (v.pObject() == nullptr)
                v = S();
        p->AppendElement(NewFreeElement(std::move(v)));
    }
    return CvxVariant::Dispatch(static_cast<IvxDispatch*>(p.Get()));
}

// The event receives an array of its own with copies of the elements: a later change of an element object
// the script keeps does not reach into a value the event model has already handed on.
template <class S>
void SetMFEventVariant(CvxVRMLEvent* pEvent, const CvxVariant& value)
{
    const CvxComPtr<CvxMFTypeBase<S>> pSource(ObjectFromVariant<CvxMFTypeBase<S>>(value));
    CvxVRMLMFValue<S> array;
    CvxObjectDynArray<S>& a = *array.pObject();
    a.SetCount(pSource->Length());
    for (int32_t i = 0; i < pSource->Length(); ++i)
    {
        S v = CloneVRMLValue(pSource->Element(i)->Holder().Get());
        if constexpr (TvxVRMLType<S>::kShared)
            if (v.pObject() == nullptr)
                v = S();
        a.Data()[i] = std::move(v);
    }
    pEvent->SetValue(&array, 4, ScriptEventTime(), ScriptEventWorld(), 0, 1);
}

} // namespace Quillomere
