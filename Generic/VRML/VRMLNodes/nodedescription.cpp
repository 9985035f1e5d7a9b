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

void AddNodeProperties(CvxDescription* pDescription, std::span<const SvxNodeProperty> properties,
                       const CvxConstantString& strMethodFunction)
{
    for (const SvxNodeProperty& p : properties)
    {
        if (p.type == evxPropMethod)
            new CvxAttributeMethod(pDescription, CvxString(p.pszName), strMethodFunction);
        else
            AddSubProperties(
                new CvxAttributeProperty(pDescription, CvxString(p.pszName), p.type, p.usage, p.id, p.count),
                p.children);
    }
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
