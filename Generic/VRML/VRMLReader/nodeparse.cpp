// The node parse classes and the node factory table.
#include "VRMLReader/nodeparse.h"

#include "Core/model/entity.h"
#include "Core/model/world.h"

#include <new>
#include <string_view>

namespace Quillomere
{

// Turns the type name of a node statement into a new parse object of the matching class. One macro
// list generates the Create functions, the factory table and the table of names, so an index found
// in the names also selects the factory. The object keeps only a world and a name, from which
// pEntity finds the entity when asked.
#define VX_DEFINE_PARSE_NODE(Type)                                                                           \
    CvxParseVRMLNode* CvxParseVRML##Type##Node::Create(CvxWorld* pWorld, int32_t iLine)                      \
    {                                                                                                        \
        return new (std::nothrow) CvxParseVRML##Type##Node(pWorld, iLine);                                   \
    }
VX_PARSE_NODE_CLASSES(VX_DEFINE_PARSE_NODE)
#undef VX_DEFINE_PARSE_NODE

namespace
{

#define VX_FACTORY_ENTRY(Type) {CvxParseVRML##Type##Node::kTypeName, &CvxParseVRML##Type##Node::Create},
const SvxParseVRMLNodeFactory kFactories[] = {VX_PARSE_NODE_CLASSES(VX_FACTORY_ENTRY)};
#undef VX_FACTORY_ENTRY
// Adding a type to the class list stops the build here until the count is changed too.
static_assert(std::size(kFactories) == 55);
// The same names as views, their lengths known: every node a file names is looked up here.
#define VX_FACTORY_NAME(Type) std::u16string_view(CvxParseVRML##Type##Node::kTypeName),
constexpr std::u16string_view kFactoryNames[] = {VX_PARSE_NODE_CLASSES(VX_FACTORY_NAME)};
#undef VX_FACTORY_NAME
static_assert(std::size(kFactoryNames) == std::size(kFactories));

} // namespace

std::span<const SvxParseVRMLNodeFactory> VRMLNodeFactoryTable() noexcept
{
    return kFactories;
}

CvxParseVRMLNode* CvxParseVRMLNode::Create(const CvxConstantString& strType, CvxWorld* pWorld, int32_t iLine)
{
    // Tested first so that no view is built on a null pointer.
    if (strType.String() == nullptr)
        return nullptr;
    const std::u16string_view type(strType.String(), static_cast<size_t>(strType.Length()));
    // "Box" matches name 5, counted from 0, so entry 5 of the factory table makes the node.
    for (size_t i = 0; i < std::size(kFactoryNames); ++i)
        if (kFactoryNames[i] == type)
            return kFactories[i].pfnCreate(pWorld, iLine);
    return nullptr;
}

// The world is kept as a bare pointer that pEntity follows later, so it must outlive this node.
CvxParseVRMLNode::CvxParseVRMLNode(const CvxConstantString& strName, CvxWorld* pWorld, int32_t iLine)
    : CvxParseVRMLTreeNode(iLine), m_pWorld(pWorld), m_strName(strName)
{
}

CvxParseVRMLNode::CvxParseVRMLNode(const CvxAttribute* pAttribute, int32_t iLine)
    : CvxParseVRMLTreeNode(iLine), m_pWorld(pAttribute != nullptr ? pAttribute->World() : nullptr),
      m_strName(pAttribute != nullptr ? CvxString(pAttribute->strName()) : CvxString())
{
}

// The look-up runs anew on each call and nothing is cached, so the result follows the world's
// present contents.
CvxEntity* CvxParseVRMLNode::pEntity() const
{
    if (m_pWorld == nullptr || m_strName.Length() == 0)
        return nullptr;
    return m_pWorld->FindEntity(m_pWorld->FindID(m_strName));
}

} // namespace Quillomere
