// The root of every automation object: interfaces asked for by identifier, and lifetime by reference count.
// CvxComPtr holds one reference; CvxComObject counts references from 0 (the creator takes the first) with
// atomic operations and deletes the object when the last one goes.
#pragma once

#include "Automation/classid.h"
#include "Automation/hresult.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace Quillomere
{

// Identifiers of our own choosing for the two root interfaces.
inline constexpr SvxClassId kIidUnknown{
    {0x5B, 0x1E, 0x7A, 0x10, 0x3C, 0x2D, 0x4E, 0x61, 0x9A, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
inline constexpr SvxClassId kIidDispatch{
    {0x5B, 0x1E, 0x7A, 0x10, 0x3C, 0x2D, 0x4E, 0x61, 0x9A, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

class IvxUnknown
{
public:
    // The object as the interface of that identifier, with a reference taken for the caller; evxNoInterface
    // and null when it has no such interface.
    virtual EvxDispResult QueryInterface(const SvxClassId& iid, void** ppv) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    // Objects go with their last reference, never by delete through an interface.
    ~IvxUnknown() = default;
};

template <typename T>
class CvxComPtr
{
public:
    CvxComPtr() noexcept = default;
    CvxComPtr(T* p) noexcept : m_p(p) // NOLINT: a pointer converts as automation code expects
    {
        if (m_p)
            m_p->AddRef();
    }
    CvxComPtr(const CvxComPtr& o) noexcept : CvxComPtr(o.m_p) {}
    CvxComPtr(CvxComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    CvxComPtr& operator=(CvxComPtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~CvxComPtr()
    {
        if (m_p)
            m_p->Release();
    }

    T* Get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    friend bool operator==(const CvxComPtr& a, const CvxComPtr& b) noexcept { return a.m_p == b.m_p; }

private:
    T* m_p = nullptr;
};

// The reference count of an object over its interface Base (an interface derived from IvxUnknown).
template <typename Base>
class CvxComObject : public Base
{
public:
    uint32_t AddRef() override { return m_cRef.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() override
    {
        const uint32_t c = m_cRef.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (c == 0)
            delete this;
        return c;
    }

protected:
    CvxComObject() = default;
    virtual ~CvxComObject() = default;

private:
    std::atomic<uint32_t> m_cRef{0};
};

} // namespace Quillomere
