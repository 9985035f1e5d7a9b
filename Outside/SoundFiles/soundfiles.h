// The sound-file reader module: CvxModuleSoundFiles, which registers the WAV reader "Archives/Input/WAV", the
// reader itself, and the module library's entry points.
#pragma once

#include "Core/io/archive.h"
#include "Core/model/module.h"

namespace Quillomere
{

class CvxURL;
class CvxWorld;

// Reads a WAV file into a world: below "SOUND_ROOT" one entity "NewSound" with an AudioClip attribute, made
// through the registry (the VRML node library registers it; this module does not link it) and filled
// through its write-sound-data interface. A file the decoder refuses throws XvxArchive with the decoder's
// reason.
class CvxArchiveWAVIn : public CvxArchiveInput
{
public:
    // Takes the URL's local file (fetching it when it is not local yet); XvxArchive code 0 when there is
    // none.
    explicit CvxArchiveWAVIn(CvxURL& url);
    void Load(CvxWorld& world) override;

    static CvxArchiveInput* Create(CvxURL& url) { return new CvxArchiveWAVIn(url); }

private:
    CvxURL& m_url;
    CvxString m_strFileName;
};

class CvxModuleSoundFiles : public CvxModule
{
public:
    // "Modules/SoundFiles", owned by the world that loads it. One exists per process at most.
    explicit CvxModuleSoundFiles(CvxWorld* pWorld);
    ~CvxModuleSoundFiles() override;

    static CvxModuleSoundFiles* pInstance() noexcept;

    // The WAV reader's description / its removal.
    void RegisterResources() override;
    void FreeResources() override;
};

} // namespace Quillomere

// The module library contract, with C linkage so that the core finds them by their plain names.
extern "C" void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule);
extern "C" void ModuleExitPoint();
