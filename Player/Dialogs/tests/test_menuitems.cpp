// Menu entries: a menu bar whose titles open drop-downs, walked by the pointer and by the cursor keys, and
// the entries that answer with their command, choose an option, toggle and show their key.
#include "Dialogs/menuitems.h"
#include "Dialogs/tests/dialog_fixture.h"

namespace Quillomere::Test
{
namespace
{

// Enter travels as a character with key code 0; the four cursor keys travel as key codes with
// character 0.
constexpr int16_t kEnterKey = 13, kUp = 104, kDown = 112, kLeft = 107, kRight = 109;

// A title's answer is the name of the dialog it opens, while an entry's answer is the number
// OpenDialogue returns. The four numbers differ, so the returned value tells which entry was
// chosen. FILE has two entries so that moving and wrapping inside a drop-down can be told apart.
const char* const kMenus = R"(
dialog MENUBAR type=2 x=0 y=0 w=200 h=14 options=0x20
  item 1 type=22 x=10 y=1 w=40 h=12 flags=0x8008000 text="File" answer="FILE"
  item 2 type=22 x=60 y=1 w=40 h=12 flags=0x8008000 text="Edit" answer="EDIT"
  item 3 type=22 x=110 y=1 w=40 h=12 flags=0x8008000 text="View" answer="VIEW"
end
dialog FILE type=1 x=0 y=0 w=90 h=30 options=0x20
  item 1 type=23 x=2 y=2 w=80 h=12 flags=0x8000 text="Open" answer=0x46000010
  item 2 type=23 x=2 y=15 w=80 h=12 flags=0x8000 text="Save" answer=0x46000011
end
dialog EDIT type=1 x=0 y=0 w=90 h=30 options=0x20
  item 1 type=23 x=2 y=2 w=80 h=12 flags=0x8000 text="Cut" answer=0x46000020
end
dialog VIEW type=1 x=0 y=0 w=90 h=30 options=0x20
  item 1 type=23 x=2 y=2 w=80 h=12 flags=0x8000 text="Zoom" answer=0x46000030
end
)";

// The fourth number of a step is the button. The first click is at (20, 5), inside the File title.
// The second is at (30, 20), inside the entry Open, which covers (8, 15)-(87, 26).
TEST(MenuEntries, AMenuOpenedByAClickRunsTheCommandClickedAndCloses)
{
    UserBench bench(kMenus);
    DialogSystem& s = bench.system;
    // The File title lies at (10, 1)-(49, 12); its drop-down opens at (6, 13), its first entry at (8, 15).
    bench.steps = {{100, 20, 5, 0, 0},  {200, 20, 5, 1, 0},  {300, 20, 5, 0, 0},
                   {400, 30, 20, 0, 0}, {500, 30, 20, 1, 0}, {550, 30, 20, 0, 0}};
    // The steps must be in place before this call, because it returns only when the menu has its
    // answer.
    EXPECT_EQ(s.OpenDialogue("MENUBAR"), 0x46000010);
    // The drop-down is gone by the time the call returns, so only the trace can show that it was
    // opened.
    EXPECT_NE(s.strTrace.find("Opening dialogue FILE\n"), std::string::npos);
    for (const OpenDialog& entry : s.open)
        EXPECT_NE(entry.dialog, s.FindDialogInBlock(&bench.block, "FILE")) << "the drop-down closed";
}

TEST(MenuEntries, CursorKeysWalkTheBarAndItsDropDowns)
{
    struct Key
    {
        int16_t iCharacter, iKeyCode;
    };
    constexpr Key kEnter{kEnterKey, 0}, kL{0, kLeft}, kR{0, kRight}, kU{0, kUp}, kD{0, kDown};
    // The expected list holds the drop-downs in the order they open. With Enter, Right, Enter, the
    // first key opens FILE, the second replaces it with EDIT and the third chooses Cut,
    // 0x46000020. Left from the first title wraps to the last, VIEW.
    struct Case
    {
        const char* pszWhat;
        std::vector<Key> keys;
        int32_t iAnswer;
        std::vector<const char*> opened;
    } const cases[] = {
        {"Enter opens the drop-down and chooses its first entry", {kEnter, kEnter}, 0x46000010, {"FILE"}},
        {"Down opens the drop-down too and moves along it", {kD, kD, kEnter}, 0x46000011, {"FILE"}},
        {"Up wraps round to the last entry", {kEnter, kU, kEnter}, 0x46000011, {"FILE"}},
        {"Right in a drop-down opens the next title's", {kEnter, kR, kEnter}, 0x46000020, {"FILE", "EDIT"}},
        {"Left in a drop-down opens the previous title's",
         {kEnter, kL, kEnter},
         0x46000030,
         {"FILE", "VIEW"}},
        {"without a drop-down Right moves on as TAB does", {kR, kEnter, kEnter}, 0x46000020, {"EDIT"}},
        {"and Left goes back", {kL, kEnter, kEnter}, 0x46000030, {"VIEW"}},
    };
    for (const Case& c : cases)
    {
        UserBench bench(kMenus);
        // The keys are queued up front, since nothing can be added while OpenDialogue runs.
        for (const Key& k : c.keys)
            bench.input.keys.push_back({k.iCharacter, k.iKeyCode, 0});
        EXPECT_EQ(bench.system.OpenDialogue("MENUBAR"), c.iAnswer) << c.pszWhat;
        std::string strOpened;
        // Collects the opened names from the trace. 17 is the length of "Opening dialogue ", so
        // the name starts there and runs to the line end; searching on from there keeps the loop
        // moving.
        for (size_t at = 0; (at = bench.system.strTrace.find("Opening dialogue ", at)) != std::string::npos;)
        {
            at += 17;
            std::string strName = bench.system.strTrace.substr(at, bench.system.strTrace.find('\n', at) - at);
            // The bar opens in each case and would only repeat itself in the expectations.
            if (strName != "MENUBAR")
                strOpened += strName + " ";
        }
        std::string strExpected;
        for (const char* psz : c.opened)
            strExpected += std::string(psz) + " ";
        EXPECT_EQ(strOpened, strExpected) << c.pszWhat;
    }
}

// Items 3 and 4 share one answer and differ in the flag 0x8000000, which More has as the titles of
// the bar do. Item 5 is disabled by 0xC000. The option has no off value, unlike the toggle.
const char* const kEntries = R"(
dialog ENTRIES type=1 x=0 y=0 w=120 h=80
  item 1 type=25 x=2 y=2 w=100 h=12 flags=0x8000 text="Grid" answer=0x46000040 value=0 on=1 off=0
  item 2 type=24 x=2 y=15 w=100 h=12 flags=0x8000 text="Fast" answer=0x46000041 value=0 on=3
  item 3 type=23 x=2 y=28 w=100 h=12 flags=0x8000 text="Quit" answer=0x46000001
  item 4 type=23 x=2 y=41 w=100 h=12 flags=0x8008000 text="More" answer=0x46000001
  item 5 type=23 x=2 y=54 w=100 h=12 flags=0xC000 text="Off" answer=0x46000002
end
)";

// Opens the dialog as a record and sends it events by hand, so no input loop runs between a test's
// steps.
struct EntryBench : DialogBench
{
    ResourceBlock block = BlockOfText(kEntries);
    int32_t d = 0;
    explicit EntryBench(DialogSurface* pOther = nullptr)
    {
        // The surface is exchanged before the dialog opens, so that the opening already uses it.
        if (pOther)
            system.pSurface = pOther;
        d = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, "ENTRIES"));
        EXPECT_GT(d, 0);
        // Polling sets this flag when it fetches a key; the key events here are built by hand and
        // skip polling.
        system.bKeyTaken = true;
    }
    // Field 11 is the record's value field.
    int32_t Value(int32_t i)
    {
        return system.GetItemField(block, system.Entry(d)->states[static_cast<size_t>(i)].item, 11);
    }
    // Kind 512 is a key event, and character -1 in it stands for activation; for pointer kinds the
    // character is the button number. The result says whether the item ended its dialog.
    bool Activate(int32_t i, uint16_t uKind = 512)
    {
        DialogEvent e;
        e.uKind = uKind;
        e.iCharacter = uKind == 512 ? -1 : 1;
        system.SendInput(d, i, e);
        return system.Entry(d)->uFlags & DialogFlag::kEndedByItem;
    }
};

// The toggle goes 0, 1, 0 between its off and on values; the option goes 0, 3 and stays at 3.
TEST(MenuEntries, ToggleAndOptionEntriesChooseAndEndTheirMenuEachTime)
{
    EntryBench bench;
    EXPECT_TRUE(bench.Activate(1));
    EXPECT_EQ(bench.Value(1), 1);
    EXPECT_TRUE(bench.Activate(1, 16)) << "a release activates too";
    EXPECT_EQ(bench.Value(1), 0) << "back to its first value";
    EXPECT_TRUE(bench.Activate(2));
    EXPECT_TRUE(bench.Activate(2));
    EXPECT_EQ(bench.Value(2), 3) << "an option stays on";
    EXPECT_FALSE(bench.Activate(3, 8)) << "a press on a command entry does nothing";
    EXPECT_TRUE(bench.Activate(3, 16));
    EXPECT_FALSE(bench.Activate(5)) << "a disabled entry hands even its activation back";
    EXPECT_EQ(bench.Value(5), 0);
    // The disabled entry has just handed its activation back, so the list is emptied before the
    // two keys are counted.
    bench.system.returnedKeys.clear();

    DialogEvent key;
    key.uKind = 512;
    key.iCharacter = 'x';
    bench.system.SendInput(bench.d, 5, key);
    bench.system.SendInput(bench.d, 3, key);
    EXPECT_EQ(bench.system.returnedKeys, (std::vector<int16_t>{'x', 'x'}))
        << "other keys go to the key routing";
}

// Both entries carry the command 0x46000001, which the key map holds in slot 61. Only Quit may
// show the key's name.
TEST(MenuEntries, CommandEntriesShowTheKeyOfTheirCommandUnlessTheyOpenADialog)
{
    RecordingSurface rec;
    EngineArena arena;
    EAddr map = EngineAlloc(arena, 4096);
    // Clears all 1024 four-byte slots of the 4096 bytes, so that slot 61 is the only one with a
    // command.
    for (uint32_t i = 0; i < 1024; ++i)
        arena.Write32(map + 4 * i, 0);
    arena.Write32(map + 4 * 61, 0x46000001);
    EntryBench bench(&rec);
    bench.system.pArena = &arena;
    bench.system.keyMap = map;
    // Drops any text recorded while the dialog opened; what follows comes from the two draw
    // messages alone.
    rec.texts.clear();
    for (int32_t i : {3, 4})
    {
        ItemMessage msg;
        ASSERT_TRUE(bench.system.BuildItemMessage(msg, bench.d, i, ItemCode::kDraw, 24));
        bench.system.SendItemMessage(msg);
    }
    std::vector<std::string> shown;
    for (const auto& t : rec.texts)
        shown.push_back(t.str);
    // The key's text comes straight after its entry's, and More is followed by none.
    EXPECT_EQ(shown, (std::vector<std::string>{"Quit", SystemString(412), "More"}));
}

} // namespace
} // namespace Quillomere::Test
