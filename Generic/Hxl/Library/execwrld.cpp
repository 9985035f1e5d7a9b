// The world, entity and attribute handlers.
#include "Hxl/Library/execwrld.h"

#include "Hxl/Library/execlist.h"
#include "Hxl/Library/execstring.h"

#include "Core/io/archive.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"
#include "Core/model/universe.h"
#include "Core/model/world.h"

#include <iostream>
#include <memory>

namespace Quillomere
{

namespace HxlLibrary
{

namespace
{

// Marked noreturn, so a caller may test a pointer for null, call this without a return or an else,
// and then use the pointer as valid.
[[noreturn]] void FailWorld(CvxExecutorState* pState, int32_t iError, int32_t iLine)
{
    Fail(pState, iError, iLine, kFamilyWorld);
}

// The world with that ID, or null; IDs below 1 name none.
CvxWorld* FindWorldOf(int32_t idWorld)
{
    CvxUniverse* pUniverse = CvxCore::pUniverse();
    // The ID is tested before the universe is asked, so 0 and negative numbers skip the lookup. A
    // missing universe gives null as well, the same answer as an unknown ID.
    return idWorld > 0 && pUniverse != nullptr ? pUniverse->FindWorld(idWorld) : nullptr;
}

// For handlers that cannot go on without the world. The line number comes from the caller, so the
// error points at the handler's own check and not at this helper.
CvxWorld* WorldOrFail(CvxExecutorState* pState, int32_t idWorld, int32_t iLine)
{
    CvxWorld* pWorld = FindWorldOf(idWorld);
    if (pWorld == nullptr)
        FailWorld(pState, evxExecNoAttribute, iLine);
    return pWorld;
}

// The entity form of the same check. The ID is resolved at the moment of the call, so handlers
// hold the ID first and turn it into a pointer here, just before they use it.
CvxEntity* EntityOrFail(CvxExecutorState* pState, const CvxEntityID& id, int32_t iLine)
{
    CvxEntity* pEntity = id.pEntity();
    if (pEntity == nullptr)
        FailWorld(pState, evxExecNoAttribute, iLine);
    return pEntity;
}

CvxAttribute* AttributeOrFail(CvxExecutorState* pState, const CvxAttributeID& id, int32_t iLine)
{
    CvxAttribute* pAttribute = id.pAttribute();
    if (pAttribute == nullptr)
        FailWorld(pState, evxExecNoAttribute, iLine);
    return pAttribute;
}

// Null goes back as 0, a number FindWorldOf rejects, so a script can hand a failed result to
// WorldExists and get 0.
void PushWorld(CvxExecutorState* pState, const CvxWorld* pWorld)
{
    pState->PushInt(pWorld != nullptr ? pWorld->ID() : 0);
}

// Null goes back as a default-constructed ID, so a missing entity is an ordinary result here and
// not an error.
void PushEntity(CvxExecutorState* pState, const CvxEntity* pEntity)
{
    pState->PushEntityID(pEntity != nullptr ? pEntity->EntityID() : CvxEntityID());
}

// Whether the entity is the node or one of its ancestors (every parent link followed).
bool IsAncestorOrSelf(const CvxEntity* pEntity, const CvxDAGNode* pNode)
{
    // The walk starts at the node itself, so an entity compared with itself gives true. The cycle
    // checks rely on this to refuse linking an entity to itself.
    IvxAncestors walk(pNode);
    for (CvxDAGNode* p = walk.This(); p != nullptr; p = walk.Next())
        if (p == pEntity)
            return true;
    return false;
}

// The entity whose attribute's code is running, or null.
CvxEntity* RunningEntity(const CvxExecutorState* pState)
{
    // Null has two sources: no attribute is executing, or the executing attribute belongs to no
    // entity.
    const CvxAttribute* pRunning = pState->pattExecuting();
    return pRunning != nullptr ? pRunning->Entity() : nullptr;
}

// Whether the world the running code was fetched from is remote: its code may then not reach local files.
bool RunsRemoteCode(const CvxExecutorState* pState)
{
    const CvxWorld* pWorld = pState->pWorld();
    const CvxFileInfo* pInfo = pWorld != nullptr ? pWorld->pFileInfo() : nullptr;
    // A world without file information, or with an empty URL, counts as not remote, so its code
    // may name local files.
    if (pInfo == nullptr || pInfo->strURL().Length() == 0)
        return false;
    // The name is a placeholder. It is joined to the world's URL just to ask whether that base is
    // remote; the probe is dropped on return.
    const CvxURL probe(CvxString(u"probe"), pInfo->strURL());
    return probe.fRemoteBase();
}

// The file name with its macros expanded, as a URL with an empty base; error 12 when remote code names a
// local file.
std::unique_ptr<CvxURL> FileURL(CvxExecutorState* pState, const CvxString& strName)
{
    auto pURL = std::make_unique<CvxURL>(strName);
    // One pairing is refused: a local file named by remote code. Local code may name either kind,
    // and remote code may name a file that is not local. The test comes before a reader or writer
    // is created for the URL.
    if (pURL->fLocalFile() && RunsRemoteCode(pState))
        FailWorld(pState, evxExecCannotOpen, __LINE__);
    return pURL;
}

void WriteException(const XvxException& x)
{
    std::cout << x << std::endl;
}

// A reader loads the file into a new world; its ID, or 0 after writing what went wrong.
int32_t LoadInto(CvxURL& url, const CvxArchiveDescriptionInput* pDescription, const CvxString& strName)
{
    // Declared before the reader on purpose of order: locals are destroyed in reverse, so after a
    // failed load the reader goes first and the world it was filling goes second.
    std::unique_ptr<CvxWorld> pWorld;
    std::unique_ptr<CvxArchiveInput> pReader;
    try
    {
        // With a description, that one creates the reader and strName plays no part. Without one,
        // the reader is chosen from the name's extension.
        pReader.reset(pDescription != nullptr
                          ? pDescription->Create(url)
                          : CvxArchiveDescriptionInput::CreateFromExtension(strName, url));
        // No reader for the name gives 0 with nothing written out; a message appears just for a
        // thrown exception.
        if (pReader == nullptr)
            return 0;
        pWorld = std::make_unique<CvxWorld>(CvxString());
        // If this throws, pWorld still owns the partly loaded world and deletes it on the way out,
        // so the 0 returned below leaves no world behind from this function.
        pReader->Load(*pWorld);
        // Ownership is given up after the load has succeeded. From here the world lives on its own
        // and the caller knows it by its ID, until something such as DestroyWorld deletes it.
        return pWorld.release()->ID();
    }
    catch (const XvxException& x)
    {
        WriteException(x);
        return 0;
    }
}

// Looks up the registry under the folder prefix followed by the name. The dynamic_cast turns two
// cases into null: no entry under that key, and an entry that is not of the wanted description
// type.
template <class D>
const D* ArchiveDescription(const char16_t* pszFolder, const CvxConstantString& strName)
{
    return dynamic_cast<const D*>(CvxCore::Registry().Find(CvxString(pszFolder) + strName));
}

// The writer saves the world; a failure is written out and becomes error 0.
void SaveWith(CvxExecutorState* pState, CvxWorld& world, CvxURL& url,
              const CvxArchiveDescriptionOutput* pDescription, const CvxString& strName)
{
    // Lives outside both try blocks because creating and saving are guarded separately. The null
    // check sits between them, so a missing writer gets its own error code instead of the one for
    // exceptions.
    std::unique_ptr<CvxArchiveOutput> pWriter;
    try
    {
        pWriter.reset(pDescription != nullptr
                          ? pDescription->Create(url)
                          : CvxArchiveDescriptionOutput::CreateFromExtension(strName, url));
    }
    catch (const XvxException& x)
    {
        WriteException(x);
        FailWorld(pState, evxExecUnknown, __LINE__);
    }
    // Reached when no writer was created but nothing was thrown, so there is no exception text to
    // write.
    if (pWriter == nullptr)
        FailWorld(pState, evxExecNoAttribute, __LINE__);
    try
    {
        pWriter->Save(world);
    }
    catch (const XvxException& x)
    {
        WriteException(x);
        FailWorld(pState, evxExecUnknown, __LINE__);
    }
}

// Shared body of the two save handlers. The argument block is 8 bytes for the world ID and the
// name handle, 4 each, and 12 when a writer handle follows.
void SaveWorld(CvxExecutorState* pState, bool fWithWriter)
{
    CvxLibraryArguments args(pState, fWithWriter ? 12 : 8);
    const int32_t idWorld = args.WorldID();
    const CvxObjectHandleBase hName = args.Handle();
    // The conditional keeps the third operand unread in the 8-byte form, where it does not exist.
    const CvxObjectHandleBase hWriter = fWithWriter ? args.Handle() : CvxObjectHandleBase();
    CvxWorld* pWorld = WorldOrFail(pState, idWorld, __LINE__);
    const CvxArchiveDescriptionOutput* pDescription = nullptr;
    if (fWithWriter)
    {
        // A writer that was named but not found is an error. It must not fall through as null,
        // because SaveWith takes null to mean choosing by extension.
        pDescription = ArchiveDescription<CvxArchiveDescriptionOutput>(RegistryPaths::kArchiveOutputPrefix,
                                                                       TextOf(hWriter));
        if (pDescription == nullptr)
            FailWorld(pState, evxExecNoAttribute, __LINE__);
    }
    // Macros are expanded before the length test, so a name that expands to nothing is refused
    // just like an empty one.
    const CvxString strName = CvxString(TextOf(hName)).ExpandMacros();
    if (strName.Length() == 0)
        FailWorld(pState, evxExecCannotOpen, __LINE__);
    std::unique_ptr<CvxURL> pURL = FileURL(pState, strName);
    SaveWith(pState, *pWorld, *pURL, pDescription, strName);
}

// The link check: the entity may not become its own ancestor.
void CheckNoCycle(CvxExecutorState* pState, const CvxEntity* pAncestor, const CvxEntity* pDescendant)
{
    // The first argument is the node about to go below the second. With A above B, placing A below
    // B asks for (A, B): the walk up from B meets A and the call fails. Callers must run this
    // before they change links.
    if (IsAncestorOrSelf(pAncestor, pDescendant))
        FailWorld(pState, evxExecRelinkDescendant, __LINE__);
}

// Used after linking, so that an entity linked across worlds ends up in its target's world. A
// target without a world, or one in the same world, leaves everything as it is.
void MoveIntoWorldOf(CvxEntity* pEntity, const CvxEntity* pTarget)
{
    CvxWorld* pTo = pTarget->World();
    if (pTo == nullptr || pTo == pEntity->World())
        return;
    pEntity->ChangeWorld(pTo);
    // The rebuild follows the change of world, so it runs with the entity already in place.
    pTo->RebuildIndexInfo();
}

// Error 11 when the entity is running code or holds the attribute that does: it would be freed under
// itself.
void CheckNotRunning(CvxExecutorState* pState, const CvxEntity* pEntity)
{
    const CvxEntity* pRunning = RunningEntity(pState);
    // The walk goes up from the running entity, so its ancestors are refused too. With running C
    // below B below A, destroying A, B or C fails, while a child of C passes. With no running
    // entity, nothing is refused.
    if (pRunning != nullptr && IsAncestorOrSelf(pEntity, pRunning))
        FailWorld(pState, evxExecNoAttribute, __LINE__);
}

// The block is 8 bytes for the parent's ID, or 12 with a name handle after it. The script receives
// the new entity's ID; the pointer is not kept here.
void CreateEntityOf(CvxExecutorState* pState, bool fNamed)
{
    CvxLibraryArguments args(pState, fNamed ? 12 : 8);
    const CvxEntityID idParent = args.EntityID();
    const CvxObjectHandleBase hName = fNamed ? args.Handle() : CvxObjectHandleBase();
    CvxEntity* pParent = EntityOrFail(pState, idParent, __LINE__);
    PushEntity(pState, fNamed ? new CvxEntity(pParent, TextOf(hName)) : new CvxEntity(pParent));
}

// The block is 8 bytes of entity ID and 4 of type number, 12 in all, or 16 with a name handle.
void CreateAttributeOf(CvxExecutorState* pState, bool fNamed)
{
    CvxLibraryArguments args(pState, fNamed ? 16 : 12);
    const CvxEntityID idEntity = args.EntityID();
    const int32_t idType = args.Int();
    const CvxObjectHandleBase hName = fNamed ? args.Handle() : CvxObjectHandleBase();
    CvxEntity* pEntity = EntityOrFail(pState, idEntity, __LINE__);
    const CvxAttributeDescription* pDescription = CvxAttributeDescription::TranslateID(idType);
    // A type number that maps to no description fails with the same code as a missing entity, and
    // so does a description that creates nothing.
    if (pDescription == nullptr)
        FailWorld(pState, evxExecNoAttribute, __LINE__);
    CvxAttribute* pAttribute = pDescription->Create(pEntity);
    if (pAttribute == nullptr)
        FailWorld(pState, evxExecNoAttribute, __LINE__);
    if (fNamed)
        pAttribute->SetstrName(TextOf(hName));
    pState->PushAttributeID(pAttribute->AttributeID());
}

// Shared by LinkDerive and UnLinkDerive; fLink picks the direction. The handle must outlive the
// loop, since the list read there is reached through it.
void ApplyDerivations(CvxExecutorState* pState, bool fLink)
{
    CvxLibraryArguments args(pState, 12);
    const CvxEntityID idEntity = args.EntityID();
    const CvxObjectHandleBase hTemplates = args.Handle();
    const CvxObjectList<CvxEntityID>* pTemplates = ListOf<CvxEntityID>(hTemplates);
    // A handle that holds no such list ends the call quietly, before the entity is looked up, so a
    // missing entity is not reported in that case.
    if (pTemplates == nullptr)
        return;
    CvxEntity* pEntity = EntityOrFail(pState, idEntity, __LINE__);
    for (int32_t i = 0; i < pTemplates->Count(); ++i)
    {
        // Each template is resolved when its turn comes. If the third of four is missing, the call
        // fails there with the first two already applied.
        CvxEntity* pTemplate = EntityOrFail(pState, pTemplates->Data()[i], __LINE__);
        if (fLink)
            pEntity->LinkDerive(pTemplate);
        else
            pEntity->UnLinkDerive(pTemplate);
    }
}

// Names are looked up without raising errors here: an unknown world, an unknown name or an object
// of the wrong kind leaves id at its default, and that is what the script gets.
void FindByName(CvxExecutorState* pState, bool fEntity)
{
    CvxLibraryArguments args(pState, 8);
    const int32_t idWorld = args.WorldID();
    const CvxObjectHandleBase hName = args.Handle();
    CvxAttributeID id;
    if (const CvxWorld* pWorld = FindWorldOf(idWorld))
    {
        const int32_t idObject = pWorld->FindID(TextOf(hName));
        const CvxAttribute* pObject =
            fEntity ? pWorld->FindEntity(idObject) : pWorld->FindAttribute(idObject);
        // ID 0 stands for no match, so whatever the lookup gave for 0 is ignored.
        if (idObject != 0 && pObject != nullptr)
            id = pObject->AttributeID();
    }
    // An entity is held as an attribute up to this point, so its world and object numbers are
    // repacked into an entity ID for the result.
    if (fEntity)
        pState->PushEntityID(CvxEntityID(id.WorldID(), id.ID()));
    else
        pState->PushAttributeID(id);
}

} // namespace

void CreateWorld(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const CvxObjectHandleBase hName = args.Handle();
    auto* pWorld = new CvxWorld(TextOf(hName));
    // The order matters: the create point is raised before the init point, and both before the
    // script receives the world's ID.
    for (CvxWorld::CvxPoint* pPoint : {pWorld->pOnCreate(), pWorld->pOnInit()})
    {
        if (pPoint == nullptr)
            continue;
        // Argument and result are set up afresh for each point, so the second raise starts from
        // the same values as the first. The result is not read afterwards.
        CvxWorld* pArgument = pWorld;
        int32_t iResult = 0;
        pPoint->Raise(pArgument, iResult);
    }
    PushWorld(pState, pWorld);
}

void LoadWorldByExtension(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const CvxObjectHandleBase hName = args.Handle();
    const CvxString strName = CvxString(TextOf(hName)).ExpandMacros();
    // Loading treats an empty name as a failed load and returns 0, whereas SaveWorld raises an
    // error for it.
    if (strName.Length() == 0)
    {
        pState->PushInt(0);
        return;
    }
    // A refused local file raises an error even here, although a load that goes wrong later just
    // returns 0.
    std::unique_ptr<CvxURL> pURL = FileURL(pState, strName);
    pState->PushInt(LoadInto(*pURL, nullptr, strName));
}

void LoadWorldWithReader(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const CvxObjectHandleBase hName = args.Handle();
    const CvxObjectHandleBase hReader = args.Handle();
    const auto* pDescription =
        ArchiveDescription<CvxArchiveDescriptionInput>(RegistryPaths::kArchiveInputPrefix, TextOf(hReader));
    const CvxString strName = CvxString(TextOf(hName)).ExpandMacros();
    // An unknown reader does not fall back to the extension: the result is 0, because a null
    // description would make LoadInto choose by name.
    if (pDescription == nullptr || strName.Length() == 0)
    {
        pState->PushInt(0);
        return;
    }
    std::unique_ptr<CvxURL> pURL = FileURL(pState, strName);
    pState->PushInt(LoadInto(*pURL, pDescription, strName));
}

void DestroyWorld(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const int32_t idWorld = args.WorldID();
    // IDs below 1 are ignored without an error, so destroying the 0 of a failed load does nothing.
    // A positive ID that names no world still fails below.
    if (idWorld < 1)
        return;
    CvxWorld* pWorld = WorldOrFail(pState, idWorld, __LINE__);
    const CvxEntity* pRunning = RunningEntity(pState);
    // Two worlds are protected: the one the running code was fetched from and the one that holds
    // the running entity. They are tested separately because they need not be the same.
    if (pWorld == pState->pWorld() || (pRunning != nullptr && pRunning->World() == pWorld))
        FailWorld(pState, evxExecNoAttribute, __LINE__);
    delete pWorld;
}

void SaveWorldByExtension(CvxExecutorState* pState)
{
    SaveWorld(pState, false);
}

void SaveWorldWithWriter(CvxExecutorState* pState)
{
    SaveWorld(pState, true);
}

void FindEntityByName(CvxExecutorState* pState)
{
    FindByName(pState, true);
}

void FindAttributeByName(CvxExecutorState* pState)
{
    FindByName(pState, false);
}

void WorldExists(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    pState->PushInt(FindWorldOf(args.WorldID()) != nullptr ? 1 : 0);
}

// A missing object is a valid answer here, so the ID is resolved directly and not through
// AttributeOrFail, which would raise an error.
void ObjectExists(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    pState->PushInt(args.AttributeID().pAttribute() != nullptr ? 1 : 0);
}

void CreateEntity(CvxExecutorState* pState)
{
    CreateEntityOf(pState, false);
}

void CreateNamedEntity(CvxExecutorState* pState)
{
    CreateEntityOf(pState, true);
}

void CreateRootEntity(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const int32_t idWorld = args.WorldID();
    const CvxObjectHandleBase hName = args.Handle();
    CvxWorld* pWorld = WorldOrFail(pState, idWorld, __LINE__);
    auto* pEntity = new CvxEntity(pWorld, TextOf(hName));
    // The entity was built on a world and not below a parent, so it is added to the world's roots
    // explicitly before its ID is returned.
    pWorld->AddRoot(pEntity);
    PushEntity(pState, pEntity);
}

void DestroyEntity(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    CvxEntity* pEntity = EntityOrFail(pState, args.EntityID(), __LINE__);
    CheckNotRunning(pState, pEntity);
    delete pEntity;
}

void DuplicateEntity(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 16);
    const CvxEntityID idEntity = args.EntityID();
    const CvxEntityID idParent = args.EntityID();
    CvxEntity* pEntity = EntityOrFail(pState, idEntity, __LINE__);
    CvxEntity* pParent = EntityOrFail(pState, idParent, __LINE__);
    // The copy would hang below the parent, so a parent that is the entity itself or lies below it
    // is refused, before anything has been copied.
    CheckNoCycle(pState, pEntity, pParent);
    // Filled while the copy is made and applied afterwards. The second pass has to wait until the
    // whole copy exists, since one copied entity may refer to another that is made later.
    CvxRenumber renumber;
    CvxEntity* pCopy = pEntity->DuplicateEntity(renumber);
    IvxDepthFirstUnique walk(pCopy);
    for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
        if (auto* pCopied = dynamic_cast<CvxEntity*>(pNode))
            pCopied->Renumber(renumber);
    // The copy is linked once its references are settled, and then moved if the parent is in
    // another world.
    pCopy->LinkLastChild(pParent);
    MoveIntoWorldOf(pCopy, pParent);
    PushEntity(pState, pCopy);
}

// Moves an entity to one new place. The checks come before UnLink, so a refused move leaves the
// old links alone. They see the links as they stood, so putting an entity above one of its current
// ancestors is refused even though UnLink follows.
template <EvxRelink eRelink>
void Relink(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 16);
    const CvxEntityID idEntity = args.EntityID();
    const CvxEntityID idTarget = args.EntityID();
    CvxEntity* pEntity = EntityOrFail(pState, idEntity, __LINE__);
    CvxEntity* pTarget = EntityOrFail(pState, idTarget, __LINE__);
    // Here the entity goes above the target, so the roles swap: the target is the node that ends
    // up below and must not already be the entity or an ancestor of it.
    if constexpr (eRelink == evxRelinkParent)
        CheckNoCycle(pState, pTarget, pEntity);
    else if constexpr (eRelink == evxRelinkChild)
        CheckNoCycle(pState, pEntity, pTarget);
    else
    {
        // Placed beside the target, the entity becomes a child of the target's first parent.
        auto* pParent = dynamic_cast<CvxEntity*>(pTarget->Parent());
        // A target without a parent has no list of children to be placed in, and an entity cannot
        // be its own neighbour once it has been unlinked.
        if (pParent == nullptr || pTarget == pEntity)
            FailWorld(pState, evxExecRelinkDescendant, __LINE__);
        CheckNoCycle(pState, pEntity, pParent);
    }
    // From here the old place is given up, so whatever can be refused must have been refused
    // above.
    pEntity->UnLink();
    if constexpr (eRelink == evxRelinkChild)
        pEntity->LinkLastChild(pTarget);
    else if constexpr (eRelink == evxRelinkAfter)
        pEntity->LinkAfterChild(pTarget);
    else if constexpr (eRelink == evxRelinkBefore)
        pEntity->LinkBeforeChild(pTarget);
    else
        pEntity->LinkLastParent(pTarget);
    MoveIntoWorldOf(pEntity, pTarget);
    PushEntity(pState, pEntity);
}

// Adds a link and keeps the existing ones, unlike Relink, so an entity can gain further parents.
// The block holds two 8-byte IDs, 16 bytes, or three, 24 bytes, when a neighbour is named.
template <EvxLink eLink>
void Link(CvxExecutorState* pState)
{
    constexpr bool kThree = eLink == evxLinkAfterChild || eLink == evxLinkBeforeChild ||
                            eLink == evxLinkAfterParent || eLink == evxLinkBeforeParent;
    // Decides which way the cycle check runs, so a new parent-side value must be listed here or
    // its check would be made the wrong way round.
    constexpr bool kParentLink = eLink == evxLinkFirstParent || eLink == evxLinkLastParent ||
                                 eLink == evxLinkAfterParent || eLink == evxLinkBeforeParent;
    CvxLibraryArguments args(pState, kThree ? 24 : 16);
    const CvxEntityID idEntity = args.EntityID();
    const CvxEntityID idSecond = args.EntityID();
    const CvxEntityID idThird = kThree ? args.EntityID() : CvxEntityID();
    CvxEntity* pEntity = EntityOrFail(pState, idEntity, __LINE__);
    CvxEntity* pSecond = EntityOrFail(pState, idSecond, __LINE__);
    // In the two-operand forms the second entity is also the other end of the link, which lets the
    // checks below serve both forms. With three operands the second is the neighbour and the third
    // is the other end.
    CvxEntity* pOther = kThree ? EntityOrFail(pState, idThird, __LINE__) : pSecond;
    // Entities are not moved between worlds here, so all of them must already share one.
    if (pEntity->World() != pSecond->World() || pEntity->World() != pOther->World())
        FailWorld(pState, evxExecRelinkDescendant, __LINE__);
    // pOther is the parent of a child link, the child of a parent link.
    if constexpr (kParentLink)
        CheckNoCycle(pState, pOther, pEntity);
    else
        CheckNoCycle(pState, pEntity, pOther);
    // The value is a template constant, so each instantiation takes one fixed case.
    switch (eLink)
    {
    case evxLinkFirstChild:
        pEntity->LinkFirstChild(pOther);
        break;
    case evxLinkLastChild:
        pEntity->LinkLastChild(pOther);
        break;
    case evxLinkAfterChild:
        // The neighbour is passed first and the parent second.
        pEntity->LinkAfterChild(pSecond, pOther);
        break;
    case evxLinkBeforeChild:
        pEntity->LinkBeforeChild(pSecond, pOther);
        break;
    case evxLinkFirstParent:
        pEntity->LinkFirstParent(pOther);
        break;
    case evxLinkLastParent:
        pEntity->LinkLastParent(pOther);
        break;
    case evxLinkAfterParent:
        pEntity->LinkAfterParent(pSecond, pOther);
        break;
    case evxLinkBeforeParent:
        pEntity->LinkBeforeParent(pSecond, pOther);
        break;
    }
    PushEntity(pState, pEntity);
}

// Takes away one parent link and returns how many parents remain. An entity below A and B that is
// unlinked from A gives 1; unlinked from B as well, it gives 0 and is not deleted here.
void UnlinkEntity(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 16);
    const CvxEntityID idEntity = args.EntityID();
    const CvxEntityID idParent = args.EntityID();
    CvxEntity* pEntity = EntityOrFail(pState, idEntity, __LINE__);
    CvxEntity* pParent = EntityOrFail(pState, idParent, __LINE__);
    if (pEntity->World() != pParent->World())
        FailWorld(pState, evxExecRelinkDescendant, __LINE__);
    pEntity->UnLink(pParent);
    int32_t cParents = 0;
    // Counted after the unlink, so the removed parent is not included.
    for (IvxParents parents(pEntity); parents.This() != nullptr; parents.Next())
        ++cParents;
    pState->PushInt(cParents);
}

void CreateAttribute(CvxExecutorState* pState)
{
    CreateAttributeOf(pState, false);
}

void CreateNamedAttribute(CvxExecutorState* pState)
{
    CreateAttributeOf(pState, true);
}

void DestroyAttribute(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    CvxAttribute* pAttribute = AttributeOrFail(pState, args.AttributeID(), __LINE__);
    // Deleting the attribute whose code is running would free it during its own call. Other
    // attributes of the same entity pass this test.
    if (pAttribute == pState->pattExecuting())
        FailWorld(pState, evxExecNoAttribute, __LINE__);
    // An entity can arrive through an attribute ID, so it gets the same ancestor check as in
    // DestroyEntity.
    if (auto* pEntity = dynamic_cast<CvxEntity*>(pAttribute))
        CheckNotRunning(pState, pEntity);
    // Read before the delete, because the attribute cannot be asked for its owner afterwards. The
    // owner's index is refilled once the attribute is gone.
    CvxEntity* pOwner = pAttribute->Entity();
    delete pAttribute;
    if (pOwner != nullptr)
        pOwner->FillIndexInfo();
}

void DuplicateAttribute(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 16);
    const CvxEntityID idEntity = args.EntityID();
    const CvxAttributeID idAttribute = args.AttributeID();
    CvxEntity* pEntity = EntityOrFail(pState, idEntity, __LINE__);
    CvxAttribute* pAttribute = AttributeOrFail(pState, idAttribute, __LINE__);
    CvxRenumber renumber;
    CvxAttribute* pCopy = pAttribute->Duplicate(renumber);
    CvxWorld* pFrom = pAttribute->World();
    CvxWorld* pTo = pEntity->World();
    // A copy with ID 0 gets a number from the target world. One that already has a number is
    // reassigned when the worlds differ, with the change noted in renumber. Within one world it
    // keeps the number it has.
    if (pCopy->ID() == 0 && pTo != nullptr)
        pCopy->SetID(pTo);
    else if (pFrom != pTo)
        pCopy->Reassign(pFrom, pTo, &renumber);
    pEntity->LinkAttribute(pCopy);
    // Follows the numbering above, so references are updated with the final numbers known. The ID
    // is pushed last for the same reason.
    pCopy->Renumber(renumber);
    pState->PushAttributeID(pCopy->AttributeID());
}

void ThisWorld(CvxExecutorState* pState)
{
    GetArgument(pState);
    // This is the world the running code was fetched from, while ThisEntity goes by the executing
    // attribute.
    PushWorld(pState, pState->pWorld());
}

void ThisEntity(CvxExecutorState* pState)
{
    GetArgument(pState);
    PushEntity(pState, RunningEntity(pState));
}

void WorldName(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const CvxWorld* pWorld = WorldOrFail(pState, args.WorldID(), __LINE__);
    PushNewString(pState, pWorld->strName());
}

void FindWorldByName(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const CvxObjectHandleBase hName = args.Handle();
    CvxUniverse* pUniverse = CvxCore::pUniverse();
    // No universe and no world of that name both give 0, not an error.
    PushWorld(pState, pUniverse != nullptr ? pUniverse->FindWorld(TextOf(hName)) : nullptr);
}

// A missing world is an error, but a world without the requested root gives the empty entity ID.
template <EvxRoot eRoot>
void WorldRoot(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const CvxWorld* pWorld = WorldOrFail(pState, args.WorldID(), __LINE__);
    const CvxEntity* pRoot = nullptr;
    switch (eRoot)
    {
    case evxRootTemplate:
        pRoot = pWorld->pentTemplateRoot();
        break;
    case evxRootScene:
        pRoot = pWorld->pentSceneRoot();
        break;
    case evxRootUI:
        pRoot = pWorld->pentUIRoot();
        break;
    case evxRootMaterial:
        pRoot = pWorld->pentMaterialRoot();
        break;
    case evxRootImage:
        pRoot = pWorld->pentImageRoot();
        break;
    case evxRootSound:
        pRoot = pWorld->pentSoundRoot();
        break;
    }
    PushEntity(pState, pRoot);
}

void ResetWorld(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    CvxWorld* pWorld = WorldOrFail(pState, args.WorldID(), __LINE__);
    // Shutdown must come before initialisation. Both act on the same object; this handler neither
    // deletes nor creates a world. The entity and attribute resets follow the same pattern.
    pWorld->ShutDown();
    pWorld->Initialize();
}

void ResetEntity(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    CvxEntity* pEntity = EntityOrFail(pState, args.EntityID(), __LINE__);
    pEntity->ShutDown();
    pEntity->Initialize();
}

void ResetAttribute(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    CvxAttribute* pAttribute = AttributeOrFail(pState, args.AttributeID(), __LINE__);
    pAttribute->ShutDown();
    pAttribute->Initialize();
}

void LinkDerive(CvxExecutorState* pState)
{
    ApplyDerivations(pState, true);
}

void UnLinkDerive(CvxExecutorState* pState)
{
    ApplyDerivations(pState, false);
}

// The template bodies are in this source file, so other sources can link just to the
// instantiations listed here. A new enum value needs a line here as well as its branch in the
// template.
template void Relink<evxRelinkChild>(CvxExecutorState*);
template void Relink<evxRelinkAfter>(CvxExecutorState*);
template void Relink<evxRelinkBefore>(CvxExecutorState*);
template void Relink<evxRelinkParent>(CvxExecutorState*);
template void Link<evxLinkFirstChild>(CvxExecutorState*);
template void Link<evxLinkLastChild>(CvxExecutorState*);
template void Link<evxLinkAfterChild>(CvxExecutorState*);
template void Link<evxLinkBeforeChild>(CvxExecutorState*);
template void Link<evxLinkFirstParent>(CvxExecutorState*);
template void Link<evxLinkLastParent>(CvxExecutorState*);
template void Link<evxLinkAfterParent>(CvxExecutorState*);
template void Link<evxLinkBeforeParent>(CvxExecutorState*);
template void WorldRoot<evxRootTemplate>(CvxExecutorState*);
template void WorldRoot<evxRootScene>(CvxExecutorState*);
template void WorldRoot<evxRootUI>(CvxExecutorState*);
template void WorldRoot<evxRootMaterial>(CvxExecutorState*);
template void WorldRoot<evxRootImage>(CvxExecutorState*);
template void WorldRoot<evxRootSound>(CvxExecutorState*);

} // namespace HxlLibrary

} // namespace Quillomere
