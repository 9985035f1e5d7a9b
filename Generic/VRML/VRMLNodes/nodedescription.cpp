// The description tables of the node attributes: registration and removal of a description with its
// properties and implementor entries.
#include "VRMLNodes/nodedescription.h"

#include "Core/base/ustring.h"

namespace Quillomere
{

namespace
{

void AddSubProperties(CvxAttributeProperty* pParent, std::span<const SvxNodeProperty> properties)
{
    for (const SvxNodeProperty& p : properties)
        AddSubProperties(
            new CvxAttributeProperty(pParent, CvxString(p.pszName), p.type, p.usage, p.id, p.count),
            p.children);
}

} // namespace

CvxAttributeDescription* RegisterNodeDescription(const char16_t* pszPath, const char16_t* pszName,
                                                 const char16_t* pszTag, PvxAttributeFactory pfnFactory,
                                                 std::span<const SvxNodeProperty> properties)
{
    auto* pDescription = new CvxAttributeDescription(
        CvxString(pszPath), CvxString(pszName), CvxString(pszTag), pfnFactory, pVRMLNodesModule(), nullptr);
    for (const SvxNodeProperty& p : properties)
        AddSubProperties(
            new CvxAttributeProperty(pDescription, CvxString(p.pszName), p.type, p.usage, p.id, p.count),
            p.children);
    return pDescription;
}

void RemoveNodeDescription(const char16_t* pszPath, std::initializer_list<const char16_t*> implementorPaths)
{
    RemoveRegistryEntry<CvxAttributeDescription>(CvxString(pszPath));
    for (const char16_t* pszImplementor : implementorPaths)
        RemoveRegistryEntry<CvxAttributeInterfaceBase>(CvxString(pszImplementor));
}

int32_t NodeElementIndex(int32_t i, int32_t idProperty, int32_t idType)
{
    return i < 0 ? -1 : CheckedIndex(i, idProperty, idType);
}

} // namespace Quillomere
