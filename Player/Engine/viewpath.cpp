// Viewpoint path playback: each frame the camera of a window whose viewpoint belongs to an object moves one
// point along the viewpoint's path, its position and view taken from the path and the keys placed on it.
#include "Engine/Maths/angles.h"
#include "Engine/collision.h"
#include "Engine/motion.h"

#include <cstring>

namespace Quillomere
{

// Finds entry n by walking the root's viewpoint list, as entries vary in length and each begins
// with its own. Gives a null address and cb 0 when n is negative, past the end, or behind a
// malformed entry.
EAddr ViewpointEntry(const EngineState& state, int32_t n, uint32_t& cb)
{
    cb = 0;
    const uint8_t* pbList = WholeObjectRecord(state, 0, kSubViewpoints, 4);
    if (!pbList || n < 0)
        return kNullAddr;
    // The length counts the 4-byte chunk header, which is why the entries start at 4. With a
    // length of 44 and two entries of 20 bytes, entry 1 is at 24 and the walk stops at 44.
    const uint32_t cbList = LoadU16(pbList + 2);
    uint32_t off = 4;
    for (int32_t i = 0; off + 2 <= cbList; ++i)
    {
        const uint32_t cbEntry = LoadU16(pbList + off);
        // A length below 2 does not even cover its own word, and one that runs past the list would
        // hand the caller bytes of something else. Either ends the search, since later entries can
        // no longer be located.
        if (cbEntry < 2 || off + cbEntry > cbList)
            return kNullAddr;
        if (i == n)
        {
            cb = cbEntry;
            return state.SubRecord(0, kSubViewpoints) + off;
        }
        off += cbEntry;
    }
    return kNullAddr;
}

int32_t ViewpointObject(const EngineState& state, int32_t n)
{
    uint32_t cb = 0;
    const EAddr entry = ViewpointEntry(state, n, cb);
    // -1 stands for a missing or too short entry. The stored word is signed and may be negative
    // itself, so callers test for >= 0 and not for -1.
    return entry && cb >= 4 ? LoadI16(state.arena.Host(entry) + ViewpointField::kObject) : -1;
}

namespace
{
// Values of a view key's kind word. A kind that matches none of these four is taken as the number
// of the object to look at; object numbers end at 32699, below 0x8000, so the two cannot be
// confused.
constexpr uint16_t kFixedKey = 0x8000;
constexpr uint16_t kFixedLockedKey = 0x8001;
constexpr uint16_t kAlongPathKey = 0x8002;
constexpr uint16_t kBankingKey = 0x8003;
constexpr uint8_t kLockAll = 7;

// The keys around the current point: the one before, the one after, the span between them and the current
// point's offset from the one before, wrapping round the path's n points.
struct KeyPair
{
    // Both are indices into the key array, not path points. A span of 0 means that the current
    // point lies exactly on a key, and must be handled before dividing by it.
    uint32_t before = 0;
    uint32_t after = 0;
    int32_t span = 0;
    int32_t offset = 0;
};

// Needs at least one key; both callers check this first. The keys may be in any order, because the
// whole array is scanned.
KeyPair FindKeyPair(const uint8_t* pbKeys, uint32_t cbKey, uint32_t count, int32_t current, int32_t n)
{
    const auto point = [&](uint32_t i) { return static_cast<int32_t>(LoadU16(pbKeys + cbKey * i)); };
    int32_t before = -1, after = -1;
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t p = point(i);
        // Among keys on the same point, the last wins here and the first wins below. When the
        // current point is on a key, both searches stop at that point and the span becomes 0.
        if (p <= current && (before < 0 || p >= point(static_cast<uint32_t>(before))))
            before = static_cast<int32_t>(i);
        if (p >= current && (after < 0 || p < point(static_cast<uint32_t>(after))))
            after = static_cast<int32_t>(i);
    }
    KeyPair k;
    if (after < 0)
    {
        // No key follows the current point, so the next one is the lowest, met after the wrap.
        // With keys at 0 and 50, n = 100 and current 70, the span is 0 - 50 + 100 = 50 and the
        // offset 20.
        for (uint32_t i = 0; i < count; ++i)
            if (after < 0 || point(i) < point(static_cast<uint32_t>(after)))
                after = static_cast<int32_t>(i);
        k.before = static_cast<uint32_t>(before);
        k.after = static_cast<uint32_t>(after);
        k.span = point(k.after) - point(k.before) + n;
        k.offset = current - point(k.before);
    }
    else if (before < 0)
    {
        // No key precedes the current point, so the highest one is used, from before the wrap.
        // With keys at 10 and 50, n = 100 and current 4, the span is 60 and the offset 4 - 50 +
        // 100 = 54.
        for (uint32_t i = 0; i < count; ++i)
            if (before < 0 || point(i) >= point(static_cast<uint32_t>(before)))
                before = static_cast<int32_t>(i);
        k.before = static_cast<uint32_t>(before);
        k.after = static_cast<uint32_t>(after);
        k.span = point(k.after) - point(k.before) + n;
        k.offset = current - point(k.before) + n;
    }
    else
    {
        k.before = static_cast<uint32_t>(before);
        k.after = static_cast<uint32_t>(after);
        k.span = point(k.after) - point(k.before);
        k.offset = current - point(k.before);
    }
    return k;
}

int32_t Interpolate(int32_t a, int32_t b, int32_t offset, int32_t span)
{
    // The difference of two 32-bit coordinates, and its product with the offset, can exceed 32
    // bits, hence the 64-bit arithmetic. The division drops the fraction: from 0 to 100 at 1 of 3
    // gives 33.
    return static_cast<int32_t>(a + (int64_t{b} - a) * offset / span);
}

struct ViewAngles
{
    int16_t pitch = 0;
    int16_t heading = 0;
    int16_t roll = 0;
    // Set for a key that looks at a point of an object; two such keys are blended by target, not
    // by angle. bValid stays false for an along-path key when there is no path to aim along.
    bool bObject = false;
    bool bAlongPath = false;
    bool bValid = false;
    Point3 target;
};
} // namespace

void EngineMotion::StepViewpointPaths()
{
    const int16_t first = m_state.views.iFirstWindow;
    const EAddr firstRecord =
        first >= 0 && static_cast<size_t>(first) < kWindowCount ? m_state.views.aWindows[first] : kNullAddr;
    const uint8_t* pbFirst = firstRecord ? m_state.arena.Span(firstRecord, kWindowHeadLength) : nullptr;
    const int16_t current = m_state.views.iCurrentWindow;
    // Works on whichever record is selected in cells.window, so the caller must select the window
    // first.
    const auto stepCurrent = [this]
    {
        const uint8_t* pbWindow = m_state.arena.Host(m_state.cells.window);
        if (ViewpointObject(m_state, LoadI16(pbWindow + WindowField::kViewpoint)) >= 0)
            StepViewpointPath();
        // The frame selects each window's record again before it draws: the camera goes back into it.
        m_state.StoreWindowRecord();
    };
    if (!pbFirst || LoadI16(pbFirst + WindowField::kNextWindow) < 0)
    {
        stepCurrent();
        return;
    }
    // Every window of the layout's chain in turn, each met once.
    uint32_t seen = 0;
    // The mask ends the walk if the chain leads back to a window already stepped, which would
    // otherwise loop forever. It has one bit for each window, so kWindowCount must not exceed 32.
    for (int16_t w = first; w >= 0 && static_cast<size_t>(w) < kWindowCount && !(seen & (1u << w));)
    {
        seen |= 1u << w;
        if (!m_state.SelectWindowRecord(w))
            break;
        stepCurrent();
        w = LoadI16(m_state.arena.Host(m_state.cells.window) + WindowField::kNextWindow);
    }
    // The loop leaves another window selected, also when it breaks off early, so the caller's own
    // window is selected again here.
    m_state.SelectWindowRecord(current);
}

void EngineMotion::StepViewpointPath()
{
    uint8_t* pbWindow = m_state.arena.Host(m_state.cells.window);
    const int32_t number = LoadI16(pbWindow + WindowField::kViewpoint);
    uint32_t cb = 0;
    const EAddr entry = ViewpointEntry(m_state, number, cb);
    // The fixed fields must be complete before they are read. This also keeps the subtraction of
    // kKeys from cb below from wrapping.
    if (!entry || cb < ViewpointField::kKeys)
        return;
    uint8_t* pb = m_state.arena.Host(entry);
    const int32_t n = LoadU16(pb + ViewpointField::kPointCount);
    if (n < 2)
        return;
    const int16_t object = LoadI16(pb + ViewpointField::kObject);
    int32_t current = LoadU16(pb + ViewpointField::kCurrentPoint) + 1;
    if (current >= n)
        current = 0;
    // The point is stored in the viewpoint's entry, not in the window, and before the returns
    // below, so the path moves on even when there are no view keys. With 5 points, 4 is followed
    // by 0.
    StoreU16(pb + ViewpointField::kCurrentPoint, static_cast<uint16_t>(current));

    // The keys lie inside the entry; counts that claim more are cut to what it holds.
    uint32_t cPosition = LoadU16(pb + ViewpointField::kPositionKeys) & 0xFFF;
    cPosition =
        std::min<uint32_t>(cPosition, (cb - ViewpointField::kKeys) / ViewpointField::kPositionKeyLength);
    const uint8_t* pbPosition = pb + ViewpointField::kKeys;
    // The view keys follow directly after the position keys. As that count was cut to fit, offView
    // cannot exceed cb, and the unsigned cb - offView below cannot wrap.
    const uint32_t offView = ViewpointField::kKeys + ViewpointField::kPositionKeyLength * cPosition;
    uint32_t cView = LoadU16(pb + ViewpointField::kViewKeys);
    cView = std::min<uint32_t>(cView, (cb - offView) / ViewpointField::kViewKeyLength);
    const uint8_t* pbView = pb + offView;
    // A stored path is used only if it has at least n points, so that the current point and the
    // wrapped look-ahead index stay in range.
    auto itPath = m_paths.find(number);
    const std::vector<Point3>* pPath =
        itPath != m_paths.end() && itPath->second.size() >= static_cast<size_t>(n) ? &itPath->second
                                                                                   : nullptr;

    uint8_t* pbOffset = pbWindow + WindowField::kPositionOffsets;
    if (pPath)
    {
        const Point3& p = (*pPath)[static_cast<size_t>(current)];
        StoreI32(pbOffset, p.x);
        StoreI32(pbOffset + 4, p.y);
        StoreI32(pbOffset + 8, p.z);
    }
    else if (cPosition > 0)
    {
        const KeyPair k = FindKeyPair(pbPosition, ViewpointField::kPositionKeyLength, cPosition, current, n);
        const uint8_t* a = pbPosition + ViewpointField::kPositionKeyLength * k.before + 4;
        const uint8_t* b = pbPosition + ViewpointField::kPositionKeyLength * k.after + 4;
        for (uint32_t i = 0; i < 3; ++i)
            StoreI32(pbOffset + 4 * i,
                     k.span == 0 ? LoadI32(a + 4 * i)
                                 : Interpolate(LoadI32(a + 4 * i), LoadI32(b + 4 * i), k.offset, k.span));
    }
    if (cView == 0)
        return;

    // Read back from the window, since with neither a path nor position keys the offset already
    // there still decides where the eye is.
    const Point3 offset{LoadI32(pbOffset), LoadI32(pbOffset + 4), LoadI32(pbOffset + 8)};
    const auto toWorld = [this](Point3 p, uint16_t of)
    {
        if (m_state.maths.objectToWorld)
        {
            int16_t a = 0, b = 0, c = 0;
            m_state.maths.objectToWorld(p.x, p.y, p.z, of, 0, a, b, c);
            return p;
        }
        return CollisionTests(m_state).BoxPointToWorld(p, of);
    };
    const Point3 eye = toWorld(offset, static_cast<uint16_t>(object));
    const auto aim = [&](ViewAngles& v, const Point3& target)
    {
        BinaryAngle pitch = 0;
        const BinaryAngle heading = AnglesToTarget(static_cast<int32_t>(int64_t{target.x} - eye.x),
                                                   static_cast<int32_t>(int64_t{target.y} - eye.y),
                                                   static_cast<int32_t>(int64_t{target.z} - eye.z), pitch);
        v.pitch = static_cast<int16_t>(pitch);
        // The window's heading runs opposite to the one returned, so 0x4000 is stored as -0x4000.
        v.heading = static_cast<int16_t>(-static_cast<int16_t>(heading));
        v.target = target;
        v.bValid = true;
    };
    // What one key asks of the view, aimed from the point it stands for.
    const auto keyAngles = [&](uint32_t i, int32_t from)
    {
        const uint8_t* k = pbView + ViewpointField::kViewKeyLength * i;
        const uint16_t kind = LoadU16(k + 2);
        const int16_t a = LoadI16(k + 4), b = LoadI16(k + 6), c = LoadI16(k + 8);
        ViewAngles v;
        if (kind == kFixedKey || kind == kFixedLockedKey)
        {
            v = {a, b, c, false, false, true, {}};
        }
        else if (kind == kAlongPathKey || kind == kBankingKey)
        {
            v.bAlongPath = true;
            if (pPath)
            {
                // The key's first word is a distance in points and may be negative. The double
                // remainder keeps the index in 0 to n - 1: -3 from point 1 of 10 gives -2, then 8.
                const int32_t at = static_cast<int32_t>(((int64_t{a} + from) % n + n) % n);
                aim(v, toWorld((*pPath)[static_cast<size_t>(at)], static_cast<uint16_t>(object)));
            }
        }
        else
        {
            v.bObject = true;
            aim(v, toWorld({a, b, c}, kind));
        }
        return v;
    };
    const KeyPair k = FindKeyPair(pbView, ViewpointField::kViewKeyLength, cView, current, n);
    const uint8_t* pbBefore = pbView + ViewpointField::kViewKeyLength * k.before;
    const uint8_t* pbAfter = pbView + ViewpointField::kViewKeyLength * k.after;
    uint8_t* pbAngles = pbWindow + WindowField::kAngleOffsets;
    const auto setAngles = [&](int16_t pitch, int16_t heading, int16_t roll)
    {
        StoreI16(pbAngles, pitch);
        StoreI16(pbAngles + 2, heading);
        StoreI16(pbAngles + 4, roll);
    };
    // A single key has nothing to blend with, and its span is usually n, not 0, so the count is
    // tested as well.
    const bool bOne = cView == 1 || k.span == 0;
    if (bOne)
    {
        const uint16_t kind = LoadU16(pbBefore + 2);
        ViewAngles v = keyAngles(k.before, current);
        if (kind == kFixedKey || kind == kFixedLockedKey)
        {
            // A lone fixed key leaves the window's angles as they are and can only set the lock.
            // With more keys, the angles are written when the point lies on this one.
            if (cView > 1)
                setAngles(v.pitch, v.heading, v.roll);
            if (kind == kFixedLockedKey)
                pbWindow[WindowField::kLockFlags] = kLockAll;
        }
        else if (v.bValid)
        {
            int16_t roll = 0;
            if (kind == kBankingKey)
            {
                auto it = m_lastHeading.find(number);
                // The roll is the change of heading since this viewpoint's last banking step, and
                // 0 on the first. The cast keeps it short across the wrap: from 32752 to -32752
                // gives 32.
                roll = it == m_lastHeading.end() ? 0 : static_cast<int16_t>(v.heading - it->second);
                m_lastHeading[number] = v.heading;
            }
            setAngles(v.pitch, v.heading, roll);
            pbWindow[WindowField::kLockFlags] = kLockAll;
        }
    }
    else
    {
        ViewAngles before = keyAngles(k.before, current);
        // The later key is aimed as it will be on its own point, so the blend ends in the view
        // that key gives when it is reached.
        const int32_t afterPoint = LoadU16(pbAfter);
        ViewAngles after = keyAngles(k.after, afterPoint);
        // Between two along-path keys the view keeps following the earlier one. The same happens
        // when the later key needs a path that is not there, so its invalid angles never enter the
        // blend.
        if (after.bAlongPath && (before.bAlongPath || !pPath))
            after = before;
        // The target slides in a line from one point to the other and the eye is aimed at it anew,
        // which follows the targets more closely than blending the two end angles.
        if (before.bObject && after.bObject)
        {
            ViewAngles v;
            aim(v, {Interpolate(before.target.x, after.target.x, k.offset, k.span),
                    Interpolate(before.target.y, after.target.y, k.offset, k.span),
                    Interpolate(before.target.z, after.target.z, k.offset, k.span)});
            setAngles(v.pitch, v.heading, 0);
            pbWindow[WindowField::kLockFlags] = kLockAll;
        }
        else if (before.bValid && after.bValid)
        {
            // The short way round: the difference taken as a signed 16-bit angle.
            const auto turn = [&](int16_t a, int16_t b)
            { return static_cast<int16_t>(a + int64_t{k.offset} * static_cast<int16_t>(b - a) / k.span); };
            // From 28672 to -28672 the signed difference is 8192, so halfway is 32768, stored as
            // -32768: the view turns through the wrap and not back through 0.
            setAngles(turn(before.pitch, after.pitch), turn(before.heading, after.heading),
                      turn(before.roll, after.roll));
        }
    }

    // The zoom: -1 leaves it, -2 is the viewpoint's default.
    int32_t za = LoadI16(pbBefore + 10), zb = LoadI16((bOne ? pbBefore : pbAfter) + 10);
    // If either key leaves the zoom alone there is no pair of values to blend, so the window keeps
    // its zoom over the whole stretch between them.
    if (za == -1 || zb == -1)
        return;
    const int16_t zDefault = LoadI16(pb + ViewpointField::kDefaultZoom);
    if (za == -2)
        za = zDefault;
    if (zb == -2)
        zb = zDefault;
    // In the one-key case zb was read from the same key as za, so they are equal and nothing is
    // divided. Otherwise 100 to 200 at 20 of 50 gives 140.
    const int32_t zoom = za == zb || k.span == 0 ? za : Interpolate(za, zb, k.offset, k.span);
    StoreI16(pbWindow + WindowField::kZoom, static_cast<int16_t>(zoom));
}

} // namespace Quillomere
