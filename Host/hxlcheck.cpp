// nivrel hxl: the world of the sources, its compile messages, the listings, the saved copy, and the run of a
// public function with its arguments read from the command line.
#include "Host/hxlcheck.h"

#include "Host/commands.h"
#include "Host/convert.h"
#include "HostKit/bootstrap.h"
#include "HostKit/diagnostics.h"
#include "HostKit/filefetch.h"

#include "Core/base/handles.h"
#include "Core/base/numfmt.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/io/archive.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/poi.h"
#include "Core/model/propvalue.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include "Executor/executorpoints.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace Quillomere
{

const char* const kHxlHelp =
    "Compiles the HXL sources FILE... (UTF-8) into one world named after the first, with a root entity\n"
    "per file named after it, compiled in the order given; the world names the executor, compiler and\n"
    "library modules, which are loaded first (then those of --module). A scene file (.qws, .qwb, .qwr) is\n"
    "read by its reader instead; its compiled objects are verified and run as they are.\n"
    "Compile messages go to standard error, and errors end the command. --check prints the messages on\n"
    "standard output and ends; --dump prints \"entity NAME\" and the listing of each compiled object and "
    "ends;\n"
    "-o OUT writes the world with its compiled objects. Otherwise the world initialises and --call NAME\n"
    "ARG... (the rest of the line, so \"-2\" is an argument) runs NAME on the first entity that publishes "
    "it\n"
    "(or on --entity NAME), its arguments read by its signature (int, char, float, double, string); without\n"
    "--call a public main() runs. A result is printed on its own line as print prints it. Calls asleep\n"
    "resume as program time jumps to each wake-up, up to --until SECONDS (default 60). Run-time errors go "
    "to\n"
    "standard error. Exit status: 0; 1 when an error was reported; 2 when a FILE cannot be read or the\n"
    "command line is wrong.\n";

namespace
{

// Loaded in this order, before the modules named with --module.
const std::vector<std::string> kHxlModules = {"executor", "compiler", "library"};

constexpr double kDefaultUntil = 60.0;

// FILE's name without its folders and its last ending.
std::string Stem(const std::string& strPath)
{
    const size_t iSlash = strPath.find_last_of('/');
    std::string strName = iSlash == std::string::npos ? strPath : strPath.substr(iSlash + 1);
    const size_t iDot = strName.find_last_of('.');
    if (iDot != std::string::npos && iDot > 0)
        strName.resize(iDot);
    return strName;
}

// The error list as diagnostics about the files (of one file: named; of several: by line only).
void PrintErrors(const std::vector<std::string>& astrFiles, std::ostream& os, bool fAlways = false)
{
    PrintErrorList(astrFiles.size() == 1 ? InputLabel(astrFiles.front()) : std::string(), os, fAlways);
}

// The file's text, or false with the reason said.
bool ReadSource(const std::string& strFile, std::string* pstrText)
{
    const std::string strProblem = ReadableFileProblem(strFile);
    std::ifstream file(strFile, std::ios::binary);
    if (!strProblem.empty() || !file)
    {
        PrintFailure(strFile +
                     " cannot be read: " + (strProblem.empty() ? "it cannot be opened" : strProblem));
        return false;
    }
    pstrText->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad())
    {
        PrintFailure(strFile + " cannot be read");
        return false;
    }
    return true;
}

// The world of the sources, each on a root entity of its own, compiled by the world's creation; null when a
// file cannot be read.
CvxWorld* CompileSources(const std::vector<std::string>& astrFiles)
{
    std::vector<std::string> astrTexts(astrFiles.size());
    for (size_t i = 0; i < astrFiles.size(); ++i)
        if (!ReadSource(astrFiles[i], &astrTexts[i]))
            return nullptr;
    auto* pSourceType = dynamic_cast<CvxAttributeDescription*>(
        CvxCore::Registry().Find(CvxString(RegistryPaths::kAttrSourceHXLSource)));
    if (pSourceType == nullptr)
    {
        PrintFailure("the compiler module holds no HXL source attribute");
        return nullptr;
    }
    auto* pWorld = new CvxWorld(CvxString::FromUTF8(Stem(astrFiles.front())));
    for (size_t i = 0; i < astrFiles.size(); ++i)
    {
        auto* pRoot = new CvxEntity(pWorld, CvxString::FromUTF8(Stem(astrFiles[i])));
        pWorld->AddRoot(pRoot);
        CvxAttribute* pSource = pSourceType->Create(pRoot);
        const int32_t aPath[] = {2, 0};
        pSource->SetPropertyValue(aPath, CvxPropertyValueString(CvxString::FromUTF8(astrTexts[i])));
        // The attribute holds the text now: the file's bytes would only wait beside every compile.
        std::string().swap(astrTexts[i]);
    }
    GiveModules(*pWorld, kHxlModules);
    CvxWorld* pCreated = pWorld;
    int32_t iResult = 0;
    if (CvxWorld::CvxPoint* pPoint = pWorld->pOnCreate())
        pPoint->Raise(pCreated, iResult);
    return pWorld;
}

// The world's compiled objects, in the order they were made.
std::vector<CvxAttribute*> CompiledObjects(CvxWorld& world)
{
    std::vector<CvxAttribute*> apObjects;
    const auto* pType = dynamic_cast<const CvxAttributeDescription*>(
        CvxCore::Registry().Find(CvxString(ExecutorPaths::kObjectType)));
    if (pType == nullptr)
        return apObjects;
    for (int32_t i = 0; i < world.cAttributeSlots(); ++i)
        if (CvxAttribute* pAttribute = world.FindAttribute(i);
            pAttribute != nullptr && pAttribute->Type() == pType->ID())
            apObjects.push_back(pAttribute);
    return apObjects;
}

int Dump(CvxWorld& world)
{
    auto* pDump = CvxCore::Registry().FindAs<CvxExecutorDumpPoint>(ExecutorPaths::kDump);
    for (CvxAttribute* pObject : CompiledObjects(world))
    {
        CvxString strText;
        if (pDump != nullptr)
            pDump->Raise(pObject, strText);
        std::cout << "entity " << pObject->Entity()->strName().UTF8() << '\n' << strText.UTF8();
    }
    std::cout.flush();
    return 0;
}

// --- a call and its arguments
// -------------------------------------------------------------------------------

// One argument or result type of a published signature: a single letter, or empty when it is not one.
struct SvxSignature
{
    std::vector<char> acArguments;
    char cResult = 0;
    // A part of the signature is more than one letter: the host cannot read or print it.
    bool fComplex = false;
};

SvxSignature ReadSignature(const std::string& strSignature)
{
    SvxSignature signature;
    const size_t iClose = strSignature.find(')');
    if (strSignature.empty() || strSignature[0] != '(' || iClose == std::string::npos)
    {
        signature.fComplex = true;
        return signature;
    }
    const std::string strArguments = strSignature.substr(1, iClose - 1);
    for (size_t i = 0; i < strArguments.size(); i += 2)
    {
        if (i + 1 < strArguments.size() && strArguments[i + 1] != ',')
            signature.fComplex = true;
        signature.acArguments.push_back(strArguments[i]);
    }
    const std::string strResult = strSignature.substr(iClose + 1);
    signature.fComplex = signature.fComplex || strResult.size() != 1;
    signature.cResult = strResult.empty() ? 0 : strResult[0];
    return signature;
}

// The published function of that name on the first compiled object that has it (only the entity named so,
// when one is named): the object and the symbol's signature.
CvxAttribute* FindPublished(CvxWorld& world, const std::string& strName, const std::string& strEntity,
                            bool fWithoutArguments, int32_t* pidSymbol, std::string* pstrSignature)
{
    std::vector<const CvxRegistrySymbol*> apSymbols;
    CvxRegistry& registry = CvxCore::Registry();
    if (const CvxRegistryEntry* pName =
            registry.Find(CvxString(RegistryPaths::kPublicSymbolsPrefix) + CvxString::FromUTF8(strName)))
    {
        CvxRegistryReadLock lock(&registry);
        for (CvxChildIterator<CvxRegistryEntry> it(pName); it.This() != nullptr; it.Next())
            if (const auto* pSymbol = dynamic_cast<const CvxRegistrySymbol*>(it.This()))
                if (!fWithoutArguments || pSymbol->strName().UTF8().rfind("()", 0) == 0)
                    apSymbols.push_back(pSymbol);
    }
    for (CvxAttribute* pObject : CompiledObjects(world))
    {
        if (!strEntity.empty() && pObject->Entity()->strName().UTF8() != strEntity)
            continue;
        auto* pExecutable = dynamic_cast<CvxExecutableInterface*>(pObject);
        for (const CvxRegistrySymbol* pSymbol : apSymbols)
            if (pExecutable != nullptr && pExecutable->Exists(pSymbol->ID(), nullptr) != 0)
            {
                *pidSymbol = pSymbol->ID();
                *pstrSignature = pSymbol->strName().UTF8();
                return pObject;
            }
    }
    return nullptr;
}

template <class T>
bool ParseNumber(const std::string& s, T* pValue)
{
    const char* pEnd = s.data() + s.size();
    const auto result = std::from_chars(s.data(), pEnd, *pValue);
    return !s.empty() && result.ec == std::errc() && result.ptr == pEnd;
}

// The argument block of the call: each value at its own alignment, the whole a multiple of 4. A string
// argument hands the call a reference of a new string. Empty text, or the one-line reason an argument does
// not read.
std::string BuildArguments(const SvxSignature& signature, const std::vector<std::string>& astrArguments,
                           std::vector<uint8_t>* pabBlock)
{
    const auto Place = [pabBlock](const void* pValue, size_t cBytes)
    {
        while (pabBlock->size() % cBytes != 0)
            pabBlock->push_back(0);
        const auto* pb = static_cast<const uint8_t*>(pValue);
        pabBlock->insert(pabBlock->end(), pb, pb + cBytes);
    };
    for (size_t i = 0; i < astrArguments.size(); ++i)
    {
        const std::string& strArgument = astrArguments[i];
        const std::string strWhich = "argument " + std::to_string(i + 1) + " ('" + strArgument + "')";
        // A number of the value's type in its place, or false when the text is not one.
        const auto PlaceNumber = [&](auto value)
        {
            if (!ParseNumber(strArgument, &value))
                return false;
            Place(&value, sizeof(value));
            return true;
        };
        switch (signature.acArguments[i])
        {
        case 'i':
            if (!PlaceNumber(int32_t(0)))
                return strWhich + " is not an int";
            break;
        case 'f':
            if (!PlaceNumber(0.0f))
                return strWhich + " is not a float";
            break;
        case 'd':
            if (!PlaceNumber(0.0))
                return strWhich + " is not a double";
            break;
        case 'c':
        {
            const CvxString strChar = CvxString::FromUTF8(strArgument);
            if (strChar.Length() != 1)
                return strWhich + " is not one character";
            const auto uChar = static_cast<uint16_t>(strChar[0]);
            Place(&uChar, sizeof(uChar));
            break;
        }
        case 's':
        {
            CvxObjectHandleBase hText(
                static_cast<CvxObject*>(new CvxObjectString(CvxString::FromUTF8(strArgument))));
            const int32_t iHandle = hText.Release();
            Place(&iHandle, sizeof(iHandle));
            break;
        }
        default:
            return strWhich + " is of a type the command line cannot give ('" +
                   std::string(1, signature.acArguments[i]) + "')";
        }
    }
    while (pabBlock->size() % 4 != 0)
        pabBlock->push_back(0);
    return std::string();
}

template <class T>
T ResultAs(const SvxExecutorCall& call)
{
    T value{};
    if (call.cResult >= static_cast<int32_t>(sizeof(T)))
        std::memcpy(&value, call.abResult.Data(), sizeof(T));
    return value;
}

// The result as print prints a value of its type; nothing for void and for types print does not take.
void PrintResult(const SvxExecutorCall& call, char cResult)
{
    switch (cResult)
    {
    case 'i':
        std::cout << ResultAs<int32_t>(call) << '\n';
        break;
    case 'c':
        std::cout << CvxFormatQuotedChar(ResultAs<uint16_t>(call)) << '\n';
        break;
    case 'f':
        std::cout << CvxFormatG(static_cast<double>(ResultAs<float>(call)), 6) << '\n';
        break;
    case 'd':
        std::cout << CvxFormatG(ResultAs<double>(call), 12) << '\n';
        break;
    case 's':
    case 'S':
    {
        // The result hands over the reference it holds.
        const CvxObjectHandleBase hText(ResultAs<int32_t>(call));
        const auto* pText = dynamic_cast<const CvxObjectString*>(hText.GetPointer());
        std::cout << (pText != nullptr ? pText->UTF8() : std::string()) << '\n';
        break;
    }
    default:
        break;
    }
    std::cout.flush();
}

// The result of a call that returned, printed by its signature (the context).
void PrintEndedResult(void* pSignature, SvxExecutorCall& call)
{
    const auto& signature = *static_cast<const SvxSignature*>(pSignature);
    if (call.iError == SvxExecutorCall::kFinished && !signature.fComplex)
        PrintResult(call, signature.cResult);
}

// Runs the call or main (a public main without arguments, whatever it returns), which may run up to the
// program time dUntil; 0, 1 when it failed at run time or found nothing to run, 2 when its arguments do not
// read. *pSignature keeps the signature of what runs for as long as it may sleep.
int RunEntry(CvxWorld& world, const SvxHostOptions& options, SvxSignature* pSignature, double dUntil)
{
    const std::string strName = options.fCall ? options.strCallName : std::string("main");
    int32_t idSymbol = -1;
    std::string strSignature;
    CvxAttribute* pObject =
        FindPublished(world, strName, options.strEntity, !options.fCall, &idSymbol, &strSignature);
    if (pObject == nullptr)
    {
        if (!options.fCall)
            return 0;
        PrintFailure((options.strEntity.empty() ? std::string("no entity publishes")
                                                : "entity " + options.strEntity + " publishes no") +
                     " function " + strName);
        return 1;
    }
    const SvxSignature signature = ReadSignature(strSignature);
    if (signature.acArguments.size() != options.astrCallArguments.size())
    {
        PrintFailure(strName + " " + strSignature + " takes " + std::to_string(signature.acArguments.size()) +
                     " argument(s) (got " + std::to_string(options.astrCallArguments.size()) + ")");
        return 2;
    }
    std::vector<uint8_t> abArguments;
    const std::string strProblem = BuildArguments(signature, options.astrCallArguments, &abArguments);
    if (!strProblem.empty())
    {
        PrintFailure(strName + " " + strSignature + ": " + strProblem);
        return 2;
    }
    SvxExecutorCall call;
    call.pObject = pObject;
    call.idSymbol = idSymbol;
    call.pArguments = abArguments.data();
    call.cArguments = static_cast<int32_t>(abArguments.size());
    // A call that sleeps prints its result when an update resumes it and it returns; the signature stays
    // with the caller until the updates are over.
    *pSignature = signature;
    call.pfnEnded = &PrintEndedResult;
    call.pEndedContext = pSignature;
    call.dUntil = dUntil;
    int32_t iError = SvxExecutorCall::kNoFunction;
    if (auto* pPoint = CvxCore::Registry().FindAs<CvxExecutorCallPoint>(ExecutorPaths::kCall))
        pPoint->Raise(call, iError);
    if (call.iError == SvxExecutorCall::kFinished)
        PrintEndedResult(pSignature, call);
    return call.iError == SvxExecutorCall::kFinished || call.iError == SvxExecutorCall::kSuspended ? 0 : 1;
}

// Program time jumps to each wake-up of a sleeping call, up to the end, and the world's objects update there.
void ResumeSleepers(CvxWorld& world, double dUntil)
{
    auto* pWakeUp = CvxCore::Registry().FindAs<CvxExecutorWakeUpPoint>(ExecutorPaths::kWakeUp);
    if (pWakeUp == nullptr)
        return;
    for (;;)
    {
        CvxWorld* pWorld = &world;
        double dTime = std::numeric_limits<double>::infinity();
        pWakeUp->Raise(pWorld, dTime);
        if (!(dTime <= dUntil))
            return;
        for (CvxAttribute* pObject : CompiledObjects(world))
            if (auto* pUpdatable = dynamic_cast<CvxUpdatableInterface*>(pObject))
                pUpdatable->Update(dTime, nullptr);
    }
}

bool IsSceneFile(const std::string& strFile)
{
    return CvxArchiveDescriptionInput::FindByExtension(CvxString::FromUTF8(strFile)) != nullptr;
}

int Run(CvxBootstrapHost& host, const SvxHostOptions& options, std::vector<std::string> astrModules)
{
    const std::vector<std::string>& astrFiles = options.astrArguments;
    const bool fScene = IsSceneFile(astrFiles.front());
    if (fScene && astrFiles.size() > 1)
    {
        PrintFailure("a scene file (" + astrFiles.front() + ") is read alone, without other files");
        return 2;
    }
    CvxWorld* pWorld =
        fScene ? ReadSceneWorld(host, astrFiles.front(), astrModules) : CompileSources(astrFiles);
    if (pWorld == nullptr)
    {
        PrintErrors(astrFiles, std::cerr);
        return 2;
    }
    CvxErrorInterface& errors = CvxCore::arcError();
    int iStatus = 0;
    if (options.fCheck)
    {
        PrintErrors(astrFiles, std::cout, true);
        iStatus = errors.cErrors() > 0 ? 1 : 0;
    }
    else if (errors.cErrors() > 0)
    {
        PrintErrors(astrFiles, std::cerr);
        iStatus = 1;
    }
    else
    {
        // Warnings are shown, and the list starts afresh for what running reports.
        PrintErrors(astrFiles, std::cerr);
        errors.Reset();
        if (!options.strOutput.empty())
            iStatus = SaveSceneWorld(*pWorld, options.strOutput);
        if (options.fDump)
            Dump(*pWorld);
        else if (iStatus == 0)
        {
            double dUntil = kDefaultUntil;
            if (!options.strUntil.empty() && (!ParseNumber(options.strUntil, &dUntil) || !(dUntil >= 0.0)))
            {
                PrintFailure("--until takes the seconds of program time, 0 or more (got '" +
                             options.strUntil + "')");
                iStatus = 2;
            }
            else
            {
                pWorld->Initialize();
                SvxSignature signature;
                iStatus = RunEntry(*pWorld, options, &signature, dUntil);
                if (iStatus != 2)
                    ResumeSleepers(*pWorld, dUntil);
            }
        }
        PrintErrors(astrFiles, std::cerr);
        if (iStatus == 0 && errors.cErrors() > 0)
            iStatus = 1;
    }
    if (fScene)
        DeleteSceneWorld(pWorld, astrFiles.front());
    else
        CvxWorld::Delete(pWorld);
    return iStatus;
}

} // namespace

int RunHxl(const SvxHostOptions& options)
{
    if (options.astrArguments.empty())
    {
        PrintFailure("hxl takes one FILE or more");
        return 2;
    }
    if (options.fCheck && (options.fDump || options.fCall || !options.strOutput.empty()))
    {
        PrintFailure("hxl --check only prints the messages: it takes no --dump, --call or -o");
        return 2;
    }
    SvxHostOptions withModules = options;
    withModules.astrModules = kHxlModules;
    for (const std::string& strModule : options.astrModules)
    {
        bool fNamed = false;
        for (const std::string& strLoaded : withModules.astrModules)
            fNamed = fNamed || strLoaded == strModule;
        if (!fNamed)
            withModules.astrModules.push_back(strModule);
    }
    return RunWithHost(withModules, 2,
                       [&withModules](CvxBootstrapHost& host)
                       { return Run(host, withModules, withModules.astrModules); });
}

} // namespace Quillomere
