// Property tables: one row per property (name, ID, type, use mask, count, the binding that reads and writes
// it, its sub-properties), the attribute and component tables built of rows with the index of their
// bindings, and the registration of a table's description on behalf of the module that owns it.
#pragma once

#include "Core/base/ustring.h"
#include "Core/model/attribute.h"
#include "Core/model/description.h"
#include "Core/model/interface.h"
#include "Core/model/propbinding.h"
#include "Core/model/propvalue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Quillomere
{

class CvxModule;

// The property type codes tables use most (base type plus flags).
namespace PropType
{
inline constexpr int32_t kGroup = evxPropGroup;
inline constexpr int32_t kInt = evxPropInt;
inline constexpr int32_t kFloat = evxPropFloat;
inline constexpr int32_t kDouble = evxPropDouble;
inline constexpr int32_t kString = evxPropString;
inline constexpr int32_t kVector = evxPropVector3D;
inline constexpr int32_t kMatrix = evxPropMatrix;
inline constexpr int32_t kMethod = evxPropMethod;
inline constexpr int32_t kColor = evxPropColor;
inline constexpr int32_t kGroupArray = evxPropGroup | evxPropArray;         // 32
inline constexpr int32_t kIntArray = evxPropInt | evxPropArray;             // 33
inline constexpr int32_t kVectorArray = evxPropVector3D | evxPropArray;     // 39
inline constexpr int32_t kComponentArray = evxPropComponent | evxPropArray; // 43
inline constexpr int32_t kReadOnlyString = evxPropString | evxPropReadOnly; // 69
inline constexpr int32_t kReadOnlyMatrix = evxPropMatrix | evxPropReadOnly; // 73
inline constexpr int32_t kReadOnlyRef = evxPropEntityRef | evxPropReadOnly; // 77
inline constexpr int32_t kCompactGroup = evxPropGroup | evxPropCompact;     // 128
} // namespace PropType

// The name of a row, in Latin-1 or in UTF-16 text, as the table that holds it writes its strings.
struct SvxRowName
{
    const char* psz8 = nullptr;
    const char16_t* psz16 = nullptr;

    constexpr SvxRowName() noexcept = default;
    constexpr SvxRowName(const char* psz) noexcept : psz8(psz) {}
    constexpr SvxRowName(const char16_t* psz) noexcept : psz16(psz) {}
    CvxString String() const { return psz16 != nullptr ? CvxString(psz16) : CvxString(psz8); }
};

// One property as name (ID, type, use mask, count), with the binding through which the attribute kind reads
// and writes it (none for what the core's attribute part or the class's own code answers); its
// sub-properties follow it in children. A method (type evxPropMethod) names the script function it is bound
// to (the table's default one when the row names none); the core gives methods ID 0, mask 1 and count 1.
struct SvxPropertyEntry
{
    SvxRowName pszName;
    int32_t id;
    int32_t type;
    int32_t usage;
    int32_t count;
    SvxPropertyBinding binding = {};
    std::span<const SvxPropertyEntry> children = {};
    const char* pszHXLName = nullptr;
};

// The rows of several parts one after the other, for a table built of parts that repeat in it.
template <std::size_t... n>
constexpr std::array<SvxPropertyEntry, (n + ...)> JoinRows(const std::array<SvxPropertyEntry, n>&... aParts)
{
    std::array<SvxPropertyEntry, (n + ...)> aRows{};
    std::size_t i = 0;
    (
        [&]
        {
            for (const SvxPropertyEntry& row : aParts)
                aRows[i++] = row;
        }(),
        ...);
    return aRows;
}

// The rows of class C's table: a specialisation beside the class's code, holding static constexpr arrays
// (kRows, and the rows of its groups). C makes it a friend, so that its bindings may name C's members.
template <class C>
struct TvxPropertyRows;

// The two properties that most attribute descriptions begin with; the core's attribute part answers them.
inline constexpr SvxPropertyEntry kPropertyName{"Name", kPropIDName, PropType::kString, evxUsageNotSaved, 1};
inline constexpr SvxPropertyEntry kPropertyEntity{"Entity", kPropIDEntity, PropType::kReadOnlyRef,
                                                  evxUsageNotSaved, 1};

// An attribute description: its path, user name and short name (tag), its properties in order, and the
// index of their bindings by ID; the description's own use mask (evxUsageAll saves the attribute even when
// it keeps no saved property) and the script function its methods name when their rows name none.
struct SvxAttributeTable
{
    const char* pszPath;
    const char* pszName;
    const char* pszTag;
    std::span<const SvxPropertyEntry> properties;
    SvxPropertyIndex index = {};
    int32_t usage = 0;
    const char* pszMethodFunction = nullptr;
};

// A component description: its path, short name, properties and their index.
struct SvxComponentTable
{
    const char* pszPath;
    const char* pszTag;
    std::span<const SvxPropertyEntry> properties;
    SvxPropertyIndex index = {};
};

// The tables of the rows aRows (a constexpr array), with the index built from them.
template <const auto& aRows>
constexpr SvxAttributeTable AttributeTable(const char* pszPath, const char* pszName, const char* pszTag,
                                           int32_t usage = 0, const char* pszMethodFunction = nullptr)
{
    return {pszPath, pszName, pszTag, aRows, TvxPropertyIndex<aRows>::kIndex, usage, pszMethodFunction};
}
template <const auto& aRows>
constexpr SvxComponentTable ComponentTable(const char* pszPath, const char* pszTag)
{
    return {pszPath, pszTag, aRows, TvxPropertyIndex<aRows>::kIndex};
}

// The implementor entry of one interface: its path below "AttrInterfaces/" and its ordering value (larger
// values come first among an entity's implementations).
struct SvxImplementorEntry
{
    const char* pszPath;
    int32_t iOrder = 0;
};

// Constructs the properties of a table below a description, sub-properties right after their parent; a
// method whose row names no script function is bound to strMethodFunction.
void AddProperties(CvxDescription* pDescription, std::span<const SvxPropertyEntry> properties,
                   const CvxConstantString& strMethodFunction = {});
// The description of a table, owned by pModule, in the registry's global part (the registry owns it).
CvxAttributeDescription* RegisterAttributeTable(const SvxAttributeTable& table,
                                                PvxAttributeFactory pfnFactory, CvxModule* pModule);
CvxAttributeComponentDescription* RegisterComponentTable(const SvxComponentTable& table,
                                                         PvxComponentFactory pfnFactory, CvxModule* pModule);
// Adds a new implementor entry to the description of its attribute type (after giving it its ordering
// value).
void AddImplementorEntry(CvxAttributeInterfaceBase* pEntry, int32_t iOrder);
// Finds the entry at a path from the registry root and deletes it when it is of that kind; nothing else. An
// implementor entry leaves its attribute description first.
void RemoveAttributeDescriptionAt(const char* pszPath);
void RemoveComponentDescriptionAt(const char* pszPath);
void RemoveImplementorAt(const char* pszPath);

} // namespace Quillomere
