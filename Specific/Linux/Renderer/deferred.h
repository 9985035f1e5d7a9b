// A deferred list: polygons kept by value in one growable byte buffer, in nodes linked in drawing order by
// their depth keys, drawn at the end of an eye.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace Quillomere
{

class CvxMultiMaterial;

// The buffer starts with a head shaped like a node, whose link leads to the first node in drawing order. Then
// nodes in the order they were written, each followed by its records:
//   node:    link (signed 32-bit byte distance to the next node in drawing order, 0 at the end), record count
//            (32-bit), depth key (32-bit float);
//   polygon: point count, polygon flags, stride (32-bit each), material (a pointer), then point count x
//            stride bytes of points in the device's format.
// Links are offsets, so growing the buffer moves nothing the list holds.
class CvxDeferredList
{
public:
    static constexpr int32_t kInitialBytes = 20000;
    static constexpr int32_t kGrowthBytes = 65536;
    static constexpr int32_t kNodeBytes = 12;
    static constexpr int32_t kPolygonBytes = 12 + static_cast<int32_t>(sizeof(CvxMultiMaterial*));

    // A list without a buffer (nothing can be written until Allocate).
    CvxDeferredList() noexcept = default;
    CvxDeferredList(const CvxDeferredList&) = delete;
    CvxDeferredList& operator=(const CvxDeferredList&) = delete;
    ~CvxDeferredList();

    // A buffer of that many bytes (at least room for the head), the list empty; std::bad_alloc when there is
    // no memory.
    void Allocate(int32_t cBytes = kInitialBytes);
    void Free() noexcept;

    // Empties the list: the head leads nowhere and the cursor stands just after it.
    void Reset() noexcept;
    bool IsEmpty() const noexcept { return m_pBuffer == nullptr || Link(0) == 0; }
    int32_t cBytes() const noexcept { return m_cBytes; }
    int32_t Cursor() const noexcept { return m_iCursor; }

    // Makes room for that many bytes past the cursor, growing the buffer by kGrowthBytes at a time; false
    // (and the buffer as it was) when there is no memory or the size would pass 2^31 bytes.
    bool Reserve(int64_t cBytes) noexcept;
    // Writes an unlinked node with no records at the cursor and moves the cursor past it; its offset. The
    // caller has made room.
    int32_t OpenNode(float fKey) noexcept;
    // Writes a polygon record of node iNode at the cursor and moves the cursor past it and its points; the
    // address where its points go. The node must be the last one opened and the caller has made room for
    // kPolygonBytes + cPoints x cStride bytes.
    uint8_t* AddPolygon(int32_t iNode, int32_t cPoints, uint32_t fFlags, int32_t cStride,
                        CvxMultiMaterial* pMaterial) noexcept;

    int32_t cRecords(int32_t iNode) const noexcept { return static_cast<int32_t>(Read(iNode + 4)); }
    float Key(int32_t iNode) const noexcept;
    void SetKey(int32_t iNode, float fKey) noexcept;

    // Links the node into the drawing order: ascending before the first node whose key is greater, descending
    // before the first whose key is smaller, else last; nodes with equal keys keep the order they came in.
    // While every node goes in the same direction the place is found by binary search. The keys of linked
    // nodes are not to change.
    void Insert(int32_t iNode, bool fAscending);

    // Calls f (point count, flags, stride, material, points) for every record, node by node in drawing
    // order and in buffer order within a node.
    template <class F>
    void ForEachPolygon(F&& f) const
    {
        if (m_pBuffer == nullptr)
            return;
        for (int32_t iNode = Next(0); iNode != 0; iNode = Next(iNode))
        {
            int32_t iRecord = iNode + kNodeBytes;
            for (int32_t i = cRecords(iNode); i > 0; --i)
            {
                const int32_t cPoints = static_cast<int32_t>(Read(iRecord));
                const int32_t cStride = static_cast<int32_t>(Read(iRecord + 8));
                CvxMultiMaterial* pMaterial = nullptr;
                std::memcpy(&pMaterial, m_pBuffer + iRecord + 12, sizeof(pMaterial));
                const uint8_t* pPoints = m_pBuffer + iRecord + kPolygonBytes;
                f(cPoints, Read(iRecord + 4), cStride, pMaterial, pPoints);
                iRecord += kPolygonBytes + cPoints * cStride;
            }
        }
    }

    // The offset of the node after iNode in drawing order (the first for the head, 0), 0 at the end.
    int32_t Next(int32_t iNode) const noexcept
    {
        const int32_t iLink = static_cast<int32_t>(Read(iNode));
        return iLink != 0 ? iNode + iLink : 0;
    }

private:
    uint32_t Read(int32_t iOffset) const noexcept
    {
        uint32_t u;
        std::memcpy(&u, m_pBuffer + iOffset, sizeof(u));
        return u;
    }
    void Write(int32_t iOffset, uint32_t u) noexcept { std::memcpy(m_pBuffer + iOffset, &u, sizeof(u)); }
    int32_t Link(int32_t iNode) const noexcept { return static_cast<int32_t>(Read(iNode)); }
    void SetNext(int32_t iNode, int32_t iNext) noexcept
    {
        Write(iNode, static_cast<uint32_t>(iNext != 0 ? iNext - iNode : 0));
    }

    uint8_t* m_pBuffer = nullptr;
    int32_t m_cBytes = 0;
    int32_t m_iCursor = 0;
    // The linked nodes in drawing order, and the direction they were inserted in: 0 none yet, 1 ascending,
    // -1 descending, 2 both (the order is then not sorted by either, and places are found one by one).
    std::vector<int32_t> m_aiOrder;
    int32_t m_iDirection = 0;
};

} // namespace Quillomere
