// "Attributes/VRML/Adapter": the glue between a node's VRML fields and what its attributes take, for the
// values one native property write cannot carry (linking children first of all).
#pragma once

#include "VRMLNodes/nodedescription.h"
#include "VRMLNodes/nodetable.h"
#include "VRMLNodes/vrmldestination.h"

#include <cstdint>

namespace Quillomere
{

class CvxAttrEventInfo;
class CvxModule;

// The adapter of one node. Its values arrive under private symbols "[adapter:<field>]" (each with its field's
// signature), to which the node's own events send every value they take, whoever sets them; "Kind" (the node
// type number) picks the node's rules. "_node_complete" applies the node-linking rules again from the events'
// current values, so that a copy whose values were set before it was complete ends linked as they say.
// The registry path of the adapter's description.
inline constexpr const char16_t* kVRMLAdapterPath = u"Attributes/VRML/Adapter";

class CvxAttrVRMLAdapter : public TvxNodeAttribute<CvxAttrVRMLAdapter, CvxVRMLReceiver>
{
public:
    static constexpr int32_t kPropIDKind = 1;

    explicit CvxAttrVRMLAdapter(CvxEntity* pEntity);
    CvxAttrVRMLAdapter(const CvxAttrVRMLAdapter&) = default;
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

private:
    // The field of this node's type whose private symbol the ID is, or null.
    const SvxVRMLFieldEntry* FieldOfSymbol(int32_t idPrivate) const;
    CvxAttrEventInfo* NodeTable() const;
    void Apply(const SvxVRMLFieldEntry& field, const void* pValue, int32_t cSize, double dTime);
    // The children become the nodes of the node type's slot fields as their events hold them now.
    void RelinkSlots(const SvxVRMLNodeEntry& node);
    void ApplyNodeRules();

    int32_t m_iKind = 0;
};

} // namespace Quillomere
