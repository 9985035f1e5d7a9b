// CvxModuleHXLLibrary: the module object, its struct types and the registration of the table.
#include "Hxl/Library/librarymodule.h"

#include "Hxl/Library/libraryfunctions.h"

#include "Core/model/core.h"
#include "Core/model/registrypaths.h"

#include <sstream>

namespace Quillomere
{

namespace
{

// Keeps the one HXL library module object and publishes the library's struct types and functions
// through it. Enter creates the object on first use, the constructor records it in s_pInstance,
// and Exit deletes it, upon which the destructor clears the pointer. AcquireResources and
// ReleaseResources must stay in step, since removal passes the same module, names and signatures
// that registration used.
struct SvxStructType
{
    const char16_t* pszName;
    const char16_t* pszSignature;
};

constexpr SvxStructType kVector2D{u"vector2d", u"{&f,&f}"};
constexpr SvxStructType kVector{u"vector", u"{&f,&f,&f}"};
// Sixteen floats and one trailing int, matching the seventeen members AcquireResources adds: the
// kElements names first, then __Type.
constexpr SvxStructType kMatrix{u"matrix", u"{&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&i}"};
constexpr SvxStructType kColor{u"color", u"{&f,&f,&f,&f}"};
// ReleaseResources removes exactly the types listed here, while AcquireResources registers them
// one by one, so a new type has to be added in both places.
constexpr SvxStructType kStructTypes[] = {kVector2D, kVector, kMatrix, kColor};

void AddMember(CvxCompilerMembers& aMembers, CvxModule* pModule, const char16_t* pszName,
               const char16_t* pszSignature)
{
    // Writing at index Count() appends a record: with x already present the count is 1, so y goes
    // to index 1.
    CvxCompilerRecord& record = aMembers[aMembers.Count()];
    record.m_strName = CvxString(pszName);
    record.m_strSignature = CvxString(pszSignature);
    // Handler and world are set to null explicitly, so the record does not depend on what the
    // array held before SetCount(0).
    record.m_pfnHandler = nullptr;
    record.m_pModule = pModule;
    record.m_pWorld = nullptr;
}

void RegisterStruct(CvxModule* pModule, const SvxStructType& type, const CvxCompilerMembers& aMembers)
{
    CvxExecutorState::RegisterStruct(pModule, CvxString(type.pszName), CvxString(type.pszSignature), aMembers,
                                     nullptr);
}

} // namespace

CvxModuleHXLLibrary* CvxModuleHXLLibrary::s_pInstance = nullptr;

CvxModuleHXLLibrary::CvxModuleHXLLibrary(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxString(RegistryPaths::kModuleHXLLibrary), CvxString(u"Nivrel project"),
                CvxString(u"HXL default library module for NIVREL"), 1, 0)
{
    s_pInstance = this;
}

CvxModuleHXLLibrary::~CvxModuleHXLLibrary()
{
    // Constructing another object overwrites s_pInstance, so destroying the earlier one must not
    // clear the pointer to the later one.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void CvxModuleHXLLibrary::Enter(CvxWorld* pWorld, CvxModule** ppModule)
{
    CvxCore::Diagnostic(CvxString(u"-- Initialising HXL Library module."));
    // Only the call that creates the object uses pWorld; later calls ignore it and return the
    // existing module.
    if (s_pInstance == nullptr)
    {
        // The result of new is not kept because the constructor has already stored it in
        // s_pInstance, which the following lines read.
        new CvxModuleHXLLibrary(pWorld);
        std::ostringstream address;
        address << static_cast<const void*>(s_pInstance);
        CvxCore::Diagnostic(CvxString(u"-- Module registered at ") + CvxString(address.str().c_str()));
    }
    // A null ppModule skips only the hand-out; the module has been created all the same.
    if (ppModule != nullptr)
        *ppModule = s_pInstance;
}

void CvxModuleHXLLibrary::Exit()
{
    // Deleting null does nothing, so a call without a module has no effect. The destructor resets
    // s_pInstance, which lets a later Enter create a new object.
    delete s_pInstance;
}

void CvxModuleHXLLibrary::AcquireResources()
{
    // One member array serves the four types: vector extends vector2d's members, matrix and color start anew.
    CvxCompilerMembers aMembers;
    AddMember(aMembers, this, u"x", u"f");
    AddMember(aMembers, this, u"y", u"f");
    // Registration has to happen here, while the array holds just x and y; adding z first would
    // give vector2d three members against a two-float signature.
    RegisterStruct(this, kVector2D, aMembers);
    AddMember(aMembers, this, u"z", u"f");
    RegisterStruct(this, kVector, aMembers);
    aMembers.SetCount(0);
    static const char16_t* const kElements[] = {u"Element00", u"Element01", u"Element02", u"Element03",
                                                u"Element10", u"Element11", u"Element12", u"Element13",
                                                u"Element20", u"Element21", u"Element22", u"Element23",
                                                u"Element30", u"Element31", u"Element32", u"Element33"};
    for (const char16_t* pszElement : kElements)
        AddMember(aMembers, this, pszElement, u"f");
    AddMember(aMembers, this, u"__Type", u"i");
    RegisterStruct(this, kMatrix, aMembers);
    aMembers.SetCount(0);
    for (const char16_t* pszChannel : {u"r", u"g", u"b", u"a"})
        AddMember(aMembers, this, pszChannel, u"f");
    RegisterStruct(this, kColor, aMembers);

    for (const SvxLibraryFunction& row : LibraryFunctions())
        CvxExecutorState::RegisterFunction(this, CvxString(row.name), CvxString(row.signature), row.handler,
                                           nullptr);
}

void CvxModuleHXLLibrary::ReleaseResources()
{
    const std::span<const SvxLibraryFunction> rows = LibraryFunctions();
    // Functions go in reverse order of registration, and the struct types are removed only after
    // the last function is gone.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        CvxExecutorState::Remove(this, CvxString(it->name), CvxString(it->signature), nullptr);
    for (const SvxStructType& type : kStructTypes)
        CvxExecutorState::Remove(this, CvxString(type.pszName), CvxString(type.pszSignature), nullptr);
}

} // namespace Quillomere
