// nivrel convert: read a scene file into a new world and write it in the form its output name asks for.
#include "Host/convert.h"

#include "Host/commands.h"
#include "Host/replacementfile.h"
#include "HostKit/bootstrap.h"
#include "HostKit/diagnostics.h"
#include "HostKit/filefetch.h"
#include "Platform/tempfolder.h"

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
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"
#include "VRMLReader/vrmlreader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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
    "nodes; the modules that read them are loaded when no loaded module reads IN, and so is a module that\n"
    "provides a registry entry IN asks for. IN \"-\" reads standard input (a VRML97 world or a text scene).\n"
    "OUT is replaced only once it has been written whole; it must be a regular file or a new one.\n"
    "Exit status: 0 on success, 1 when errors were reported (OUT is still written), 2 when IN cannot be\n"
    "read whole, OUT cannot be written or the command line is wrong (OUT is left as it was).\n";

const char* const kCheckHelp =
    "Reads FILE (any file convert reads as IN: a VRML97 world, a scene file, a picture) into a new world\n"
    "and prints its error list to standard output, one diagnostic line an entry with its line and code\n"
    "(warnings too with -q). FILE \"-\" reads standard input.\n"
    "Exit status: 0 when the list holds no error, 1 when it does or FILE is damaged, 2 when FILE cannot\n"
    "be read or the command line is wrong.\n";

namespace
{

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

// The exception being handled, for the file; pszOtherwise says what went wrong when it has no text.
void ReportCurrentException(const std::string& strFile, const char* pszOtherwise)
{
    ReportError(strFile, CurrentExceptionLine(pszOtherwise));
}

// Where a command reads IN from: a file or URL by its name, or standard input copied into a private file.
struct SvxSceneInput
{
    SvxSceneInput() = default;
    SvxSceneInput(const SvxSceneInput&) = delete;
    SvxSceneInput& operator=(const SvxSceneInput&) = delete;
    ~SvxSceneInput()
    {
        if (!strTemporary.empty())
            ::unlink(strTemporary.c_str());
    }

    // IN as diagnostics name it.
    std::string strLabel;
    // The name the reader is chosen by, and the world's URL.
    std::string strName;
    // The local file that is read, or empty: the URL is fetched.
    std::string strFile;
    std::string strTemporary;
};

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

// The endings the loaded readers take, for the message that IN has none of them: the scene store's first,
// then those of the reader modules in their table's order, whichever order they were loaded in, in capitals.
std::string ReadableEndings()
{
    std::vector<std::pair<size_t, std::string>> aEndings;
    const auto add = [&aEndings](size_t iRank, const CvxString& strList)
    {
        std::string strText = strList.UTF8();
        for (char& c : strText)
            c = c == ';' ? ' ' : (c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        if (!strText.empty())
            aEndings.emplace_back(iRank, strText);
    };
    {
        CvxRegistry& registry = CvxCore::Registry();
        CvxRegistryReadLock lock(&registry);
        if (const CvxRegistryEntry* pFolder = registry.Find(CvxString(RegistryPaths::kArchiveInput)))
        {
            for (IvxChildrenUnique it(pFolder); it.This() != nullptr; it.Next())
            {
                const auto* pReader = dynamic_cast<const CvxArchiveDescriptionInput*>(it.This());
                if (pReader == nullptr)
                    continue;
                const std::string strModule = CvxBootstrapHost::SystemModuleName(pReader->pmodOwner());
                size_t iRank = 0;
                for (size_t i = 0; i < std::size(kReaderModules); ++i)
                    iRank = strModule == kReaderModules[i].pszName ? i + 1 : iRank;
                add(iRank, pReader->strExtensions());
            }
        }
    }
    // An alias only where a loaded reader takes what it stands for.
    for (const SvxReaderAlias& alias : kReaderAliases)
        if (CvxArchiveDescriptionInput::FindByExtension(CvxString(u"x") + CvxString(alias.pszReaderEnding)))
            add(std::size(kReaderModules) + 1, CvxString(alias.pszEnding));
    std::stable_sort(aEndings.begin(), aEndings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string strEndings;
    for (const auto& [iRank, strText] : aEndings)
        strEndings += (strEndings.empty() ? "" : " ") + strText;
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
const CvxArchiveDescriptionInput* PrepareReader(CvxBootstrapHost& host, const SvxSceneInput& input,
                                                std::vector<std::string>& astrLoaded)
{
    const std::string& strIn = input.strName;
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
                             ", which could not be loaded: " + CurrentExceptionLine("no reason given");
            continue;
        }
        pReader = FindReader(strIn);
    }
    if (pReader == nullptr)
    {
        // The list of endings is that of every reader, whichever this name let be tried.
        for (const SvxReaderModule& module : kReaderModules)
        {
            try
            {
                host.LoadSystemModule(module.pszName);
            }
            catch (...)
            {
            }
        }
        ReportError(input.strLabel, "not a recognised file format",
                    "the readers take " + ReadableEndings() + ", also gzip-compressed" + strUnloadable);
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
        const std::string strProblem = WriteAll(m_fd, pData, cBytes);
        if (strProblem.empty())
            return true;
        SetFail(strProblem);
        return false;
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
// output, and replaces OUT when that went well; false, reported for OUT, when anything failed.
bool WriteWorld(CvxWorld& world, const std::string& strOut, const CvxString& strWriterName,
                CvxReplacementFile* pFile)
{
    const std::string strLabel = pFile != nullptr ? strOut : std::string("<stdout>");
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
        ReportError(strLabel, "cannot be written", CurrentExceptionLine("no reason given"));
        return false;
    }
    if (strFailure.empty() && pFile != nullptr)
        strFailure = pFile->Commit();
    if (!strFailure.empty())
    {
        ReportError(strLabel, "cannot be written", strFailure);
        return false;
    }
    return true;
}

// The name that chooses OUT's writer ("-": the text form); false, said on standard error, when no writer
// takes it.
bool OutputWriterName(const std::string& strOut, CvxString* pstrWriterName)
{
    // Text is what standard output gets; the name only picks the writer.
    *pstrWriterName = strOut == "-" ? CvxString(u"stdout.qws") : FromUTF8(strOut);
    if (CvxArchiveDescriptionOutput::HandleExtension(*pstrWriterName))
        return true;
    ReportError(strOut, "not a recognised file format to write", "the writers take .qws, .qwb and .qwr");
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
    ReportError(strOut, "cannot be written", strProblem);
    return false;
}

// The most standard input may hold, as for a download.
constexpr int64_t kMaxStandardInput = int64_t(512) << 20;

// The ending of the form standard input holds, told by its first bytes: a VRML97 world or a text scene.
// Null for anything else, whose reader needs the file's name.
const char* StandardInputEnding(const std::string& strStart)
{
    size_t i = 0;
    if (strStart.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;
    while (i < strStart.size() && std::strchr(" \t\r\n", strStart[i]) != nullptr)
        ++i;
    if (strStart.compare(i, 5, "#VRML") == 0)
        return ".wrl";
    if (strStart.compare(i, 6, "World:") == 0 || strStart.compare(i, 5, "World") == 0)
        return ".qws";
    return nullptr;
}

// Standard input copied into a new private file of the temporary folder; false, said, when it cannot be.
bool CopyStandardInput(SvxSceneInput& input)
{
    std::string strTemplate = SystemTempFolder() + "/nivrel-stdin-XXXXXX";
    const int fd = ::mkstemp(strTemplate.data());
    if (fd < 0)
    {
        ReportError(input.strLabel, "cannot be read", "no temporary file: " + SystemErrorText(errno));
        return false;
    }
    input.strTemporary = strTemplate;
    std::string strStart;
    int64_t cTotal = 0;
    std::string strProblem;
    char ab[64 * 1024];
    for (;;)
    {
        const ssize_t n = ::read(STDIN_FILENO, ab, sizeof ab);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            strProblem = SystemErrorText(errno);
            break;
        }
        if (n == 0)
            break;
        cTotal += n;
        if (cTotal > kMaxStandardInput)
        {
            strProblem = "larger than " + std::to_string(kMaxStandardInput) + " bytes";
            break;
        }
        if (strStart.size() < 64)
            strStart.append(ab, std::min<size_t>(size_t(n), 64 - strStart.size()));
        for (ssize_t iDone = 0; iDone < n && strProblem.empty();)
        {
            const ssize_t w = ::write(fd, ab + iDone, size_t(n - iDone));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                strProblem = "the temporary copy: " + SystemErrorText(w < 0 ? errno : EIO);
            else
                iDone += w;
        }
        if (!strProblem.empty())
            break;
    }
    if (::close(fd) != 0 && strProblem.empty())
        strProblem = "the temporary copy: " + SystemErrorText(errno);
    if (!strProblem.empty())
    {
        ReportError(input.strLabel, "cannot be read", strProblem);
        return false;
    }
    const char* pszEnding = StandardInputEnding(strStart);
    if (pszEnding == nullptr)
    {
        ReportError(
            input.strLabel, "cannot be read",
            "standard input is read as a VRML97 world or a text scene; name the file for other forms");
        return false;
    }
    // Relative URLs in it resolve against the base (the current folder), as for a file named there.
    input.strName = std::string("stdin") + pszEnding;
    input.strFile = input.strTemporary;
    return true;
}

// IN resolved: standard input copied, a local file checked; false, said, when it cannot be read.
bool OpenSceneInput(const std::string& strIn, SvxSceneInput& input)
{
    if (strIn == "-")
    {
        input.strLabel = "<stdin>";
        return CopyStandardInput(input);
    }
    input.strLabel = strIn;
    input.strName = strIn;
    CvxURL url(FromUTF8(strIn));
    const std::string strLocal = url.strLocalPath().UTF8();
    if (strLocal.empty())
        return true;
    // Checked before a reader is looked for: a folder or a missing file is said as what it is.
    const std::string strProblem = ReadableFileProblem(strLocal);
    if (!strProblem.empty())
    {
        ReportError(strIn, "cannot be read", strProblem);
        return false;
    }
    input.strFile = strLocal;
    return true;
}

// The modules that provide registry entries a scene file may ask for without naming its modules.
constexpr const char* kProvidingModules[] = {"geomdata", "shapegen", "vrmlnodes"};

// The registry path of "Cannot find registry entry called 'P'.", or empty.
std::string MissingRegistryPath(const std::string& strFailure)
{
    static const std::string kStart = "Cannot find registry entry called '";
    const size_t iStart = strFailure.find(kStart);
    if (iStart == std::string::npos)
        return std::string();
    const size_t iPath = iStart + kStart.size();
    const size_t iEnd = strFailure.find('\'', iPath);
    return iEnd == std::string::npos ? std::string() : strFailure.substr(iPath, iEnd - iPath);
}

bool InRegistry(const std::string& strPath)
{
    CvxRegistry& registry = CvxCore::Registry();
    CvxRegistryReadLock lock(&registry);
    return registry.Find(FromUTF8(strPath)) != nullptr;
}

// Loads the module that provides the registry path; its name, or empty when none does.
std::string LoadProvider(CvxBootstrapHost& host, const std::string& strPath)
{
    for (const char* pszModule : kProvidingModules)
    {
        try
        {
            host.LoadSystemModule(pszModule);
        }
        catch (...)
        {
            continue;
        }
        if (InRegistry(strPath))
            return pszModule;
    }
    return std::string();
}

// One attempt at reading IN into a new world: null when no reader could be made; *pfLoaded says whether the
// whole file was read, *pstrFailure why not, and *pstrMissingEntry the registry entry it asked for that
// nothing provides, if that was why.
CvxWorld* LoadOnce(const CvxArchiveDescriptionInput& reader, const SvxSceneInput& input, bool* pfLoaded,
                   std::string* pstrFailure, std::string* pstrMissingEntry)
{
    *pfLoaded = false;
    pstrMissingEntry->clear();
    CvxURL urlIn(FromUTF8(input.strName));
    if (!input.strFile.empty())
        urlIn.SetstrCacheFile(FromUTF8(input.strFile));
    // IN that could not be fetched is said with the fetch's reason, not in the reader's words, which name
    // the URL a second time.
    const auto failure = [&urlIn]()
    {
        const std::string strReason = FetchFailureIn(urlIn.strAbsoluteURL().UTF8());
        return strReason.empty() ? CurrentExceptionLine("cannot be read")
                                 : "cannot be read (" + strReason + ")";
    };
    std::unique_ptr<CvxArchiveInput> pReader;
    try
    {
        pReader.reset(reader.Create(urlIn));
    }
    catch (...)
    {
        *pstrFailure = failure();
        return nullptr;
    }
    if (pReader == nullptr)
    {
        *pstrFailure = "cannot be read";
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
    catch (const XvxArchive& x)
    {
        *pstrFailure = failure();
        if (x.Error() == evxArcRegistry)
            *pstrMissingEntry = MissingRegistryPath(*pstrFailure);
    }
    catch (...)
    {
        *pstrFailure = failure();
    }
    return pWorld;
}

void DeleteWorldOf(CvxWorld* pWorld, const std::string& strLabel)
{
    try
    {
        CvxWorld::Delete(pWorld);
    }
    catch (...)
    {
        ReportCurrentException(strLabel, "cannot be read");
    }
}

// IN read into a new world, its modules given to it: a registry entry that IN asks for and no loaded module
// provides is looked for among the providing modules, which is then given to the world, and IN read again.
// Null, with the reason said, when IN could not be read whole (or at all: *pfAtAll false).
CvxWorld* ReadInput(CvxBootstrapHost& host, const CvxArchiveDescriptionInput& reader,
                    const SvxSceneInput& input, std::vector<std::string>& astrModules, bool* pfAtAll)
{
    *pfAtAll = true;
    for (;;)
    {
        bool fLoaded = false;
        std::string strFailure;
        std::string strPath;
        CvxWorld* pWorld = LoadOnce(reader, input, &fLoaded, &strFailure, &strPath);
        if (pWorld == nullptr)
        {
            *pfAtAll = false;
            ReportError(input.strLabel, strFailure);
            return nullptr;
        }
        if (!fLoaded)
        {
            const std::string strModule = strPath.empty() ? std::string() : LoadProvider(host, strPath);
            if (!strModule.empty() &&
                std::find(astrModules.begin(), astrModules.end(), strModule) == astrModules.end())
            {
                // What this reading reported was for want of the module.
                DeleteWorldOf(pWorld, input.strLabel);
                CvxCore::arcError().Reset();
                astrModules.push_back(strModule);
                continue;
            }
            ReportError(input.strLabel, strFailure);
            DeleteWorldOf(pWorld, input.strLabel);
            return nullptr;
        }
        try
        {
            GiveModules(*pWorld, astrModules);
        }
        catch (...)
        {
            ReportCurrentException(input.strLabel, "cannot be read");
            DeleteWorldOf(pWorld, input.strLabel);
            return nullptr;
        }
        return pWorld;
    }
}

// The error list's entry that the VRML prototype world could not be loaded, or empty.
std::string MissingPrototypes()
{
    const std::string kStart = CvxString(kVRMLProtosFailure).UTF8();
    CvxErrorInterface& errors = CvxCore::arcError();
    const int32_t cEntries = errors.cErrors() + errors.cWarnings();
    for (int32_t i = 0; i < cEntries; ++i)
    {
        const std::string strText = errors.strDescription(i).UTF8();
        if (strText.compare(0, kStart.size(), kStart) == 0)
            return strText;
    }
    return std::string();
}

// IN's reader and world; null (said) when IN could not be read whole. *pfAtAll false: not at all.
CvxWorld* OpenAndRead(CvxBootstrapHost& host, const SvxSceneInput& input,
                      std::vector<std::string>& astrModules, bool* pfAtAll)
{
    *pfAtAll = false;
    const CvxArchiveDescriptionInput* pDescription = nullptr;
    try
    {
        pDescription = PrepareReader(host, input, astrModules);
    }
    catch (...)
    {
        ReportCurrentException(input.strLabel, "cannot be read");
        return nullptr;
    }
    if (pDescription == nullptr)
        return nullptr;
    CvxWorld* pWorld = ReadInput(host, *pDescription, input, astrModules, pfAtAll);
    if (pWorld == nullptr)
        return nullptr;
    // Without its prototypes every node of a VRML world is wrong: that is one fatal error, not each
    // node's.
    const std::string strProtos = MissingPrototypes();
    if (strProtos.empty())
        return pWorld;
    DeleteWorldOf(pWorld, input.strLabel);
    CvxCore::arcError().Reset();
    const std::string strPath = CvxString(u"%VRMLProtos%").ExpandMacros().UTF8();
    const std::string strReason = FetchFailureIn(strPath);
    ReportError(strPath, "the VRML prototype world cannot be read",
                strReason.empty() ? strProtos : strReason);
    *pfAtAll = false;
    return nullptr;
}

// Reads IN and writes OUT (OUT empty: only reads IN) with the core running; the status as RunConvert gives
// it.
int Convert(CvxBootstrapHost& host, const SvxSceneInput& input, const std::string& strOut,
            const std::vector<std::string>& astrModules)
{
    const bool fCheck = strOut.empty();
    const bool fStandardOutput = strOut == "-";
    CvxString strWriterName;
    if (!fCheck && !OutputWriterName(strOut, &strWriterName))
        return 2;

    // OUT's new version is made before IN is read: a conversion that could not be written is not begun.
    CvxReplacementFile fileOut;
    if (!fStandardOutput && !fCheck && !CreateOutputFile(strOut, strWriterName, fileOut))
        return 2;

    std::vector<std::string> astrWorldModules = astrModules;
    bool fAtAll = false;
    CvxWorld* pWorld = OpenAndRead(host, input, astrWorldModules, &fAtAll);
    if (pWorld == nullptr)
        return fCheck && fAtAll ? 1 : 2;

    // IN is read and closed: OUT may be IN itself.
    const bool fWritten =
        fCheck || WriteWorld(*pWorld, strOut, strWriterName, fStandardOutput ? nullptr : &fileOut);
    DeleteWorldOf(pWorld, input.strLabel);
    if (!fWritten)
        return 2;
    return CvxCore::arcError().cErrors() > 0 || HostErrorCount() > 0 ? 1 : 0;
}

} // namespace

// The modules of the readers that the world's pictures loaded from URLs are read with (a VRML world's
// textures, say): they load the pictures again when the world is read back from a scene file.
std::vector<std::string> PictureReaderModules(CvxWorld& world)
{
    std::vector<std::string> astrModules;
    const auto* pDescription = dynamic_cast<const CvxAttributeDescription*>(
        CvxCore::Registry().Find(CvxString(RegistryPaths::kAttrColorMapInline)));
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

void DeleteSceneWorld(CvxWorld* pWorld, const std::string& strIn)
{
    DeleteWorldOf(pWorld, strIn == "-" ? std::string("<stdin>") : strIn);
}

int SaveSceneWorld(CvxWorld& world, const std::string& strOut)
{
    CvxString strWriterName;
    if (!OutputWriterName(strOut, &strWriterName))
        return 2;
    CvxReplacementFile fileOut;
    const bool fStandardOutput = strOut == "-";
    if (!fStandardOutput && !CreateOutputFile(strOut, strWriterName, fileOut))
        return 2;
    return WriteWorld(world, strOut, strWriterName, fStandardOutput ? nullptr : &fileOut) ? 0 : 2;
}

CvxWorld* ReadSceneWorld(CvxBootstrapHost& host, const std::string& strIn,
                         std::vector<std::string>& astrModules)
{
    SvxSceneInput input;
    if (!OpenSceneInput(strIn, input))
        return nullptr;
    bool fAtAll = false;
    return OpenAndRead(host, input, astrModules, &fAtAll);
}

void GiveEmptyScene(CvxWorld& world, const std::string& strIn)
{
    if (world.pentSceneRoot() != nullptr)
        return;
    world.pentCreateSceneRoot();
    ReportWarning(InputLabel(strIn), "the world has no scene: an empty one is shown");
}

std::string InputLabel(const std::string& strIn)
{
    return strIn == "-" ? std::string("<stdin>") : strIn;
}

namespace
{

// Reads IN (OUT empty: only reads it) with the host running; check prints the error list on standard
// output, convert on standard error.
int RunRead(const SvxHostOptions& options, const std::string& strOut, bool fCheck)
{
    return RunWithHost(options, 2,
                       [&](CvxBootstrapHost& host)
                       {
                           if (!host.SceneStoreFailure().empty())
                           {
                               PrintFailure("the scene store is not available: " + host.SceneStoreFailure());
                               return 2;
                           }
                           SvxSceneInput input;
                           int iStatus = 2;
                           if (OpenSceneInput(options.astrArguments[0], input))
                               iStatus = Convert(host, input, strOut, options.astrModules);
                           PrintErrorList(InputLabel(options.astrArguments[0]),
                                          fCheck ? std::cout : std::cerr, fCheck);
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
    return RunRead(options, options.astrArguments[1], false);
}

int RunCheck(const SvxHostOptions& options)
{
    if (options.astrArguments.size() != 1)
    {
        PrintFailure("check takes one argument, FILE (got " + std::to_string(options.astrArguments.size()) +
                     ")");
        return 2;
    }
    return RunRead(options, std::string(), true);
}

} // namespace Quillomere
