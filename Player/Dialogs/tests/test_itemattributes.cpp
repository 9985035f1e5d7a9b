// The item-attribute interface on a dialog selected by name, and the names of the keys bound to commands.
#include "Dialogs/itemattributes.h"
#include "Dialogs/tests/dialog_fixture.h"

#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/headlessengine.h"
#include "Engine/picklist.h"
#include "Engine/shellservices.h"
#include "Engine/tables.h"
#include "Engine/worldbuilder.h"

#include <linux/input-event-codes.h>

namespace Quillomere::Test
{
namespace
{

// Dialogs written as text are turned into resource blocks, and attribute codes are read and
// written on them through a selected dialog or through one passed in. The selection lives in the
// dialog system, so a search by name must succeed before the calls that take no dialog. A second
// group fills a key map in engine memory and asks for the text of bound commands. The last group
// joins a headless engine to the dialog system and dispatches commands, which reach menus, alerts
// and shell dialogs through hooks that stay in place until the menu leaves.
const char* const kDialogs = R"(
dialog FIRST type=1 x=5 y=6 w=200 h=100
  item 1 type=14 x=11 y=12 w=13 h=14 flags=0x8000 ink=3 paper=4 answer=77 font=2 text="a\rb" value=5 on=6 off=7 f14=8
  item 2 type=5 x=20 y=30 w=10 h=10
  item 3 type=6 parent=2 x=1 y=1 w=5 h=5 flags=0x4000
end
dialog SECOND type=1 x=0 y=0 w=50 h=50
  item 1 type=6 x=1 y=1 w=5 h=5 value=99
end
)";

// The dialog system holds a pointer to this object's own block, so a copy of the bench would still
// refer to the block of the object it was copied from.
struct AttributeBench : DialogBench
{
    ResourceBlock block = BlockOfText(kDialogs);
    AttributeBench() { system.pUserBlock = &block; }
};

TEST(ItemAttributes, WithoutASelectedDialogTheCallerIsStopped)
{
    AttributeBench bench;
    DialogSystem& s = bench.system;
    // A call that returns normally is recorded as a failure, and the message is compared in full,
    // with its closing line break. An exception of another type is not caught here and fails the
    // test by itself.
    auto expectStop = [&](auto call)
    {
        try
        {
            call();
            ADD_FAILURE() << "no stop";
        }
        catch (const FatalInternalError& e)
        {
            EXPECT_STREQ(e.what(), "No dialog selected via ZE2_FindDial\n");
        }
    };
    expectStop([&] { GetItemAttribute(s, 1, 1); });
    expectStop([&] { SetItemAttribute(s, 1, 1, 0); });
    expectStop([&] { GetItemFlags(s, 1); });
    // The read after this line needs a selection, so a failed search ends the test here.
    ASSERT_TRUE(ZE2_FindDial(s, "FIRST"));
    EXPECT_EQ(GetItemAttribute(s, 1, 11), 5);
    EXPECT_FALSE(ZE2_FindDial(s, "NONE")) << "a name without a dialog clears the selection";
    // The failed search must not leave FIRST selected, or this read would quietly return 5 from
    // the earlier dialog.
    expectStop([&] { GetItemAttribute(s, 1, 11); });
}

// Item 1 holds a different number in each field these codes read, so a code mapped to the wrong
// field shows up. Several codes share a field: 9 and 11 both read the value 5, while 48, 49 and 59
// all read the on value 6.
TEST(ItemAttributes, CodesReadTheirFields)
{
    struct Case
    {
        int32_t iCode;
        int32_t iValue;
    } const cases[] = {
        {1, 11},
        {2, 12},
        {3, 13},
        {4, 14},
        {5, 0x8000},
        {6, 3},
        {7, 4},
        {8, 2},
        {9, 5},
        {11, 5},
        {12, 77},
        {36, 8},
        {48, 6},
        {49, 6},
        {59, 6},
        {50, 7},
        {56, 7},
        {57, 7},
        {58, 7},
        // Codes that stand for nothing.
        {0, 0},
        {13, 0},
        {14, 0},
        {15, 0},
        {16, 0},
        {19, 0},
        {100, 0},
    };
    AttributeBench bench;
    DialogSystem& s = bench.system;
    ZE2_FindDial(s, "FIRST");
    for (const Case& c : cases)
        EXPECT_EQ(GetItemAttribute(s, 1, c.iCode), c.iValue) << c.iCode;
    EXPECT_EQ(GetItemAttribute(s, 9, 1), 0) << "an absent item";

    // Written through code 9 and read back through code 11, which name the same field. The result
    // 1 reports that the write took place, not the value stored.
    EXPECT_EQ(SetItemAttribute(s, 1, 9, 42), 1);
    EXPECT_EQ(GetItemAttribute(s, 1, 11), 42);
    EXPECT_EQ(SetItemAttribute(s, 1, 14, 42), 0) << "an unknown code writes nothing";
    // An absent item gives 0 on writing as well, so for ordinary fields the result tells a refused
    // write from a completed one.
    EXPECT_EQ(SetItemAttribute(s, 9, 9, 42), 0);
}

// Items 1 and 2 are siblings under root item 0, and item 3 is the child of item 2. Code 17 reads
// the first child and code 18 the next sibling, with 255 in place of a missing link.
TEST(ItemAttributes, LinksCarry255ForNone)
{
    AttributeBench bench;
    DialogSystem& s = bench.system;
    ZE2_FindDial(s, "FIRST");
    EXPECT_EQ(GetItemAttribute(s, 0, 17), 1) << "the root's first child";
    EXPECT_EQ(GetItemAttribute(s, 1, 18), 2);
    EXPECT_EQ(GetItemAttribute(s, 2, 18), 255) << "the last sibling";
    EXPECT_EQ(GetItemAttribute(s, 2, 17), 3);
    EXPECT_EQ(GetItemAttribute(s, 3, 17), 255);

    // For a link the setter returns the link as stored, not the 1 that other fields give, so
    // writing 255 answers -1.
    EXPECT_EQ(SetItemAttribute(s, 2, 17, 255), -1) << "255 stores none";
    // Looks into the block itself, because the attribute call turns the stored -1 back into 255
    // and would hide what was written.
    EXPECT_EQ(bench.block.FirstChild(s.GetDialogItem(bench.block, s.attributeDialog.item, 2)), -1);
    EXPECT_EQ(GetItemAttribute(s, 2, 17), 255);
    // Puts item 3 back as the child, which the refused writes below rely on: they must leave
    // exactly this link in place.
    EXPECT_EQ(SetItemAttribute(s, 2, 17, 3), 3);
    EXPECT_EQ(GetItemAttribute(s, 2, 17), 3);
    // -2 is a negative number that does not mean none. The other two do not fit in 16 bits: cut
    // down, 40000 would become -25536 and -70000 would become -4464. Each must be refused with 0
    // before anything is stored.
    for (int32_t iBad : {-2, 40000, -70000})
    {
        EXPECT_EQ(SetItemAttribute(s, 2, 17, iBad), 0) << iBad;
        EXPECT_EQ(GetItemAttribute(s, 2, 17), 3) << iBad;
    }
}

TEST(ItemAttributes, OnAGivenDialogTheSelectedOneStays)
{
    AttributeBench bench;
    DialogSystem& s = bench.system;
    ItemRef first = ZE2_FindDial(s, "FIRST");
    // This search returns the dialog without selecting it, unlike ZE2_FindDial, so FIRST stays the
    // selected dialog through the calls below.
    ItemRef second = s.FindDialogByName("SECOND");
    EXPECT_EQ(GetItemAttributeOf(s, second, 1, 11), 99);
    EXPECT_EQ(GetItemAttributeOf(s, second, 5, 11), 0) << "an absent item";
    EXPECT_EQ(s.attributeDialog.item, first.item);
    // The write goes to SECOND while FIRST is selected. Item 1 of FIRST has a value too, so a call
    // that fell back to the selection would find an item there and the mix-up would show only in
    // the numbers read.
    EXPECT_EQ(SetItemAttributeOf(s, second, 1, 11, 98), 1);
    EXPECT_EQ(GetItemAttributeOf(s, second, 1, 11), 98);
    EXPECT_EQ(GetItemFlagsOf(s, first, 3), 0x4000);
    EXPECT_EQ(s.attributeDialog.item, first.item);
    // A dialog that was not found is refused rather than stopping the program.
    EXPECT_EQ(GetItemAttributeOf(s, ItemRef{}, 1, 11), 0);
    EXPECT_EQ(SetItemAttributeOf(s, ItemRef{}, 1, 11, 1), 0);
    EXPECT_EQ(GetItemFlagsOf(s, ItemRef{}, 1), 0);
    EXPECT_EQ(s.attributeDialog.item, first.item);

    // Without a selection the given dialog serves for the call, and the selection stays empty.
    ZE2_FindDial(s, nullptr);
    // The value 98 written earlier is still there, since the write changed the block and not some
    // state tied to the selection.
    EXPECT_EQ(GetItemAttributeOf(s, second, 1, 11), 98);
    EXPECT_FALSE(s.attributeDialog);
}

TEST(ItemAttributes, FlagsAreSetAndClearedByBits)
{
    AttributeBench bench;
    DialogSystem& s = bench.system;
    ItemRef first = ZE2_FindDial(s, "FIRST");
    // Both calls return the flags after the change: 0x4000 with 0x80 added is 0x4080, and taking
    // 0x4000 away leaves 0x80.
    EXPECT_EQ(SetItemFlags(s, first, 3, 0x80), 0x4080);
    EXPECT_EQ(ClearItemFlags(s, first, 3, 0x4000), 0x80);
    // Read through the selection, this confirms that the change reached the item itself and not
    // only the returned number.
    EXPECT_EQ(GetItemFlags(s, 3), 0x80);
    EXPECT_EQ(SetItemFlags(s, first, 9, 0x80), 0) << "an absent item";
    EXPECT_EQ(ClearItemFlags(s, ItemRef{}, 3, 0x80), 0);
}

// Positive results are field numbers, -2 and -1 stand for the first child and next sibling links,
// and 0 means that the code has no field. Code 12, for instance, gives field 8, the answer, which
// reads 77 in the dialog above.
TEST(ItemAttributes, FieldsOfTheCodes)
{
    struct Case
    {
        int32_t iCode;
        int16_t iField;
    } const cases[] = {{1, 1},   {7, 7},   {8, 10},  {9, 11},  {10, 9},  {11, 11}, {12, 8},  {17, -2},
                       {18, -1}, {36, 14}, {48, 12}, {49, 12}, {50, 13}, {56, 13}, {57, 13}, {58, 13},
                       {59, 12}, {68, 9},  {69, 9},  {70, 9},  {0, 0},   {13, 0},  {71, 0},  {-1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ItemFieldOfAttribute(c.iCode), c.iField) << c.iCode;
}

// Key names -------------------------------------------------------------------------------------------------

constexpr int32_t kShiftRow = 256, kCtrlRow = 512, kAltRow = 768;

// The key map has four rows of 256 entries, unmodified, Shift, Ctrl and Alt, at four bytes each,
// which makes the 4096 bytes taken here. A second table holds one character byte per key.
struct KeyBench : DialogBench
{
    EAddr map = 0, chars = 0;
    KeyBench()
    {
        map = EngineAlloc(arena, 4096);
        chars = EngineAlloc(arena, 256);
        // Both tables are cleared by hand so that a key counts as unbound, or as having no
        // character, until a test says otherwise.
        for (uint32_t i = 0; i < 1024; ++i)
            arena.Write32(map + 4 * i, 0);
        for (uint32_t i = 0; i < 256; ++i)
            arena.Write8(chars + i, 0);
        // The two tables are known to the dialog system only as engine addresses, so it needs the
        // arena as well to read them.
        system.pArena = &arena;
        system.keyMap = map;
        system.keyCharacters = chars;
    }
    // The index is the row start plus the key code, so Ctrl with key 45 is entry 557, at byte 2228
    // of the map.
    void Bind(int32_t i, uint32_t uCommand) { arena.Write32(map + 4 * static_cast<uint32_t>(i), uCommand); }
    void Character(int32_t iKey, char c)
    {
        arena.Write8(chars + static_cast<uint32_t>(iKey), static_cast<uint8_t>(c));
    }
    std::string Text(uint32_t uCommand) { return KeyCodeText(system, static_cast<int32_t>(uCommand)); }
};

// A missing message is reported and replaced by empty text, because building a string from a null
// pointer is undefined.
std::string Message(int32_t n)
{
    const char* psz = SystemString(n);
    EXPECT_NE(psz, nullptr) << n;
    return psz ? psz : "";
}

TEST(KeyCodeText, NamesTheKeysWithoutACharacterFromTheSystemMessages)
{
    // The key codes of the main block are those of the Linux input layer, and the grey cursor block lies 32
    // above the keypad keys it repeats.
    struct Case
    {
        int32_t iKey;
        int32_t iMessage;
    } const cases[] = {
        {KEY_F1, 410},       {KEY_F2, 411},         {KEY_F3, 412},       {KEY_F4, 413},
        {KEY_F5, 414},       {KEY_F6, 415},         {KEY_F7, 416},       {KEY_F8, 417},
        {KEY_F9, 418},       {KEY_F10, 419},        {KEY_F11, 420},      {KEY_F12, 421},
        {KEY_KP7, 399},      {KEY_KP9, 400},        {KEY_KP5, 401},      {KEY_KP1, 402},
        {KEY_KP3, 403},      {KEY_KP0, 404},        {KEY_KPDOT, 405},    {KEY_KP8, 406},
        {KEY_KP2, 407},      {KEY_KP4, 408},        {KEY_KP6, 409},      {KEY_KP7 + 32, 399},
        {KEY_KP9 + 32, 400}, {KEY_KP5 + 32, 401},   {KEY_KP1 + 32, 402}, {KEY_KP3 + 32, 403},
        {KEY_KP0 + 32, 404}, {KEY_KPDOT + 32, 405}, {KEY_KP8 + 32, 406}, {KEY_KP2 + 32, 407},
        {KEY_KP4 + 32, 408}, {KEY_KP6 + 32, 409},   {KEY_F1 + 128, 410},
    };
    // A new bench for each key keeps the command bound to that key alone; in a shared map an
    // earlier key would go on answering for it.
    for (const Case& c : cases)
    {
        KeyBench bench;
        bench.Bind(c.iKey, 0x46000005);
        EXPECT_EQ(bench.Text(0x46000005), Message(c.iMessage)) << c.iKey;
        // Comparing with the message alone would also pass if both sides were empty.
        EXPECT_FALSE(bench.Text(0x46000005).empty());
    }
}

TEST(KeyCodeText, ThePlainBindingComesFirstAndTheModifierRowsGiveTheirPrefix)
{
    KeyBench bench;
    bench.Character(KEY_A, 'a');
    bench.Character(KEY_ENTER, '\r');
    bench.Character(KEY_1, '1');
    // The same command sits at entry 557 in the Ctrl row and at entry 61 in the plain row. Key 61
    // is F3, so message 412 is expected without a prefix, although the Ctrl entry was written
    // first.
    bench.Bind(kCtrlRow + 45, 0x46000001);
    bench.Bind(61, 0x46000001);
    bench.Bind(kAltRow + KEY_A, 0x46000002);
    bench.Bind(kShiftRow + KEY_KP7 + 32, 0x46000003);
    // Enter has a character, the carriage return, yet it must be named from message 425 rather
    // than by a character that cannot be printed.
    bench.Bind(kCtrlRow + KEY_ENTER, 0x46000004);
    bench.Bind(kCtrlRow + KEY_ESC, 0x46000006);
    bench.Bind(KEY_1, 0x46000007);
    struct Case
    {
        uint32_t uCommand;
        std::string strText;
    } const cases[] = {
        {0x46000001, Message(412)},
        {0x46000002, "Alt+A"},
        {0x46000003, "Shift+" + Message(399)},
        {0x46000004, "Ctrl+" + Message(425)},
        {0x46000006, "Ctrl+"}, // a key with neither a character nor a name
        {0x46000007, "1"},
        {0x46000009, ""}, // bound nowhere
        {0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bench.Text(c.uCommand), c.strText) << std::hex << c.uCommand;

    // Without the engine's key map nothing is bound.
    DialogBench bare;
    EXPECT_STREQ(KeyCodeText(bare.system, 0x46000001), "");
}

TEST(ItemAttributes, TheEngineMenuGivesTheMenuCommandsItsItems)
{
    DialogBench bench;
    // Item 1 carries a command as its answer, while item 2 has flag 0x2 and a dialog name there,
    // which makes it a submenu entry.
    ResourceBlock block = BlockOfText("dialog MENU type=1 w=40 h=20\n"
                                      "  item 1 type=6 w=10 h=10 text=\"Turn\" answer=0x46000041\n"
                                      "  item 2 type=6 w=10 h=10 flags=0x2 text=\"More\" answer=\"SUB\"\n"
                                      "  item 3 type=6 w=10 h=10 text=\"Pick\" answer=0x46000032\n"
                                      "end\n"
                                      "dialog SUB type=1 w=10 h=10\n  item 1 type=6 text=\"Inner\"\nend\n");
    HeadlessShellServices shell;
    bench.system.pShell = &shell;
    bench.system.pUserBlock = &block;
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    EngineState& state = engine.State();
    JoinEngineMenu(bench.system, state, engine.System());
    bench.system.ShowEngineMenu("MENU");
    const EngineMenuAccess& menu = engine.System().menu;
    EngineMenuItem item;
    // Menu items count from 1, and item is filled only when the call succeeds, so the checks on
    // its contents wait for this one.
    ASSERT_TRUE(menu.item(1, item));
    EXPECT_EQ(item.iCommand, 0x46000041);
    EXPECT_EQ(item.uFlags & kMenuItemSubmenu, 0u);
    ASSERT_TRUE(menu.item(2, item));
    EXPECT_NE(item.uFlags & kMenuItemSubmenu, 0u);
    EXPECT_EQ(item.strSubmenu, "SUB");
    EXPECT_TRUE(menu.item(3, item));
    EXPECT_FALSE(menu.item(4, item));
    EXPECT_FALSE(menu.item(0, item));
    // The first item runs its command and is not left highlighted.
    state.views.uRunMode = kRunModeRunning;
    // Command 128 runs the first menu item and 129 the second, so the command number is 127 plus
    // the item's position.
    engine.Commands().DispatchCommand(128);
    // The view angle offset is loaded as an unsigned 16-bit number, so -911 is compared in the
    // same form, as 64625.
    EXPECT_EQ(LoadU16(state.arena.Host(state.cells.window) + WindowField::kAngleOffsets + 2), uint16_t(-911));
    const ItemRef dialog = bench.system.FindDialogByName("MENU");
    EXPECT_EQ(GetItemFlagsOf(bench.system, dialog, 1) & ItemFlag::kPressed, 0);
    // Showing the menu again fills the slots anew; the second item shows its submenu.
    shell.astrMenuSlots[0] = "touched";
    state.services.showEngineMenu();
    EXPECT_EQ(shell.astrMenuSlots[0], "Turn");
    engine.Commands().DispatchCommand(129);
    EXPECT_EQ(bench.system.EngineMenuName(), "SUB");
    EXPECT_EQ(shell.astrMenuSlots[0], "Inner");
    // Once the menu leaves, the items do nothing.
    LeaveEngineMenu(state, engine.System());
    EXPECT_FALSE(engine.System().menu.item);
    EXPECT_FALSE(state.services.showEngineMenu);
    engine.Commands().DispatchCommand(128);
    EXPECT_EQ(LoadU16(state.arena.Host(state.cells.window) + WindowField::kAngleOffsets + 2), uint16_t(-911));
}

TEST(ItemAttributes, WithoutTheHelpDialogTheHelpCommandShowsTheNoInformationAlert)
{
    DialogBench bench;
    ResourceBlock block = BlockOfText("dialog MENU type=1 w=40 h=20\n  item 1 type=6 text=\"Turn\"\nend\n");
    ScriptedAlertPresenter presenter;
    bench.system.pUserBlock = &block;
    bench.system.pAlerts = &presenter;
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    JoinEngineMenu(bench.system, engine.State(), engine.System());
    engine.Commands().DispatchCommand(296);
    // The first entry is read next, so the test must end here if no alert was recorded.
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].strMessage, "No information\rfor this world.");
    // Without their dialogs the help and about dialogs answer 0.
    EXPECT_EQ(engine.System().dialogs.about("(bld 4076)", "5.51"), 0);
    EXPECT_EQ(engine.System().dialogs.helpPage({"page", true, true}), 0);
    LeaveEngineMenu(engine.State(), engine.System());
    EXPECT_FALSE(engine.System().dialogs.alert);
}

// A shell whose device settings dialog first changes a byte and asks for the pick list, then answers OK; its
// pick list takes the second name. Each leaves its answer as the shell's dialogs do.
class DeviceDialogShell : public HeadlessShellServices
{
public:
    explicit DeviceDialogShell(EngineState& state) : m_state(state) {}
    // Answers the first visit with the pick list and the second with OK, so the command shows this
    // dialog twice. Byte 40 becomes 41 on the first visit and 42 on the second, which tells the
    // two records apart afterwards.
    void ShowDeviceSettingsDialog(const std::string& strName) override
    {
        // The base call comes first, so nothing it does can replace the answer set below.
        HeadlessShellServices::ShowDeviceSettingsDialog(strName);
        uint8_t* pb = m_state.arena.Span(m_state.dialogs.dataBlock, kInputSettingsEdited);
        ASSERT_NE(pb, nullptr);
        astrTypes.push_back(reinterpret_cast<const char*>(pb + kInputSettingsTypeName));
        pb[40] = static_cast<uint8_t>(40 + astrTypes.size());
        iShellDialogAnswer = astrTypes.size() == 1 ? kAnswerInputSettingsPick : kAnswerFirst;
    }
    void ShowPickListDialog(const std::string& strName) override
    {
        HeadlessShellServices::ShowPickListDialog(strName);
        const EAddr data = m_state.dialogs.dataBlock;
        uint32_t uTitle = 0;
        // The address of the title is stored just ahead of the entries, at kPickListPrefix bytes
        // before the data block, and must itself be looked up in the arena.
        ASSERT_TRUE(m_state.arena.Read32(data - kPickListPrefix, uTitle));
        strTitle = reinterpret_cast<const char*>(m_state.arena.Span(uTitle, 1));
        // The four entries are a leading one that carries the single-choice flag, the two names,
        // and a zero entry that ends the list.
        uint8_t* pb = m_state.arena.Span(data, 4 * kPickEntryBytes);
        ASSERT_NE(pb, nullptr);
        EXPECT_EQ(pb[8], PickFlag::kSingle);
        EXPECT_EQ(pb[kPickEntryBytes + 8], PickFlag::kCurrent);
        EXPECT_EQ(LoadU32(pb + 3 * kPickEntryBytes), 0u) << "two names and the end entry";
        // Entry 2 is the second name, Puck. The flag is added to the byte so that other bits in it
        // survive.
        pb[2 * kPickEntryBytes + 8] |= PickFlag::kChosen;
        iShellDialogAnswer = kAnswerFirst;
    }
    std::vector<std::string> astrTypes;
    std::string strTitle;

private:
    EngineState& m_state;
};

TEST(ItemAttributes, TheInputSettingsCommandRunsTheShellsDeviceDialogAndPickList)
{
    DialogBench bench;
    ResourceBlock block = BlockOfText("dialog MENU type=1 w=40 h=20\n  item 1 type=6 text=\"Turn\"\nend\n");
    bench.system.pUserBlock = &block;
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    EngineState& state = engine.State();
    DeviceDialogShell shell(state);
    bench.system.pShell = &shell;
    JoinEngineMenu(bench.system, state, engine.System());
    BlockWriter config(kTagConfig, kOurBlockVersion);
    for (const char* pszType : {"Ball", "Puck"})
    {
        // The record is zero-filled, so the two names copied without their terminators still end
        // properly.
        ByteVector record(300, 0);
        std::memcpy(record.data(), "EDIT_D_SBALL", 12);
        std::memcpy(record.data() + kInputSettingsTypeName, pszType, 4);
        config.Chunk(kConfigInputLayout, record);
    }
    config.End();
    // The configuration is read from engine memory, so the finished block is copied there and its
    // size is recorded beside its address.
    state.world.config = EngineAlloc(state.arena, config.Size());
    std::memcpy(state.arena.Host(state.world.config), config.Bytes().data(), config.Size());
    state.world.cbConfig = config.Size();
    ASSERT_EQ(LoadInputLayout(state, 0), 0);
    engine.Commands().DispatchCommand(121);
    EXPECT_EQ(shell.astrTypes, (std::vector<std::string>{"Ball", "Puck"}));
    EXPECT_EQ(shell.strTitle, kInputSettingsPickTitle);
    // The pick answer stored the first record's change, OK the second's, which stays active.
    EXPECT_EQ(state.input.iInputLayout, 1);
    const uint8_t* pbTable = state.arena.Span(state.input.inputLayout, kInputLayoutLength);
    ASSERT_NE(pbTable, nullptr);
    EXPECT_EQ(pbTable[40], 42);
    // Loading record 0 refills the same table, so pbTable now shows the first record. Its 41
    // proves that the change was stored before the dialog moved on to the second.
    ASSERT_EQ(LoadInputLayout(state, 0), 0);
    EXPECT_EQ(pbTable[40], 41);
    // The data block given to the shell dialogs is gone once the command ends, so a shell must not
    // keep its address.
    EXPECT_EQ(state.dialogs.dataBlock, kNullAddr);
    LeaveEngineMenu(state, engine.System());
    EXPECT_FALSE(engine.System().dialogs.edit);
}

} // namespace
} // namespace Quillomere::Test
