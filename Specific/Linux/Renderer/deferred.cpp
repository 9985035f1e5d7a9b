// A deferred list: polygons kept by value in one growable byte buffer, in nodes linked in drawing order by
// their depth keys.
#include "Renderer/deferred.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace Quillomere
{

CvxDeferredList::~CvxDeferredList()
{
    Free();
}

void CvxDeferredList::Allocate(int32_t cBytes)
{
    Free();
    // Reset writes the 12-byte head without a size check, so a smaller request is raised to fit
    // it.
    if (cBytes < kNodeBytes)
        cBytes = kNodeBytes;
    m_pBuffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(cBytes)));
    if (m_pBuffer == nullptr)
        throw std::bad_alloc();
    m_cBytes = cBytes;
    Reset();
}

void CvxDeferredList::Free() noexcept
{
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
    m_cBytes = 0;
    m_iCursor = 0;
    m_aiOrder.clear();
    m_iDirection = 0;
}

void CvxDeferredList::Reset() noexcept
{
    if (m_pBuffer == nullptr)
        return;
    Write(0, 0);
    Write(4, 0);
    SetKey(0, 0.0f);
    // Nodes start after the head, so no node has offset 0. That lets 0 mean both the end of the
    // chain and, in the emit stage, no open node.
    m_iCursor = kNodeBytes;
    m_aiOrder.clear();
    m_iDirection = 0;
}

bool CvxDeferredList::Reserve(int64_t cBytes) noexcept
{
    if (m_pBuffer == nullptr || cBytes < 0)
        return false;
    const int64_t cNeeded = int64_t(m_iCursor) + cBytes;
    if (cNeeded <= m_cBytes)
        return true;
    // Rounded up to whole steps: with 20000 bytes, the cursor at 19990 and 100 asked for, 90 are
    // short, which makes one step and a buffer of 85536.
    const int64_t cSteps = (cNeeded - m_cBytes + kGrowthBytes - 1) / kGrowthBytes;
    const int64_t cNew = m_cBytes + cSteps * kGrowthBytes;
    if (cNew > INT32_MAX)
        return false;
    // A successful call may move the block, so addresses from an earlier AddPolygon are dead
    // afterwards. On failure the old block is untouched and still owned by m_pBuffer.
    auto* pNew = static_cast<uint8_t*>(std::realloc(m_pBuffer, static_cast<size_t>(cNew)));
    if (pNew == nullptr)
        return false;
    m_pBuffer = pNew;
    m_cBytes = static_cast<int32_t>(cNew);
    return true;
}

int32_t CvxDeferredList::OpenNode(float fKey) noexcept
{
    const int32_t iNode = m_iCursor;
    Write(iNode, 0);
    Write(iNode + 4, 0);
    SetKey(iNode, fKey);
    m_iCursor += kNodeBytes;
    return iNode;
}

uint8_t* CvxDeferredList::AddPolygon(int32_t iNode, int32_t cPoints, uint32_t fFlags, int32_t cStride,
                                     CvxMultiMaterial* pMaterial) noexcept
{
    const int32_t iRecord = m_iCursor;
    Write(iRecord, static_cast<uint32_t>(cPoints));
    Write(iRecord + 4, fFlags);
    Write(iRecord + 8, static_cast<uint32_t>(cStride));
    std::memcpy(m_pBuffer + iRecord + 12, &pMaterial, sizeof(pMaterial));
    // ForEachPolygon finds records by this count alone, reading on from the node's end, so a
    // record written after another node had been opened would be misread.
    Write(iNode + 4, Read(iNode + 4) + 1);
    m_iCursor = iRecord + kPolygonBytes + cPoints * cStride;
    return m_pBuffer + iRecord + kPolygonBytes;
}

float CvxDeferredList::Key(int32_t iNode) const noexcept
{
    float f;
    std::memcpy(&f, m_pBuffer + iNode + 8, sizeof(f));
    return f;
}

void CvxDeferredList::SetKey(int32_t iNode, float fKey) noexcept
{
    std::memcpy(m_pBuffer + iNode + 8, &fKey, sizeof(fKey));
}

void CvxDeferredList::Insert(int32_t iNode, bool fAscending)
{
    const float fKey = Key(iNode);
    const int32_t iDirection = fAscending ? 1 : -1;
    if (m_iDirection == 0)
        m_iDirection = iDirection;
    else if (m_iDirection != iDirection)
        m_iDirection = 2;
    // Whether the new node goes before a node of that key.
    auto goesBefore = [fAscending, fKey](float fOther) { return fAscending ? fOther > fKey : fOther < fKey; };
    size_t iAt;
    // The search needs m_aiOrder sorted in this direction. Equal keys are passed over: inserting 3
    // ascending into 1, 3, 3, 5 gives index 3, before the 5.
    if (m_iDirection == iDirection)
        iAt = static_cast<size_t>(std::upper_bound(m_aiOrder.begin(), m_aiOrder.end(), fKey,
                                                   [&](float, int32_t iOther)
                                                   { return goesBefore(Key(iOther)); }) -
                                  m_aiOrder.begin());
    else
    {
        iAt = 0;
        while (iAt < m_aiOrder.size() && !goesBefore(Key(m_aiOrder[iAt])))
            ++iAt;
    }
    // Both links are taken from m_aiOrder before the insertion below shifts its indices. At index
    // 0 the predecessor is the head, at offset 0.
    SetNext(iNode, iAt < m_aiOrder.size() ? m_aiOrder[iAt] : 0);
    SetNext(iAt > 0 ? m_aiOrder[iAt - 1] : 0, iNode);
    m_aiOrder.insert(m_aiOrder.begin() + static_cast<std::ptrdiff_t>(iAt), iNode);
}

} // namespace Quillomere
