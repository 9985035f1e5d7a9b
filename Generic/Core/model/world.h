// CvxWorld: one scene database (root entity and named roots, attribute table, registry subtree "World/" +
// name with its five points of interest, module tree) and the file information a reader leaves with it.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/list.h"
#include "Core/base/locks.h"
#include "Core/base/ustring.h"
#include "Core/model/dagnode.h"
#include "Core/model/vectorfield.h"

#include <atomic>
#include <cstdint>
#include <exception>

namespace Quillomere
{

class CvxAttribute;
class CvxAttributeComponentDescription;
class CvxAttributeDescription;
class CvxDescription;
class CvxEntity;
class CvxLoadModuleAll;
class CvxRegistryEntry;
class CvxRenumber;
template <class T, class R>
class CvxPointOfInterest;

// What a reader knows of the file a world came from; readers keep their own record derived from it.
class CvxFileInfo
{
public:
    virtual ~CvxFileInfo() = default;
    // The file name or URL the world was read from; empty when the record keeps none.
    virtual const CvxString& strURL() const;
};

// The record a reader leaves with the world it read: the URL of the file. Made here rather than in the
// reader's module, so that a world that outlives the module (one deleted at shut-down, after the modules
// went) never runs code of an unloaded library as its record goes.
class CvxURLFileInfo final : public CvxFileInfo
{
public:
    explicit CvxURLFileInfo(const CvxConstantString& strURL);
    ~CvxURLFileInfo() override;
    const CvxString& strURL() const override;

private:
    CvxString m_strURL;
};

// One slot of a world's file-ID translation tables: the description entered for a file ID, or null.
struct CvxIDTranslate
{
    CvxDescription* pDescription = nullptr;
};

class CvxWorld : public CvxListNode
{
public:
    using CvxPoint = CvxPointOfInterest<CvxWorld*, int32_t>;

    // Takes the next world ID; registers "World/" + name ("World/Unnamed" + ID for an empty name; a name that
    // is taken throws XvxRegistry), its "AttributeNames", the root entity and the five points; raises
    // "POI/System/OnWorldCreate" (once the system world exists); then enters the world in the universe. A
    // handler that throws leaves nothing behind: the world is taken apart again and the exception propagates.
    explicit CvxWorld(const CvxConstantString& strName);
    CvxWorld(const CvxWorld&) = delete;
    CvxWorld& operator=(const CvxWorld&) = delete;
    // Raises OnExit, shuts the attributes down, raises OnDestroy, releases and frees the modules, deletes the
    // entities, the attribute names and the modules, raises "POI/System/OnWorldDestroy", leaves the universe,
    // deletes the points, the file information and the registry subtree. A step that fails does not stop the
    // others; the failure is reported to the core error list (Delete hands it to the caller instead).
    ~CvxWorld() override;
    // Deletes the world; the first failure of its tear-down is thrown after the world is completely gone.
    static void Delete(CvxWorld* pWorld);

    int32_t ID() const noexcept { return m_id; }
    // The name of the world's registry entry (one path component).
    const CvxString& strName() const;
    // Renames, keeping "World/" names unique: the name itself when free, else the name without its last
    // "[..]" suffix when that is free, else that base + "[2]", "[3]" ... whichever is free first.
    void SetstrName(const CvxConstantString& strName);

    CvxFileInfo* pFileInfo() const noexcept { return m_pFileInfo; }
    // Deletes the current information and takes ownership of the new one.
    void SetFileInfo(CvxFileInfo* pInfo);

    // The world's registry entry and its "AttributeNames" entry.
    CvxRegistryEntry* prentName() const noexcept { return m_prentName; }
    CvxRegistryEntry* prentAttrNamesRoot() const noexcept { return m_prentAttrNames; }

    // --- entities ----------------------------------------------------------------------------------------
    // The parentless root entity; the world's root entities are its children.
    CvxEntity* pentRoot() const noexcept { return m_pentRoot; }
    CvxChildIterator<CvxEntity> RootEntities() const noexcept;
    // The first root entity with that name, or null.
    CvxEntity* pentRoot(const CvxConstantString& strName) const;
    // Links the entity as the last root entity.
    void AddRoot(CvxEntity* pEntity);
    // The named roots: found by name, and made (an entity of this world added as a root) when missing.
    CvxEntity* pentTemplateRoot() const;
    CvxEntity* pentCreateTemplateRoot();
    CvxEntity* pentSceneRoot() const;
    CvxEntity* pentCreateSceneRoot();
    CvxEntity* pentUIRoot() const;
    CvxEntity* pentCreateUIRoot();
    CvxEntity* pentMaterialRoot() const;
    CvxEntity* pentCreateMaterialRoot();
    CvxEntity* pentImageRoot() const;
    CvxEntity* pentCreateImageRoot();
    CvxEntity* pentSoundRoot() const;
    CvxEntity* pentCreateSoundRoot();
    // Finds the root of that name, or makes it.
    CvxEntity* pentCreateRoot(const CvxConstantString& strName);

    // --- attributes --------------------------------------------------------------------------------------
    // The next attribute ID (the first is 1), advancing the counter; IDs are never reused.
    int32_t GetAttrID() noexcept { return m_idNextAttribute++; }
    // Enters an attribute with a non-zero ID at its slot, growing the table with empty slots.
    void RegisterAttribute(CvxAttribute* pAttribute);
    // Clears the attribute's slot (when it holds the attribute) and sets the attribute's ID to 0.
    void UnRegisterAttribute(CvxAttribute* pAttribute);
    // The attribute at that ID; null for an ID outside the table (slot 0 is always empty).
    CvxAttribute* FindAttribute(int32_t id) const noexcept;
    // The attribute of that type that the entity with that ID sees; null when either is missing.
    CvxAttribute* FindAttribute(int32_t id, int32_t idType) const;
    // The ID of the attribute named so in this world (a CvxRegistryName below "AttributeNames"), or 0.
    int32_t FindID(const CvxConstantString& strName) const;
    CvxAttribute* FindAttribute(const CvxConstantString& strName) const;
    CvxEntity* FindEntity(const CvxConstantString& strName) const;
    // The attribute at that ID when it is an entity, else null.
    CvxEntity* FindEntity(int32_t id) const;
    // The number of slots of the attribute table (the highest ID entered + 1).
    int32_t cAttributeSlots() const noexcept { return m_apAttributes.Count(); }

    // The descriptions entered for file IDs; XvxException for an ID with no entry.
    CvxAttributeDescription* TranslateAttrID(int32_t idFile) const;
    CvxAttributeComponentDescription* TranslateAttributeComponentID(int32_t idFile) const;

    // --- life --------------------------------------------------------------------------------------------
    // Stores the start time, then Initialize on every attribute below each root entity, depth first, each
    // shared node once. ShutDown walks the same way (the start time stays).
    void Initialize();
    void ShutDown();
    // FillIndexInfo on every attribute of the table, in ID order.
    void RebuildIndexInfo();
    // True while the world deletes its entities (the last of its tear-down steps that touch them).
    bool fDeletingEntities() const noexcept { return m_fDeletingEntities; }
    // Renumber on every registry entry of the world's subtree, then on every attribute below the roots.
    void Renumber(const CvxRenumber& renumber);
    void EnsureCanonicalParentOrder();
    // Moves every entity and attribute of the source into this world; each root of the source is nested below
    // this world's root of the same name (made when missing). The source stays, with an empty root entity.
    void MergeWorld(CvxWorld* pSource);

    double GetElapsedTime() const;
    double GetElapsedTime(double dTime) const noexcept { return dTime - m_dStartTime; }
    double StartTime() const noexcept { return m_dStartTime; }

    // --- active vector fields ----------------------------------------------------------------------------
    // The fields of the attributes below "SCENE_ROOT" that implement the vector-field interface, collected
    // again by RebuildActiveFieldList (the readers call it when a scene has been read in).
    CvxVectorFieldArray& vfaActiveFields() noexcept { return m_vfaActiveFields; }
    const CvxVectorFieldArray& vfaActiveFields() const noexcept { return m_vfaActiveFields; }
    void RebuildActiveFieldList() { m_vfaActiveFields.RebuildActiveFieldList(this); }

    // --- modifiers ---------------------------------------------------------------------------------------
    // Loaders that change the world raise the semaphore when their load ends; mergers wait on it.
    int32_t RegisterModifier() noexcept { return m_cModifiers.fetch_add(1, std::memory_order_relaxed) + 1; }
    int32_t cModifiers() const noexcept { return m_cModifiers.load(std::memory_order_relaxed); }
    CvxSemaphore& sModifiers() noexcept { return m_sModifiers; }

    // --- modules -----------------------------------------------------------------------------------------
    CvxLoadModuleAll* pmodLoadModuleRoot() const noexcept { return m_plmodRoot; }
    void LoadModules();
    // Each only when the root is loaded.
    void UnloadModules();
    void RegisterModulesResources();
    // The system world first runs CvxCore::AcquireResources.
    void AcquireModulesResources();
    // The system world then runs CvxCore::ReleaseResources.
    void ReleaseModulesResources();
    void FreeModulesResources();

    // The world's lock for readers and writers of its content; the world's own operations do not take it.
    CvxMultipleReadSingleWrite& Lock() noexcept { return m_lock; }

    // The five points (found again relative to the world, so a point deleted by someone else reads as null).
    CvxPoint* pOnCreate() const;
    CvxPoint* pOnInit() const;
    CvxPoint* pOnExit() const;
    CvxPoint* pOnDestroy() const;
    CvxPoint* pOnUpdate() const;

private:
    CvxPoint* FindPoint(const char* pszName) const;
    // Takes apart whatever the world holds; the first failure is kept in m_pFailure.
    void TearDown() noexcept;
    // The part of the tear-down that a half-made world needs too (a throwing "OnWorldCreate" handler).
    void ReleaseMembers() noexcept;
    void Attempt(void (*pfnStep)(CvxWorld*)) noexcept;
    void RenameEntry(const CvxConstantString& strName);

    CvxMultipleReadSingleWrite m_lock;
    int32_t m_id;
    CvxFileInfo* m_pFileInfo;
    CvxRegistryEntry* m_prentName;
    CvxRegistryEntry* m_prentAttrNames;
    int32_t m_idNextAttribute;
    CvxEntity* m_pentRoot;
    // Grows by doubling: a reader enters IDs one after the other, up to millions of them.
    CvxContiguousGrowingArray<CvxAttribute*> m_apAttributes;
    CvxLoadModuleAll* m_plmodRoot;
    CvxDynArray<CvxIDTranslate, 5> m_aAttrTranslate;
    CvxDynArray<CvxIDTranslate, 5> m_aComponentTranslate;
    CvxVectorFieldArray m_vfaActiveFields;
    double m_dStartTime;
    std::atomic<int32_t> m_cModifiers;
    CvxSemaphore m_sModifiers;
    // The points as created; the destructor deletes these.
    CvxPoint* m_apPoints[5];
    // Whether the world is listed in the universe.
    bool m_bRegistered;
    bool m_bTornDown;
    bool m_fDeletingEntities = false;
    std::exception_ptr m_pFailure;
};

} // namespace Quillomere
