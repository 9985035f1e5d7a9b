// The node parse classes: one per VRML97 node type and one for PROTO definitions, each naming the entity a
// node is copied from and carrying its node type's compliance checks; the base class names existing entities.
#pragma once

#include "VRMLReader/parsetree.h"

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

    // Writes the compliance findings of the node whose field assignments are the children of pFields: hands
    // every assigned value to CheckCompliance with its field's name and line.
    virtual void CheckNodeCompliance(CvxDAGNode* pFields, CvxErrorInterface* pErrors);
    // One field's findings; nothing in this class.
    virtual void CheckCompliance(const CvxConstantString& strField, CvxParseValue* pValue,
                                 CvxErrorInterface* pErrors, int32_t iLine);

protected:
    // The walk of CheckNodeCompliance; false when it could not run (no named entity, no event table, no
    // list), so that the node tests after it are skipped too.
    bool WalkFields(CvxDAGNode* pFields, CvxErrorInterface* pErrors);
    // The single-value tests of the fields of the node type of that number (the compliance rule table).
    void CheckFieldRules(int32_t iNodeType, const CvxConstantString& strField, CvxParseValue* pValue,
                         CvxErrorInterface* pErrors, int32_t iLine) const;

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

#define VX_PARSE_NODE_MEMBERS(Type)                                                                          \
public:                                                                                                      \
    static constexpr const char16_t* kTypeName = u## #Type;                                                  \
    CvxParseVRML##Type##Node(CvxWorld* pWorld, int32_t iLine)                                                \
        : CvxParseVRMLNode(CvxConstantString(kTypeName), pWorld, iLine)                                      \
    {                                                                                                        \
    }                                                                                                        \
    static CvxParseVRMLNode* Create(CvxWorld* pWorld, int32_t iLine);

#define VX_PARSE_NODE_FIELD_CHECK                                                                            \
    void CheckCompliance(const CvxConstantString& strField, CvxParseValue* pValue,                           \
                         CvxErrorInterface* pErrors, int32_t iLine) override;

#define VX_PARSE_NODE_NODE_CHECK                                                                             \
    VX_PARSE_NODE_FIELD_CHECK                                                                                \
    void CheckNodeCompliance(CvxDAGNode* pFields, CvxErrorInterface* pErrors) override;                      \
                                                                                                             \
private:                                                                                                     \
    void TestNode(CvxErrorInterface* pErrors);

// The types whose fields are not examined.
// clang-format off
#define VX_PARSE_NODES_UNCHECKED(X)                                                                          \
    X(Anchor) X(Billboard) X(Collision) X(Color) X(Coordinate) X(Group) X(ImageTexture) X(IndexedFaceSet)     \
    X(Inline) X(MovieTexture) X(PixelTexture) X(PlaneSensor) X(Script) X(SphereSensor) X(TextureCoordinate)  \
    X(TextureTransform) X(TouchSensor) X(Transform) X(WorldInfo) X(UserPROTO)
// The types whose fields are tested one by one.
#define VX_PARSE_NODES_FIELD_CHECKED(X)                                                                      \
    X(Appearance) X(AudioClip) X(Box) X(Cone) X(Cylinder) X(CylinderSensor) X(DirectionalLight) X(Fog)        \
    X(FontStyle) X(Material) X(Normal) X(PointLight) X(ProximitySensor) X(Shape) X(Sound) X(Sphere)          \
    X(SpotLight) X(Switch) X(Text) X(TimeSensor) X(Viewpoint) X(VisibilitySensor)
// clang-format on

#define VX_DECLARE_PARSE_NODE(Type)                                                                          \
    class CvxParseVRML##Type##Node : public CvxParseVRMLNode                                                 \
    {                                                                                                        \
        VX_PARSE_NODE_MEMBERS(Type)                                                                          \
    };
#define VX_DECLARE_FIELD_CHECKED_PARSE_NODE(Type)                                                            \
    class CvxParseVRML##Type##Node : public CvxParseVRMLNode                                                 \
    {                                                                                                        \
        VX_PARSE_NODE_MEMBERS(Type)                                                                          \
        VX_PARSE_NODE_FIELD_CHECK                                                                            \
    };
VX_PARSE_NODES_UNCHECKED(VX_DECLARE_PARSE_NODE)
VX_PARSE_NODES_FIELD_CHECKED(VX_DECLARE_FIELD_CHECKED_PARSE_NODE)
#undef VX_DECLARE_FIELD_CHECKED_PARSE_NODE
#undef VX_DECLARE_PARSE_NODE

// The types whose rules relate several fields: the field checks record counts and values, the node test
// after the walk compares them. The state is set afresh by every CheckNodeCompliance.
#define VX_DECLARE_INTERPOLATOR_PARSE_NODE(Type)                                                             \
    class CvxParseVRML##Type##Node : public CvxParseVRMLNode                                                 \
    {                                                                                                        \
        VX_PARSE_NODE_MEMBERS(Type)                                                                          \
        VX_PARSE_NODE_NODE_CHECK                                                                             \
        int32_t m_cKeys = -1;                                                                                \
        int32_t m_cKeyValues = -1;                                                                           \
    };
VX_DECLARE_INTERPOLATOR_PARSE_NODE(ColorInterpolator)
VX_DECLARE_INTERPOLATOR_PARSE_NODE(CoordinateInterpolator)
VX_DECLARE_INTERPOLATOR_PARSE_NODE(NormalInterpolator)
VX_DECLARE_INTERPOLATOR_PARSE_NODE(OrientationInterpolator)
VX_DECLARE_INTERPOLATOR_PARSE_NODE(PositionInterpolator)
VX_DECLARE_INTERPOLATOR_PARSE_NODE(ScalarInterpolator)
#undef VX_DECLARE_INTERPOLATOR_PARSE_NODE

class CvxParseVRMLLODNode : public CvxParseVRMLNode
{
    VX_PARSE_NODE_MEMBERS(LOD)
    VX_PARSE_NODE_NODE_CHECK
    int32_t m_cLevels = -1;
    int32_t m_cRanges = 0;
};

class CvxParseVRMLBackgroundNode : public CvxParseVRMLNode
{
    VX_PARSE_NODE_MEMBERS(Background)
    VX_PARSE_NODE_NODE_CHECK
    // Entry iNoColour for angles without colours, iWrongCount for colours that are not one more than angles.
    void TestColourCount(int32_t cColors, int32_t cAngles, int32_t iNoColour, int32_t iWrongCount,
                         CvxErrorInterface* pErrors);
    int32_t m_cGroundAngles = 0;
    int32_t m_cGroundColors = 0;
    int32_t m_cSkyAngles = 0;
    int32_t m_cSkyColors = 0;
};

class CvxParseVRMLPointSetNode : public CvxParseVRMLNode
{
    VX_PARSE_NODE_MEMBERS(PointSet)
    VX_PARSE_NODE_NODE_CHECK
    int32_t m_cCoords = -1;
    int32_t m_cColors = -1;
};

// The arrays are shared with the parse values and the referenced nodes' fields.
class CvxParseVRMLIndexedLineSetNode : public CvxParseVRMLNode
{
    VX_PARSE_NODE_MEMBERS(IndexedLineSet)
    VX_PARSE_NODE_NODE_CHECK
    CvxVRMLMFValue<SvxVRMLSFColor> m_aColors;
    CvxVRMLMFValue<SvxVRMLSFVec3F> m_aPoints;
    CvxVRMLMFValue<SvxVRMLSFInt32> m_aColorIndex;
    CvxVRMLMFValue<SvxVRMLSFInt32> m_aCoordIndex;
    int32_t m_cColors = -1;
    int32_t m_fColorPerVertex = 1;
};

class CvxParseVRMLElevationGridNode : public CvxParseVRMLNode
{
    VX_PARSE_NODE_MEMBERS(ElevationGrid)
    VX_PARSE_NODE_NODE_CHECK
    int32_t m_cColors = 0;
    int32_t m_cHeights = 0;
    int32_t m_cNormals = 0;
    int32_t m_cTexCoords = 0;
    int32_t m_fColorPerVertex = 1;
    int32_t m_fNormalPerVertex = 1;
    int32_t m_xDimension = 0;
    int32_t m_zDimension = 0;
};

class CvxParseVRMLExtrusionNode : public CvxParseVRMLNode
{
    VX_PARSE_NODE_MEMBERS(Extrusion)
    VX_PARSE_NODE_NODE_CHECK
    int32_t m_cOrientations = 0;
    int32_t m_cScales = 0;
    int32_t m_cSpines = 0;
};

// Its uniform-scale rule needs the placed node, which the parser tests once the scene is read.
class CvxParseVRMLNavigationInfoNode : public CvxParseVRMLNode
{
    VX_PARSE_NODE_MEMBERS(NavigationInfo)
    VX_PARSE_NODE_FIELD_CHECK

public:
    // The node test: the node as placed below its parents is scaled alike along its three axes.
    static void CheckPlacedNode(const CvxEntity& node, CvxErrorInterface* pErrors, int32_t iLine);
};

#undef VX_PARSE_NODE_NODE_CHECK
#undef VX_PARSE_NODE_FIELD_CHECK
#undef VX_PARSE_NODE_MEMBERS

} // namespace Quillomere
