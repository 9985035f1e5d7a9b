// The user resources: the resource block of the loaded world with its capacity, bytes used and dialog
// count, the byte insertion that grows and shrinks it, and the moves of dialogs between resource files and
// it (listing, importing with reuse of identical dialogs and renaming of clashing ones, exporting, adding
// and removing one dialog).
#pragma once

#include "Dialogs/convert.h"
#include "Dialogs/dialogsystem.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Quillomere
{

// One entry of a dialog list: the dialog's name, its number in its block, and the byte the pick list keeps.
struct DialogListEntry
{
    std::string strName;
    int32_t iNumber = 0;
    uint8_t uPick = 0;
};
using DialogList = std::vector<DialogListEntry>;

// The display's measures as the dialog system sees them: its surface's font cells and its system images.
class DialogResourceMetrics : public ResourceMetrics
{
public:
    explicit DialogResourceMetrics(DialogSystem& system) : m_system(system) {}
    int32_t CharacterWidth(int16_t font) const override;
    int32_t SystemImageWidth(int32_t iImage) const override;

private:
    DialogSystem& m_system;
};

inline constexpr uint32_t kDefaultResourceCapacity = 16384;
inline constexpr uint32_t kDefaultResourceUsed = 258;
// Bit 3 of the second byte of the modified-blocks word: the user resources changed.
inline constexpr uint32_t kModifiedUserResources = 0x800;
// The program's strings these operations show.
inline constexpr int32_t kMessageNoMemory = 2551;
inline constexpr int32_t kMessageImportTitle = 2642;

class UserResources
{
public:
    // Keeps the dialog system's user block pointing at the block while there is one.
    explicit UserResources(DialogSystem& system);
    UserResources(const UserResources&) = delete;
    UserResources& operator=(const UserResources&) = delete;

    bool HasBlock() const { return m_bBlock; }
    ResourceBlock& Block() { return m_block; }
    uint32_t Capacity() const { return m_bBlock ? m_block.Size() : 0; }
    uint32_t cbUsed = 0;
    int32_t cDialogs = 0;
    // Set when the block could not grow; cleared by the next insertion that succeeds.
    bool bFailed = false;
    uint32_t uModifiedFlags = 0;
    // The two file-name texts of the loaded resource file: its name and its full path.
    std::string strFileName;
    std::string strFilePath;
    // The largest block the engine heap gives; a block that must grow past it cannot.
    uint32_t cbLimit = 64u * 1024 * 1024;
    // The import code's cursor into its import list: records of {byte 1 type, u32 at 2 length - 14, u32 at
    // 10 target offset in the user block}. Null when no import runs.
    std::vector<uint8_t>* pImportList = nullptr;
    uint32_t offImportCursor = 0;
    // Shows a dialog list for choosing (PickList); the chosen entries, or none when the user cancels.
    std::function<std::optional<DialogList>(const std::string& strTitle, const DialogList& list,
                                            int32_t iMode)>
        pickList;

    // Replaces cbRemove bytes at the position by cbInsert bytes of pbSource (zeros when null), growing the
    // block by half again while it lacks room. The distance the block's bytes moved (0 when they stayed);
    // records are addressed by offset, so callers need not follow it. On failure the out-of-memory alert is
    // shown, the failure flag set and nothing changes.
    int32_t InsertResourceBytes(uint32_t position, uint32_t cbInsert, uint32_t cbRemove,
                                const uint8_t* pbSource);
    // Makes the default block (16384 bytes of capacity, 258 used); false when it cannot be allocated.
    bool CreateDefaultBlock();
    // Frees the block and clears the state.
    void Clear();

    // Loads a resource file as the user resources (an old file converted, either verified): 0, or -1 with
    // the reason in strError and the state unchanged.
    int32_t LoadResourceFile(const std::string& strPath);
    std::string strError;

    // The dialog list of a resource file loaded for importing (show 0) or the pick list's choice (show not
    // 0); none when it cannot be loaded. The user resources are as they were afterwards.
    std::optional<DialogList> LoadResourcesForImport(const std::string& strPath, int32_t iShow);
    // The dialogs of the user block in block order; with mode 0 or more, the pick list's choice.
    std::optional<DialogList> ListBlockDialogs(const std::string& strTitle, int32_t iMode);
    // Imports the listed dialogs of the import block (null: discard it): 0 done, -1 nothing imported. Each
    // entry's name becomes the name the dialog has in the user block.
    int16_t ImportChosenDialogs(DialogList* pList);
    bool HasImportBlock() const { return m_bImport; }
    // A new resource file image of the listed dialogs of the user block; none when it cannot be allocated.
    std::optional<std::vector<uint8_t>> ExportChosenDialogs(const DialogList& list, uint32_t& cbOut);
    // Appends a dialog (its bytes from its root, as long as its root's size says): 0 done, -1 failed.
    int16_t AddDialogToUserResources(std::span<const uint8_t> dialog);
    // Removes the named dialog when it lies in the user block: 0 done, -1 not done.
    int16_t RemoveDialogFromUserResources(const char* pszName);

private:
    void Attach();
    void ShowNoMemory();
    DialogSystem& m_system;
    ResourceBlock m_block;
    bool m_bBlock = false;
    ResourceBlock m_import;
    uint32_t m_cbImportUsed = 0;
    bool m_bImport = false;
};

// Whether two dialogs are the same: equal sizes, and item by item the same type, record size and field
// descriptors, and (but for the roots, whose names may differ) equal inline strings.
bool SameDialog(const ResourceBlock& blockA, uint32_t dialogA, const ResourceBlock& blockB, uint32_t dialogB);

// The offsets of the dialogs of a block in block order, up to the final -1 or the first damage.
std::vector<uint32_t> BlockDialogs(const ResourceBlock& block);

} // namespace Quillomere
