// The sound-file reader module: the WAV reader's Load and the module object's registration.
#include "SoundFiles/soundfiles.h"

#include "SoundFiles/wavdecode.h"

#include "Core/base/exception.h"
#include "Core/interfaces/imageinterfaces.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include <atomic>
#include <fstream>
#include <vector>

namespace Quillomere
{

namespace
{

constexpr const char16_t* kReaderPath = RegistryPaths::kArchiveInputWAV;
constexpr const char16_t* kClipPath = RegistryPaths::kAttrUpdatableAudioClip;

// The clip's sample layouts.
int32_t Layout(const SvxWavSound& sound)
{
    // The sum gives 1 for 8-bit mono, 2 for 8-bit stereo, 3 for 16-bit mono and 4 for 16-bit
    // stereo, so a 16-bit stereo file yields 3 + 1 = 4. Load passes the number on to WriteSamples,
    // whose layout numbering it has to match.
    return (sound.cBits == 8 ? 1 : 3) + (sound.cChannels == 2 ? 1 : 0);
}

// Gives read failures and decoder refusals the same message form, with the reason after the file
// name. It does not return, so callers need no code path after it.
[[noreturn]] void Throw(const CvxString& strFile, const std::string& strReason)
{
    throw XvxArchive(
        0, CvxString(u"Invalid WAV file ") + strFile + CvxString(u": ") + CvxString::FromUTF8(strReason), 0,
        "");
}

// The whole file, at most kMaxWavBytes of it.
std::vector<uint8_t> ReadFile(const CvxString& strFile)
{
    // Opening at the end makes tellg report the file's size; binary mode keeps the bytes free of
    // newline translation.
    std::ifstream file(strFile.UTF8(), std::ios::binary | std::ios::ate);
    if (!file)
        Throw(strFile, "the file cannot be read");
    const std::streamoff cb = file.tellg();
    // A failed tellg returns -1, which has to be caught before the unsigned cast. Checking here
    // also means that an oversized file is refused before its buffer is allocated.
    if (cb < 0 || uint64_t(cb) > kMaxWavBytes)
        Throw(strFile, "the file is larger than the reader takes");
    std::vector<uint8_t> ab(static_cast<size_t>(cb));
    // The stream still stands at the end from the open, so without this the read would get
    // nothing.
    file.seekg(0);
    // An empty file skips the read and returns an empty vector, leaving the verdict to DecodeWav.
    // A file that yields fewer than cb bytes fails the read and throws.
    if (cb > 0 && !file.read(reinterpret_cast<char*>(ab.data()), cb))
        Throw(strFile, "the file cannot be read");
    return ab;
}

std::atomic<CvxModuleSoundFiles*> s_pInstance{nullptr};

} // namespace

// The reader keeps a reference to the URL, not a copy, so the URL must outlive it: Load hands its
// address to WriteSamples.
CvxArchiveWAVIn::CvxArchiveWAVIn(CvxURL& url) : CvxArchiveInput(evxArchiveSound), m_url(url)
{
    m_strFileName = url.GetIFileName();
    if (m_strFileName.Length() == 0)
        throw XvxArchive(0, CvxString(u"WAV File operation failed"), 0, "");
}

void CvxArchiveWAVIn::Load(CvxWorld& world)
{
    CvxLoadScope scope(*this, world.ID());
    SvxWavSound sound;
    {
        // The block frees the raw file bytes before the clip takes the samples, so both buffers
        // are not held longer than needed; the decoded sound has vectors of its own.
        const std::vector<uint8_t> ab = ReadFile(m_strFileName);
        std::string strError;
        if (!DecodeWav(ab.data(), ab.size(), sound, strError))
            Throw(m_strFileName, strError);
    }
    auto* pDescription =
        dynamic_cast<CvxAttributeDescription*>(CvxCore::Registry().Find(CvxString(kClipPath)));
    // Tested before the entity is created, so a missing clip type leaves no "NewSound" behind.
    if (pDescription == nullptr)
        throw XvxArchive(evxArcUnknownType,
                         CvxString(u"The sound attribute type \"") + CvxString(kClipPath) +
                             CvxString(u"\" is not registered."),
                         0, "");
    auto* pSound = new CvxEntity(world.pentCreateSoundRoot(), CvxString(u"NewSound"));
    CvxAttribute* pClip = pDescription->Create(pSound);
    auto* pWrite = CvxAttributeInterface<CvxWriteSoundDataInterface>::Resolve(pClip);
    // A WAV file with an empty data chunk still gets its entity and clip; only the write is
    // skipped.
    if (pWrite != nullptr && sound.cFrames > 0)
        pWrite->WriteSamples(&m_url, Layout(sound), sound.uRate, sound.pSamples(), sound.cFrames, nullptr);
    InitializeWorld(world);
}

CvxModuleSoundFiles::CvxModuleSoundFiles(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxConstantString(RegistryPaths::kModuleSoundFiles),
                CvxConstantString(u"Nivrel project"),
                CvxConstantString(u"Sound file archive module for NIVREL"), 1, 0)
{
    s_pInstance.store(this, std::memory_order_release);
}

CvxModuleSoundFiles::~CvxModuleSoundFiles()
{
    s_pInstance.store(nullptr, std::memory_order_release);
}

CvxModuleSoundFiles* CvxModuleSoundFiles::pInstance() noexcept
{
    return s_pInstance.load(std::memory_order_acquire);
}

void CvxModuleSoundFiles::RegisterResources()
{
    // The registry owns the description from here on; FreeResources deletes it.
    new CvxArchiveDescriptionInput(evxArchiveSound, CvxConstantString(kReaderPath),
                                   CvxConstantString(u"WAV Format sound input archive"),
                                   &CvxArchiveWAVIn::Create, CvxConstantString(u"audio/wav;audio/x-wav"),
                                   CvxConstantString(u".wav"), this, nullptr);
}

void CvxModuleSoundFiles::FreeResources()
{
    // The registry can already be gone, and deleting the null that a failed cast gives does
    // nothing. The description was built with this module's pointer, so this runs before the
    // module is deleted.
    if (CvxRegistry* pRegistry = CvxCore::pRegistry())
        delete dynamic_cast<CvxArchiveDescription*>(pRegistry->Find(CvxConstantString(kReaderPath)));
}

} // namespace Quillomere
