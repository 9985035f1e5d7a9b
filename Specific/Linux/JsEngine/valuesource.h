// Value sources: where the VRML value of one script object lives. A free value of its own, a field or event
// of the Script node (read from the event, written into it for the browser to send when the script's call
// returns), or one element of an event's MF value. The holder owns the source of one script object.
#pragma once

#include "VRMLNodes/browser.h"
#include "VRMLNodes/vrmlevent.h"
#include "VRMLNodes/vrmlvalues.h"

#include <cstdint>
#include <memory>

namespace Quillomere
{

// The event time and world of a script's write: the browser's current event time and browsing world (0 and
// none without a browser).
double ScriptEventTime() noexcept;
CvxWorld* ScriptEventWorld() noexcept;

// A private copy of a shared value: a new object equal to the value's (an image shares its pixel array); a
// plain value as it is. The null handle stays null.
template <class T>
T CloneVRMLValue(const T& v)
{
    if constexpr (TvxVRMLType<T>::kShared)
        return v.Copy();
    else
        return v;
}

// The abstract source. For the shared kinds every Get result is a handle of its own (the caller's reference)
// and Set takes the argument's: the handle's copy and destruction count the references.
template <class T>
class CvxVRMLValueBase
{
public:
    virtual ~CvxVRMLValueBase() = default;
    virtual T Get() = 0;
    virtual void Set(T v) = 0;
};

// A free value. Set shares the argument's object: it is not a copy.
template <class T>
class CvxConcreteVRMLValue final : public CvxVRMLValueBase<T>
{
public:
    explicit CvxConcreteVRMLValue(T v) : m_value(std::move(v)) {}
    T Get() override { return m_value; }
    void Set(T v) override { m_value = std::move(v); }

private:
    T m_value;
};

// A field or event of the Script node, which outlives the script objects bound to it.
template <class T>
class CvxEventVRMLValue final : public CvxVRMLValueBase<T>
{
public:
    explicit CvxEventVRMLValue(CvxVRMLEvent* pEvent) noexcept : m_pEvent(pEvent) {}
    // The event's own object for a shared kind: a change made to it in place changes the event's value.
    T Get() override
    {
        T v{};
        m_pEvent->GetValue(&v, VRMLValueSize(TvxVRMLType<T>::kType));
        return v;
    }
    // The event receives a copy of its own, listed to be sent when the script's call returns; the event's
    // time rules decide whether it takes it.
    void Set(T v) override
    {
        T clone = CloneVRMLValue(v);
        m_pEvent->SetValue(&clone, VRMLValueSize(TvxVRMLType<T>::kType), ScriptEventTime(),
                           ScriptEventWorld(), 0, 1);
    }

private:
    CvxVRMLEvent* m_pEvent;
};

// Element i of the MF value of an event of the Script node. An element past the array's end grows the array
// (with default elements) before it is read or written; a write changes the event's array in place and lists
// the event to be sent.
template <class T>
class CvxArrayElementVRMLValue final : public CvxVRMLValueBase<T>
{
public:
    CvxArrayElementVRMLValue(CvxVRMLEvent* pEvent, int32_t iIndex) noexcept
        : m_pEvent(pEvent), m_iIndex(iIndex)
    {
    }
    T Get() override
    {
        CvxVRMLMFValue<T> array;
        T& element = Element(array);
        return element;
    }
    void Set(T v) override
    {
        CvxVRMLMFValue<T> array;
        Element(array) = CloneVRMLValue(v);
        m_pEvent->SetValue(&array, 4, ScriptEventTime(), ScriptEventWorld(), 0, 1);
    }

private:
    T& Element(CvxVRMLMFValue<T>& array)
    {
        // The event's own array, shared rather than copied, so that a write changes it in place.
        m_pEvent->GetValue(&array, 4);
        if (array.pObject() == nullptr)
            array = CvxVRMLMFValue<T>();
        CvxObjectDynArray<T>& a = *array.pObject();
        if (m_iIndex >= a.Count())
            a.SetCount(m_iIndex + 1);
        return a.Data()[m_iIndex];
    }

    CvxVRMLEvent* m_pEvent;
    int32_t m_iIndex;
};

// The source of one script object, installed once right after the object is made.
template <class T>
class CvxVRMLValueHolder
{
public:
    virtual ~CvxVRMLValueHolder() = default;

    T Get() const { return m_pSource->Get(); }
    void Set(T v) { m_pSource->Set(std::move(v)); }
    // A free value sharing the value's object; only on a holder that has no source yet.
    void SetFreeValue(T v) { m_pSource = std::make_unique<CvxConcreteVRMLValue<T>>(std::move(v)); }
    void SetSource(std::unique_ptr<CvxVRMLValueBase<T>> pSource) noexcept { m_pSource = std::move(pSource); }
    // The value last read becomes a free value that no longer follows its event.
    void Detach()
    {
        auto pFree = std::make_unique<CvxConcreteVRMLValue<T>>(m_pSource->Get());
        m_pSource = std::move(pFree);
    }
    bool HasSource() const noexcept { return m_pSource != nullptr; }

private:
    std::unique_ptr<CvxVRMLValueBase<T>> m_pSource;
};

} // namespace Quillomere
