// "Attributes/VRML/Adapter": the glue between a node's VRML fields and what its attributes take, for the
// values one native property write cannot carry (linking children first of all).
#pragma once

#include "VRMLNodes/nodedescription.h"
#include "VRMLNodes/nodetable.h"
#include "VRMLNodes/vrmldestination.h"

#include "Core/model/registrypaths.h"
#include "Core/model/sibling.h"

#include <array>
#include <cstdint>

namespace Quillomere
{

class CvxAttrEventInfo;
class CvxModule;

// The adapter of one node. Its values arrive under private symbols "[adapter:<field>]" (each with its field's
// signature), to which the node's own events send every value they take, whoever sets them; "Kind" (the node
// type number) picks the node's rules. A geometry node's coord, normal, texCoord and color sub-nodes are
// mirrored into siblings of the node, and their events send here too ("[adapter:<field>.<event>]"), so that
// the geometry is built again whenever they change; a Shape's material table names its appearance's
// material the same way (or, for an appearance with a texture and no material, the appearance itself, which
// then draws the texture unlit). "_node_complete" applies the node-linking and mirroring
// rules again from the events' current values, so that a copy whose values were set before it was complete
// ends linked as they say.
// The registry path of the adapter's description.
inline constexpr const char16_t* kVRMLAdapterPath = RegistryPaths::kAttrVRMLAdapter;

class CvxAttrVRMLAdapter : public TvxNodeAttribute<CvxAttrVRMLAdapter, CvxVRMLReceiver>
{
public:
    static constexpr int32_t kPropIDKind = 1;

    // The number of sub-node kinds whose values an adapter mirrors into siblings of its node (coordinates,
    // normals, texture coordinates, colours, and a Shape's material).
    static constexpr int32_t kMirrorKinds = 5;

    explicit CvxAttrVRMLAdapter(CvxEntity* pEntity);
    // The kind, the sub-nodes watched and the siblings made, to be renumbered with the copy.
    CvxAttrVRMLAdapter(const CvxAttrVRMLAdapter& a);
    CvxAttrVRMLAdapter& operator=(const CvxAttrVRMLAdapter&) = delete;

    static void RegisterDescription();
    static void RemoveDescription();
    // Registers "_node_complete" ("()v"), owned by the module, and finds or makes the private symbols of
    // every field the node table sends to the adapter.
    static void AcquireSymbols(CvxModule* pModule);
    // Withdraws "_node_complete"; the private symbols stay for the prototypes that hold them.
    static void ReleaseSymbols();
    // The ID of the private symbol of the field ("[adapter:" + name + "]" with the field's signature), found
    // or made.
    static int32_t PrivateSymbolID(const SvxVRMLFieldEntry& field);
    // Whether nodes of the type carry an adapter: they have fields for it, or their completion does more.
    static bool Adapts(const SvxVRMLNodeEntry& node);
    // The private symbol of every adapter field of the node's events, added as a destination of the event
    // towards the entity's own adapter (what the prototype world's builder gives each prototype).
    static void ConnectEvents(const SvxVRMLNodeEntry& node, CvxAttrEventInfo& table, CvxEntity& entity);

    int32_t Kind() const noexcept { return m_iKind; }

    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;
    void Execute(int32_t idPublic, void* pValue, int32_t cSize, double dTime,
                 CvxContextInterface* pContext) override;
    int32_t Exists(int32_t idPublic, CvxContextInterface* pContext) override;
    // Also follows the watched sub-nodes and the siblings made to their new IDs.
    void Renumber(const CvxRenumber& renumber) override;

private:
    // The field of this node's type whose private symbol the ID is, or null.
    const SvxVRMLFieldEntry* FieldOfSymbol(int32_t idPrivate) const;
    CvxAttrEventInfo* NodeTable() const;
    void Apply(const SvxVRMLFieldEntry& field, const void* pValue, int32_t cSize, double dTime);
    // The children become the nodes of the node type's slot fields as their events hold them now.
    void RelinkSlots(const SvxVRMLNodeEntry& node);
    void ApplyNodeRules();
    // The sub-node of the kind's field mirrored into the node's sibling, watched from now on (a NULL field
    // takes away the sibling the adapter made).
    void Mirror(int32_t iMirror);
    // An appearance's texture map (with its clamping) and a copy of its texture transform, attached to the
    // material it names (without one, to the appearance, made an unlit material), where a shape's drawing
    // finds them; what it attached to a material it no longer
    // names, or for a texture or transform it no longer has, is taken away.
    void AttachTexture();
    // A Text's font style: the FontStyle node it names, held as its child, or else a FontStyle of VRML's
    // defaults on the text's own entity, made there when fMakeDefault (a completed node, not a prototype);
    // a font file that cannot be found is reported once per world.
    void ApplyFontStyle(const SvxVRMLNodeEntry& node, bool fMakeDefault);
    // The texture transform node's events send to the adapter, so that the copy follows their values; the
    // node watched before (if another) no longer sends.
    void WatchTextureTransform(CvxEntity* pTransformNode);

    int32_t m_iKind = 0;
    // Per mirrored kind: the ID of the sub-node whose events are watched (0 for none), and the sibling made.
    std::array<int32_t, kMirrorKinds> m_aidWatched{};
    std::array<SvxGeneratedSibling, kMirrorKinds> m_aMade{};
    // The material entity an appearance attached its texture to (0 for none), and the maps and texture
    // transform siblings it made there.
    int32_t m_idTextured = 0;
    std::array<SvxGeneratedSibling, 2> m_aTextureMade{};
    // The texture transform node whose events are watched (0 for none).
    int32_t m_idTransformWatched = 0;
};

} // namespace Quillomere
