// Libraries of the system opened by name when first needed instead of linked, and their entry points.
#pragma once

#include <dlfcn.h>

#include <string>

namespace Quillomere
{

// The library of that soname, found on the system's library path, with its symbols bound now and private
// to it; null when it cannot be opened, with the reason in strError. Callers keep it for the process.
inline void* OpenSystemLibrary(const char* pszSoname, std::string& strError)
{
    ::dlerror();
    void* hLibrary = ::dlopen(pszSoname, RTLD_NOW | RTLD_LOCAL);
    if (hLibrary == nullptr)
    {
        const char* pszWhy = ::dlerror();
        strError = pszWhy != nullptr ? pszWhy : std::string("cannot open ") + pszSoname;
    }
    return hLibrary;
}

// The library's entry of that name in pfn, whose type the caller gives (the function's declared type);
// false when the library has none.
template <typename T>
bool FindSystemEntry(void* hLibrary, const char* pszName, T& pfn)
{
    pfn = reinterpret_cast<T>(::dlsym(hLibrary, pszName));
    return pfn != nullptr;
}

} // namespace Quillomere
