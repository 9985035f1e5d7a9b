// CvxEntity: the object of a world. A node of the world's entity graph, an attribute of type "Entity", the
// owner of the attributes below its attribute node, the two ends of derivations, and the index tables that
// answer which attribute has a type and which attributes implement an interface.
#pragma once

#include "Core/base/list.h"
#include "Core/base/matrix.h"
#include "Core/model/attribute.h"
#include "Core/model/dagnode.h"
#include "Core/model/entityindex.h"
#include "Core/model/renumber.h"

#include <cstdint>

namespace Quillomere
{

class CvxWorld;

// The properties of the "Entity" description (besides "Name" and "Entity").
constexpr int32_t kPropIDParent = 1;
constexpr int32_t kPropIDFirstChild = 3;
constexpr int32_t kPropIDTransformToWorld = 7;
constexpr int32_t kPropIDTransformFromWorld = 8;
constexpr int32_t kPropIDWorld = 9;

// Attribute placement: the attribute node's children are the first attribute ("head") of each type, in the
// order the types arrived; every further attribute of a type is the first child of the previous one. Child
// entities are DAG children of the entity itself. An entity sees, for each type it has no attribute of, the
// head attribute of a template it is derived from.
class CvxEntity : public CvxAttribute
{
public:
    // Unnamed and unlinked, with an ID of pWorld (none and 0 for a null world).
    explicit CvxEntity(CvxWorld* pWorld = nullptr);
    // The same, named strName unchanged when the world is not null.
    CvxEntity(CvxWorld* pWorld, const CvxConstantString& strName);
    // In the parent's world, linked as its last child (both stamped); a null parent gives an entity of no
    // world.
    explicit CvxEntity(CvxEntity* pParent);
    CvxEntity(CvxEntity* pParent, const CvxConstantString& strName);
    // An unlinked copy in the same world: new ID, unique name; no attributes, derivations or children.
    CvxEntity(const CvxEntity& e);
    CvxEntity& operator=(const CvxEntity&) = delete;
    // Frees the tables, deletes both derivation lists (the entities derived from this one rebuild their
    // tables), destroys the attributes, then the attribute part (ID, name, parents, child entities).
    ~CvxEntity() override;

    using CvxDAGNode::AsEntity;
    CvxEntity* AsEntity() noexcept override { return this; }

    // The ID of "Attributes/Entity" (0 when the core registers it first, as it does).
    static int32_t TypeID() noexcept { return s_idType; }
    // Creates the "Entity" description with its seven properties / destroys it when present.
    static void RegisterDescription();
    static void RemoveDescription();

    CvxWorld* World() const noexcept { return m_pWorld; }
    void SetWorld(CvxWorld* pWorld) noexcept { m_pWorld = pWorld; }
    // {world's ID, entity ID}.
    CvxEntityID EntityID() const noexcept;
    // The first parent / child entity, or null; Parent (i) and Child (i) count links as the node does.
    using CvxDAGNode::Child;
    using CvxDAGNode::Parent;
    CvxEntity* Parent() const noexcept;
    CvxEntity* Child() const noexcept;

    // --- attributes -------------------------------------------------------------------------------------
    // The node below which the heads hang.
    const CvxDAG<CvxAttribute>& AttributeNode() const noexcept { return m_dagAttributes; }
    // The head of each attribute type.
    CvxChildIterator<CvxAttribute> Attributes() const noexcept
    {
        return CvxChildIterator<CvxAttribute>(&m_dagAttributes);
    }
    // Every attribute: each head followed by its chain (already past the attribute node).
    CvxTreeIterator<CvxAttribute, IvxDepthFirst> pAllAttributes() const;
    // Places a below the entity (a new head, or the end of its type's chain) and rebuilds the tables.
    void LinkAttribute(CvxAttribute* a);

    // --- index tables -----------------------------------------------------------------------------------
    // The head attribute of that type the entity sees (own or inherited), or null.
    CvxAttribute* FindAttributeType(int32_t idType) const noexcept
    {
        return m_index.FindAttributeType(idType);
    }
    // The implementations of that interface, or null when there are none.
    const SvxInterfaceIndexCount* FindInterfaceType(int32_t idInterface) const noexcept
    {
        return m_index.FindInterfaceType(idInterface);
    }
    // Rebuilds the tables of this entity, then those of every entity derived from it (directly or not).
    void FillIndexInfo() override;
    // FillIndexInfo on each of the entities, with every entity's tables built once however many of them it
    // derives from.
    static void RebuildIndexes(CvxEntity* const* ppEntities, int32_t cEntities);
    // Fills table (indexed by type ID) with the head attributes pEntity sees: its own over its templates',
    // and among templates the one linked earliest wins.
    static void CalcIndexTable(const CvxEntity* pEntity, CvxContiguousArray<CvxAttribute*>& table);
    const CvxEntityIndexTables& IndexTables() const noexcept { return m_index; }

    // --- transforms -------------------------------------------------------------------------------------
    // The matrices of the global (entity to parent) and local (local to entity) transform interfaces, applied
    // in index order to the identity; along the path to the top for the world forms.
    CvxMatrix TransformEntityToParent(CvxContextInterface* pContext) const;
    CvxMatrix TransformParentToEntity(CvxContextInterface* pContext) const;
    CvxMatrix TransformLocalToEntity(CvxContextInterface* pContext) const;
    CvxMatrix TransformEntityToLocal(CvxContextInterface* pContext) const;
    CvxMatrix TransformEntityToWorld(CvxContextInterface* pContext) const;
    CvxMatrix TransformWorldToEntity(CvxContextInterface* pContext) const;
    // Calls Execute on every executable interface of the entity, in index order.
    void ExecuteAll(int32_t iCode, void* pData, int32_t cLength, double dTime);

    // --- derivation -------------------------------------------------------------------------------------
    // Derives this entity from pTemplate (a complete link at the front of both lists) and rebuilds. A link
    // that would make an entity its own template, directly or through others, throws XvxInvalid (linkage).
    void Derive(CvxEntity* pTemplate) { LinkDerive(pTemplate); }
    void LinkDerive(CvxEntity* pTemplate);
    void LinkDerive(const CvxEntityID& idTemplate) { LinkDerive(idTemplate.pEntity()); }
    // Deletes the first link to pTemplate (nothing when none), then rebuilds.
    void UnDerive(CvxEntity* pTemplate) { UnLinkDerive(pTemplate); }
    void UnLinkDerive(CvxEntity* pTemplate);
    // A floating link holding idTemplate, at the front of the derived-from list; no rebuild.
    void LinkDeriveFloat(const CvxEntityID& idTemplate);
    // Turns every floating link whose renumbered template exists into a complete one; the others stay
    // floating (reported as warnings to the core's error list). No rebuild.
    void CompleteFloatingLinks(const CvxRenumber& renumber);
    // Whether pTemplate is this entity or one of its templates, directly or not.
    bool IsDerivedFrom(const CvxEntity* pTemplate) const;
    const CvxList<CvxDerivedFromLink>& lpDerivedFrom() const noexcept { return m_lstDerivedFrom; }
    const CvxList<CvxDerivedByLink>& lpDerivedBy() const noexcept { return m_lstDerivedBy; }

    // --- copies and moves -------------------------------------------------------------------------------
    // A copy with copies of the attributes and floating links to the same templates; unlinked.
    CvxEntity* Duplicate(CvxRenumber& renumber) const override;
    // The copy of the whole subtree; a child shared inside it is copied once and linked below every copy of
    // its parents.
    CvxEntity* DuplicateEntity(CvxRenumber& renumber) const { return DuplicateEntity(renumber, m_pWorld); }
    // The same copy made straight in pWorld: every entity and attribute of it takes its ID and name there, so
    // this entity's world is only read (threads that hold its read lock may copy from it at once). Copying
    // into another world records the pair of world IDs too, so that RenumberAll of the copy with the table
    // turns the references into the subtree into references to the copies; references to anything outside
    // the subtree keep their IDs and then name the other world. The copy is linked into nothing.
    CvxEntity* DuplicateEntity(CvxRenumber& renumber, CvxWorld* pWorld) const;
    // Moves the entity and its subtree into pWorld: new IDs and names there, references renumbered.
    void ChangeWorld(CvxWorld* pWorld);
    // Renumber on every entity of the subtree, each once.
    virtual void RenumberAll(const CvxRenumber& renumber);

    // --- attribute and component parts -------------------------------------------------------------------
    CvxAttributeID AttributeID() const override { return EntityID(); }
    void Initialize() override;
    void ShutDown() override;
    int32_t Type() const override { return s_idType; }
    // "Parent", "FirstChild", "TransformToWorld", "TransformFromWorld", "World", then the attribute's own.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;
    // The attributes' references, then both ends of every derivation get current IDs; floating links
    // complete.
    void Renumber(const CvxRenumber& renumber) override;

    // --- the link family, stamping the entities it names -------------------------------------------------
    // Each form takes a change stamp for this entity and, when it names a second entity, for that one too.
    using CvxDAGNode::LinkAfterChild;
    using CvxDAGNode::LinkAfterParent;
    using CvxDAGNode::LinkBeforeChild;
    using CvxDAGNode::LinkBeforeParent;
    using CvxDAGNode::LinkFirstChild;
    using CvxDAGNode::LinkFirstParent;
    using CvxDAGNode::LinkLastChild;
    using CvxDAGNode::LinkLastParent;
    using CvxDAGNode::LinkReplace;
    using CvxDAGNode::UnLink;
    void UnLink() override;
    virtual void LinkFirstChild(CvxEntity* e);
    virtual void LinkLastChild(CvxEntity* e);
    virtual void LinkBeforeChild(CvxEntity* pSibling, CvxEntity* e);
    virtual void LinkBeforeChild(CvxEntity* pSibling);
    virtual void LinkAfterChild(CvxEntity* pSibling, CvxEntity* e);
    virtual void LinkAfterChild(CvxEntity* pSibling);
    virtual void LinkFirstParent(CvxEntity* e);
    virtual void LinkLastParent(CvxEntity* e);
    virtual void LinkBeforeParent(CvxEntity* pSibling, CvxEntity* e);
    virtual void LinkBeforeParent(CvxEntity* pSibling);
    virtual void LinkAfterParent(CvxEntity* pSibling, CvxEntity* e);
    virtual void LinkAfterParent(CvxEntity* pSibling);
    virtual void LinkReplace(CvxEntity* e);
    virtual void UnLink(CvxEntity* e);
    // e becomes the last child of this / this goes just after / before the sibling e.
    void LinkParent(CvxEntity* e) { LinkLastParent(e); }
    void LinkSibling(CvxEntity* e) { LinkAfterChild(e); }
    void LinkPrevSibling(CvxEntity* e) { LinkBeforeChild(e); }

private:
    // An unlinked copy in pWorld: new ID, name made unique there; no attributes, derivations or children.
    CvxEntity(const CvxEntity& e, CvxWorld* pWorld);
    // Duplicate, with the copy and its attributes made in pWorld.
    CvxEntity* DuplicateInto(CvxWorld* pWorld, CvxRenumber& renumber) const;
    // Places a below the entity without rebuilding the tables.
    void PlaceAttribute(CvxAttribute* a);
    // Rebuilds this entity's own tables only, while RebuildIndexes rebuilds the entities it marked with
    // uRebuilding, each after its templates among them.
    void BuildIndexTables(uint64_t uRebuilding);
    // Enters the heads of this entity's own attributes in a type-indexed table / in the list, where it has
    // none of that type yet.
    void AddOwnHeads(CvxContiguousArray<CvxAttribute*>& table) const;
    void AddOwnHeads(CvxHeadList& heads) const;
    // Deletes the derivation links of both lists; the derived entities rebuild.
    void DeleteDerivations() noexcept;
    // Whether deriving this entity from pTemplate would make it its own template, directly or not.
    bool WouldDeriveFromItself(const CvxEntity* pTemplate) const;
    // Puts a complete link at the front of both lists.
    void AttachDeriveLink(CvxDeriveLink* pLink, CvxEntity* pTemplate);
    // Applies the global or local transform interfaces to the identity.
    CvxMatrix ApplyTransforms(int32_t idInterface, bool fToParent, CvxContextInterface* pContext) const;

    static int32_t s_idType;

    CvxWorld* m_pWorld;
    CvxDAG<CvxAttribute> m_dagAttributes;
    CvxList<CvxDerivedFromLink> m_lstDerivedFrom; // newest first
    CvxList<CvxDerivedByLink> m_lstDerivedBy;     // newest first
    CvxEntityIndexTables m_index;
    // The walks over templates and over derived entities mark the entities they have met with the walk's
    // number, so each entity is handled once and a cycle cannot make a walk endless.
    // The numbers come from one 64-bit counter of the process, so no two walks share one, on any thread.
    static uint64_t NextWalk() noexcept;
    // The derived-walk mark of an entity whose tables were emptied because its world is deleting it.
    static constexpr uint64_t kEmptiedForDeletion = UINT64_MAX;
    mutable uint64_t m_uTemplateWalk = 0;
    mutable uint64_t m_uDerivedWalk = 0;
};

} // namespace Quillomere
