// Sibling attributes: an attribute of another module on the same entity, reached by its description's
// registry path and property paths (CvxSiblingAttribute), and the record by which an attribute knows a
// sibling it filled itself (SvxGeneratedSibling).
#pragma once

#include "Core/base/arrays.h"
#include "Core/model/attribute.h"

#include <cstdint>

namespace Quillomere
{

class CvxAttributeDescription;
class CvxEntity;
class CvxPropertyValue;

// A sibling that holds an array (normals, texture coordinates, colours, a material table), reached by the
// property paths of its own description: the count, and element 0 of the array (a path such as "Normal[0]"
// or "Material[0].Color"), whose index is then varied. Without the description (its module is not loaded),
// or when the description lacks those properties, there is no sibling. Elements are written only to an
// attribute that is there, and only when an element path was given.
class CvxSiblingAttribute
{
public:
    CvxSiblingAttribute(CvxEntity* pEntity, const char* pszPath, const char* pszCount,
                        const char* pszElement);

    CvxAttribute* pAttribute() const noexcept { return m_pAttribute; }
    // Whether the entity has one or could be given one.
    bool IsPossible() const noexcept { return m_pDescription != nullptr; }
    // Gives the entity one when it has none.
    CvxAttribute* CreateWhenMissing();
    // The count, 0 without an attribute.
    int32_t Count() const;
    // The count goes first: the attribute takes element writes below its count only.
    void SetCount(int32_t n);
    void SetElement(int32_t n, const CvxPropertyValue& value);

private:
    CvxEntity* m_pEntity;
    CvxAttributeDescription* m_pDescription = nullptr;
    CvxAttribute* m_pAttribute = nullptr;
    CvxContiguousArray<int32_t> m_aiCountPath;
    CvxContiguousArray<int32_t> m_aiElementPath;
    int32_t m_iElement = -1;
};

// A sibling attribute as the attribute that filled it left it: its ID and change stamp. It is still the
// filler's own while both match, so that the next build fills it afresh, while content that anything else
// wrote (a file, a script) is taken as supplied. fInherited marks a copy's record, which takes the stamp of
// the copied sibling when the copy is renumbered.
struct SvxGeneratedSibling
{
    CvxAttributeID id;
    uint32_t uStamp = 0;
    bool fInherited = false;

    bool IsOf(const CvxAttribute* pAttribute) const noexcept;
    void Remember(const CvxAttribute& attribute) noexcept;
    // What a copy of the filler keeps: the original's record while it still holds, to be renumbered.
    static SvxGeneratedSibling Inherit(const SvxGeneratedSibling& original);
    void Renumber(const CvxRenumber& renumber);
};

} // namespace Quillomere
