// The user resources: growing and shrinking the block, importing with reuse and renaming, exporting, adding
// and removing dialogs.
#include "Dialogs/tests/dialog_fixture.h"

#include "Dialogs/oldresourcetext.h"
#include "Dialogs/userresources.h"

#include "support/files.h"

namespace Quillomere::Test
{
namespace
{

// A dialog of exactly cb bytes: a root named strName of width cx and one frame whose text fills the rest.
std::vector<uint8_t> MakeDialog(const std::string& strName, uint32_t cb, int32_t cx = 100)
{
    // Each descriptor takes six bytes, 16-bit flags and then a 32-bit value. The array starts at
    // byte 18 of the item, so fields[2], the width, has its flags at 30 and its value at 32.
    std::vector<Field> fields(12, Field{0x1001, 0});
    fields[2] = {0x1001, static_cast<uint32_t>(cx)};
    fields[4] = {0x1001, 0x20000000};
    // The name lies behind the twelve descriptors, at 18 + 72 = 90 from the start of the item.
    fields[8] = {0x1003, 18 + 6 * 12};
    std::vector<uint8_t> tail(strName.begin(), strName.end());
    tail.push_back(0);
    std::vector<uint8_t> ab = ItemBytes(2, 0, fields, tail);
    StoreI16(ab.data() + 6, 1);
    // What is left for the frame once the root and the two closing 0xFF bytes are counted. The
    // subtraction is unsigned, so cb must cover the root, those two bytes, the frame's 84 bytes
    // before its text and at least one text byte; a smaller cb would wrap to a huge size.
    uint32_t cbFiller = cb - static_cast<uint32_t>(ab.size()) - 2;
    std::vector<Field> frame(11, Field{0x1001, 0});
    frame[8] = {0x1003, 18 + 6 * 11};
    std::vector<uint8_t> text(cbFiller - (18 + 6 * 11), 'x');
    // The terminator replaces the last x, so the text still fills its share exactly.
    text.back() = 0;
    std::vector<uint8_t> abFrame = ItemBytes(5, 1, frame, text);
    ab.insert(ab.end(), abFrame.begin(), abFrame.end());
    ab.push_back(0xFF);
    ab.push_back(0xFF);
    // The whole dialog's length goes into the value of the root's fields[10], at 12 + 66 + 2 = 80.
    // It can be stored only now, when the frame and the end mark are in place.
    StoreU32(ab.data() + 12 + 66 + 2, static_cast<uint32_t>(ab.size()));
    EXPECT_EQ(ab.size(), cb);
    return ab;
}

// A resource file of the given dialogs, written into the folder.
std::string WriteResourceFile(const CvxTempFolder& temp, const std::string& strFile,
                              const std::vector<std::vector<uint8_t>>& dialogs)
{
    // A 256-byte header, the dialogs back to back, then a 16-bit -1. Without dialogs that makes
    // 258 bytes, the size the default block starts with.
    std::vector<uint8_t> ab(256, 0);
    std::memcpy(ab.data() + 244, "RESC", 4);
    ab[254] = 5;
    ab[255] = 10;
    for (const std::vector<uint8_t>& d : dialogs)
        ab.insert(ab.end(), d.begin(), d.end());
    ab.push_back(0xFF);
    ab.push_back(0xFF);
    return temp.Write(strFile, std::string_view(reinterpret_cast<const char*>(ab.data()), ab.size()));
}

struct UserBench : DialogBench
{
    ScriptedAlertPresenter alerts;
    // Works on the system of the base class, which is built before this member.
    UserResources user{system};
    CvxTempFolder temp{"tembrax-userres"};
    UserBench() { system.pAlerts = &alerts; }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        // Descriptor 9 is the name: counted from byte 12 in steps of six it lies at 66, the place
        // MakeDialog fills through fields[8]. The names come in block order.
        for (uint32_t dialog : BlockDialogs(user.Block()))
            names.push_back(system.GetItemString(user.Block(), dialog, 9));
        return names;
    }
    // Imports every dialog of a file: the names the list entries end with.
    std::vector<std::string> Import(const std::vector<std::vector<uint8_t>>& dialogs)
    {
        // A second import in the same test writes the same file name again; what was imported
        // before already lives in the user block.
        std::string strPath = WriteResourceFile(temp, "IMPORT.RES", dialogs);
        std::optional<DialogList> list = user.LoadResourcesForImport(strPath, 0);
        EXPECT_TRUE(list.has_value());
        // An ASSERT macro cannot be used in a function that returns a value, so the missing list
        // is checked by hand before it is dereferenced.
        if (!list)
            return {};
        // The import writes the final names back into the list, which is why the entries are read
        // only after it.
        EXPECT_EQ(user.ImportChosenDialogs(&*list), 0);
        std::vector<std::string> names;
        for (const DialogListEntry& e : *list)
            names.push_back(e.strName);
        return names;
    }
};

TEST(UserResources, TheBlockGrowsByHalfAgainAndRefusesPastTheHeap)
{
    UserBench b;
    ASSERT_TRUE(b.user.CreateDefaultBlock());
    EXPECT_EQ(b.user.Capacity(), 16384u);
    EXPECT_EQ(b.user.cbUsed, 258u);
    EXPECT_EQ(b.system.pUserBlock, &b.user.Block());

    // 258 + 20000 = 20258 bytes do not fit in 16384; half as much again gives 24576, which is
    // enough. The second dialog brings the need to 30258, and 24576 grows to 36864.
    EXPECT_EQ(b.user.AddDialogToUserResources(MakeDialog("FIRST", 20000)), 0);
    EXPECT_EQ(b.user.Capacity(), 24576u);
    EXPECT_EQ(b.user.cbUsed, 20258u);
    EXPECT_EQ(b.user.AddDialogToUserResources(MakeDialog("SECOND", 10000)), 0);
    EXPECT_EQ(b.user.Capacity(), 36864u);
    EXPECT_EQ(b.user.cDialogs, 2);
    EXPECT_EQ(b.user.uModifiedFlags & kModifiedUserResources, kModifiedUserResources);
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"FIRST", "SECOND"}));

    // The heap gives no more: the alert, the failure flag, and the block as it was.
    b.user.cbLimit = 40000;
    // A copy of the used bytes, so that the comparison below also catches a partly written
    // insertion.
    std::vector<uint8_t> before(b.user.Block().At(0), b.user.Block().At(0) + b.user.cbUsed);
    EXPECT_EQ(b.user.AddDialogToUserResources(MakeDialog("THIRD", 10000)), -1);
    EXPECT_TRUE(b.user.bFailed);
    ASSERT_EQ(b.alerts.shown.size(), 1u);
    EXPECT_EQ(b.alerts.shown[0].strMessage, SystemString(kMessageNoMemory));
    EXPECT_EQ(b.user.Capacity(), 36864u);
    EXPECT_EQ(b.user.cDialogs, 2);
    EXPECT_EQ(std::vector<uint8_t>(b.user.Block().At(0), b.user.Block().At(0) + b.user.cbUsed), before);

    // The next insertion that fits clears the flag.
    EXPECT_EQ(b.user.AddDialogToUserResources(MakeDialog("SMALL", 300)), 0);
    EXPECT_FALSE(b.user.bFailed);
}

TEST(UserResources, InsertingMovesTheTailAndTheFileInformationOffset)
{
    UserBench b;
    ASSERT_TRUE(b.user.CreateDefaultBlock());
    const uint8_t abText[] = {'a', 'b', 'c', 'd'};
    // Byte 256 is the first after the header, where the end mark of an empty block stands. Four
    // bytes put there push the mark to 260.
    b.user.InsertResourceBytes(256, 4, 0, abText);
    EXPECT_EQ(b.user.cbUsed, 262u);
    EXPECT_EQ(LoadI16(b.user.Block().At(260)), -1);
    struct Case
    {
        // The offset moves by cbInsert - cbRemove when it is at or past the position: 258 with two
        // bytes inserted at 257 becomes 260, and 257 with one byte removed there becomes 256. Zero
        // means no file information and must stay zero.
        uint32_t offInfo, position, cbInsert, cbRemove, offExpected;
    };
    const Case cases[] = {
        {258, 257, 2, 0, 260}, // after the position: moves
        {257, 257, 0, 1, 256}, // at the position: moves
        {256, 257, 3, 0, 256}, // before it: stays
        {0, 256, 2, 0, 0},     // none
    };
    for (const Case& c : cases)
    {
        // The header keeps the file information offset at 236. It is set anew for each case, while
        // the used size carries over from one case to the next.
        StoreU32(b.user.Block().At(236), c.offInfo);
        uint32_t cbUsed = b.user.cbUsed;
        b.user.InsertResourceBytes(c.position, c.cbInsert, c.cbRemove, nullptr);
        EXPECT_EQ(LoadU32(b.user.Block().At(236)), c.offExpected) << c.offInfo;
        EXPECT_EQ(b.user.cbUsed, cbUsed + c.cbInsert - c.cbRemove);
    }
    // A range outside the used bytes changes nothing.
    uint32_t cbUsed = b.user.cbUsed;
    // The cases leave 268 bytes used. Position 269 lies past them, and removing 5 bytes from 267
    // would run to 272, so both calls are refused.
    b.user.InsertResourceBytes(cbUsed + 1, 2, 0, nullptr);
    EXPECT_TRUE(b.user.bFailed);
    b.user.InsertResourceBytes(cbUsed - 1, 0, 5, nullptr);
    EXPECT_TRUE(b.user.bFailed);
    EXPECT_EQ(b.user.cbUsed, cbUsed);
}

TEST(UserResources, AFailedGrowthPassesOverTheImportRecordAimedThere)
{
    UserBench b;
    ASSERT_TRUE(b.user.CreateDefaultBlock());
    // The limit equals the present capacity, so an insertion that needs more room is bound to
    // fail.
    b.user.cbLimit = 16384;
    std::vector<uint8_t> list(40, 0);
    for (uint32_t i = 0; i < 2; ++i)
    {
        // Records are 14 bytes apart, each with its target position as a 32-bit value at 10. Both
        // aim at 256, where the insertion goes.
        list[14 * i + 1] = 't';
        StoreU32(list.data() + 14 * i + 10, 256);
    }
    b.user.pImportList = &list;
    b.user.offImportCursor = 0;
    b.user.InsertResourceBytes(256, 20000, 0, nullptr);
    EXPECT_TRUE(b.user.bFailed);
    // Only the record under the cursor is passed over, although the next one has the same target:
    // the cursor goes from 0 to 14 and not to 28.
    EXPECT_EQ(b.user.offImportCursor, 14u);
    // A record aimed elsewhere keeps the cursor.
    StoreU32(list.data() + 14 + 10, 300);
    b.user.InsertResourceBytes(256, 20000, 0, nullptr);
    EXPECT_EQ(b.user.offImportCursor, 14u);
}

TEST(UserResources, ClashingImportsAreRenamed)
{
    struct Case
    {
        std::string strName;
        std::vector<std::string> renamed; // the names of the second, third ... copy
    };
    // A new name keeps the length of the old one. MAIN gives up its last three characters for [2],
    // and the tenth LONGNAME gives up four for [10]. Two characters have no room for a number, so
    // the last one counts up instead: after ] it starts again at ! and carries to the left, which
    // turns A] into B! and ]] into !!.
    const Case cases[] = {
        {"MAIN", {"M[2]", "M[3]"}},
        {"AB", {"AC", "AD"}},
        {"A]", {"B!", "B\""}},
        {"]]", {"!!", "!\""}},
        {"LONGNAME",
         {"LONGN[2]", "LONGN[3]", "LONGN[4]", "LONGN[5]", "LONGN[6]", "LONGN[7]", "LONGN[8]", "LONGN[9]",
          "LONG[10]"}},
    };
    for (const Case& c : cases)
    {
        UserBench b;
        std::vector<std::vector<uint8_t>> dialogs;
        // One dialog more than there are new names, as the first keeps its own. Each copy has a
        // different width; equal ones would be reused and not renamed.
        for (size_t i = 0; i <= c.renamed.size(); ++i)
            dialogs.push_back(MakeDialog(c.strName, 300, 100 + static_cast<int32_t>(i)));
        std::vector<std::string> names = b.Import(dialogs);
        std::vector<std::string> expected{c.strName};
        expected.insert(expected.end(), c.renamed.begin(), c.renamed.end());
        EXPECT_EQ(names, expected) << c.strName;
        EXPECT_EQ(b.Names(), expected) << c.strName;
        EXPECT_EQ(b.user.cDialogs, static_cast<int32_t>(expected.size()));
    }
}

TEST(UserResources, AnIdenticalDialogIsReusedUnderItsOwnName)
{
    UserBench b;
    b.Import({MakeDialog("MAIN", 300)});
    uint32_t cbUsed = b.user.cbUsed;
    // The same dialog under a name of the same length: nothing is copied.
    EXPECT_EQ(b.Import({MakeDialog("MINE", 300)}), (std::vector<std::string>{"MAIN"}));
    EXPECT_EQ(b.user.cbUsed, cbUsed);
    EXPECT_EQ(b.user.cDialogs, 1);
    // A different one under the same name is copied and renamed.
    EXPECT_EQ(b.Import({MakeDialog("MAIN", 300, 99)}), (std::vector<std::string>{"M[2]"}));
    EXPECT_EQ(b.user.cbUsed, cbUsed + 300);
}

TEST(UserResources, ImportingIntoAWorldWithoutUserResourcesMakesTheDefaultBlock)
{
    UserBench b;
    EXPECT_FALSE(b.user.HasBlock());
    EXPECT_EQ(b.Import({MakeDialog("MAIN", 300)}), (std::vector<std::string>{"MAIN"}));
    EXPECT_EQ(b.user.Capacity(), 16384u);
    // The empty block's 258 bytes and the dialog's 300.
    EXPECT_EQ(b.user.cbUsed, 558u);
    EXPECT_FALSE(b.user.HasImportBlock());
    EXPECT_TRUE(b.system.FindDialogByName("MAIN"));

    // Without room for even the default block: the alert, nothing imported.
    UserBench tight;
    // Less than the 16384 bytes of the default block. Loading the file for import still succeeds;
    // the limit is met only when the import has to make the user block.
    tight.user.cbLimit = 1000;
    std::string strPath = WriteResourceFile(tight.temp, "A.RES", {MakeDialog("MAIN", 300)});
    std::optional<DialogList> list = tight.user.LoadResourcesForImport(strPath, 0);
    ASSERT_TRUE(list);
    EXPECT_EQ(tight.user.ImportChosenDialogs(&*list), -1);
    EXPECT_EQ(tight.alerts.shown.size(), 1u);
    EXPECT_FALSE(tight.user.HasImportBlock());
    EXPECT_FALSE(tight.user.HasBlock());
}

TEST(UserResources, LoadingForImportLeavesTheUserResourcesAsTheyWere)
{
    UserBench b;
    std::string strUser = WriteResourceFile(b.temp, "USER.RES", {MakeDialog("MINE", 300)});
    ASSERT_EQ(b.user.LoadResourceFile(strUser), 0) << b.user.strError;
    EXPECT_EQ(b.user.strFileName, "USER.RES");
    uint32_t cbUsed = b.user.cbUsed;

    std::string strOther =
        WriteResourceFile(b.temp, "OTHER.RES", {MakeDialog("ONE", 300), MakeDialog("TWO", 500)});
    std::optional<DialogList> list = b.user.LoadResourcesForImport(strOther, 0);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].strName, "ONE");
    EXPECT_EQ((*list)[1].strName, "TWO");
    // Entries are numbered from 0 in file order.
    EXPECT_EQ((*list)[1].iNumber, 1);
    EXPECT_TRUE(b.user.HasImportBlock());
    // The name and path still belong to the user's own file, not to the one opened for import.
    EXPECT_EQ(b.user.strFileName, "USER.RES");
    EXPECT_EQ(b.user.strFilePath, strUser);
    EXPECT_EQ(b.user.cbUsed, cbUsed);
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"MINE"}));

    // Only the chosen entry is imported; a null list discards the import block.
    DialogList chosen{(*list)[1]};
    EXPECT_EQ(b.user.ImportChosenDialogs(&chosen), 0);
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"MINE", "TWO"}));
    // The import above used up its block, so the file has to be loaded again before the null list
    // can be tried.
    ASSERT_TRUE(b.user.LoadResourcesForImport(strOther, 0));
    EXPECT_EQ(b.user.ImportChosenDialogs(nullptr), -1);
    EXPECT_FALSE(b.user.HasImportBlock());
    // A good list is no use once the import block is gone.
    EXPECT_EQ(b.user.ImportChosenDialogs(&chosen), -1);

    // A file that cannot be loaded gives no list; with show set the pick list chooses.
    EXPECT_FALSE(b.user.LoadResourcesForImport(b.temp.File("MISSING.RES"), 0));
    std::string strTitle;
    // The hook receives the whole list and returns the part to keep; here it keeps the first
    // entry.
    b.user.pickList = [&](const std::string& strT, const DialogList& l, int32_t iMode)
    {
        strTitle = strT;
        EXPECT_EQ(iMode, 0);
        return std::optional<DialogList>(DialogList{l[0]});
    };
    std::optional<DialogList> picked = b.user.LoadResourcesForImport(strOther, 1);
    ASSERT_TRUE(picked);
    ASSERT_EQ(picked->size(), 1u);
    EXPECT_EQ((*picked)[0].strName, "ONE");
    EXPECT_EQ(strTitle, SystemString(kMessageImportTitle));
}

TEST(UserResources, AnOldFileIsConvertedForImport)
{
    UserBench b;
    OldResourceWriter w;
    w.AddDialog("OLD", {OldRoot(100, 50, 255)});
    std::vector<uint8_t> ab = w.Build();
    std::string strPath =
        b.temp.Write("OLD.RES", std::string_view(reinterpret_cast<const char*>(ab.data()), ab.size()));
    // An old file takes the same two calls as a current one, with no conversion step for the
    // caller.
    std::optional<DialogList> list = b.user.LoadResourcesForImport(strPath, 0);
    ASSERT_TRUE(list);
    EXPECT_EQ(b.user.ImportChosenDialogs(&*list), 0);
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"OLD"}));
}

TEST(UserResources, ExportedDialogsComeBackTheSame)
{
    UserBench b;
    ASSERT_TRUE(b.user.CreateDefaultBlock());
    ASSERT_EQ(b.user.AddDialogToUserResources(MakeDialog("ONE", 300)), 0);
    ASSERT_EQ(b.user.AddDialogToUserResources(MakeDialog("TWO", 500)), 0);
    ASSERT_EQ(b.user.AddDialogToUserResources(MakeDialog("SKIP", 400)), 0);
    uint32_t cb = 0;
    // The list sets the order of the image, so TWO comes first although ONE stands first in the
    // block. The size is 258 + 500 + 300 = 1058, with the end mark in the last two bytes.
    std::optional<std::vector<uint8_t>> image =
        b.user.ExportChosenDialogs({{"TWO", 1, 0}, {"ONE", 0, 0}}, cb);
    ASSERT_TRUE(image);
    EXPECT_EQ(cb, 1058u);
    EXPECT_EQ(image->size(), 1058u);
    EXPECT_EQ(LoadI16(image->data() + 1056), -1);
    EXPECT_EQ(VerifyResourceFile(image->data(), image->size()), 2);

    ResourceBlock exported(*image);
    std::vector<uint32_t> dialogs = BlockDialogs(exported);
    std::vector<uint32_t> originals = BlockDialogs(b.user.Block());
    ASSERT_EQ(dialogs.size(), 2u);
    // The offsets differ between the two blocks, so dialogs are compared by content: exported 0 is
    // the original 1.
    EXPECT_TRUE(SameDialog(exported, dialogs[0], b.user.Block(), originals[1]));
    EXPECT_TRUE(SameDialog(exported, dialogs[1], b.user.Block(), originals[0]));
    EXPECT_FALSE(SameDialog(exported, dialogs[0], b.user.Block(), originals[0]));

    // Through a file into another world's user resources.
    UserBench other;
    std::string strPath = other.temp.Write(
        "EXPORT.RES", std::string_view(reinterpret_cast<const char*>(image->data()), image->size()));
    std::optional<DialogList> list = other.user.LoadResourcesForImport(strPath, 0);
    ASSERT_TRUE(list);
    ASSERT_EQ(other.user.ImportChosenDialogs(&*list), 0);
    std::vector<uint32_t> imported = BlockDialogs(other.user.Block());
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_TRUE(SameDialog(other.user.Block(), imported[0], b.user.Block(), originals[1]));

    // Past the heap: the alert and no image.
    b.user.cbLimit = 1000;
    EXPECT_FALSE(b.user.ExportChosenDialogs({{"TWO", 1, 0}, {"ONE", 0, 0}}, cb));
    EXPECT_EQ(b.alerts.shown.size(), 1u);
}

TEST(SameDialog, ComparesEverythingButTheRootsNames)
{
    std::vector<uint8_t> a = MakeDialog("MAIN", 300);
    struct Case
    {
        const char* pszName;
        std::vector<uint8_t> b;
        bool bSame;
    };
    std::vector<uint8_t> renamed = MakeDialog("MINE", 300);
    std::vector<uint8_t> text = a;
    // The root takes about 95 bytes and the frame 84 before its text, so the text begins near 179
    // and offset 200 is inside it.
    text[200] = 'y'; // the frame's text
    std::vector<uint8_t> flags = a;
    // Only the flags of the width change and its value stays 100, so comparing values alone would
    // miss it.
    StoreU16(flags.data() + 12 + 6 * 3, 0x2001); // the root's width bound instead of inline
    std::vector<uint8_t> type = a;
    // The 16-bit value at byte 2 of the root leads to the next item, the frame, whose type stands
    // in its first two bytes. It goes from 5 to 6.
    StoreI16(type.data() + LoadU16(a.data() + 2), 6);
    const Case cases[] = {
        {"renamed", renamed, true},
        {"longer", MakeDialog("MAIN", 302), false},
        {"wider", MakeDialog("MAIN", 300, 101), false},
        {"frame text", text, false},
        {"descriptor flags", flags, false},
        {"item type", type, false},
    };
    ResourceBlock blockA(a);
    for (const Case& c : cases)
    {
        ResourceBlock blockB(c.b);
        EXPECT_EQ(SameDialog(blockA, 0, blockB, 0), c.bSame) << c.pszName;
    }
}

TEST(UserResources, OnlyDialogsOfTheUserBlockAreRemoved)
{
    UserBench b;
    ResourceBlock system = BlockOfText("dialog SYS type=2 w=100 h=50\nend\n");
    b.system.pSystemBlock = &system;
    // There is no user block at all yet; the call must still answer -1.
    EXPECT_EQ(b.user.RemoveDialogFromUserResources("SYS"), -1);
    ASSERT_TRUE(b.user.CreateDefaultBlock());
    ASSERT_EQ(b.user.AddDialogToUserResources(MakeDialog("ONE", 300)), 0);
    ASSERT_EQ(b.user.AddDialogToUserResources(MakeDialog("TWO", 500)), 0);
    uint32_t cbUsed = b.user.cbUsed;
    // SYS can be found by name, but it lies in the system block, and removal reaches only the
    // user's own dialogs.
    EXPECT_EQ(b.user.RemoveDialogFromUserResources("SYS"), -1);
    EXPECT_EQ(b.user.RemoveDialogFromUserResources(nullptr), -1);
    EXPECT_EQ(b.user.RemoveDialogFromUserResources("NONE"), -1);
    EXPECT_EQ(b.user.cbUsed, cbUsed);
    EXPECT_EQ(b.user.RemoveDialogFromUserResources("ONE"), 0);
    // The dialog's 300 bytes are closed up, and TWO moves down into their place.
    EXPECT_EQ(b.user.cbUsed, cbUsed - 300);
    EXPECT_EQ(b.user.cDialogs, 1);
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"TWO"}));
    EXPECT_FALSE(b.system.FindDialogByName("ONE"));
    EXPECT_TRUE(b.system.FindDialogByName("SYS"));
}

TEST(UserResources, ADialogThatIsNotWholeIsNotAdded)
{
    UserBench b;
    std::vector<uint8_t> dialog = MakeDialog("ONE", 300);
    // The first 200 of 300 bytes: the stored length no longer matches and the end mark is missing.
    std::vector<uint8_t> cut(dialog.begin(), dialog.begin() + 200);
    EXPECT_EQ(b.user.AddDialogToUserResources(cut), -1);
    std::vector<uint8_t> noRoot = dialog;
    // Clears the value of the root's fields[4], at 12 + 30 + 2 = 44, which MakeDialog sets to
    // 0x20000000. Length and end mark stay intact, so this value alone causes the refusal.
    StoreU32(noRoot.data() + 12 + 30 + 2, 0);
    EXPECT_EQ(b.user.AddDialogToUserResources(noRoot), -1);
    EXPECT_EQ(b.user.cDialogs, 0);
    // The untouched dialog goes in, although the test never made a default block itself.
    EXPECT_EQ(b.user.AddDialogToUserResources(dialog), 0);
}

} // namespace
} // namespace Quillomere::Test
