// CvxAttrVRMLAudioClip: the AudioClip node's attribute, which loads its sound file through the shared URL
// loader, keeps the sound as 16-bit stereo frames at 22050 frames a second, converts samples written into it
// to that format, and switches itself active and inactive by time.
#pragma once

#include "VRMLNodes/nodedescription.h"

#include "Core/base/ustring.h"
#include "Core/interfaces/imageinterfaces.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/io/multiloader.h"
#include "Core/io/url.h"
#include "Core/io/urlloads.h"
#include "Core/model/attribute.h"
#include "Core/model/poi.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Quillomere
{

class CvxEntity;
class CvxWorld;

// "Attributes/Updatable/AudioClip", implementing "Interfaces/SoundData", "Interfaces/WriteSoundData" and
// "Interfaces/Updatable". The frames are a shared, unchanging buffer that a load or a write swaps in whole,
// so that a renderer reading on another thread always reads one buffer to its end. Update raises the node's
// "isActive" when the state changes and "duration_changed" once after data arrived, at the Update's time.
class CvxAttrVRMLAudioClip : public TvxAttributeKind<CvxAttrVRMLAudioClip, CvxSoundDataInterface,
                                                     CvxWriteSoundDataInterface, CvxUpdatableInterface>
{
public:
    static constexpr int32_t kPropDescription = 1;
    static constexpr int32_t kPropLoop = 2;
    static constexpr int32_t kPropPitch = 3;
    static constexpr int32_t kPropStartTime = 4;
    static constexpr int32_t kPropStopTime = 5;
    static constexpr int32_t kPropURL = 6;
    static constexpr int32_t kPropDurationChanged = 7;
    static constexpr int32_t kPropIsActive = 8;

    // The one format the clip keeps.
    static constexpr uint32_t kFrameRate = 22050;
    // The longest sound a write converts: an hour.
    static constexpr int32_t kMaxFrames = 3600 * 22050;

    // The sample layouts of Write.
    enum EvxSampleLayout : int32_t
    {
        evxMono8 = 1,
        evxStereo8 = 2,
        evxMono16 = 3,
        evxStereo16 = 4,
    };

    // No URL, no data, not looping, pitch 1, inactive; linked below the entity.
    explicit CvxAttrVRMLAudioClip(CvxEntity* pEntity);
    // The settings and the URL, no sound data and no load.
    CvxAttrVRMLAudioClip(const CvxAttrVRMLAudioClip& a);
    CvxAttrVRMLAudioClip& operator=(const CvxAttrVRMLAudioClip&) = delete;
    // Withdraws the clip's load (waiting for a callback running on another thread).
    ~CvxAttrVRMLAudioClip() override;

    // The description, its properties and the three implementor entries, then the two eventOut symbols /
    // their removal.
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[3];
    // IDs of no setting read nothing and write nothing.
    static constexpr bool kIgnoresUnboundIDs = true;
    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    static void RemoveDescription();

    // Starts the load of the URL's file, once per URL text; an ending that no reader takes is reported.
    void Initialize() override;
    // The world is going: the load is given up.
    void ShutDown() override;

    // The URL text; a different text clears the data and loads the new file (relative to the world's file).
    virtual CvxString URL() const { return m_strURL; }
    virtual void SetURL(const CvxString& strURL);

    // ---- CvxSoundDataInterface ----
    int32_t Loop(CvxContextInterface* pContext) override;
    void SetLoop(int32_t iLoop, CvxContextInterface* pContext) override;
    float Pitch(CvxContextInterface* pContext) override;
    void SetPitch(float fPitch, CvxContextInterface* pContext) override;
    double StartTime(CvxContextInterface* pContext) override;
    void SetStartTime(double dTime, CvxContextInterface* pContext) override;
    double StopTime(CvxContextInterface* pContext) override;
    void SetStopTime(double dTime, CvxContextInterface* pContext) override;
    int32_t DurationChanged(CvxContextInterface* pContext) override;
    void SetDurationChanged(int32_t iChanged, CvxContextInterface* pContext) override;
    int32_t Started(CvxContextInterface* pContext) override;
    void SetStarted(int32_t iStarted, CvxContextInterface* pContext) override;
    // The attribute's own IsActive (0) stays in view beside the sound interface's.
    using CvxAttribute::IsActive;
    int32_t IsActive(CvxContextInterface* pContext) override;
    void SetIsActive(int32_t iActive, CvxContextInterface* pContext) override;
    // The frame count times the float 1/22050, in single precision; 0 without data.
    float Duration(CvxContextInterface* pContext) override;
    void Reserved(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, CvxContextInterface*) override {}
    int32_t SampleCount(CvxContextInterface* pContext) override;
    // Frames from iFirst on; a looping clip wraps to its start once. 0 for a first frame outside the clip.
    int32_t GetSamples(uint32_t* puDestination, int32_t iFirst, int32_t cFrames,
                       CvxContextInterface* pContext) override;

    // ---- CvxWriteSoundDataInterface ----
    // Converts cSamples frames of the layout at the rate into the clip's format; 1 when it took them. Nothing
    // is written for a rate of 0, no frames or no samples, or when the clip holds data already.
    int32_t WriteSamples(const CvxURL* pSource, int32_t iLayout, uint32_t uRate, const void* pSamples,
                         uint32_t cSamples, CvxContextInterface* pContext) override;

    // ---- CvxUpdatableInterface ----
    void Update(double dNow, CvxContextInterface* pContext) override;

    bool HasData() const noexcept { return m_fHasData.load(std::memory_order_acquire); }
    double EndTime() const noexcept { return m_dEndTime; }
    // The loader's key of the clip's request (empty before it asked).
    const std::string& RequestKey() const noexcept { return m_request.Key(); }

    // The loader and book of all clips.
    static CvxMultiLoader<CvxAttrVRMLAudioClip>& Loader();
    static CvxLoadBook& Book();

    // The loader's callbacks (on the loader thread, or at once inside the request for a file loaded before).
    EvxFunctor OnFileReady(SvxFileReady& ready, CvxWorld*& pWorld);
    EvxFunctor OnWorldReady(CvxWorld*& pWorld, int32_t& iState);

private:
    friend struct TvxPropertyRows<CvxAttrVRMLAudioClip>;

    using CvxFrames = std::vector<uint32_t>;
    using CvxFileReady = CvxFunctorMember<CvxAttrVRMLAudioClip, SvxFileReady, CvxWorld*>;
    using CvxWorldReady = CvxFunctorMember<CvxAttrVRMLAudioClip, CvxWorld*, int32_t>;

    std::shared_ptr<const CvxFrames> Frames() const;
    void SetFrames(std::shared_ptr<const CvxFrames> pFrames);
    // The frames of the first sound below the world's "SOUND_ROOT", when it has one.
    void CopyFromSoundRoot(CvxWorld& world);
    void Raise(int32_t iSymbol, const void* pData, int32_t cSize, double dTime);
    void RaiseActive(int32_t fActive, double dTime);

    CvxString m_strDescription;
    int32_t m_iLoop = 0;
    float m_fPitch = 1.0f;
    double m_dStartTime = 0.0;
    double m_dStopTime = 0.0;
    CvxString m_strURL;
    int32_t m_iDurationChanged = 0;
    int32_t m_iIsActive = 0;
    int32_t m_iStarted = 0;
    double m_dEndTime = 0.0;
    // Whether duration_changed was raised for the data held now.
    bool m_fDurationRaised = false;

    mutable std::mutex m_mutexFrames;
    std::shared_ptr<const CvxFrames> m_pFrames;
    std::atomic<bool> m_fHasData{false};

    // The fetch: the URL, whether a load was asked for this URL text, and the request.
    CvxURL m_urlFetch;
    std::atomic<bool> m_fAsked{false};
    TvxURLRequest<CvxAttrVRMLAudioClip> m_request;
    std::unique_ptr<CvxFileReady> m_pFileReady;
    std::unique_ptr<CvxWorldReady> m_pWorldReady;
};

} // namespace Quillomere
