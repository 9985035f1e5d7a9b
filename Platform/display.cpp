// The display stand-in: its colour depth and pixel format, the system palette, the surfaces made on it, and
// the failures that tests make its graphics library report.
#include "Platform/display.h"

#include "Platform/d3d.h"
#include "Platform/ddraw.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

namespace Quillomere
{

namespace
{

// The twenty static colours of the system palette: entries 0 to 9, then 246 to 255.
constexpr SvxPaletteEntry kStaticLow[10] = {
    {0, 0, 0, 0},     {128, 0, 0, 0},   {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
};
// These go to entries 246 to 255 in this order, so {255, 251, 240} is entry 246 and white is entry
// 255.
constexpr SvxPaletteEntry kStaticHigh[10] = {
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0}, {255, 255, 255, 0},
};

// The entries [iFirst, iFirst + c) clipped to the palette.
bool ClipRange(int32_t& iFirst, int32_t& cEntries)
{
    // Summed in 64 bits so that a large count cannot overflow: iFirst 250 with cEntries 10 gives
    // 260, cut to 256, and six entries remain.
    const int64_t iEnd = std::min<int64_t>(int64_t(iFirst) + cEntries, kPaletteSize);
    // A negative start is refused, not clipped. A start at 256 or beyond, or a count of zero or
    // less, leaves nothing; both arguments then keep their values.
    if (iFirst < 0 || iEnd <= iFirst)
        return false;
    cEntries = static_cast<int32_t>(iEnd - iFirst);
    return true;
}

} // namespace

// The mutex guards the other fields and is not recursive, so a method that holds it must not call
// another that locks. The surfaces are plain pointers that the display does not own; each must be
// taken out before it dies, or a later loss would mark freed memory.
struct CvxDisplay::SvxState
{
    mutable std::mutex mutex;
    int32_t iDepth = 32;
    SvxPixelFormat format;
    // Raised by SetMode alone. LoseSurfaces leaves it as it is, which keeps a loss that can be
    // restored apart from a change of mode.
    uint32_t uMode = 0;
    uint32_t uFailures = 0;
    SvxPaletteEntry aSystemPalette[kPaletteSize];
    std::set<CvxDirectDrawSurface*> surfaces;
    // Below zero there is no limit, and taking or giving bytes leaves the value alone.
    int64_t cVideoMemory = -1;
    std::vector<SvxTLDeviceInfo> aTLDevices;
};

CvxDisplay::CvxDisplay(int32_t iDepth, bool fRedAtBit0) : m_pState(std::make_unique<SvxState>())
{
    m_pState->iDepth = iDepth;
    m_pState->format = SvxPixelFormat::ForDepth(iDepth, fRedAtBit0);
    std::copy(std::begin(kStaticLow), std::end(kStaticLow), m_pState->aSystemPalette);
    // 256 - 10 = 246 is where the high colours start; entries 10 to 245 keep the black of
    // SvxPaletteEntry's defaults.
    std::copy(std::begin(kStaticHigh), std::end(kStaticHigh), m_pState->aSystemPalette + kPaletteSize - 10);
}

// Defined here because unique_ptr needs the complete SvxState to delete it, and the header only
// declares that type.
CvxDisplay::~CvxDisplay() = default;

int32_t CvxDisplay::Depth() const
{
    std::lock_guard lock(m_pState->mutex);
    return m_pState->iDepth;
}

SvxPixelFormat CvxDisplay::PixelFormat() const
{
    std::lock_guard lock(m_pState->mutex);
    return m_pState->format;
}

int32_t CvxDisplay::BitsPerPixel() const
{
    // Takes no lock itself: PixelFormat locks, and locking a std::mutex twice in one thread is
    // undefined.
    return PixelFormat().BitsPerPixel();
}

void CvxDisplay::SetMode(int32_t iDepth, bool fRedAtBit0)
{
    std::lock_guard lock(m_pState->mutex);
    m_pState->iDepth = iDepth;
    m_pState->format = SvxPixelFormat::ForDepth(iDepth, fRedAtBit0);
    // Changed under the same lock as the depth and format, so no reader meets the new number with
    // the old format within one call. Two separate calls can still fall on either side of a
    // switch.
    ++m_pState->uMode;
    // MarkLost runs with the lock held, so it must not call back into the display: that would lock
    // again, and entering or leaving a surface would change the set during the loop.
    for (CvxDirectDrawSurface* pSurface : m_pState->surfaces)
        pSurface->MarkLost();
}

void CvxDisplay::LoseSurfaces()
{
    std::lock_guard lock(m_pState->mutex);
    for (CvxDirectDrawSurface* pSurface : m_pState->surfaces)
        pSurface->MarkLost();
}

uint32_t CvxDisplay::ModeNumber() const
{
    std::lock_guard lock(m_pState->mutex);
    return m_pState->uMode;
}

void CvxDisplay::GetSystemPaletteEntries(int32_t iFirst, int32_t cEntries, SvxPaletteEntry* pEntries) const
{
    // ClipRange shortens the local count, so places in pEntries beyond the clipped range keep what
    // the caller had there.
    if (pEntries == nullptr || !ClipRange(iFirst, cEntries))
        return;
    std::lock_guard lock(m_pState->mutex);
    std::copy_n(m_pState->aSystemPalette + iFirst, cEntries, pEntries);
}

void CvxDisplay::SetSystemPaletteEntries(int32_t iFirst, int32_t cEntries, const SvxPaletteEntry* pEntries)
{
    // Clipping cuts only the tail, so pEntries[0] still belongs to entry iFirst and needs no
    // offset.
    if (pEntries == nullptr || !ClipRange(iFirst, cEntries))
        return;
    std::lock_guard lock(m_pState->mutex);
    std::copy_n(pEntries, cEntries, m_pState->aSystemPalette + iFirst);
}

void CvxDisplay::SetFailures(uint32_t uFailures)
{
    std::lock_guard lock(m_pState->mutex);
    m_pState->uFailures = uFailures;
}

bool CvxDisplay::Fails(EvxDisplayFailure failure) const
{
    std::lock_guard lock(m_pState->mutex);
    return (m_pState->uFailures & failure) != 0;
}

void CvxDisplay::SetVideoMemory(int64_t cBytes)
{
    std::lock_guard lock(m_pState->mutex);
    m_pState->cVideoMemory = cBytes;
}

bool CvxDisplay::TakeVideoMemory(int64_t cBytes)
{
    std::lock_guard lock(m_pState->mutex);
    if (m_pState->cVideoMemory < 0)
        return true;
    // A request for exactly the remainder succeeds: 1000 from 1000 leaves 0, which still counts as
    // a limit. A refused request takes nothing.
    if (cBytes > m_pState->cVideoMemory)
        return false;
    m_pState->cVideoMemory -= cBytes;
    return true;
}

void CvxDisplay::GiveVideoMemory(int64_t cBytes)
{
    std::lock_guard lock(m_pState->mutex);
    if (m_pState->cVideoMemory >= 0)
        m_pState->cVideoMemory += cBytes;
}

void CvxDisplay::AddTLDevice(const SvxTLDeviceInfo& info)
{
    std::lock_guard lock(m_pState->mutex);
    m_pState->aTLDevices.push_back(info);
}

int32_t CvxDisplay::TLDeviceCount() const
{
    std::lock_guard lock(m_pState->mutex);
    return static_cast<int32_t>(m_pState->aTLDevices.size());
}

bool CvxDisplay::GetTLDevice(int32_t i, SvxTLDeviceInfo& info) const
{
    std::lock_guard lock(m_pState->mutex);
    // On false, info is left untouched.
    if (i < 0 || size_t(i) >= m_pState->aTLDevices.size())
        return false;
    info = m_pState->aTLDevices[size_t(i)];
    return true;
}

void CvxDisplay::EnterSurface(CvxDirectDrawSurface* pSurface)
{
    std::lock_guard lock(m_pState->mutex);
    // A set, so entering the same surface twice keeps one entry, and one LeaveSurface removes it.
    m_pState->surfaces.insert(pSurface);
}

void CvxDisplay::LeaveSurface(CvxDirectDrawSurface* pSurface)
{
    std::lock_guard lock(m_pState->mutex);
    m_pState->surfaces.erase(pSurface);
}

} // namespace Quillomere
