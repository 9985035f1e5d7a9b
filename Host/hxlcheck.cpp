// nivrel hxl --check: one HXL source compiled by the world that holds it.
#include "hxlcheck.h"

#include "bootstrap.h"
#include "commands.h"
#include "convert.h"
#include "filefetch.h"

#include "Core/io/archive.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/poi.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace Quillomere
{

const char* const kHxlHelp =
    "With --check, compiles the HXL source FILE (UTF-8): the executor and the compiler are loaded, a world\n"
    "named after FILE's stem is made whose root entity of that name holds FILE as its HXL source, the "
    "world's\n"
    "creation compiles it, and the error list is printed on standard output. A scene file (.qws, .qwb, "
    ".qwr)\n"
    "is read as convert reads it instead, and its world's creation compiles the sources it holds. Exit\n"
    "status: 0, 1 when an error was reported, 2 when FILE cannot be read or the command line is wrong.\n";

namespace
{

// The modules a compile needs, loaded before the core publishes its functions so that they are declared.
constexpr const char* kCompileModules[] = {"executor", "compiler"};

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

// The attribute type of the HXL source, found through its description.
CvxAttribute* CreateSource(CvxEntity* pEntity)
{
    auto* pDescription = dynamic_cast<CvxAttributeDescription*>(
        CvxCore::Registry().Find(CvxString(u"Attributes/Source/HXLSource")));
    return pDescription != nullptr ? pDescription->Create(pEntity) : nullptr;
}

// The error list on standard output; the exit status it gives.
int PrintErrors()
{
    CvxErrorInterface& errors = CvxCore::arcError();
    errors.Print(std::cout);
    std::cout.flush();
    return errors.cErrors() > 0 ? 1 : 0;
}

// A scene file: its world, as its reader makes it, compiles its sources when it is created.
int CheckScene(const CvxArchiveDescriptionInput& reader, const std::string& strFile)
{
    CvxURL urlIn(CvxString::FromUTF8(strFile));
    if (!PrepareSceneInput(urlIn, strFile))
    {
        PrintErrors();
        return 2;
    }
    bool fLoaded = false;
    CvxWorld* pWorld = LoadSceneWorld(reader, urlIn, strFile, &fLoaded);
    if (pWorld != nullptr)
        DeleteSceneWorld(pWorld, strFile);
    const int iStatus = PrintErrors();
    return pWorld == nullptr ? 2 : iStatus;
}

int Check(const std::string& strFile)
{
    if (const CvxArchiveDescriptionInput* pReader =
            CvxArchiveDescriptionInput::FindByExtension(CvxString::FromUTF8(strFile)))
        return CheckScene(*pReader, strFile);
    const std::string strProblem = ReadableFileProblem(strFile);
    std::ifstream file(strFile, std::ios::binary);
    if (!strProblem.empty() || !file)
    {
        PrintFailure(strFile +
                     " cannot be read: " + (strProblem.empty() ? "it cannot be opened" : strProblem));
        return 2;
    }
    const std::string strText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
    {
        PrintFailure(strFile + " cannot be read");
        return 2;
    }

    const CvxString strName = CvxString::FromUTF8(Stem(strFile));
    CvxWorld* pWorld = new CvxWorld(strName);
    auto* pRoot = new CvxEntity(pWorld, strName);
    pWorld->AddRoot(pRoot);
    CvxAttribute* pSource = CreateSource(pRoot);
    if (pSource == nullptr)
    {
        CvxWorld::Delete(pWorld);
        PrintFailure("the compiler module holds no HXL source attribute");
        return 2;
    }
    CvxPropertyValueString value(CvxString::FromUTF8(strText));
    const int32_t aPath[] = {2, 0};
    pSource->SetPropertyValue(aPath, value);
    CvxWorld* pCreated = pWorld;
    int32_t iResult = 0;
    if (CvxWorld::CvxPoint* pPoint = pWorld->pOnCreate())
        pPoint->Raise(pCreated, iResult);
    CvxWorld::Delete(pWorld);
    return PrintErrors();
}

} // namespace

int RunHxl(const SvxHostOptions& options)
{
    if (!options.fCheck)
    {
        PrintFailure("hxl needs --check (the only thing it does yet)");
        return 2;
    }
    if (options.astrArguments.size() != 1)
    {
        PrintFailure("hxl --check takes one argument, FILE (got " +
                     std::to_string(options.astrArguments.size()) + ")");
        return 2;
    }
    SvxHostOptions withCompiler = options;
    for (const char* pszModule : kCompileModules)
    {
        bool fNamed = false;
        for (const std::string& strModule : withCompiler.astrModules)
            fNamed = fNamed || strModule == pszModule;
        if (!fNamed)
            withCompiler.astrModules.push_back(pszModule);
    }
    return RunWithHost(withCompiler, 2,
                       [&options](CvxBootstrapHost&) { return Check(options.astrArguments[0]); });
}

} // namespace Quillomere
