// nivrel convert: read a scene file into a new world and write it in the form its output name asks for.
#include "convert.h"

#include "bootstrap.h"
#include "commands.h"
#include "filefetch.h"
#include "replacementfile.h"

#include "Core/base/exception.h"
#include "Core/base/locks.h"
#include "Core/io/archive.h"
#include "Core/io/stream.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/dagnode.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace Quillomere
{

const char* const kConvertHelp =
    "Reads the scene file IN into a new world and writes the world to OUT. The reader is chosen by IN's\n"
    "ending (.qws text, .qwb and .qwr binary, each also gzip-compressed), the writer by OUT's (.qws, .qwb,\n"
    ".qwr); OUT \"-\" writes the text form to standard output. A picture (GIF, JPEG, PNG, TIFF, BMP, PCX,\n"
    "TGA) becomes a world holding one image entity, a VRML97 world (.wrl, .wrz, .wrl.gz) the world of its\n"
    "nodes; the modules that read them are loaded when no loaded module reads IN. OUT is replaced only once\n"
    "it has been written whole; it must be a regular file or a new one. Messages go to standard error in\n"
    "the error list's form. Exit status: 0 on success, 1 when an error was reported (a damaged IN, a failed\n"
    "write), 2 when IN could not be read at all or the command line is wrong.\n";

const char* const kCheckHelp =
    "Reads FILE (any file convert reads as IN: a VRML97 world, a scene file, a picture) into a new world\n"
    "and prints the error list to standard output in its own form: the line, the code and the text of each\n"
    "entry. Exit status: 0 when nothing at error level was reported, 1 when something was, 2 when FILE\n"
    "could not be read at all or the command line is wrong.\n";

namespace
{

// An entry at error level for a file; the error list counts codes from 20000 on as errors.
constexpr int32_t kFileErrorCode = 30000;

// The modules that hold readers, each with the module that the worlds its readers make need: a picture
// becomes a colour map, and the colour-map attribute types are the geometry attributes'; a sound becomes an
// audio clip and a VRML97 world is made of nodes, both the VRML node library's. A module with endings is
// tried only for a name with one of them (';'-separated); the others for any name.
struct SvxReaderModule
{
    const char* pszName;
    // ';'-separated: a VRML97 world's nodes are the node library's event tables over the geometry attributes
    // and the primitives.
    const char* pszNeeds;
    const char* pszReads;
    const char16_t* pszEndings = nullptr;
};
constexpr SvxReaderModule kReaderModules[] = {
    {"rastercodecs", "geomdata", "pictures"},
    {"soundfiles", "vrmlnodes", "sounds", u".WAV"},
    {"vrmlreader", "vrmlnodes;geomdata;shapegen", "VRML97 worlds", u".WRL;.WRZ;.WRL.GZ"},
};

// Endings that name the same format as an ending a reader knows, for files named so.
struct SvxReaderAlias
{
    const char16_t* pszEnding;
    const char16_t* pszReaderEnding;
};
constexpr SvxReaderAlias kReaderAliases[] = {
    {u".TIF", u".TIFF"},
};

CvxString FromUTF8(const std::string& s)
{
    return CvxString::FromUTF8(s);
}

void ReportFile(const std::string& strFile, const std::string& strText)
{
    CvxCore::arcError().WriteError(0, kFileErrorCode, FromUTF8(strFile + ": " + strText));
}

// The exception being handled, for the file; pszOtherwise says what went wrong when it has no text.
void ReportCurrentException(const std::string& strFile, const char* pszOtherwise)
{
    ReportFile(strFile, CurrentExceptionLine(pszOtherwise));
}

bool EndsWithI(const CvxString& strName, const CvxConstantString& strEnding)
{
    const int32_t n = strEnding.Length();
    return strName.Length() > n &&
           CvxConstantString(strName.String() + strName.Length() - n, n).CompareI(strEnding) == 0;
}

// The first reader that takes IN: a gzip-compressed file reads as the file it holds ("world.qws.gz" as
// "world.qws"), before the name itself; each also with the ending of an alias. Null when no loaded reader
// takes IN.
const CvxArchiveDescriptionInput* FindReader(const std::string& strIn)
{
    const CvxString strName = FromUTF8(strIn);
    std::vector<CvxString> astrNames;
    const CvxString strGzip(u".gz");
    if (EndsWithI(strName, strGzip))
        astrNames.emplace_back(strName, 0, strName.Length() - strGzip.Length() - 1);
    astrNames.push_back(strName);
    for (const CvxString& strCandidate : std::vector<CvxString>(astrNames))
    {
        for (const SvxReaderAlias& alias : kReaderAliases)
        {
            const CvxString strEnding(alias.pszEnding);
            if (EndsWithI(strCandidate, strEnding))
                astrNames.push_back(
                    CvxString(strCandidate, 0, strCandidate.Length() - strEnding.Length() - 1) +
                    CvxString(alias.pszReaderEnding));
        }
    }
    for (const CvxString& strCandidate : astrNames)
    {
        if (const CvxArchiveDescriptionInput* pReader =
                CvxArchiveDescriptionInput::FindByExtension(strCandidate))
            return pReader;
    }
    return nullptr;
}

// The endings the loaded readers take, for the message that IN has none of them.
std::string ReadableEndings()
{
    std::string strEndings;
    const auto add = [&strEndings](const CvxString& strList)
    {
        std::string strText = strList.UTF8();
        for (char& c : strText)
            c = c == ';' ? ' ' : c;
        if (!strText.empty())
            strEndings += (strEndings.empty() ? "" : " ") + strText;
    };
    {
        CvxRegistry& registry = CvxCore::Registry();
        CvxRegistryReadLock lock(&registry);
        if (const CvxRegistryEntry* pFolder = registry.Find(CvxString(u"Archives/Input")))
        {
            for (IvxChildrenUnique it(pFolder); it.This() != nullptr; it.Next())
            {
                if (const auto* pReader = dynamic_cast<const CvxArchiveDescriptionInput*>(it.This()))
                    add(pReader->strExtensions());
            }
        }
    }
    for (const SvxReaderAlias& alias : kReaderAliases)
        add(CvxString(alias.pszEnding));
    return strEndings;
}

// The modules the worlds of the module's readers need, in order.
std::vector<std::string> NeededModules(const SvxReaderModule& module)
{
    std::vector<std::string> astrNeeds;
    std::string_view needs(module.pszNeeds);
    for (size_t iStart = 0; iStart <= needs.size();)
    {
        size_t iEnd = needs.find(';', iStart);
        if (iEnd == std::string_view::npos)
            iEnd = needs.size();
        if (iEnd > iStart)
            astrNeeds.emplace_back(needs.substr(iStart, iEnd - iStart));
        iStart = iEnd + 1;
    }
    return astrNeeds;
}

// Whether the module is tried for the name.
bool ReadsName(const SvxReaderModule& module, const CvxString& strName)
{
    if (module.pszEndings == nullptr)
        return true;
    std::u16string_view endings(module.pszEndings);
    for (size_t iStart = 0; iStart <= endings.size();)
    {
        size_t iEnd = endings.find(u';', iStart);
        if (iEnd == std::u16string_view::npos)
            iEnd = endings.size();
        const std::u16string strEnding(endings.substr(iStart, iEnd - iStart));
        if (EndsWithI(strName, CvxConstantString(strEnding.c_str(), static_cast<int32_t>(strEnding.size()))))
            return true;
        iStart = iEnd + 1;
    }
    return false;
}

// The reader of IN, with the modules it needs loaded. When no loaded reader takes IN, the reader modules are
// loaded until one does; the module that the worlds of the chosen reader's module need is loaded as well.
// The names of the modules loaded here are added to astrLoaded. Null, with the reason said on standard
// error, when no reader takes IN; a module that a found reader needs and that cannot be loaded throws.
const CvxArchiveDescriptionInput* PrepareReader(CvxBootstrapHost& host, const std::string& strIn,
                                                std::vector<std::string>& astrLoaded)
{
    const CvxArchiveDescriptionInput* pReader = FindReader(strIn);
    std::string strUnloadable;
    // The reader modules loaded while looking; only the one whose reader is chosen belongs to the world.
    std::vector<std::string> astrTried;
    for (const SvxReaderModule& module : kReaderModules)
    {
        if (pReader != nullptr)
            break;
        if (!ReadsName(module, FromUTF8(strIn)))
            continue;
        try
        {
            if (host.LoadSystemModule(module.pszName))
                astrTried.push_back(module.pszName);
        }
        catch (...)
        {
            std::string strOptions = std::string(" --module ") + module.pszName;
            for (const std::string& strNeeded : NeededModules(module))
                strOptions += " --module " + strNeeded;
            strUnloadable += std::string("; ") + module.pszReads + " are read with" + strOptions +
                             ", which could not be loaded (" + CurrentExceptionLine("no reason given") + ")";
            continue;
        }
        pReader = FindReader(strIn);
    }
    if (pReader == nullptr)
    {
        PrintFailure(strIn + " is not a recognised file format (the readers take " + ReadableEndings() +
                     ", also gzip-compressed)" + strUnloadable);
        return nullptr;
    }
    const std::string strModule = CvxBootstrapHost::SystemModuleName(pReader->pmodOwner());
    if (std::find(astrTried.begin(), astrTried.end(), strModule) != astrTried.end())
        astrLoaded.push_back(strModule);
    for (const SvxReaderModule& module : kReaderModules)
    {
        if (strModule != module.pszName)
            continue;
        for (const std::string& strNeeded : NeededModules(module))
            if (host.LoadSystemModule(strNeeded))
                astrLoaded.push_back(strNeeded);
    }
    return pReader;
}

// The writer's stream: its bytes go to a file descriptor, OUT's new version or standard output. The reason of
// the first failure, also one of the last bytes flushed at the end, is kept for the report.
class CvxDescriptorOutput : public CvxOutputStream
{
public:
    CvxDescriptorOutput(int fd, std::string* pstrFailure)
        : CvxOutputStream(64 * 1024), m_fd(fd), m_pstrFailure(pstrFailure)
    {
    }
    ~CvxDescriptorOutput() override
    {
        Flush();
        if (Fail() && m_pstrFailure->empty())
            *m_pstrFailure = strError();
    }

protected:
    bool Drain(const uint8_t* pData, size_t cBytes) override
    {
        while (cBytes > 0)
        {
            const ssize_t n = ::write(m_fd, pData, cBytes);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                SetFail(SystemErrorText(n < 0 ? errno : EIO));
                return false;
            }
            pData += n;
            cBytes -= static_cast<size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
    std::string* m_pstrFailure;
};

// The output URL: its stream writes to the descriptor.
class CvxConvertURL : public CvxURL
{
public:
    CvxConvertURL(const CvxString& strURL, int fd, std::string* pstrFailure)
        : CvxURL(strURL), m_fd(fd), m_pstrFailure(pstrFailure)
    {
    }
    CvxOutputStream* GetOStream() override { return new CvxDescriptorOutput(m_fd, m_pstrFailure); }

private:
    int m_fd;
    std::string* m_pstrFailure;
};

// Writes the world with the writer that OUT's name chooses, into OUT's new version (pFile) or to standard
// output, and replaces OUT when that went well; a failure is reported for OUT.
void WriteWorld(CvxWorld& world, const std::string& strOut, const CvxString& strWriterName,
                CvxReplacementFile* pFile)
{
    const std::string strLabel = pFile != nullptr ? strOut : std::string("standard output");
    std::string strFailure;
    CvxConvertURL urlOut(strWriterName, pFile != nullptr ? pFile->fd() : STDOUT_FILENO, &strFailure);
    try
    {
        std::unique_ptr<CvxArchiveOutput> pWriter(
            CvxArchiveDescriptionOutput::CreateFromExtension(strWriterName, urlOut));
        if (pWriter == nullptr)
            VX_THROW(XvxArchive, evxArcBadFormat, strWriterName + CvxString(kArcTextNotRecognised));
        pWriter->Save(world);
    }
    catch (...)
    {
        ReportCurrentException(strLabel, "cannot be written");
        return;
    }
    if (strFailure.empty() && pFile != nullptr)
        strFailure = pFile->Commit();
    if (!strFailure.empty())
        ReportFile(strLabel, "cannot be written: " + strFailure);
}

// The name that chooses OUT's writer ("-": the text form); false, said on standard error, when no writer
// takes it.
bool OutputWriterName(const std::string& strOut, CvxString* pstrWriterName)
{
    // Text is what standard output gets; the name only picks the writer.
    *pstrWriterName = strOut == "-" ? CvxString(u"stdout.qws") : FromUTF8(strOut);
    if (CvxArchiveDescriptionOutput::HandleExtension(*pstrWriterName))
        return true;
    PrintFailure(strOut + " is not a recognised file format");
    return false;
}

// OUT's new version, to be committed once the world is written; false, reported for OUT, when it cannot be
// made.
bool CreateOutputFile(const std::string& strOut, const CvxString& strWriterName, CvxReplacementFile& fileOut)
{
    const std::string strPath = CvxURL(strWriterName).strLocalPath().UTF8();
    const std::string strProblem = strPath.empty() ? "not a file of this machine" : fileOut.Create(strPath);
    if (strProblem.empty())
        return true;
    ReportFile(strOut, "cannot be written: " + strProblem);
    return false;
}

// Reads IN and writes OUT (OUT empty: only reads IN) with the core running; the status as RunConvert gives
// it.
int Convert(CvxBootstrapHost& host, const std::string& strIn, const std::string& strOut,
            const std::vector<std::string>& astrModules)
{
    const bool fCheck = strOut.empty();
    const bool fStandardOutput = strOut == "-";
    CvxString strWriterName;
    if (!fCheck && !OutputWriterName(strOut, &strWriterName))
        return 2;

    std::vector<std::string> astrWorldModules = astrModules;
    const CvxArchiveDescriptionInput* pDescription = nullptr;
    try
    {
        pDescription = PrepareReader(host, strIn, astrWorldModules);
    }
    catch (...)
    {
        ReportCurrentException(strIn, "cannot be read");
        return 2;
    }
    if (pDescription == nullptr)
        return 2;

    CvxURL urlIn(FromUTF8(strIn));
    if (!PrepareSceneInput(urlIn, strIn))
        return 2;

    // OUT's new version is made before IN is read: a conversion that could not be written is not begun.
    CvxReplacementFile fileOut;
    if (!fStandardOutput && !fCheck && !CreateOutputFile(strOut, strWriterName, fileOut))
        return 1;

    bool fLoaded = false;
    CvxWorld* pWorld = LoadSceneWorld(*pDescription, urlIn, strIn, &fLoaded);
    if (pWorld == nullptr)
        return 2;
    if (fLoaded)
    {
        try
        {
            GiveModules(*pWorld, astrWorldModules);
        }
        catch (...)
        {
            ReportCurrentException(strIn, "cannot be read");
            fLoaded = false;
        }
    }

    // IN is read and closed: OUT may be IN itself.
    if (fLoaded && !fCheck)
        WriteWorld(*pWorld, strOut, strWriterName, fStandardOutput ? nullptr : &fileOut);
    DeleteSceneWorld(pWorld, strIn);

    return CvxCore::arcError().cErrors() > 0 ? 1 : 0;
}

} // namespace

bool PrepareSceneInput(CvxURL& urlIn, const std::string& strIn)
{
    // A file of this machine is read where it is, once the host has seen that it can be; anything else is
    // fetched through the host.
    const std::string strLocal = urlIn.strLocalPath().UTF8();
    if (strLocal.empty())
        return true;
    const std::string strProblem = ReadableFileProblem(strLocal);
    if (!strProblem.empty())
    {
        ReportFile(strIn, "cannot be read: " + strProblem);
        return false;
    }
    urlIn.SetstrCacheFile(FromUTF8(strLocal));
    return true;
}

CvxWorld* LoadSceneWorld(const CvxArchiveDescriptionInput& reader, CvxURL& urlIn, const std::string& strIn,
                         bool* pfLoaded)
{
    *pfLoaded = false;
    std::unique_ptr<CvxArchiveInput> pReader;
    try
    {
        pReader.reset(reader.Create(urlIn));
    }
    catch (...)
    {
        ReportCurrentException(strIn, "cannot be read");
        return nullptr;
    }
    if (pReader == nullptr)
    {
        ReportFile(strIn, "cannot be read");
        return nullptr;
    }
    CvxWorld* pWorld = new CvxWorld(CvxString());
    try
    {
        {
            // Loader threads merge into the world as their files arrive: none may touch it while it is read.
            CvxWriteLock lock(&pWorld->Lock());
            pReader->Load(*pWorld);
        }
        // The world is used whole: with its pictures and sub-worlds, once their loads have ended.
        WaitForWorldLoads(*pWorld);
        *pfLoaded = true;
    }
    catch (...)
    {
        ReportCurrentException(strIn, "cannot be read");
    }
    return pWorld;
}

void DeleteSceneWorld(CvxWorld* pWorld, const std::string& strIn)
{
    try
    {
        CvxWorld::Delete(pWorld);
    }
    catch (...)
    {
        ReportCurrentException(strIn, "cannot be read");
    }
}

// The modules of the readers that the world's pictures loaded from URLs are read with (a VRML world's
// textures, say): they load the pictures again when the world is read back from a scene file.
std::vector<std::string> PictureReaderModules(CvxWorld& world)
{
    std::vector<std::string> astrModules;
    const auto* pDescription = dynamic_cast<const CvxAttributeDescription*>(
        CvxCore::Registry().Find(CvxString(u"Attributes/ColorMap/Inline")));
    CvxEntity* pRoot = world.pentRoot();
    if (pDescription == nullptr || pRoot == nullptr)
        return astrModules;
    CvxReadLock lock(&world.Lock());
    for (IvxDepthFirstUnique walk(pRoot); walk.This() != nullptr; walk.Next())
    {
        auto* pEntity = dynamic_cast<CvxEntity*>(walk.This());
        CvxAttribute* pPicture =
            pEntity != nullptr ? pEntity->FindAttributeType(pDescription->ID()) : nullptr;
        if (pPicture == nullptr)
            continue;
        CvxPropertyValueString url;
        pPicture->GetNamedPropertyValue(CvxString(u"URL"), &url);
        const CvxArchiveDescriptionInput* pReader = FindReader(CvxURL(url.String()).strPath().UTF8());
        const std::string strModule =
            pReader != nullptr ? CvxBootstrapHost::SystemModuleName(pReader->pmodOwner()) : std::string();
        if (!strModule.empty() &&
            std::find(astrModules.begin(), astrModules.end(), strModule) == astrModules.end())
            astrModules.push_back(strModule);
    }
    return astrModules;
}

// A world read from a file that names no modules (a picture, say) gets the modules named with --module or
// loaded for its reader, and those of the readers its pictures are read with, so that the written scene file
// names what its attributes need and reads back on its own. They are loaded already (into the system world),
// so this only counts them once more.
void GiveModules(CvxWorld& world, const std::vector<std::string>& astrGiven)
{
    CvxLoadModule* pRoot = world.pmodLoadModuleRoot();
    if (astrGiven.empty() || pRoot->Child() != nullptr)
        return;
    std::vector<std::string> astrModules = astrGiven;
    for (const std::string& strName : PictureReaderModules(world))
        if (std::find(astrModules.begin(), astrModules.end(), strName) == astrModules.end())
            astrModules.push_back(strName);
    for (const std::string& strName : astrModules)
    {
        const CvxString strModule = FromUTF8(strName);
        CvxLoadModuleLibrary::Create(strModule, strModule)->LinkLastChild(pRoot);
    }
    world.LoadModules();
    world.RegisterModulesResources();
    world.AcquireModulesResources();
}

int SaveSceneWorld(CvxWorld& world, const std::string& strOut)
{
    CvxString strWriterName;
    if (!OutputWriterName(strOut, &strWriterName))
        return 2;
    CvxReplacementFile fileOut;
    const bool fStandardOutput = strOut == "-";
    if (!fStandardOutput && !CreateOutputFile(strOut, strWriterName, fileOut))
        return 1;
    const int32_t cErrorsBefore = CvxCore::arcError().cErrors();
    WriteWorld(world, strOut, strWriterName, fStandardOutput ? nullptr : &fileOut);
    return CvxCore::arcError().cErrors() > cErrorsBefore ? 1 : 0;
}

CvxWorld* ReadSceneWorld(CvxBootstrapHost& host, const std::string& strIn,
                         std::vector<std::string>& astrModules)
{
    const CvxArchiveDescriptionInput* pDescription = nullptr;
    try
    {
        pDescription = PrepareReader(host, strIn, astrModules);
    }
    catch (...)
    {
        ReportCurrentException(strIn, "cannot be read");
        return nullptr;
    }
    CvxURL urlIn(FromUTF8(strIn));
    if (pDescription == nullptr || !PrepareSceneInput(urlIn, strIn))
        return nullptr;
    bool fLoaded = false;
    CvxWorld* pWorld = LoadSceneWorld(*pDescription, urlIn, strIn, &fLoaded);
    if (pWorld == nullptr)
        return nullptr;
    if (fLoaded)
    {
        try
        {
            GiveModules(*pWorld, astrModules);
        }
        catch (...)
        {
            ReportCurrentException(strIn, "cannot be read");
            fLoaded = false;
        }
    }
    if (fLoaded)
        return pWorld;
    DeleteSceneWorld(pWorld, strIn);
    return nullptr;
}

namespace
{

// The error list's entries, in its own print form, when there are any.
void PrintErrors(std::ostream& os)
{
    CvxErrorInterface* pErrors = CvxCore::parcError();
    if (pErrors == nullptr || pErrors->cErrors() + pErrors->cWarnings() == 0)
        return;
    pErrors->Print(os);
    os.flush();
}

// Reads IN (OUT empty: only reads it) with the host running and prints the error list to the stream.
int RunRead(const SvxHostOptions& options, const std::string& strOut, std::ostream& osErrors)
{
    return RunWithHost(options, 2,
                       [&](CvxBootstrapHost& host)
                       {
                           int iStatus = 2;
                           if (!host.SceneStoreFailure().empty())
                               PrintFailure("the scene store is not available: " + host.SceneStoreFailure());
                           else
                               iStatus = Convert(host, options.astrArguments[0], strOut, options.astrModules);
                           PrintErrors(osErrors);
                           return iStatus;
                       });
}

} // namespace

int RunConvert(const SvxHostOptions& options)
{
    if (options.astrArguments.size() != 2)
    {
        PrintFailure("convert takes two arguments, IN and OUT (got " +
                     std::to_string(options.astrArguments.size()) + ")");
        return 2;
    }
    return RunRead(options, options.astrArguments[1], std::cerr);
}

int RunCheck(const SvxHostOptions& options)
{
    if (options.astrArguments.size() != 1)
    {
        PrintFailure("check takes one argument, FILE (got " + std::to_string(options.astrArguments.size()) +
                     ")");
        return 2;
    }
    return RunRead(options, std::string(), std::cout);
}

} // namespace Quillomere
