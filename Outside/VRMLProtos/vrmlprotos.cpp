// vrmlprotos: writes the VRML prototype world, built from the node table with the modules whose attributes it
// carries, as a scene file that the VRML reader loads through the "VRMLProtos" macro.
#include "VRMLProtos/protoworld.h"

#include "HostKit/bootstrap.h"
#include "HostKit/hostoptions.h"

#include "Core/base/exception.h"
#include "Core/io/archive.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/world.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace
{

using namespace Quillomere;

constexpr const char* kUsage = "usage: vrmlprotos [--libpath DIR] [-v] OUT.qwb";

// The modules the prototypes' descriptions come from, as the file's "Modules" section names them.
struct SvxProtoModule
{
    const char16_t* pszName;
    const char16_t* pszLocation;
};
constexpr SvxProtoModule kModules[] = {
    {u"VRMLNodes", u"%LibPath%\\vrmlnodes.dll"},
    {u"StdAttributes", u"%LibPath%\\geomdata.dll"},
    {u"ShapeGen", u"%LibPath%\\shapegen.dll"},
};

// The world written to the file that its name's ending chooses the writer for: first to a file beside it,
// renamed over it once whole, so that a failed run leaves no file that looks made.
void Save(CvxWorld& world, const std::string& strOut)
{
    const std::string strTemporary = strOut + ".part";
    {
        const CvxString strName = CvxString::FromUTF8(strTemporary);
        CvxURL url(strName);
        // The writer is chosen by the real name's ending.
        std::unique_ptr<CvxArchiveOutput> pWriter(
            CvxArchiveDescriptionOutput::CreateFromExtension(CvxString::FromUTF8(strOut), url));
        if (pWriter == nullptr)
            throw std::runtime_error(strOut + " is not a recognised file format");
        pWriter->Save(world);
    }
    std::error_code error;
    std::filesystem::rename(strTemporary, strOut, error);
    if (error)
        throw std::runtime_error(strOut + " cannot be written: " + error.message());
}

// Builds and writes; the exit status.
int Run(const SvxHostOptions& options, const std::string& strOut)
{
    CvxBootstrapHost host(options);
    host.StartUp();
    if (!host.SceneStoreFailure().empty())
        throw std::runtime_error(host.SceneStoreFailure());
    CvxWorld* pWorld = new CvxWorld(CvxString(u"VRMLProtos"));
    int iStatus = 0;
    try
    {
        for (const SvxProtoModule& module : kModules)
            CvxLoadModuleLibrary::Create(CvxString(module.pszName), CvxString(module.pszLocation))
                ->LinkLastChild(pWorld->pmodLoadModuleRoot());
        pWorld->LoadModules();
        pWorld->RegisterModulesResources();
        pWorld->AcquireModulesResources();

        SvxVRMLProtoReport report;
        BuildVRMLPrototypes(*pWorld, evxVRMLProtoFull, report);
        for (int32_t i = 0; i < report.astrMissing.Count(); ++i)
            CvxCore::Diagnostic(CvxString(u"-- Not registered, left out: ") + report.astrMissing.Data()[i]);
        for (int32_t i = 0; i < report.astrFaults.Count(); ++i)
            std::cerr << "vrmlprotos: " << report.astrFaults.Data()[i].UTF8() << "\n";
        if (report.astrFaults.Count() > 0)
            iStatus = 1;
        else
        {
            // The writers report what fails into the error list.
            const int32_t cErrors = CvxCore::arcError().cErrors();
            Save(*pWorld, strOut);
            if (CvxCore::arcError().cErrors() != cErrors)
                throw std::runtime_error(strOut + " cannot be written");
        }
    }
    catch (const XvxException& x)
    {
        // The exception may be of a module's type: its text is taken while the modules are still loaded,
        // since the host's shut-down unloads them before main could read it.
        CvxWorld::Delete(pWorld);
        throw std::runtime_error(OneLine(x.strDescription().UTF8()));
    }
    catch (...)
    {
        CvxWorld::Delete(pWorld);
        throw;
    }
    CvxWorld::Delete(pWorld);
    return iStatus;
}

} // namespace

int main(int argc, char** argv)
{
    SvxHostOptions options;
    std::string strOut;
    for (int i = 1; i < argc; ++i)
    {
        const std::string strArg = argv[i];
        if (strArg == "--libpath" && i + 1 < argc)
            options.strLibPath = argv[++i];
        else if (strArg == "-v" || strArg == "--verbose")
            options.fVerbose = true;
        else if (strOut.empty() && !strArg.empty() && strArg[0] != '-')
            strOut = strArg;
        else
        {
            std::cerr << kUsage << "\n";
            return 2;
        }
    }
    if (strOut.empty())
    {
        std::cerr << kUsage << "\n";
        return 2;
    }
    if (options.fVerbose)
        CvxCore::SetDiagnosticStream(&std::cerr);
    try
    {
        const int iStatus = Run(options, strOut);
        CvxCore::SetDiagnosticStream(nullptr);
        return iStatus;
    }
    catch (const XvxException& x)
    {
        std::cerr << "vrmlprotos: " << OneLine(x.strDescription().UTF8()) << "\n";
    }
    catch (const std::exception& x)
    {
        std::cerr << "vrmlprotos: " << x.what() << "\n";
    }
    CvxCore::SetDiagnosticStream(nullptr);
    return 1;
}
