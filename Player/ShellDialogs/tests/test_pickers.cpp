// The object pickers: which lines they select on opening, what they mark on return, the extra buttons, the
// answers, and where they reopen.
#include "ShellDialogs/pickers.h"

#include "ShellDialogs/tests/dialog_fixture.h"

namespace Quillomere
{
namespace
{

// The flag byte goes into the block unchanged, so a test can set kCurrent or kChosen on a line
// before the picker opens.
struct SvxItemSpec
{
    const char* pszText;
    uint8_t bFlags;
};

// Builds pick lists as raw bytes in the engine's block and reads the pickers' marks back from the
// same bytes. A test calls SetList, queues a handler for each dialog it expects, calls
// PickListSubstitute and then inspects the flags.
class Pickers : public DialogTest
{
protected:
    // The block: the title's address, 4 spare bytes, the header, the items, the terminating entry.
    void SetList(uint8_t bHeader, const char* pszTitle, std::initializer_list<SvxItemSpec> items,
                 bool fTerminate = true)
    {
        std::vector<uint8_t> ab;
        // Stores the least significant byte first: 0x1000 becomes 00 10 00 00.
        auto put32 = [&](uint32_t u)
        {
            for (int i = 0; i < 4; ++i)
                ab.push_back(uint8_t(u >> (8 * i)));
        };
        // Texts are kept in the engine's table under addresses counted up from 0x1000, so no text
        // gets address 0, which stands for a missing title. With a title, the title takes 0x1000
        // and the first item 0x1001.
        uint32_t uNext = 0x1000;
        auto text = [&](const char* psz)
        {
            engine.texts[uNext] = psz;
            return uNext++;
        };
        put32(pszTitle ? text(pszTitle) : 0);
        put32(0);
        // The header has the shape of an item, two 32-bit values and a flag byte. That makes it
        // entry 0, and the items count from 1.
        put32(0xAAAA);
        put32(0);
        ab.push_back(bHeader);
        for (const SvxItemSpec& item : items)
        {
            put32(text(item.pszText));
            put32(7);
            ab.push_back(item.bFlags);
        }
        // Leaving the terminating entry out makes the end of the block the only thing that can
        // stop a reader.
        if (fTerminate)
            ab.insert(ab.end(), kPickEntryBytes, 0);
        engine.abBlock = ab;
        // The origin is the header, so the title's address lies 8 bytes before it.
        engine.iOrigin = 8;
    }
    // Entry 0 is the header. With entries of 9 bytes, item 1 starts at 8 + 9 = 17 and its flag
    // byte is at 25.
    uint8_t FlagsOf(size_t iItem) const { return engine.abBlock[8 + iItem * kPickEntryBytes + 8]; }
    // Returns positions in the block, counted from 1, not lines of the sorted list. cItems must
    // not exceed the items stored, because FlagsOf indexes the block without a range check.
    std::vector<size_t> Chosen(size_t cItems) const
    {
        std::vector<size_t> ai;
        for (size_t i = 1; i <= cItems; ++i)
            if (FlagsOf(i) & PickFlag::kChosen)
                ai.push_back(i);
        return ai;
    }
    // The selected lines' texts.
    static std::vector<std::string> Selected(const CvxDialogControl& list)
    {
        std::vector<std::string> astr;
        for (const SvxListLine& line : list.Lines())
            if (line.fSelected)
                astr.push_back(line.strText);
        return astr;
    }
};

TEST_F(Pickers, AnEmptyListAnswersOkWithNothingMarked)
{
    for (const uint8_t bHeader : {PickFlag::kSingle, uint8_t(0)})
    {
        SetList(bHeader, nullptr, {});
        const std::vector<uint8_t> abBefore = engine.abBlock;
        runner.Then(
            [](CvxWindow& window)
            {
                auto& dialog = As<CvxShellDialog>(window);
                // The list control tells which picker opened: 1831 belongs to the single one and
                // 2096 to the multiple one.
                const uint16_t wList = dialog.Item(1831) ? 1831 : 2096;
                EXPECT_TRUE(dialog.Item(wList)->Lines().empty());
                dialog.Press(IDOK);
            });
        dialogs.PickListSubstitute("EDIT_PICKLIST");
        EXPECT_EQ(engine.iAnswer, ShellAnswer::kOK);
        // Comparing all bytes also proves that the header and the terminating entry were not
        // marked.
        EXPECT_EQ(engine.abBlock, abBefore);
        // Cleared so that the second pass cannot succeed on the answer left by the first.
        engine.iAnswer = 0;
    }
}

TEST_F(Pickers, SingleTakesTheFirstCurrentTextMultipleTakesAllCurrent)
{
    // In block order these are items 1 to 4; sorted they read apple, apple, fig, pear. Items 2 and
    // 3 are current, and item 4 repeats a text without being current.
    const auto items = {SvxItemSpec{"pear", 0}, SvxItemSpec{"apple", PickFlag::kCurrent},
                        SvxItemSpec{"fig", PickFlag::kCurrent}, SvxItemSpec{"apple", 0}};
    SetList(PickFlag::kSingle, "Fruit", items);
    runner.Then(
        [](CvxWindow& window)
        {
            auto& dialog = As<CEditWPickObjDlg>(window);
            EXPECT_EQ(dialog.Caption(), "Fruit");
            const CvxDialogControl& list = *dialog.Item(1831);
            ASSERT_EQ(list.Lines().size(), 4u);
            // Sorted; of the two "apple" lines the first in sorted order is selected.
            EXPECT_EQ(list.Lines()[0].strText, "apple");
            EXPECT_EQ(list.Current(), 0);
            EXPECT_EQ(dialog.Focus(), 1831);
            EXPECT_FALSE(dialog.Item(1830)->IsShown());
            EXPECT_FALSE(dialog.Item(2539)->IsShown());
            // A double click on a line must answer like OK, since no button is pressed here.
            dialog.DoubleClick(1831);
        });
    dialogs.PickListSubstitute("EDIT_PICKLIST");
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kOK);
    EXPECT_EQ(Chosen(4), (std::vector<size_t>{2}));

    // Building the block again drops the mark of the first half. A header byte of 0 asks for the
    // multiple picker, and without a title the caption falls back to a default.
    SetList(0, nullptr, items);
    runner.Then(
        [](CvxWindow& window)
        {
            auto& dialog = As<CEditWPickMultiDlg>(window);
            EXPECT_EQ(dialog.Caption(), "Select Objects");
            EXPECT_EQ(Selected(*dialog.Item(2096)), (std::vector<std::string>{"apple", "fig"}));
            EXPECT_FALSE(dialog.Item(2097)->IsShown());
            dialog.Press(IDOK);
        });
    dialogs.PickListSubstitute("EDIT_PICKLIST");
    EXPECT_EQ(Chosen(4), (std::vector<size_t>{2, 3}));
}

TEST_F(Pickers, MultipleAllNoneAndCancel)
{
    const auto items = {SvxItemSpec{"b", 0}, SvxItemSpec{"a", 0}, SvxItemSpec{"c", PickFlag::kCurrent}};
    SetList(PickFlag::kFilter, "Sounds", items);
    runner.Then(
        [](CvxWindow& window)
        {
            auto& dialog = As<CEditWPickMultiDlg>(window);
            EXPECT_TRUE(dialog.Item(2097)->IsShown());
            // "c" was selected on opening, so an empty selection here is the work of button 2095.
            // Button 2094 then selects all three lines, which OK marks.
            dialog.Press(2095);
            EXPECT_TRUE(Selected(*dialog.Item(2096)).empty());
            dialog.Press(2094);
            dialog.Press(IDOK);
        });
    dialogs.PickListSubstitute("EDIT_PICKLIST");
    EXPECT_EQ(Chosen(3), (std::vector<size_t>{1, 2, 3}));
    // A fresh block without marks, so that an empty result after Cancel means that nothing was
    // written.
    SetList(0, nullptr, items);
    runner.Then([](CvxWindow& window) { As<CvxShellDialog>(window).Press(IDCANCEL); });
    dialogs.PickListSubstitute("EDIT_PICKLIST");
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kCancel);
    EXPECT_TRUE(Chosen(3).empty());
}

TEST_F(Pickers, AdoptChildSelectClearsTheChoiceAndKeepsTheDialogPending)
{
    // Both items arrive already chosen, so the empty result at the end shows that old marks are
    // removed. With the same header flags but no title, the reopening test below sees button 1830
    // instead of 2539: the title decides which one is shown.
    SetList(PickFlag::kSingle | PickFlag::kFilter, "Adopt Child",
            {{"one", PickFlag::kChosen | PickFlag::kCurrent}, {"two", PickFlag::kChosen}});
    runner.Then(
        [](CvxWindow& window)
        {
            auto& dialog = As<CEditWPickObjDlg>(window);
            EXPECT_TRUE(dialog.Item(2539)->IsShown());
            EXPECT_FALSE(dialog.Item(1830)->IsShown());
            dialog.MoveTo({321, 123});
            dialog.Press(2539);
            EXPECT_EQ(dialog.Item(1831)->Current(), -1);
        });
    dialogs.PickListSubstitute("EDIT_PICKLIST");
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kThird);
    EXPECT_NE(engine.hPendingDialog, 0u);
    EXPECT_TRUE(Chosen(2).empty());
    // Leaving through this button stores the dialog's place for the next opening.
    EXPECT_EQ(dialogs.SharedPosition(), (SvxPoint{321, 123}));
}

TEST_F(Pickers, SingleReopensAtTheStoredPlaceAfterFilterAndAtItsPlacementAfterOk)
{
    // The three handlers below are queued first and used up in order, one for each of the first
    // three calls to PickListSubstitute.
    SetList(PickFlag::kSingle | PickFlag::kFilter, nullptr, {{"x", 0}});
    // OK from one place: the class placement holds it.
    runner.Then(
        [](CvxWindow& window)
        {
            auto& dialog = As<CEditWPickObjDlg>(window);
            EXPECT_TRUE(dialog.Item(1830)->IsShown());
            dialog.MoveTo({10, 20});
            dialog.Press(IDOK);
        });
    // Filter from another: the stored place wins over the placement.
    runner.Then(
        [](CvxWindow& window)
        {
            auto& dialog = As<CEditWPickObjDlg>(window);
            EXPECT_EQ(dialog.WindowRect().TopLeft(), (SvxPoint{10, 20}));
            dialog.MoveTo({400, 300});
            dialog.Press(1830);
        });
    // Filled by the third handler, so it must outlive the queueing and is read only after the
    // third call.
    SvxPoint ptAfterFilter;
    runner.Then(
        [&](CvxWindow& window)
        {
            ptAfterFilter = window.WindowRect().TopLeft();
            // Moved after the place was recorded, so ptAfterFilter still holds where the dialog
            // opened.
            window.Move(SvxRect::FromSize({1, 2}, window.WindowRect().Size()));
            As<CvxShellDialog>(window).Press(IDOK);
        });
    dialogs.PickListSubstitute("EDIT_PICKLIST");
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kOK);
    dialogs.PickListSubstitute("EDIT_PICKLIST");
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kNext);
    ASSERT_EQ(dialogs.SharedPosition(), (SvxPoint{400, 300}));
    // A stored place unlike the class placement, which holds (400, 300) now.
    dialogs.SetSharedPosition(SvxPoint{77, 88});
    // This opening uses the stored place up: the dialog appears at (77, 88) and no shared position
    // remains.
    dialogs.PickListSubstitute("EDIT_PICKLIST");
    EXPECT_EQ(ptAfterFilter, (SvxPoint{77, 88}));
    EXPECT_FALSE(dialogs.SharedPosition());

    // The multiple picker ignores the stored place.
    dialogs.SetSharedPosition(SvxPoint{77, 88});
    SetList(0, nullptr, {{"x", 0}});
    SvxPoint ptMulti;
    runner.Then([&](CvxWindow& window) { ptMulti = window.WindowRect().TopLeft(); });
    dialogs.PickListSubstitute("EDIT_PICKLIST");
    EXPECT_EQ(ptMulti, (SvxPoint{200, 120}));
}

TEST_F(Pickers, AListCutShortByItsBlockStopsAtTheBlockEnd)
{
    SetList(0, nullptr, {{"a", PickFlag::kCurrent}, {"b", 0}}, false);
    // The block shrinks from 8 + 3 * 9 = 35 bytes to 34, which leaves the second item without its
    // flag byte.
    engine.abBlock.pop_back(); // the last entry is incomplete
    const SvxPickList list = ReadPickList(engine);
    ASSERT_EQ(list.aItems.size(), 1u);
    EXPECT_EQ(list.aItems[0].strText, "a");
    // The flag byte of item 2 would be at 8 + 2 * 9 + 8 = 34, exactly one past the last byte.
    MarkPickItem(engine, 2, true); // outside: nothing happens
    // Now the origin itself lies beyond the four bytes left, so not even the header can be read.
    engine.abBlock.resize(4);
    engine.iOrigin = 8;
    EXPECT_TRUE(ReadPickList(engine).aItems.empty());
}

} // namespace
} // namespace Quillomere
