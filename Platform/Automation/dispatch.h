// Dispatch by id: the dispatch interface with its call frame (the arguments in automation's reverse order),
// the type description that stands for a type library (dispatch interfaces with their properties and methods
// by dispid, and creatable classes, as constexpr tables), and the dispatch base that finds members by name,
// checks and converts arguments against the description, and calls the object.
#pragma once

#include "Automation/classid.h"
#include "Automation/variant.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Quillomere
{

inline constexpr int32_t kDispIdUnknown = -1;
// The dispid of the one named argument of a property put.
inline constexpr int32_t kDispIdPropertyPut = -3;
// GetNextMember gives a dispid at or below this one (each its own, so that the walk can go on after it) for a
// member known only by name until it is first used: the host then asks GetIDsOfNames (an object that binds
// such members on demand, as a Script node's fields).
inline constexpr int32_t kDispIdByName = -1000;
// Members that no description lists (an object's own fields, elements by index) are numbered from here.
inline constexpr int32_t kDispIdFirstDynamic = 100;

// What a call asks of a member; a script engine may ask for a method or a property get at once.
enum EvxDispatchFlags : uint16_t
{
    evxDispatchMethod = 1,
    evxDispatchPropertyGet = 2,
    evxDispatchPropertyPut = 4,
    evxDispatchPropertyPutRef = 8,
    // The script's new operator on the object (asked of dispid 0 through IvxDispatchEx::InvokeEx).
    evxDispatchConstruct = 0x4000,
};

// The arguments of one call: positional arguments last to first, as automation passes them, then the named
// ones (a property put's value is named kDispIdPropertyPut).
struct SvxDispParams
{
    std::span<CvxVariant> aArgs;
    std::span<const int32_t> aNamedIds;

    // The argument at its position in the member's own order (0 is the first), or null.
    CvxVariant* Arg(size_t i) const noexcept
    {
        return i < aArgs.size() ? &aArgs[aArgs.size() - 1 - i] : nullptr;
    }
};

class IvxDispatch : public IvxUnknown
{
public:
    // 1 when the object has a type description, else 0.
    virtual uint32_t GetTypeInfoCount() = 0;
    // The dispid of the member of that name, or evxDispUnknownName.
    virtual EvxDispResult GetIDsOfNames(std::u16string_view strName, int32_t& iDispId) = 0;
    virtual EvxDispResult Invoke(int32_t iDispId, uint16_t wFlags, SvxDispParams& params,
                                 CvxVariant* pResult) = 0;
    // The members one after another, for a host that shows them as names of its own: the member after
    // iAfter (kDispIdUnknown: the first) with its name, or evxFalse after the last. An object that lists none
    // answers evxNotImpl.
    virtual EvxDispResult GetNextMember(int32_t /*iAfter*/, int32_t& /*iDispId*/, std::u16string& /*strName*/)
    {
        return evxNotImpl;
    }

protected:
    ~IvxDispatch() = default;
};

// Objects that a script may construct from with its new operator (the value types' constructors): a host
// asks for this interface once, when it first shows the object, and passes every new to InvokeEx.
inline constexpr SvxClassId kIidDispatchEx{
    {0x5B, 0x1E, 0x7A, 0x10, 0x3C, 0x2D, 0x4E, 0x61, 0x9A, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};

class IvxDispatchEx : public IvxDispatch
{
public:
    // A construct call is dispid 0 with evxDispatchConstruct; the new object is the dispatch result.
    virtual EvxDispResult InvokeEx(int32_t iDispId, uint16_t wFlags, SvxDispParams& params,
                                   CvxVariant* pResult) = 0;

protected:
    ~IvxDispatchEx() = default;
};

// The dispid of a member name read as an element index: a name that begins with a decimal digit gives the
// number its leading digits spell plus kDispIdFirstDynamic; any other name, or an index too large for a
// dispid, gives kDispIdUnknown.
int32_t DispIdOfIndexName(std::u16string_view strName) noexcept;

enum class EvxDispMemberKind : int32_t
{
    Property, // read and written with GetProperty and SetProperty
    Method,   // called with Invoke
};

struct SvxDispParam
{
    std::u16string_view strName;
    EvxVarType eType = evxVtEmpty;
};

struct SvxDispMember
{
    int32_t iDispId = 0;
    std::u16string_view strName;
    EvxDispMemberKind eKind = EvxDispMemberKind::Property;
    // A property's type, or a method's result (evxVtEmpty: none).
    EvxVarType eType = evxVtEmpty;
    std::span<const SvxDispParam> aParams;
};

struct SvxDispInterface
{
    SvxClassId iid;
    std::u16string_view strName;
    std::u16string_view strHelp;
    bool fHidden = false;
    // Members in the order the type library lists them.
    std::span<const SvxDispMember> aMembers;

    // The member with that dispid, or null.
    const SvxDispMember* Find(int32_t iDispId) const noexcept;
    // The dispid of the member of that name (letters compared without case, as automation does), or
    // kDispIdUnknown.
    int32_t IdOfName(std::u16string_view strName) const noexcept;
};

struct SvxCoClass
{
    SvxClassId clsid;
    std::u16string_view strName;
    std::u16string_view strHelp;
    const SvxDispInterface* pDefault = nullptr;
    const SvxDispInterface* pDefaultSource = nullptr;
};

struct SvxTypeLibrary
{
    SvxClassId libid;
    std::u16string_view strName;
    uint16_t wMajor = 1;
    uint16_t wMinor = 0;
    uint32_t uLocale = 0;
    std::u16string_view strHelp;
    std::u16string_view strHelpFile;
    std::span<const SvxDispInterface* const> apInterfaces;
    std::span<const SvxCoClass* const> apCoClasses;
};

// An object reached by dispid. The public operations check the member's kind and argument count against the
// description and convert every value to the type it declares; the object's own operations then receive
// values of exactly those types (a by-reference parameter only as that reference).
class CvxDispatch
{
public:
    explicit CvxDispatch(const SvxDispInterface& description) noexcept : m_description(description) {}
    virtual ~CvxDispatch() = default;
    CvxDispatch(const CvxDispatch&) = delete;
    CvxDispatch& operator=(const CvxDispatch&) = delete;

    const SvxDispInterface& Description() const noexcept { return m_description; }

    int32_t GetIDsOfNames(std::u16string_view strName) const noexcept;
    // The property's value, converted to its declared type.
    EvxDispResult GetProperty(int32_t iDispId, CvxVariant& value);
    EvxDispResult SetProperty(int32_t iDispId, const CvxVariant& value);
    // Calls the method with the arguments in their declared order; the result (when the method has one and
    // pResult is given) converted to its declared type.
    EvxDispResult Invoke(int32_t iDispId, std::span<const CvxVariant> aArgs, CvxVariant* pResult = nullptr);
    // The same calls in the dispatch interface's shape: a property get, a property put of the argument
    // named kDispIdPropertyPut, or a method with the arguments in reverse order.
    EvxDispResult Invoke(int32_t iDispId, uint16_t wFlags, const SvxDispParams& params, CvxVariant* pResult);

protected:
    virtual CvxVariant OnGetProperty(int32_t iDispId) = 0;
    virtual void OnSetProperty(int32_t iDispId, const CvxVariant& value) = 0;
    virtual CvxVariant OnInvoke(int32_t iDispId, std::span<const CvxVariant> aArgs) = 0;

private:
    const SvxDispInterface& m_description;
};

} // namespace Quillomere
