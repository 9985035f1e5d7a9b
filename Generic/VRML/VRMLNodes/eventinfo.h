// CvxAttrEventInfo: the per-node event table that makes an entity a VRML node. It owns the node's event
// objects, finds them by public ID, name or kind, and receives the values the cascade delivers to the node.
#pragma once

#include "VRMLNodes/vrmldestination.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/model/attribute.h"
#include "Core/model/attrkind.h"
#include "Core/model/proptable.h"

#include <cstdint>

namespace Quillomere
{

class CvxEntity;
class CvxProcessor;
class CvxRenumber;

class CvxAttrEventInfo : public TvxAttributeKind<CvxAttrEventInfo, CvxVRMLReceiver>
{
public:
    // The property IDs of "Attributes/VRML/EventInfo" (besides "Name" and "Entity").
    static constexpr int32_t kPropIDNumEvents = 1;
    static constexpr int32_t kPropIDEvent = 2;
    static constexpr int32_t kPropIDNodeType = 3;
    static constexpr int32_t kPropIDNodeTypeID = 4;
    // The most events a table takes through its properties.
    static constexpr int32_t kMaxEvents = int32_t(1) << 20;

    // An empty table, no type name, type 0, linked below the owner.
    explicit CvxAttrEventInfo(CvxEntity* pOwner);
    CvxAttrEventInfo(CvxEntity* pOwner, const CvxConstantString& strName);
    // The same without an owner and unlinked.
    CvxAttrEventInfo();
    // The attribute part (a new ID), the type name and type, and a duplicate of every event (last to first).
    CvxAttrEventInfo(const CvxAttrEventInfo& table);
    CvxAttrEventInfo& operator=(const CvxAttrEventInfo&) = delete;
    // Deletes every event, last to first.
    ~CvxAttrEventInfo() override;

    static const SvxAttributeTable kTable;
    // The type ID and the entity's table, answered by this library's own copy of the kind's type ID: the
    // modules that link this library (the reader) would otherwise each hold a copy of their own, which only
    // the registration here sets, when this library is not in the process's global symbol scope.
    static int32_t TypeID() noexcept;
    static CvxAttrEventInfo* FindOn(const CvxEntity* pEntity) noexcept;
    // "Attributes/VRML/EventInfo" with its properties and its implementor entry
    // "AttrInterfaces/Executable/VRML/EventInfo" / both removed.
    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    static void RemoveDescription();
    static CvxFunctorTyped* CreateFunctorExecutable(EvxFunctor (*pfnCallback)(CvxExecutableInterface*,
                                                                              CvxProcessor*),
                                                    CvxProcessor* pProcessor);
    static CvxExecutableInterface* CastToExecutable(CvxAttribute* pAttribute);

    const CvxString& strNodeType() const noexcept { return m_strNodeType; }
    void SetstrNodeType(const CvxConstantString& strNodeType) { m_strNodeType = strNodeType; }
    // The magnitude of the node type; a negative type marks an instance of a prototype.
    int32_t NodeType() const noexcept;
    int32_t NodeIsProto() const noexcept { return m_iNodeType < 0 ? 1 : 0; }
    // Stored unchanged.
    void SetNodeType(int32_t iNodeType) noexcept { m_iNodeType = iNodeType; }

    virtual int32_t cElements() const { return m_apEvents.Count(); }
    // The events, owned by the table: appending at index cElements adds one.
    virtual CvxContiguousArray<CvxVRMLEvent*>& apEvents() { return m_apEvents; }
    // Entry i, the array grown to i + 1 first (new entries null) when i is at or past its end.
    virtual CvxVRMLEvent*& operator[](int32_t i) { return m_apEvents[i]; }
    // The first event found under any signature the name is registered with: symbols below
    // "PublicSymbols/" + name depth first, events from index 0; null when none.
    virtual CvxVRMLEvent* FindEvent(const CvxConstantString& strName);
    // The first event, from index 0, with that public ID; null when none.
    virtual CvxVRMLEvent* FindEvent(int32_t idPublic);
    // The first eventOut or exposedField whose name, or whose alternate out name ("x_changed" of an
    // exposedField x, "x" of an eventOut x_changed), is the name; null when none.
    virtual CvxVRMLEvent* FindEventOut(const CvxConstantString& strName);
    // The same for eventIns and exposedFields with the alternate in names ("set_x", "x" of "set_x").
    virtual CvxVRMLEvent* FindEventIn(const CvxConstantString& strName);
    virtual CvxVRMLEvent* FindField(const CvxConstantString& strName);
    virtual CvxVRMLEvent* FindExposedField(const CvxConstantString& strName);
    // The index of the event FindEvent (name) finds; -1 when none.
    virtual int32_t FindEventIndex(const CvxConstantString& strName);

    // --- the executable interface: the node's receiver of delivered values ---------------------------------
    // (Its other operations do nothing.) The event with the public ID, searched from the last entry to the
    // first, takes the value (queued, not for a script) and then releases it; nothing when no event has the
    // ID, or when the value is null or not of the event's size.
    void Execute(int32_t idPublic, void* pValue, int32_t cSize, double dTime,
                 CvxContextInterface* pContext) override;
    int32_t Exists(int32_t idPublic, CvxContextInterface* pContext) override;

    // --- the attribute part --------------------------------------------------------------------------------
    // The attribute part, then every event, last to first.
    void Renumber(const CvxRenumber& renumber) override;

private:
    friend struct TvxPropertyRows<CvxAttrEventInfo>;

    // Deletes the events at index n and above and leaves n entries, new ones null.
    void SetCount(int32_t n);
    void SetEntry(int32_t i, CvxAttributeComponent* pComponent);
    // The first event, from index 0, of a kind pfnIsKind accepts whose name is strName or whose alternate
    // name (pfnAlternate of its name, when there is one and it is not empty) is.
    using PvxIsKind = bool (*)(const CvxVRMLEvent* pEvent);
    using PvxAlternateName = CvxString (*)(const CvxVRMLEvent* pEvent, const CvxConstantString& strName);
    CvxVRMLEvent* FindNamed(const CvxConstantString& strName, PvxIsKind pfnIsKind,
                            PvxAlternateName pfnAlternate);

    CvxContiguousArray<CvxVRMLEvent*> m_apEvents;
    CvxString m_strNodeType;
    int32_t m_iNodeType = 0;
    CvxContiguousArray<CvxAttributeComponent*> m_apRefused;
};

} // namespace Quillomere
