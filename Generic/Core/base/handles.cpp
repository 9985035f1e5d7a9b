// The object-handle table: reference-counted integer handles to shared objects, and the shared value classes.
#include "Core/base/handles.h"

#include "Core/base/locks.h"

#include <new>

namespace Quillomere
{

namespace
{

// The table, its free list and its lock. Slots live in blocks of 32 that never move, so a slot reference
// stays valid while an object's destructor grows the table underneath it.
struct SvxHandleTable
{
    CvxDynArray<SvxObjectHandleStorage, 5> m_apObjects;
    // Slots handed out so far, slot 0 included: the next slot never used. The block array may hold more
    // (it grows in large steps, since growing it copies its table of blocks); those slots read as never used.
    int32_t m_cSlots = 0;
    int32_t m_iFirstFree = 0;
    // Counts DestroyAllHandles, so that a release whose object's destructor emptied the table leaves alone
    // the slot it started from.
    uint32_t m_uEmptied = 0;
    // Re-entrant: deleting an object at its last release runs its destructor, which releases the handles it
    // holds, while the lock is held. This is the innermost lock of the system; nothing is called under it but
    // the destructors of the objects it deletes.
    CvxCriticalSection m_critThreadLock;

    // A slot that has been handed out (in use or free), or null for 0, a negative number or one beyond them.
    SvxObjectHandleStorage* pSlot(int32_t iHandle) noexcept
    {
        if (iHandle <= 0 || iHandle >= m_cSlots)
            return nullptr;
        return m_apObjects.pAt(iHandle);
    }
    SvxObjectHandleStorage* pSlotInUse(int32_t iHandle) noexcept
    {
        SvxObjectHandleStorage* pStorage = pSlot(iHandle);
        return pStorage != nullptr && pStorage->m_cReferences >= 1 ? pStorage : nullptr;
    }

    // Makes slots 0 .. cSlots - 1 addressable. The block array adds one block of slots at a time and doubles
    // only its small table of blocks, so the slots made are never more than a block beyond those handed out
    // (doubling the slots themselves left up to half of a large table zeroed and unused).
    void Reserve(int32_t cSlots)
    {
        if (cSlots > m_apObjects.Count())
            m_apObjects.SetCount(cSlots);
    }
};

SvxHandleTable& Table()
{
    // Never destroyed: objects of any library may still release handles while the process exits, after the
    // core's own statics would have gone.
    static SvxHandleTable* const s_pTable = new SvxHandleTable();
    return *s_pTable;
}

} // namespace

CvxObjectHandleBase::CvxObjectHandleBase(CvxObject* pObject) : m_iHandle(AssignNewHandle(pObject)) {}

CvxObjectHandleBase::CvxObjectHandleBase(const CvxObjectHandleBase& h)
    : m_iHandle(ReferenceHandle(h.m_iHandle))
{
}

CvxObjectHandleBase& CvxObjectHandleBase::operator=(CvxObjectHandleBase&& h) noexcept
{
    if (this != &h)
    {
        const int32_t iOld = m_iHandle;
        m_iHandle = h.Release();
        if (iOld != 0)
            DestroyHandle(iOld);
    }
    return *this;
}

CvxObject* CvxObjectHandleBase::GetPointer() const
{
    if (m_iHandle == 0)
        return nullptr;
    SvxHandleTable& table = Table();
    CvxEnterCriticalSection lock(&table.m_critThreadLock);
    const SvxObjectHandleStorage* pStorage = table.pSlotInUse(m_iHandle);
    return pStorage != nullptr ? pStorage->m_pObject : nullptr;
}

void CvxObjectHandleBase::GetPointers(const CvxObjectHandleBase* pHandles, int32_t cHandles,
                                      CvxObject** apObjects)
{
    SvxHandleTable& table = Table();
    CvxEnterCriticalSection lock(&table.m_critThreadLock);
    for (int32_t i = 0; i < cHandles; ++i)
    {
        const int32_t iHandle = pHandles[i].m_iHandle;
        const SvxObjectHandleStorage* pStorage = iHandle != 0 ? table.pSlotInUse(iHandle) : nullptr;
        apObjects[i] = pStorage != nullptr ? pStorage->m_pObject : nullptr;
    }
}

void CvxObjectHandleBase::Reset(int32_t iHandle)
{
    const int32_t iOld = m_iHandle;
    m_iHandle = iHandle;
    if (iOld != 0)
        DestroyHandle(iOld);
}

void CvxObjectHandleBase::Reset(CvxObject* pObject)
{
    SvxHandleTable& table = Table();
    CvxEnterCriticalSection lock(&table.m_critThreadLock);
    // Handing the handle the object it already names would delete the object and then store it again.
    if (pObject != nullptr)
        if (const SvxObjectHandleStorage* pStorage = table.pSlotInUse(m_iHandle))
            if (pStorage->m_pObject == pObject)
                return;
    // The old slot goes onto the free list first, so the new object may reuse it.
    const int32_t iOld = m_iHandle;
    m_iHandle = 0;
    if (iOld != 0)
        DestroyHandle(iOld);
    m_iHandle = AssignNewHandle(pObject);
}

void CvxObjectHandleBase::Reset(const CvxObjectHandleBase& h)
{
    CvxEnterCriticalSection lock(&Table().m_critThreadLock);
    // The other number is read and referenced before anything is released: releasing the old object may
    // destroy the very handle h refers to.
    const int32_t iNew = ReferenceHandle(h.m_iHandle);
    const int32_t iOld = m_iHandle;
    m_iHandle = iNew;
    if (iOld != 0)
        DestroyHandle(iOld);
}

CvxObjectHandleBase CvxObjectHandleBase::Share(const CvxObjectHandleBase& hSlot)
{
    CvxEnterCriticalSection lock(&Table().m_critThreadLock);
    return CvxObjectHandleBase(ReferenceHandle(hSlot.m_iHandle));
}

void CvxObjectHandleBase::RegisterAdditionalCopy()
{
    ReferenceHandle(m_iHandle);
}

void CvxObjectHandleBase::RemoveAdditionalCopy()
{
    DestroyHandle(m_iHandle);
}

void CvxObjectHandleBase::Initialise()
{
    SvxHandleTable& table = Table();
    CvxEnterCriticalSection lock(&table.m_critThreadLock);
    table.Reserve(1);
    table.m_apObjects[0] = SvxObjectHandleStorage{nullptr, 0, 0};
    if (table.m_cSlots < 1)
        table.m_cSlots = 1;
}

void CvxObjectHandleBase::DestroyAllHandles()
{
    SvxHandleTable& table = Table();
    CvxEnterCriticalSection lock(&table.m_critThreadLock);
    // From the last slot down; a destructor may release handles of slots not yet visited, which then leave
    // the loop's view as free slots.
    for (int32_t i = table.m_cSlots - 1; i >= 1; --i)
    {
        SvxObjectHandleStorage* pStorage = table.pSlotInUse(i);
        if (pStorage == nullptr)
            continue;
        CvxObject* pObject = pStorage->m_pObject;
        *pStorage = SvxObjectHandleStorage{nullptr, 0, 0};
        delete pObject;
    }
    table.m_apObjects.SetCount(1);
    table.m_apObjects[0] = SvxObjectHandleStorage{nullptr, 0, 0};
    table.m_cSlots = 1;
    table.m_iFirstFree = 0;
    ++table.m_uEmptied;
}

int32_t CvxObjectHandleBase::ReferenceCount(int32_t iHandle)
{
    SvxHandleTable& table = Table();
    CvxEnterCriticalSection lock(&table.m_critThreadLock);
    const SvxObjectHandleStorage* pStorage = table.pSlotInUse(iHandle);
    return pStorage != nullptr ? pStorage->m_cReferences : 0;
}

int32_t CvxObjectHandleBase::NumSlots()
{
    SvxHandleTable& table = Table();
    CvxEnterCriticalSection lock(&table.m_critThreadLock);
    return table.m_cSlots;
}

int32_t CvxObjectHandleBase::AssignNewHandle(CvxObject* pObject)
{
    SvxHandleTable& table = Table();
    CvxEnterCriticalSection lock(&table.m_critThreadLock);
    int32_t iHandle = table.m_iFirstFree;
    // Last freed, first reused.
    SvxObjectHandleStorage* pStorage = table.pSlot(iHandle);
    if (pStorage != nullptr)
    {
        table.m_iFirstFree = static_cast<int32_t>(pStorage->m_iNextFree);
    }
    else
    {
        iHandle = table.m_cSlots == 0 ? 1 : table.m_cSlots;
        try
        {
            if (iHandle == INT32_MAX)
                throw std::bad_alloc();
            table.Reserve(iHandle + 1);
        }
        catch (...)
        {
            delete pObject;
            throw;
        }
        table.m_cSlots = iHandle + 1;
        pStorage = table.pSlot(iHandle);
    }
    *pStorage = SvxObjectHandleStorage{pObject, 1, 0};
    return iHandle;
}

void CvxObjectHandleBase::DestroyHandle(int32_t iHandle)
{
    if (iHandle == 0)
        return;
    SvxHandleTable& table = Table();
    CvxEnterCriticalSection lock(&table.m_critThreadLock);
    SvxObjectHandleStorage* pStorage = table.pSlotInUse(iHandle);
    // A free slot or a number beyond the table: a release too many, which must not corrupt the free list.
    if (pStorage == nullptr)
        return;
    if (--pStorage->m_cReferences >= 1)
        return;
    if (pStorage->m_fPinned)
    {
        pStorage->m_cReferences = 1;
        return;
    }
    CvxObject* pObject = pStorage->m_pObject;
    pStorage->m_pObject = nullptr;
    pStorage->m_cReferences = 0;
    const uint32_t uEmptied = table.m_uEmptied;
    // Re-enters the lock for the handles the object holds. Until it returns the slot is neither in use nor on
    // the free list, so nothing it does can reach this slot.
    delete pObject;
    // Looked up again, and not linked when a destructor emptied the whole table meanwhile.
    pStorage = table.pSlot(iHandle);
    if (pStorage != nullptr && uEmptied == table.m_uEmptied)
    {
        pStorage->m_iNextFree = static_cast<uint32_t>(table.m_iFirstFree);
        table.m_iFirstFree = iHandle;
    }
}

void CvxObjectHandleBase::Pin(int32_t iHandle)
{
    SvxHandleTable& table = Table();
    CvxEnterCriticalSection lock(&table.m_critThreadLock);
    if (SvxObjectHandleStorage* pStorage = table.pSlotInUse(iHandle))
        pStorage->m_fPinned = 1;
}

void CvxObjectHandleBase::Unpin(int32_t iHandle)
{
    SvxHandleTable& table = Table();
    CvxEnterCriticalSection lock(&table.m_critThreadLock);
    if (SvxObjectHandleStorage* pStorage = table.pSlotInUse(iHandle))
        pStorage->m_fPinned = 0;
}

int32_t CvxObjectHandleBase::ReferenceHandle(int32_t iHandle)
{
    if (iHandle == 0)
        return 0;
    SvxHandleTable& table = Table();
    CvxEnterCriticalSection lock(&table.m_critThreadLock);
    SvxObjectHandleStorage* pStorage = table.pSlotInUse(iHandle);
    if (pStorage == nullptr)
        return 0;
    ++pStorage->m_cReferences;
    return iHandle;
}

CvxObjectString::~CvxObjectString() = default;
CvxObjectVector2D::~CvxObjectVector2D() = default;
CvxObjectVector::~CvxObjectVector() = default;
CvxObjectMatrix::~CvxObjectMatrix() = default;
CvxObjectColor::~CvxObjectColor() = default;

CvxObjectStructBase::CvxObjectStructBase(int32_t cSize)
    : m_pData(new unsigned char[cSize > 0 ? cSize : 1]()), m_cSize(cSize > 0 ? cSize : 0)
{
}

CvxObjectStructBase::~CvxObjectStructBase()
{
    delete[] m_pData;
}

} // namespace Quillomere
