// The module library's entry points: the core finds them by their plain names.
#include "VMBridge/javabrowser.h"
#include "VMBridge/vmbridgemodule.h"

#include "Core/base/ustring.h"

#include <dlfcn.h>
#include <string>

namespace
{

// The jar of the vrml classes, beside this library.
Quillomere::CvxString ClassesJar()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ClassesJar), &info) == 0 || info.dli_fname == nullptr)
        return Quillomere::CvxString();
    std::string strPath = info.dli_fname;
    const size_t iSlash = strPath.rfind('/');
    strPath = (iSlash != std::string::npos ? strPath.substr(0, iSlash + 1) : std::string("./")) + "vrml.jar";
    return Quillomere::CvxString::FromUTF8(strPath);
}

} // namespace

extern "C" void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule)
{
    Quillomere::CvxModuleVMBridge::Enter(pWorld, ppModule, ClassesJar());
}

extern "C" void ModuleExitPoint()
{
    Quillomere::CvxModuleVMBridge::Exit();
}
