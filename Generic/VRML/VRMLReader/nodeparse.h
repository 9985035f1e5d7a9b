// The node parse classes: one per VRML97 node type and one for PROTO definitions, each naming the entity a
// node is copied from and carrying its node type's compliance checks; the base class names existing entities.
#pragma once

#include "parsetree.h"

#include "Core/base/ustring.h"

#include <cstdint>
#include <span>

namespace Quillomere
{

class CvxAttribute;
class CvxDAGNode;
class CvxEntity;
class CvxErrorInterface;
class CvxWorld;

class CvxParseVRMLNode : public CvxParseVRMLTreeNode
{
public:
    // A node of the type named so (exact and case-sensitive), looked up in pWorld; null when the node factory
    // table has no such name or memory cannot be had.
    static CvxParseVRMLNode* Create(const CvxConstantString& strType, CvxWorld* pWorld, int32_t iLine);

    CvxParseVRMLNode(const CvxConstantString& strName, CvxWorld* pWorld, int32_t iLine);
    // Names an existing attribute (its world and name); a null attribute names nothing.
    CvxParseVRMLNode(const CvxAttribute* pAttribute, int32_t iLine);

    CvxWorld* pWorld() const noexcept { return m_pWorld; }
    const CvxString& strName() const noexcept { return m_strName; }
    // The entity named: null without a world or a name, or when the world holds no such entity.
    CvxEntity* pEntity() const;

    // Writes the compliance findings of the node whose field assignments are the children of pFields. The
    // checks of the node types come with the compliance tables; until then no node type adds any.
    virtual void CheckNodeCompliance(CvxDAGNode* pFields, CvxErrorInterface* pErrors);
    // One field's findings; nothing in this class.
    virtual void CheckCompliance(const CvxConstantString& strField, CvxParseValue* pValue,
                                 CvxErrorInterface* pErrors, int32_t iLine);

private:
    CvxWorld* m_pWorld;
    CvxString m_strName;
};

// One entry of the node factory table: a type name and the factory of its class.
struct SvxParseVRMLNodeFactory
{
    const char16_t* pszName;
    CvxParseVRMLNode* (*pfnCreate)(CvxWorld* pWorld, int32_t iLine);
};

// The 55 entries: the 54 node types alphabetically, then "UserPROTO" (the node table's order).
std::span<const SvxParseVRMLNodeFactory> VRMLNodeFactoryTable() noexcept;

// One class per node type, named after it; each adds only its compliance checks' state.
// clang-format off
#define VX_PARSE_NODE_CLASSES(X)                                                                             \
    X(Anchor) X(Appearance) X(AudioClip) X(Background) X(Billboard) X(Box) X(Collision) X(Color)             \
    X(ColorInterpolator) X(Cone) X(Coordinate) X(CoordinateInterpolator) X(Cylinder) X(CylinderSensor)       \
    X(DirectionalLight) X(ElevationGrid) X(Extrusion) X(Fog) X(FontStyle) X(Group) X(ImageTexture)           \
    X(IndexedFaceSet) X(IndexedLineSet) X(Inline) X(LOD) X(Material) X(MovieTexture) X(NavigationInfo)       \
    X(Normal) X(NormalInterpolator) X(OrientationInterpolator) X(PixelTexture) X(PlaneSensor)                \
    X(PointLight) X(PointSet) X(PositionInterpolator) X(ProximitySensor) X(ScalarInterpolator) X(Script)     \
    X(Shape) X(Sound) X(Sphere) X(SphereSensor) X(SpotLight) X(Switch) X(Text) X(TextureCoordinate)          \
    X(TextureTransform) X(TimeSensor) X(TouchSensor) X(Transform) X(Viewpoint) X(VisibilitySensor)           \
    X(WorldInfo) X(UserPROTO)
// clang-format on

#define VX_DECLARE_PARSE_NODE(Type)                                                                          \
    class CvxParseVRML##Type##Node : public CvxParseVRMLNode                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        static constexpr const char16_t* kTypeName = u## #Type;                                              \
        CvxParseVRML##Type##Node(CvxWorld* pWorld, int32_t iLine)                                            \
            : CvxParseVRMLNode(CvxConstantString(kTypeName), pWorld, iLine)                                  \
        {                                                                                                    \
        }                                                                                                    \
        static CvxParseVRMLNode* Create(CvxWorld* pWorld, int32_t iLine);                                    \
    };
VX_PARSE_NODE_CLASSES(VX_DECLARE_PARSE_NODE)
#undef VX_DECLARE_PARSE_NODE

} // namespace Quillomere
