// Readers and writers of file formats: XvxArchive, the reader and writer bases, and the archive descriptions
// with their look-ups by file name and MIME type.
#include "Core/io/archive.h"
#include "Core/model/registrypaths.h"

#include "Core/io/multiloader.h"
#include "Core/io/stream.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

namespace Quillomere
{

namespace
{

// The source file the look-ups name when they throw.
constexpr const char* kDescriptionStem = "arcdesc";
// The source file the stream failures name.
constexpr const char* kStreamStem = "archive";

constexpr const char16_t* kInputFolder = RegistryPaths::kArchiveInput;
constexpr const char16_t* kOutputFolder = RegistryPaths::kArchiveOutput;

// Calls fn with each non-empty ";"-separated entry of the list until it answers true.
template <class F>
bool AnyEntry(const CvxConstantString& strList, F fn)
{
    const char16_t* p = strList.String();
    const int32_t n = strList.Length();
    int32_t iStart = 0;
    for (int32_t i = 0; i <= n; ++i)
    {
        if (i == n || p[i] == u';')
        {
            // An empty entry (a doubled or trailing ";") would match every name: it is no entry at all.
            if (i > iStart && fn(CvxConstantString(p + iStart, i - iStart)))
                return true;
            iStart = i + 1;
        }
    }
    return false;
}

// The first description below the folder, in registry order, that accepts; null without a registry or folder.
template <class D, class F>
D* FindDescription(const char16_t* pszFolder, F accepts)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return nullptr;
    // Held for the walk only: the caller's factory may create registry entries, which takes the write side.
    CvxRegistryReadLock lock(pRegistry);
    CvxRegistryEntry* pFolder = pRegistry->Find(CvxConstantString(pszFolder));
    if (pFolder == nullptr)
        return nullptr;
    for (IvxChildrenUnique it(pFolder); it.This() != nullptr; it.Next())
    {
        D* pDescription = dynamic_cast<D*>(it.This());
        if (pDescription != nullptr && accepts(*pDescription))
            return pDescription;
    }
    return nullptr;
}

// The part of a reader's name that is matched: the name with a "#" fragment cut off when the fragment comes
// after the last "."; an empty view when the name has no ".".
bool InputMatchName(const CvxConstantString& strName, CvxConstantString& strMatch)
{
    const int32_t iDot = strName.FindRChar(u'.');
    if (iDot < 0)
        return false;
    const int32_t iHash = strName.FindRChar(u'#');
    strMatch = iHash > iDot ? CvxConstantString(strName.String(), iHash) : strName;
    return true;
}

// A writer's name is matched from its last "." on.
bool OutputMatchName(const CvxConstantString& strName, CvxConstantString& strMatch)
{
    const int32_t iDot = strName.FindRChar(u'.');
    if (iDot < 0)
        return false;
    strMatch = CvxConstantString(strName.String() + iDot, strName.Length() - iDot);
    return true;
}

[[noreturn]] void ThrowNotRecognised(const CvxConstantString& strName, int32_t iLine)
{
    throw XvxArchive(evxArcBadFormat, strName + CvxConstantString(kArcTextNotRecognised), iLine,
                     kDescriptionStem);
}

} // namespace

// --- XvxArchive -------------------------------------------------------------------------------------------

XvxArchive::XvxArchive() : XvxException(0, ""), m_iCode(0) {}

XvxArchive::XvxArchive(int32_t iCode, const CvxConstantString& strText, int32_t iLine, const char* pszFile)
    : XvxException(iLine, pszFile), m_iCode(iCode), m_strText(strText)
{
}

XvxArchiveFile::XvxArchiveFile(int32_t iCode, const CvxConstantString& strText,
                               const CvxConstantString& strReason, int32_t iLine, const char* pszFile)
    : XvxArchive(iCode, strText, iLine, pszFile), m_strReason(strReason)
{
}

namespace
{

XvxArchiveFile StreamFailure(EvxStreamFailure eFailure, const std::string& strError,
                             const std::string& strReason)
{
    int32_t iCode = evxArcReadFailed;
    switch (eFailure)
    {
    case evxStreamCannotOpen:
        iCode = evxArcNoStream;
        break;
    case evxStreamCutShort:
        iCode = evxArcEndOfFile;
        break;
    case evxStreamTooLarge:
        iCode = evxArcTooLarge;
        break;
    default:
        break;
    }
    // File names are UTF-8; zlib's and the system's texts are plain ASCII.
    const bool fOpening = iCode == evxArcNoStream;
    return XvxArchiveFile(iCode, CvxString::FromUTF8(strError), CvxString::FromUTF8(strReason),
                          fOpening ? 0 : __LINE__, fOpening ? "" : kStreamStem);
}

} // namespace

XvxArchiveFile TvxStreamFailure(const CvxInputStream& stream)
{
    return StreamFailure(stream.Failure(), stream.strError(), stream.strReason());
}

XvxArchiveFile TvxStreamFailure(const CvxOutputStream& stream)
{
    return StreamFailure(stream.Failure(), stream.strError(), stream.strReason());
}

XvxArchiveFile TvxNoStream(const CvxURL& url, bool fWriting)
{
    // The host fetches every file to be read, local ones too; only a local file can be written.
    const CvxString strReason(fWriting ? u"it names no local file" : u"the host could not fetch it");
    return XvxArchiveFile(evxArcNoStream,
                          CvxString(u"Cannot open file '") + url.strAbsoluteURL() +
                              CvxString(fWriting ? u"' for writing: " : u"' for reading: ") + strReason,
                          strReason, 0, "");
}

void TvxThrowEndOfStream(const CvxInputStream& stream)
{
    if (stream.Failure() == evxStreamOK)
        throw XvxArchive(evxArcEndOfFile, CvxConstantString(kArcTextEndOfFile), __LINE__, kStreamStem);
    throw TvxStreamFailure(stream);
}

// --- CvxArchiveInput / CvxArchiveOutput --------------------------------------------------------------------

namespace
{

// The loader entries a reader of the type keeps alive while it lives: its own type's, and for the reader
// objects of scene files and VRML97 worlds also the scene descriptions' type, under which the sub-worlds
// their files name are fetched (otherwise two sub-worlds naming one file share its fetch only by timing).
template <class F>
void ForEachKeptType(EvxArchiveType type, F fn)
{
    fn(type);
    if (type == evxArchiveDefault)
        fn(evxArchiveScene);
}

} // namespace

CvxArchiveInput::CvxArchiveInput(EvxArchiveType type) : m_idWorld(0), m_type(type)
{
    ForEachKeptType(m_type, [](int32_t t) { CvxMultiLoaderBase::ForbidClears(t); });
}

CvxArchiveInput::~CvxArchiveInput()
{
    // The last reader of a type lets the loaders drop their finished entries; a failure there must not
    // escape a destructor, and the entries are dropped again by the next reader that goes.
    ForEachKeptType(m_type,
                    [](int32_t t)
                    {
                        try
                        {
                            CvxMultiLoaderBase::AllowClears(t);
                        }
                        catch (...)
                        {
                        }
                    });
}

CvxErrorInterface* CvxArchiveInput::pErrorList()
{
    return CvxCore::parcError();
}

void CvxArchiveInput::InitializeWorld(CvxWorld& world)
{
    CvxWorld* pWorld = &world;
    int32_t iResult = 0;
    world.RebuildIndexInfo();
    world.RebuildActiveFieldList();
    if (CvxWorld::CvxPoint* pPoint = world.pOnCreate())
        pPoint->Raise(pWorld, iResult);
    world.Initialize();
    iResult = 0;
    if (CvxWorld::CvxPoint* pPoint = world.pOnInit())
        pPoint->Raise(pWorld, iResult);
}

CvxErrorInterface* CvxArchiveOutput::pErrorList()
{
    return CvxCore::parcError();
}

void CvxArchiveOutput::PrepareWorld(CvxWorld& world)
{
    world.EnsureCanonicalParentOrder();
}

// --- CvxArchiveDescription ---------------------------------------------------------------------------------

CvxArchiveDescription::CvxArchiveDescription(EvxArchiveType type, const CvxConstantString& strPath,
                                             const CvxConstantString& strUserName,
                                             const CvxConstantString& strFileTypes,
                                             const CvxConstantString& strExtensions, CvxModule* pModule,
                                             CvxWorld* pWorld)
    : CvxDescription(strPath, CvxConstantString(), pModule, pWorld), m_strUserName(strUserName),
      m_strFileTypes(strFileTypes), m_strExtensions(strExtensions), m_type(type)
{
    CvxRegistryConstruction<CvxArchiveDescription>::Complete();
}

int32_t CvxArchiveDescription::fAcceptsExtension(const CvxConstantString& strName) const
{
    return AnyEntry(m_strExtensions,
                    [&](const CvxConstantString& strEnding)
                    {
                        const int32_t n = strEnding.Length();
                        if (strName.Length() < n)
                            return false;
                        const CvxConstantString strTail(strName.String() + strName.Length() - n, n);
                        return strTail.CompareI(strEnding) == 0;
                    })
               ? 1
               : 0;
}

int32_t CvxArchiveDescription::fAcceptsFileType(const CvxConstantString& strFileType) const
{
    if (strFileType.Length() == 0)
        return 0;
    return AnyEntry(m_strFileTypes,
                    [&](const CvxConstantString& strType) { return strType.CompareI(strFileType) == 0; })
               ? 1
               : 0;
}

// --- CvxArchiveDescriptionInput ----------------------------------------------------------------------------

CvxArchiveDescriptionInput::CvxArchiveDescriptionInput(EvxArchiveType type, const CvxConstantString& strPath,
                                                       const CvxConstantString& strUserName,
                                                       PvxArchiveInputFactory pfnFactory,
                                                       const CvxConstantString& strFileTypes,
                                                       const CvxConstantString& strExtensions,
                                                       CvxModule* pModule, CvxWorld* pWorld)
    : CvxArchiveDescription(type, strPath, strUserName, strFileTypes, strExtensions, pModule, pWorld),
      m_pfnFactory(pfnFactory)
{
    CvxRegistryConstruction<CvxArchiveDescriptionInput>::Complete();
}

CvxArchiveInput* CvxArchiveDescriptionInput::Create(CvxURL& url) const
{
    return m_pfnFactory != nullptr ? m_pfnFactory(url) : nullptr;
}

CvxArchiveDescriptionInput* CvxArchiveDescriptionInput::FindByExtension(const CvxConstantString& strName)
{
    CvxConstantString strMatch;
    if (!InputMatchName(strName, strMatch))
        return nullptr;
    return FindDescription<CvxArchiveDescriptionInput>(kInputFolder, [&](const CvxArchiveDescriptionInput& d)
                                                       { return d.fAcceptsExtension(strMatch) != 0; });
}

CvxArchiveDescriptionInput* CvxArchiveDescriptionInput::FindByFileType(const CvxConstantString& strFileType)
{
    return FindDescription<CvxArchiveDescriptionInput>(kInputFolder, [&](const CvxArchiveDescriptionInput& d)
                                                       { return d.fAcceptsFileType(strFileType) != 0; });
}

CvxArchiveInput* CvxArchiveDescriptionInput::CreateFromExtension(const CvxConstantString& strName,
                                                                 CvxURL& url)
{
    CvxArchiveDescriptionInput* pDescription = FindByExtension(strName);
    if (pDescription == nullptr)
        ThrowNotRecognised(strName, __LINE__);
    return pDescription->Create(url);
}

CvxArchiveInput* CvxArchiveDescriptionInput::CreateFromFileType(const CvxConstantString& strFileType,
                                                                CvxURL& url)
{
    CvxArchiveDescriptionInput* pDescription = FindByFileType(strFileType);
    return pDescription != nullptr ? pDescription->Create(url) : nullptr;
}

EvxArchiveType CvxArchiveDescriptionInput::TypeFromExtension(const CvxConstantString& strName)
{
    const CvxArchiveDescriptionInput* pDescription = FindByExtension(strName);
    return pDescription != nullptr ? pDescription->Type() : evxArchiveNone;
}

EvxArchiveType CvxArchiveDescriptionInput::TypeFromFileType(const CvxConstantString& strFileType)
{
    const CvxArchiveDescriptionInput* pDescription = FindByFileType(strFileType);
    return pDescription != nullptr ? pDescription->Type() : evxArchiveNone;
}

int32_t CvxArchiveDescriptionInput::HandleExtension(const CvxConstantString& strName)
{
    return FindByExtension(strName) != nullptr ? 1 : 0;
}

int32_t CvxArchiveDescriptionInput::HandleFileType(const CvxConstantString& strFileType)
{
    return FindByFileType(strFileType) != nullptr ? 1 : 0;
}

// --- CvxArchiveDescriptionOutput ---------------------------------------------------------------------------

CvxArchiveDescriptionOutput::CvxArchiveDescriptionOutput(
    EvxArchiveType type, const CvxConstantString& strPath, const CvxConstantString& strUserName,
    PvxArchiveOutputFactory pfnFactory, const CvxConstantString& strFileTypes,
    const CvxConstantString& strExtensions, CvxModule* pModule, CvxWorld* pWorld)
    : CvxArchiveDescription(type, strPath, strUserName, strFileTypes, strExtensions, pModule, pWorld),
      m_pfnFactory(pfnFactory)
{
    CvxRegistryConstruction<CvxArchiveDescriptionOutput>::Complete();
}

CvxArchiveOutput* CvxArchiveDescriptionOutput::Create(CvxURL& url) const
{
    return m_pfnFactory != nullptr ? m_pfnFactory(url) : nullptr;
}

CvxArchiveDescriptionOutput* CvxArchiveDescriptionOutput::FindByExtension(const CvxConstantString& strName)
{
    CvxConstantString strMatch;
    if (!OutputMatchName(strName, strMatch))
        return nullptr;
    return FindDescription<CvxArchiveDescriptionOutput>(kOutputFolder,
                                                        [&](const CvxArchiveDescriptionOutput& d)
                                                        { return d.fAcceptsExtension(strMatch) != 0; });
}

CvxArchiveDescriptionOutput* CvxArchiveDescriptionOutput::FindByFileType(const CvxConstantString& strFileType)
{
    return FindDescription<CvxArchiveDescriptionOutput>(kOutputFolder,
                                                        [&](const CvxArchiveDescriptionOutput& d)
                                                        { return d.fAcceptsFileType(strFileType) != 0; });
}

CvxArchiveOutput* CvxArchiveDescriptionOutput::CreateFromExtension(const CvxConstantString& strName,
                                                                   CvxURL& url)
{
    CvxArchiveDescriptionOutput* pDescription = FindByExtension(strName);
    return pDescription != nullptr ? pDescription->Create(url) : nullptr;
}

CvxArchiveOutput* CvxArchiveDescriptionOutput::CreateFromFileType(const CvxConstantString& strFileType,
                                                                  CvxURL& url)
{
    CvxArchiveDescriptionOutput* pDescription = FindByFileType(strFileType);
    if (pDescription == nullptr)
        ThrowNotRecognised(strFileType, __LINE__);
    return pDescription->Create(url);
}

int32_t CvxArchiveDescriptionOutput::HandleExtension(const CvxConstantString& strName)
{
    return FindByExtension(strName) != nullptr ? 1 : 0;
}

int32_t CvxArchiveDescriptionOutput::HandleFileType(const CvxConstantString& strFileType)
{
    return FindByFileType(strFileType) != nullptr ? 1 : 0;
}

} // namespace Quillomere
