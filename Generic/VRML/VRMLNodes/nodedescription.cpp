// The description tables of the node attributes: registration and removal of a description with its
// properties and implementor entries.
#include "VRMLNodes/nodedescription.h"

#include "Core/base/ustring.h"

namespace Quillomere
{

void AddNodeProperties(CvxDescription* pDescription, std::span<const SvxNodeProperty> properties,
                       const CvxConstantString& strMethodFunction)
{
    AddProperties(pDescription, properties, strMethodFunction);
}

CvxAttributeDescription* RegisterNodeDescription(const CvxConstantString& strPath,
                                                 const CvxConstantString& strName,
                                                 const CvxConstantString& strTag,
                                                 PvxAttributeFactory pfnFactory,
                                                 std::span<const SvxNodeProperty> properties, int32_t usage,
                                                 const CvxConstantString& strMethodFunction)
{
    // The registry owns the description from here; the description owns its properties.
    auto* pDescription =
        new CvxAttributeDescription(strPath, strName, strTag, usage, pfnFactory, pVRMLNodesModule(), nullptr);
    AddNodeProperties(pDescription, properties, strMethodFunction);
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
