// Creating controls by class id: the registry of classes a host knows, and the control libraries that add
// theirs when loaded. A control library is a shared object that exports the registration entry below with
// C linkage; its classes stay registered while it is loaded. A control library is also a server: it enters
// its classes in the user's settings store and hands out their class factories, so that a host finds the
// library of a class id through the store.
#pragma once

#include "Automation/classid.h"
#include "Controls/dialog.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quillomere
{

class CvxControl;
class CvxControlHost;
class CvxDispatch;
class CvxSettingsStore;

using PfnCreateControl = std::unique_ptr<CvxControl> (*)(CvxControlHost& host);

class CvxClassRegistry
{
public:
    // False (and nothing changed) when the class id or the ProgID is registered already.
    bool Register(const SvxClassId& clsid, std::string_view strProgId, PfnCreateControl pfnCreate);
    bool Unregister(const SvxClassId& clsid);
    bool IsRegistered(const SvxClassId& clsid) const noexcept;
    size_t cClasses() const noexcept { return m_aClasses.size(); }
    // The class ids in the order they were registered.
    std::vector<SvxClassId> ClassIds() const;

    // A new control of the class, living on the host; null for a class that is not registered.
    std::unique_ptr<CvxControl> Create(const SvxClassId& clsid, CvxControlHost& host) const;
    // The class id registered with that ProgID (compared exactly).
    bool ClassIdOfProgId(std::string_view strProgId, SvxClassId& clsid) const;

private:
    struct SvxClass
    {
        SvxClassId clsid;
        std::string strProgId;
        PfnCreateControl pfnCreate;
    };

    std::vector<SvxClass> m_aClasses;
};

// The registration entry of a control library: adds its classes to the registry.
inline constexpr char kControlLibraryEntry[] = "ControlLibraryRegister";
using PfnControlLibraryRegister = void (*)(CvxClassRegistry& registry);

// A loaded control library. Loading calls its registration entry; unloading removes the classes it added,
// then unloads the shared object, so every control it created must be gone by then.
class CvxControlLibrary
{
public:
    CvxControlLibrary() = default;
    ~CvxControlLibrary();
    CvxControlLibrary(const CvxControlLibrary&) = delete;
    CvxControlLibrary& operator=(const CvxControlLibrary&) = delete;

    // Loads the shared object at that path and registers its classes; false with a one-line reason (the
    // loader's, or the missing entry's) when it cannot. A library loaded before is unloaded first.
    bool Load(const std::string& strPath, CvxClassRegistry& registry, std::string& strError);
    void Unload();
    bool IsLoaded() const noexcept { return m_pHandle != nullptr; }
    // The classes the library registered.
    const std::vector<SvxClassId>& ClassIds() const noexcept { return m_aClassIds; }

private:
    void* m_pHandle = nullptr;
    CvxClassRegistry* m_pRegistry = nullptr;
    std::vector<SvxClassId> m_aClassIds;
};

// A property page: a child dialog that edits properties of the objects it is given.
class CvxPropertyPage
{
public:
    virtual ~CvxPropertyPage() = default;
    virtual const SvxDialogTemplate& Dialog() const noexcept = 0;
    virtual std::u16string_view Caption() const = 0;
    // Writes what the page's controls hold to the objects' properties.
    virtual void Apply(std::span<CvxDispatch* const> apObjects) = 0;
};

// What a server hands out for each of its classes: a factory of objects, each made anew per request. A
// class makes controls or property pages; the other call gives null.
class CvxClassFactory
{
public:
    virtual ~CvxClassFactory() = default;
    virtual std::unique_ptr<CvxControl> CreateControl(CvxControlHost& host) = 0;
    virtual std::unique_ptr<CvxPropertyPage> CreatePropertyPage() = 0;
};

// The results of the server entries.
inline constexpr int32_t kSOk = 0;
inline constexpr int32_t kSFalse = 1;
inline constexpr int32_t kSelfRegTypeLibFailed = int32_t(0x80040200u);
inline constexpr int32_t kSelfRegClassFailed = int32_t(0x80040201u);
inline constexpr int32_t kClassNotAvailable = int32_t(0x80040111u);

// The server entries a control library exports with C linkage: registering and unregistering its classes
// in the user's store, its factory of a class id (kClassNotAvailable for a class it does not serve), and
// whether none of its objects lives (kSOk) or some do (kSFalse).
inline constexpr char kDllRegisterServer[] = "DllRegisterServer";
inline constexpr char kDllUnregisterServer[] = "DllUnregisterServer";
inline constexpr char kDllGetClassObject[] = "DllGetClassObject";
inline constexpr char kDllCanUnloadNow[] = "DllCanUnloadNow";
using PfnDllRegisterServer = int32_t (*)();
using PfnDllGetClassObject = int32_t (*)(const SvxClassId* pClsid, CvxClassFactory** ppFactory);
using PfnDllCanUnloadNow = int32_t (*)();

// The key of the class's entry in the store, whose default value names the server library.
std::string ClassServerKey(const SvxClassId& clsid);
// The name is a bare library file name: not empty, no folder, not "." or "..". Entries naming anything else
// are refused, so that the store cannot make a host load code from elsewhere.
bool IsBareLibraryName(std::string_view strName) noexcept;
// The file name (without its folder) of the loaded shared object that holds the address, as a control
// library names itself in the store; empty when the loader cannot say.
std::string LibraryFileNameOf(const void* pAddress);

// A server library a host loaded to create objects of its classes.
class CvxServerLibrary
{
public:
    CvxServerLibrary() = default;
    ~CvxServerLibrary();
    CvxServerLibrary(const CvxServerLibrary&) = delete;
    CvxServerLibrary& operator=(const CvxServerLibrary&) = delete;

    // Loads the library that the class's entry in the store names, from the host's library folder; false
    // with a one-line reason for a missing entry, one that is no bare name, a library that cannot be loaded
    // or one without the server entries.
    bool LoadForClass(const CvxSettingsStore& store, const std::string& strLibraryFolder,
                      const SvxClassId& clsid, std::string& strError);
    // Loads the library at that path.
    bool Load(const std::string& strPath, std::string& strError);
    bool IsLoaded() const noexcept { return m_pHandle != nullptr; }

    int32_t RegisterServer() const;
    int32_t UnregisterServer() const;
    // The library's factory of the class; null when it serves no such class.
    CvxClassFactory* GetClassObject(const SvxClassId& clsid) const;
    // A new control of the class on the host; null when the class makes no controls.
    std::unique_ptr<CvxControl> CreateControl(const SvxClassId& clsid, CvxControlHost& host) const;
    bool CanUnloadNow() const;
    // Unloads the library unless objects of it still live; false then, and it stays loaded.
    bool Unload();

private:
    void* m_pHandle = nullptr;
    PfnDllRegisterServer m_pfnRegister = nullptr;
    PfnDllRegisterServer m_pfnUnregister = nullptr;
    PfnDllGetClassObject m_pfnGetClassObject = nullptr;
    PfnDllCanUnloadNow m_pfnCanUnloadNow = nullptr;
};

} // namespace Quillomere
