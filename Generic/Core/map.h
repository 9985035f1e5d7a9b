// The hash map CvxMap: 2^B inline buckets, each a list of CvxPair nodes; and the PairHashValue functions.
#pragma once

#include "Core/list.h"

#include <bit>
#include <cstdint>

namespace Quillomere
{

// Hash values of map keys; the bucket is the value's low bits. (The string overload lives with the strings.)
inline int32_t PairHashValue(int32_t i) noexcept
{
    return i;
}
inline int32_t PairHashValue(uint32_t u) noexcept
{
    return static_cast<int32_t>(u);
}
// The address shifted right by 3 as a signed value: heap blocks are 8-aligned, so the low bits carry no
// spread.
template <class T>
inline int32_t PairHashValue(T* p) noexcept
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(p) >> 3);
}
// The 32 bits of the float.
inline int32_t PairHashValue(float f) noexcept
{
    return std::bit_cast<int32_t>(f);
}

// One key-value entry of a map bucket.
template <class K, class V>
class CvxPair : public CvxListNode
{
public:
    CvxPair(const K& key, const V& value) : m_key(key), m_value(value) {}

    const K& Key() const noexcept { return m_key; }
    V& Value() noexcept { return m_value; }
    const V& Value() const noexcept { return m_value; }
    void SetValue(const V& value) { m_value = value; }

private:
    K m_key;
    V m_value;
};

// A map from K to V over 2^B buckets stored inline. A key goes to bucket PairHashValue(key) AND (2^B - 1);
// a bucket keeps its pairs in insertion order and is searched from its first pair with K's operator==.
// The map owns its pairs: deleting it deletes them all.
template <class K, class V, int32_t B>
class CvxMap
{
    static_assert(B >= 0 && B <= 20, "bucket bits out of range");

public:
    using Pair = CvxPair<K, V>;
    static constexpr int32_t kBuckets = int32_t(1) << B;

    CvxMap() = default;
    CvxMap(const CvxMap&) = delete;
    CvxMap& operator=(const CvxMap&) = delete;
    ~CvxMap() = default;

    static int32_t BucketOf(const K& key)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(PairHashValue(key)) & uint32_t(kBuckets - 1));
    }

    // Replaces the value of the pair with an equal key, or appends a new pair to the key's bucket.
    Pair* Add(const K& key, const V& value)
    {
        CvxList<Pair>& bucket = m_aBuckets[BucketOf(key)];
        if (Pair* p = FindIn(bucket, key))
        {
            p->SetValue(value);
            return p;
        }
        Pair* p = new Pair(key, value);
        bucket.LinkLast(p);
        return p;
    }
    // The pair with an equal key, or null.
    Pair* Find(const K& key) const { return FindIn(m_aBuckets[BucketOf(key)], key); }
    // Deletes the pair with an equal key; nothing when there is none.
    void Remove(const K& key) { delete Find(key); }
    // Deletes every pair.
    void RemoveAll() noexcept
    {
        for (CvxList<Pair>& bucket : m_aBuckets)
            bucket.DeleteAll();
    }

    const CvxList<Pair>& Bucket(int32_t i) const
    {
        return m_aBuckets[static_cast<uint32_t>(i) & (kBuckets - 1)];
    }

private:
    static Pair* FindIn(const CvxList<Pair>& bucket, const K& key)
    {
        for (Pair* p = bucket.First(); p != nullptr; p = static_cast<Pair*>(p->Next()))
            if (p->Key() == key)
                return p;
        return nullptr;
    }

    CvxList<Pair> m_aBuckets[kBuckets];
};

} // namespace Quillomere
