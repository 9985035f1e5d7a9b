// The AudioClip node's attribute: its description and symbols, its properties, the load of its sound file,
// the conversion of written samples, the reading of frames and the active state by time.
#include "VRMLNodes/audioclip.h"

#include "VRMLNodes/ownedsymbol.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/base/locks.h"
#include "Core/io/archive.h"
#include "Core/model/entity.h"
#include "Core/model/propconverters.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Quillomere
{

namespace
{

using C = CvxAttrVRMLAudioClip;

// Keeps a sound clip as packed 16-bit stereo frames at 22050 Hz and switches its active state by
// time. Frames come by two routes, a world loaded from the clip's URL or samples written directly
// and resampled; both fill a buffer, swap it in through SetFrames and then set the has-data flag.
// Readers hold the buffer they took from Frames, so a swap does not disturb a read under way.
// Update, called with the current time, announces the duration once data is there and raises
// isActive as the clip starts and ends. A new URL text drops the frames and starts over.
constexpr const char16_t* kSoundDataInterfaces = RegistryPaths::kImplSoundData;

// The values index s_aSymbols, so the two must keep the same order.
enum EvxClipEvent : int32_t
{
    evxDurationChanged = 0,
    evxIsActive = 1,
};
// Raise sends the payload as raw bytes: a double with duration_changed, an int32_t with isActive.
CvxOwnedSymbol s_aSymbols[] = {
    {u"duration_changed", u"(d)v"},
    {u"isActive", u"(i)v"},
};

// The seconds of one frame, in single precision: the durations and the resampling step are products with it.
constexpr float kFrameSeconds = 1.0f / 22050.0f;

// Packs left into the low half and right into the high half. Values beyond 16 bits are clamped,
// not wrapped, so 40000 becomes 32767. The step through uint16_t keeps the sign bits of a negative
// left sample out of the right half: left -1 with right 0 gives 0x0000FFFF.
uint32_t Frame(int32_t iLeft, int32_t iRight)
{
    const auto left = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(iLeft, -32768, 32767)));
    const auto right = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(iRight, -32768, 32767)));
    return uint32_t(left) | (uint32_t(right) << 16);
}

// The written samples of one layout: channel ch (0 left, 1 right) of frame j, as stored (8-bit samples
// unsigned, 16-bit signed).
class CvxSampleSource
{
public:
    // Keeps the pointer without copying, so the caller's samples must outlive this object.
    CvxSampleSource(int32_t iLayout, const void* pSamples) noexcept
        : m_pb(static_cast<const uint8_t*>(pSamples)), m_iLayout(iLayout)
    {
    }
    bool fEightBit() const noexcept { return m_iLayout == C::evxMono8 || m_iLayout == C::evxStereo8; }
    int32_t Sample(int64_t j, int32_t ch) const noexcept
    {
        // The mono cases ignore ch, which gives both output channels the same sample. Offsets are
        // in bytes: the right sample of frame 3 in 16-bit stereo starts at byte 4 * 3 + 2 = 14.
        switch (m_iLayout)
        {
        case C::evxMono8:
            return m_pb[j];
        case C::evxStereo8:
            return m_pb[2 * j + ch];
        case C::evxMono16:
            return Sample16(2 * j);
        default:
            return Sample16(4 * j + 2 * ch);
        }
    }
    // The sample plus a correction in the clip's 16-bit form.
    int32_t Output(int32_t iSample) const noexcept { return fEightBit() ? (iSample - 128) * 256 : iSample; }

private:
    int32_t Sample16(int64_t iByte) const noexcept
    {
        // The samples come as an untyped pointer that need not be aligned for int16_t, so the two
        // bytes are copied rather than read through a cast. They are taken in the machine's own
        // byte order.
        int16_t i = 0;
        std::memcpy(&i, m_pb + iByte, sizeof(i));
        return i;
    }

    const uint8_t* m_pb;
    int32_t m_iLayout;
};

// Fills the N frames from the c source frames at the rate: a copy at 22050 Hz, otherwise each output frame
// takes source frame truncate(b i) with b = r / 22050 in single precision, and a frame repeating its source
// frame adds the accumulated share of the difference to the next one.
void Convert(const CvxSampleSource& source, uint32_t uRate, int64_t c, std::vector<uint32_t>& aFrames)
{
    const int64_t n = static_cast<int64_t>(aFrames.size());
    if (uRate == C::kFrameRate)
    {
        // Output frames past the last source frame keep the zero they were created with.
        for (int64_t i = 0; i < n && i < c; ++i)
            aFrames[size_t(i)] =
                Frame(source.Output(source.Sample(i, 0)), source.Output(source.Sample(i, 1)));
        return;
    }
    // The step through the source for each output frame. At 8000 Hz it is about 0.363, so output
    // frames 0, 1 and 2 take source frame 0 and frame 3, at 1.088, takes source frame 1.
    const float b = static_cast<float>(uRate) * kFrameSeconds;
    float s = 0.0f;
    int64_t p = -1;
    for (int64_t i = 0; i < n; ++i)
    {
        auto j = static_cast<int64_t>(b * static_cast<float>(i));
        int32_t aCorrection[2] = {0, 0};
        // This test comes before the repeat test, so the read of j + 1 below stays inside the
        // source. Output frames that reach the last source frame hold it without correction. It
        // needs c to be at least 1, which WriteSamples ensures by refusing zero samples.
        if (j >= c - 1)
            j = c - 1;
        else if (j == p)
        {
            // With source samples 100 and 200 at 8000 Hz, the second output frame has s = 0.363
            // and adds 36, the third has s = 0.726 and adds 72. Moving on to a new source frame
            // sets s back to zero.
            s = s + b;
            for (int32_t ch = 0; ch < 2; ++ch)
                aCorrection[ch] = static_cast<int32_t>(
                    s * static_cast<float>(source.Sample(j + 1, ch) - source.Sample(j, ch)));
        }
        else
            s = 0.0f;
        // The correction is added in the units of the source, before Output widens 8-bit samples:
        // 128 becomes 0 and 255 becomes 32512.
        aFrames[size_t(i)] = Frame(source.Output(source.Sample(j, 0) + aCorrection[0]),
                                   source.Output(source.Sample(j, 1) + aCorrection[1]));
        p = j;
    }
}

// Sample treats whatever it does not recognise as 16-bit stereo, four bytes a frame, so a layout
// outside this range must not reach it.
bool fKnownLayout(int32_t iLayout) noexcept
{
    return iLayout >= C::evxMono8 && iLayout <= C::evxStereo16;
}

} // namespace

// ---- registration and life --------------------------------------------------------------------------------

template <>
struct TvxPropertyRows<CvxAttrVRMLAudioClip>
{
    using C = CvxAttrVRMLAudioClip;
    template <class V, auto pfnSet>
    using W = TvxWrittenThrough<V, pfnSet>;
    // A new start time is one the clip has not started at yet.
    struct CvxStartTime
    {
        using Value = double;
        // Reading returns the field as it is; only writing has a side effect.
        static double Get(const double& d) noexcept { return d; }
        // Update does not start a clip whose started flag is set, so without the reset a clip that
        // had played once would ignore its new start time.
        static void Set(C& clip, double& d, double dTime)
        {
            d = dTime;
            clip.SetStarted(0, nullptr);
        }
    };
    // Rows with a setter write through it instead of into the field, which is how writing the URL
    // property also begins a new load.
    static constexpr SvxPropertyEntry kRows[] = {
        {"Description", C::kPropDescription, evxPropString, evxUsageAll, 1, Bind<C, &C::m_strDescription>()},
        {"Loop", C::kPropLoop, evxPropInt, evxUsageAll, 1, Bind<C, W<int32_t, &C::SetLoop>, &C::m_iLoop>()},
        {"Pitch", C::kPropPitch, evxPropFloat, evxUsageAll, 1,
         Bind<C, W<float, &C::SetPitch>, &C::m_fPitch>()},
        {"StartTime", C::kPropStartTime, evxPropDouble, evxUsageAll, 1,
         Bind<C, CvxStartTime, &C::m_dStartTime>()},
        {"StopTime", C::kPropStopTime, evxPropDouble, evxUsageAll, 1,
         Bind<C, W<double, &C::SetStopTime>, &C::m_dStopTime>()},
        {"URL", C::kPropURL, evxPropString, evxUsageAll, 1,
         Bind<C, W<CvxString, &C::SetURL>, &C::m_strURL>()},
        {"DurationChanged", C::kPropDurationChanged, evxPropInt, evxUsageAll, 1,
         Bind<C, W<int32_t, &C::SetDurationChanged>, &C::m_iDurationChanged>()},
        {"IsActive", C::kPropIsActive, evxPropInt, evxUsageAll, 1,
         Bind<C, W<int32_t, &C::SetIsActive>, &C::m_iIsActive>()},
    };
};

const SvxAttributeTable CvxAttrVRMLAudioClip::kTable =
    AttributeTable<TvxPropertyRows<CvxAttrVRMLAudioClip>::kRows>(
        RegistryPaths::Narrow::kAttrUpdatableAudioClip, "CvxAttrVRMLAudioClip", "VRMLAudioClip");
const SvxImplementorEntry CvxAttrVRMLAudioClip::kImplementors[3] = {
    {RegistryPaths::Narrow::kImplSoundDataAudioClip},
    {RegistryPaths::Narrow::kImplWriteSoundDataAudioClip},
    {RegistryPaths::Narrow::kImplUpdatableAudioClip}};

// The event symbols are acquired after the kind is registered and released before it is removed.
// While a symbol is not known, Raise sends nothing for it.
void CvxAttrVRMLAudioClip::RegisterDescription(CvxModule* pModule)
{
    RegisterKind(pModule);
    for (CvxOwnedSymbol& symbol : s_aSymbols)
        symbol.Acquire(pModule);
}

void CvxAttrVRMLAudioClip::RemoveDescription()
{
    for (CvxOwnedSymbol& symbol : s_aSymbols)
        symbol.Release();
    RemoveKind();
}

// Created on first use and shared by all clips, as is the book below.
CvxMultiLoader<CvxAttrVRMLAudioClip>& CvxAttrVRMLAudioClip::Loader()
{
    static CvxMultiLoader<CvxAttrVRMLAudioClip> loader;
    return loader;
}

CvxLoadBook& CvxAttrVRMLAudioClip::Book()
{
    static CvxLoadBook book;
    return book;
}

// Both callbacks carry a pointer to this very clip, so they belong to one object and cannot be
// shared with another.
CvxAttrVRMLAudioClip::CvxAttrVRMLAudioClip(CvxEntity* pEntity)
    : TvxAttributeKind(pEntity), m_pFileReady(new CvxFileReady(nullptr, this, &C::OnFileReady)),
      m_pWorldReady(new CvxWorldReady(nullptr, this, &C::OnWorldReady))
{
    LinkToEntity();
}

// The copy takes the settings and the URL with its base, so a relative address still resolves
// against the same place. Frames, the has-data flag, the request and the started and active states
// are not taken over, and the callbacks are made anew because they must point at the copy.
CvxAttrVRMLAudioClip::CvxAttrVRMLAudioClip(const CvxAttrVRMLAudioClip& a)
    : TvxAttributeKind(a), m_strDescription(a.m_strDescription), m_iLoop(a.m_iLoop), m_fPitch(a.m_fPitch),
      m_dStartTime(a.m_dStartTime), m_dStopTime(a.m_dStopTime), m_strURL(a.m_strURL),
      m_urlFetch(a.m_urlFetch.strURL(), a.m_urlFetch.strBaseURL()),
      m_pFileReady(new CvxFileReady(nullptr, this, &C::OnFileReady)),
      m_pWorldReady(new CvxWorldReady(nullptr, this, &C::OnWorldReady))
{
}

// The pending request holds callbacks into this object, so it is withdrawn before the members go.
CvxAttrVRMLAudioClip::~CvxAttrVRMLAudioClip()
{
    m_request.Withdraw(this, true);
}

void CvxAttrVRMLAudioClip::ShutDown()
{
    m_request.Withdraw(this, true);
}

// ---- properties -------------------------------------------------------------------------------------------

// ---- loading ----------------------------------------------------------------------------------------------

void CvxAttrVRMLAudioClip::SetURL(const CvxString& strURL)
{
    // Writing the same text again changes nothing: frames already loaded stay and no second load
    // begins.
    if (strURL != m_strURL)
    {
        // The load of the old text is over for this clip, whatever it reached.
        m_request.Withdraw(this, false);
        // The base is taken from the world's file at the moment of writing, so a relative URL
        // resolves against the world the clip is in now.
        m_urlFetch.SetstrURL(strURL, WorldFileURL(World()));
        // Frames and both flags are cleared before Initialize runs, since it returns at once when
        // data is present or a load was already asked for.
        SetFrames(nullptr);
        m_fHasData.store(false, std::memory_order_release);
        m_fAsked.store(false, std::memory_order_release);
        Initialize();
    }
    m_strURL = strURL;
}

void CvxAttrVRMLAudioClip::Initialize()
{
    // The exchange comes last, so an empty URL or present data does not use up the one request. Of
    // several threads calling at once, only the one that turns the flag from false to true goes
    // on.
    if (m_urlFetch.strURL().Length() == 0 || HasData() || m_fAsked.exchange(true, std::memory_order_acq_rel))
        return;
    // The reader is chosen by the path, so a query or a fragment does not hide the file's ending.
    const CvxString strPath = m_urlFetch.strPath();
    if (!CvxArchiveDescriptionInput::HandleExtension(strPath))
    {
        // The asked flag stays set, so an unsupported ending is reported once for this URL and not
        // at each later call.
        ReportLoadFailure(NotSupportedText(m_urlFetch.strURL()));
        return;
    }
    m_request.Start(this, World(), CvxArchiveDescriptionInput::TypeFromExtension(strPath), m_urlFetch,
                    m_pFileReady.get(), m_pWorldReady.get());
}

EvxFunctor CvxAttrVRMLAudioClip::OnFileReady(SvxFileReady& ready, CvxWorld*& pWorld)
{
    return TvxOnFileReady(ready, pWorld, Book(), m_request.Key(), &ReadFetchedWorld);
}

EvxFunctor CvxAttrVRMLAudioClip::OnWorldReady(CvxWorld*& pWorld, int32_t&)
{
    // The frames are copied during this call, which also needs the request's key and URL; the
    // request is therefore ended only afterwards.
    TvxUseLoadedWorld(Book(), m_request.Key(), m_request.URL(), pWorld, &ReadFetchedWorld,
                      [this](CvxWorld& world) { CopyFromSoundRoot(world); });
    m_request.End(this);
    return evxFunctorStop;
}

// Looks only at the first child of the sound root. A world without a sound root or without a child
// under it leaves the clip as it was.
void CvxAttrVRMLAudioClip::CopyFromSoundRoot(CvxWorld& world)
{
    CvxEntity* pRoot = world.pentSoundRoot();
    CvxEntity* pSound = pRoot != nullptr ? pRoot->Child() : nullptr;
    if (pSound == nullptr)
        return;
    TvxCopyFromFirst<CvxSoundDataInterface>(*pSound, kSoundDataInterfaces,
                                            [this](CvxSoundDataInterface& source)
                                            {
                                                // A negative count becomes zero and a long sound is
                                                // cut at kMaxFrames, which also bounds the
                                                // allocation.
                                                const int32_t cFrames =
                                                    std::clamp(source.SampleCount(nullptr), 0, kMaxFrames);
                                                std::shared_ptr<CvxFrames> pFrames;
                                                try
                                                {
                                                    pFrames =
                                                        std::make_shared<CvxFrames>(size_t(cFrames), 0u);
                                                }
                                                catch (const std::bad_alloc&)
                                                {
                                                    return false;
                                                }
                                                // The buffer is filled while only this function can
                                                // see it. Once handed to SetFrames it is shared as
                                                // const and must not be written again.
                                                if (cFrames > 0)
                                                    source.GetSamples(pFrames->data(), 0, cFrames, nullptr);
                                                SetFrames(std::move(pFrames));
                                                return true;
                                            });
    // Stored with release order after the frames are swapped in, so a thread that sees the flag
    // through an acquiring load also sees the frames.
    m_fHasData.store(true, std::memory_order_release);
}

// ---- frames -----------------------------------------------------------------------------------------------

std::shared_ptr<const CvxAttrVRMLAudioClip::CvxFrames> CvxAttrVRMLAudioClip::Frames() const
{
    // The lock covers only the copy of the pointer. The caller's reference then keeps the buffer
    // alive even if another thread replaces it meanwhile.
    std::lock_guard<std::mutex> lock(m_mutexFrames);
    return m_pFrames;
}

void CvxAttrVRMLAudioClip::SetFrames(std::shared_ptr<const CvxFrames> pFrames)
{
    // Declared outside the locked block so that the old buffer, if this was its last reference, is
    // freed after the mutex is released and readers do not wait for it.
    std::shared_ptr<const CvxFrames> pOld;
    {
        std::lock_guard<std::mutex> lock(m_mutexFrames);
        pOld = std::exchange(m_pFrames, std::move(pFrames));
    }
}

// Zero while there are no frames. The cast cannot overflow, as both ways of filling the clip stop
// at kMaxFrames.
int32_t CvxAttrVRMLAudioClip::SampleCount(CvxContextInterface*)
{
    const std::shared_ptr<const CvxFrames> pFrames = Frames();
    return pFrames != nullptr ? static_cast<int32_t>(pFrames->size()) : 0;
}

// Seconds at the clip's fixed rate, without regard to pitch or looping: 44100 frames give about 2
// seconds.
float CvxAttrVRMLAudioClip::Duration(CvxContextInterface* pContext)
{
    return static_cast<float>(SampleCount(pContext)) * kFrameSeconds;
}

// Returns the number of frames copied, which may be less than asked for; the rest of the
// destination is left untouched. A start outside the clip gives 0, even when looping.
int32_t CvxAttrVRMLAudioClip::GetSamples(uint32_t* puDestination, int32_t iFirst, int32_t cFrames,
                                         CvxContextInterface*)
{
    const std::shared_ptr<const CvxFrames> pFrames = Frames();
    if (pFrames == nullptr || puDestination == nullptr || cFrames <= 0)
        return 0;
    const auto n = static_cast<int64_t>(pFrames->size());
    if (iFirst < 0 || iFirst >= n)
        return 0;
    const uint32_t* pFrom = pFrames->data();
    const int64_t cToEnd = n - iFirst;
    if (m_iLoop != 0 && cFrames > cToEnd)
    {
        // The wrapped part is at most one whole pass of the clip. With 5 frames, a start at 3 and
        // 10 wanted, it copies frames 3 and 4, then 0 to 4, and returns 7.
        const int64_t cWrapped = std::min<int64_t>(cFrames - cToEnd, n);
        std::copy_n(pFrom + iFirst, cToEnd, puDestination);
        std::copy_n(pFrom, cWrapped, puDestination + cToEnd);
        return static_cast<int32_t>(cToEnd + cWrapped);
    }
    const int64_t cCopied = std::min<int64_t>(cFrames, cToEnd);
    std::copy_n(pFrom + iFirst, cCopied, puDestination);
    return static_cast<int32_t>(cCopied);
}

// cSamples counts frames, not single values, so a stereo buffer must hold twice as many. Returns 1
// when the samples were taken and 0 when they were refused.
int32_t CvxAttrVRMLAudioClip::WriteSamples(const CvxURL* pSource, int32_t iLayout, uint32_t uRate,
                                           const void* pSamples, uint32_t cSamples, CvxContextInterface*)
{
    if (pSource != nullptr)
        m_urlFetch = *pSource;
    // Samples are accepted only while the clip has no data; a new URL text opens it for writing
    // again.
    if (HasData() || uRate == 0 || cSamples == 0 || pSamples == nullptr)
        return 0;
    // The rate is rounded to a float first; the quotient and the product are taken in double.
    const double dFrames = (22050.0 / static_cast<double>(static_cast<float>(uRate))) * double(cSamples);
    // The limit is applied in double, before the cast, so a very low rate with many samples cannot
    // overflow. The fraction is dropped: 100 samples at 48000 Hz give 45.94 and so 45 frames, and
    // a single sample at 44100 Hz gives an empty buffer that still counts as data.
    const auto cFrames = static_cast<int64_t>(std::min(dFrames, double(kMaxFrames)));
    std::shared_ptr<CvxFrames> pFrames;
    try
    {
        pFrames = std::make_shared<CvxFrames>(size_t(cFrames), 0u);
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    // An unknown layout leaves the frames at zero, so the clip keeps its length but is silent.
    if (fKnownLayout(iLayout))
        Convert(CvxSampleSource(iLayout, pSamples), uRate, int64_t(cSamples), *pFrames);
    SetFrames(std::move(pFrames));
    m_fHasData.store(true, std::memory_order_release);
    return 1;
}

// ---- settings ---------------------------------------------------------------------------------------------

int32_t CvxAttrVRMLAudioClip::Loop(CvxContextInterface*)
{
    return m_iLoop;
}

void CvxAttrVRMLAudioClip::SetLoop(int32_t iLoop, CvxContextInterface*)
{
    m_iLoop = iLoop;
}

float CvxAttrVRMLAudioClip::Pitch(CvxContextInterface*)
{
    return m_fPitch;
}

void CvxAttrVRMLAudioClip::SetPitch(float fPitch, CvxContextInterface*)
{
    m_fPitch = fPitch;
}

double CvxAttrVRMLAudioClip::StartTime(CvxContextInterface*)
{
    return m_dStartTime;
}

void CvxAttrVRMLAudioClip::SetStartTime(double dTime, CvxContextInterface*)
{
    m_dStartTime = dTime;
}

double CvxAttrVRMLAudioClip::StopTime(CvxContextInterface*)
{
    return m_dStopTime;
}

void CvxAttrVRMLAudioClip::SetStopTime(double dTime, CvxContextInterface*)
{
    m_dStopTime = dTime;
}

int32_t CvxAttrVRMLAudioClip::DurationChanged(CvxContextInterface*)
{
    return m_iDurationChanged;
}

void CvxAttrVRMLAudioClip::SetDurationChanged(int32_t iChanged, CvxContextInterface*)
{
    m_iDurationChanged = iChanged;
}

int32_t CvxAttrVRMLAudioClip::Started(CvxContextInterface*)
{
    return m_iStarted;
}

// Zero lets Update start the clip again; any other value holds it back.
void CvxAttrVRMLAudioClip::SetStarted(int32_t iStarted, CvxContextInterface*)
{
    m_iStarted = iStarted;
}

int32_t CvxAttrVRMLAudioClip::IsActive(CvxContextInterface*)
{
    return m_iIsActive;
}

void CvxAttrVRMLAudioClip::SetIsActive(int32_t iActive, CvxContextInterface*)
{
    m_iIsActive = iActive;
}

// ---- the active state -------------------------------------------------------------------------------------

void CvxAttrVRMLAudioClip::Raise(int32_t iSymbol, const void* pData, int32_t cSize, double dTime)
{
    // iSymbol must be one of the EvxClipEvent values, as it is used as an index unchecked. A clip
    // without an entity raises nothing.
    const CvxOwnedSymbol& symbol = s_aSymbols[iSymbol];
    CvxEntity* pOwner = Entity();
    if (pOwner != nullptr && symbol.IsKnown())
        pOwner->ExecuteAll(symbol.ID(), const_cast<void*>(pData), cSize, dTime);
}

void CvxAttrVRMLAudioClip::RaiseActive(int32_t fActive, double dTime)
{
    // The state is stored before the event goes out, so a receiver that reads IsActive finds the
    // new value.
    m_iIsActive = fActive;
    Raise(evxIsActive, &fActive, sizeof(fActive), dTime);
}

// Each call first announces the duration, then ends a running clip, then considers a start. The
// times are compared with dNow only, so changes take effect at the first call at or after them.
void CvxAttrVRMLAudioClip::Update(double dNow, CvxContextInterface* pContext)
{
    // Data swapped in on the loader thread is announced here, on the thread that runs the updates.
    const bool fHasData = HasData();
    if (fHasData && !m_fDurationRaised)
    {
        // Raised once for each arrival of data; a call that finds the clip without data arms it
        // again.
        m_fDurationRaised = true;
        const double dDuration = Duration(pContext);
        Raise(evxDurationChanged, &dDuration, sizeof(dDuration), dNow);
    }
    else if (!fHasData)
        m_fDurationRaised = false;

    if (m_iIsActive != 0)
    {
        // A looping clip does not run out by itself. A stop time counts only when it lies after
        // the start time, so start 5 with stop 0 means no stop.
        const bool fEnded = m_iLoop == 0 && m_dEndTime < dNow;
        const bool fStopped = m_dStartTime < m_dStopTime && m_dStopTime <= dNow;
        if (fEnded || fStopped)
            RaiseActive(0, dNow);
    }
    // A clip that ended just above still has its started flag set, so it does not restart in the
    // same call unless a receiver of the event wrote a new start time.
    if (m_iIsActive != 0 || m_iStarted != 0 || m_dStartTime > dNow)
        return;
    const bool fBothZero = m_dStartTime == 0.0 && m_dStopTime == 0.0;
    // With both times zero only a looping clip starts; the general test would start any clip,
    // since 0 <= 0. Otherwise a start is skipped when its interval has already passed: start 5 and
    // stop 8 first seen at 9 gives none.
    const bool fStart = fBothZero ? m_iLoop != 0 : (m_dStopTime > dNow || m_dStopTime <= m_dStartTime);
    if (!fStart)
        return;
    // Set before the event is raised, so a receiver that writes StartTime clears the flag for good
    // and the clip can start again.
    m_iStarted = 1;
    // Counted from the time of this call, not from the start time: a 2-second clip started at 10
    // gets 13, and without looping it ends at the first call later than that.
    m_dEndTime = dNow + static_cast<double>(Duration(pContext)) + 1.0;
    RaiseActive(1, dNow);
}

} // namespace Quillomere
