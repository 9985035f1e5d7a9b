// The one-line editor: replacing ranges, keys with the selection and the clipboard, the scroll of right
// aligned fields, the word moves, and typing into a text field through the dialog loop.
#include "Dialogs/editfields.h"
#include "Dialogs/tests/dialog_fixture.h"
#include "Engine/clock.h"

namespace Quillomere::Test
{
namespace
{

// The ten underscores in each text mark the cells of the edit field. RIGHT differs from EDIT in
// one more flag bit, which aligns it right, and HEX carries its character class in the on string.
// BARE has neither a value nor an off entry, so its record has no room for a text.
const char* const kDialogs = R"(
dialog EDIT type=1 x=20 y=20 w=220 h=100 options=0x20 answer=0x58000002
  item 1 type=8 x=10 y=10 w=200 h=16 flags=0x8000 text="Name __________" value="hello world" off=20
  item 2 type=6 x=10 y=60 w=70 h=16 flags=0x9848 text="OK" answer=0x58000001
end
dialog RIGHT type=1 x=20 y=20 w=220 h=100
  item 1 type=8 x=10 y=10 w=200 h=16 flags=0x208000 text="Value __________" value="abc" off=20
end
dialog BARE type=1 x=20 y=20 w=220 h=100
  item 1 type=8 x=10 y=10 w=200 h=16 flags=0x8000 text="Name __________"
end
dialog HEX type=1 x=20 y=20 w=220 h=100
  item 1 type=8 x=10 y=10 w=200 h=16 flags=0x8000 text="Hex __________" value="" on="AA-F0-9;Ma-fA-F" off=8
end
)";

// A dialog whose text field has the focus, and so its editor.
struct EditBench : DialogBench
{
    // The system keeps the address of this block, so the block has to live as long as the bench.
    // Focus changes write edited text back into it.
    ResourceBlock block = BlockOfText(kDialogs);
    int32_t d = 0;
    explicit EditBench(const char* pszDialog = "EDIT")
    {
        system.pUserBlock = &block;
        d = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, pszDialog));
        EXPECT_GT(d, 0);
        // Taking the focus is what fills the line editor, so State() is usable once this has
        // succeeded. It also selects the whole text.
        EXPECT_EQ(system.SetFocus(d, 1), 1);
    }
    // Item 1 must have received an editor, as the pointer is not checked. The state outlives the
    // focus: after a focus loss it can still be reached, with an empty buffer.
    LineEditState& State() { return *system.Entry(d)->states[1].pLineEdit; }
    std::string Text() { return State().buffer.data(); }
    // Sets the text with the caret at its end and nothing selected.
    void SetText(const std::string& str, int16_t cchMax)
    {
        LineEditState& st = State();
        st.cchMax = cchMax;
        // The buffer is zero-filled and larger than the maximum, so a text of up to cchMax
        // characters stays terminated. The limit that the tests exercise is then cchMax and not
        // the buffer size.
        st.buffer.assign(static_cast<size_t>(cchMax) + 10, 0);
        std::copy(str.begin(), str.end(), st.buffer.begin());
        PlaceLineCaret(system, st, static_cast<int32_t>(str.size()), 0);
    }
};

// The values go to LineEditorKey in this order: the character, the key code and the modifiers. The
// character is 0 for keys that type nothing, and the modifiers are 1 with shift and 4 with
// control.
struct Key
{
    int16_t c, k, m;
};
// The control keys carry the ASCII control codes of their letters, 3 for C, 24 for X and 22 for V,
// so the editor sees a character as well as a key code.
constexpr Key kLeft{0, 0x4B, 0}, kShiftLeft{0, 0x4B, 1}, kHome{0, 0x47, 0}, kEnd{0, 0x4F, 0},
    kBackspace{8, 0x0E, 0}, kDelete{0, 0x53, 0}, kShiftDelete{0, 0x53, 1}, kCtrlC{3, 0x2E, 4},
    kCtrlX{24, 0x2D, 4}, kCtrlV{22, 0x2F, 4}, kShiftInsert{0, 0x52, 1}, kWordRight{0, -108, 0},
    kWordLeft{0, -109, 0};
constexpr Key Char(char c)
{
    // The cast through uint8_t keeps characters above 127 positive where char is signed; otherwise
    // they would arrive as negative numbers.
    return {static_cast<int16_t>(static_cast<uint8_t>(c)), 0, 0};
}

TEST(LineEditor, KeysEditTheTextWithTheSelectionAndTheClipboard)
{
    struct Case
    {
        const char* pszWhat;
        const char* pszStart;
        int16_t cchMax;
        std::vector<Key> keys;
        const char* pszText;
        // The anchor is where the selection began and the end is where it was moved to, so the end
        // may be the smaller one: shift-left twice from 5 gives 5 and 3. Both are -1 when nothing
        // is selected.
        int16_t iAnchor, iEnd, iCaret;
    };
    // Two of the longer cases, traced. In the long paste, all of hello is copied, and with 5 of 8
    // characters used only hel still fits. In the word moves, the first jump goes from 0 to 4 and
    // the bar is typed there, leaving the caret at 5; one word left stops before the bar at 4,
    // since punctuation is its own class, and the next reaches 0.
    const Case cases[] = {
        {"typing inserts at the caret", "hello", 20, {kHome, Char('>')}, ">hello", -1, -1, 1},
        {"backspace removes the character before the caret", "hello", 20, {kBackspace}, "hell", -1, -1, 4},
        {"backspace at the start removes nothing", "hello", 20, {kHome, kBackspace}, "hello", -1, -1, 0},
        {"delete removes the character after the caret", "hello", 20, {kHome, kDelete}, "ello", -1, -1, 0},
        {"shift-left twice selects two", "hello", 20, {kShiftLeft, kShiftLeft}, "hello", 5, 3, 3},
        {"a plain move clears the selection",
         "hello",
         20,
         {kShiftLeft, kShiftLeft, kLeft},
         "hello",
         -1,
         -1,
         2},
        {"a character replaces the selection",
         "hello",
         20,
         {kShiftLeft, kShiftLeft, Char('p')},
         "help",
         -1,
         -1,
         4},
        {"cut and paste elsewhere",
         "hello",
         20,
         {kShiftLeft, kShiftLeft, kCtrlX, kHome, kCtrlV},
         "lohel",
         -1,
         -1,
         2},
        {"shift-delete cuts, shift-insert pastes",
         "hello",
         20,
         {kShiftLeft, kShiftDelete, kShiftInsert, kShiftInsert},
         "helloo",
         -1,
         -1,
         6},
        {"copy keeps the text",
         "hello",
         20,
         {kShiftLeft, kShiftLeft, kCtrlC, kEnd, kCtrlV},
         "hellolo",
         -1,
         -1,
         7},
        {"copy without a selection copies nothing", "hello", 20, {kCtrlC, kCtrlV}, "hello", -1, -1, 5},
        {"a paste longer than the room left is cut",
         "hello",
         8,
         {kHome, kShiftLeft, kEnd, kShiftLeft, kShiftLeft, kShiftLeft, kShiftLeft, kShiftLeft, kCtrlC, kEnd,
          kCtrlV},
         "hellohel",
         -1,
         -1,
         8},
        {"a full field takes no character", "hello", 5, {Char('!')}, "hello", -1, -1, 5},
        {"word moves",
         "ab  cd",
         20,
         {kHome, kWordRight, Char('|'), kWordLeft, kWordLeft, Char('<')},
         "<ab  |cd",
         -1,
         -1,
         1},
        {"home and end", "hello", 20, {kHome, Char('['), kEnd, Char(']')}, "[hello]", -1, -1, 7},
    };
    for (const Case& c : cases)
    {
        EditBench bench;
        // The case that copies without a selection only proves something if its paste finds an
        // empty clipboard.
        bench.system.clipboard.clear();
        bench.system.iClipboardKind = 0;
        // This also drops the selection that the focus made. With it in place, the first typed
        // character would replace the whole text.
        bench.SetText(c.pszStart, c.cchMax);
        for (const Key& key : c.keys)
        {
            // The key that is handed back doesn't matter here; the cases are judged by the text,
            // selection and caret after the last key.
            int16_t iOut = 0;
            LineEditorKey(bench.system, bench.State(), key.c, key.k, key.m, iOut);
        }
        LineEditState& st = bench.State();
        EXPECT_EQ(bench.Text(), c.pszText) << c.pszWhat;
        EXPECT_EQ(st.iAnchor, c.iAnchor) << c.pszWhat;
        EXPECT_EQ(st.iSelectionEnd, c.iEnd) << c.pszWhat;
        EXPECT_EQ(st.iCaret, c.iCaret) << c.pszWhat;
    }
}

TEST(LineEditor, RefusedKeysAreReportedBack)
{
    EditBench bench;
    bench.SetText("hello", 5);
    int16_t iOut = 0;
    // A result of 0 means that the editor did not use the key. The out value then holds the
    // character, or the key code when there is no character, so the caller can pass the key on.
    EXPECT_EQ(LineEditorKey(bench.system, bench.State(), '!', 0x02, 0, iOut), 0);
    EXPECT_EQ(iOut, '!') << "the field is full";
    EXPECT_EQ(LineEditorKey(bench.system, bench.State(), 13, 0x1C, 0, iOut), 0)
        << "Return is not in the class";
    EXPECT_EQ(LineEditorKey(bench.system, bench.State(), 0, 0x3B, 0, iOut), 0);
    EXPECT_EQ(iOut, 0x3B) << "a key the editor does not know";
    // Moving left still works in a full field, because only insertion needs room.
    EXPECT_EQ(LineEditorKey(bench.system, bench.State(), 0, 0x4B, 0, iOut), 1);
}

TEST(LineEditor, ACharacterClassMapsAndRefusesTypedCharacters)
{
    EditBench bench("HEX");
    // The lower-case b is stored as B, the g is refused without disturbing the text around it, and
    // 1, 9 and F go in as typed.
    for (char c : std::string("b1g9F"))
    {
        int16_t iOut = 0;
        LineEditorKey(bench.system, bench.State(), c, 0, 0, iOut);
    }
    EXPECT_EQ(bench.Text(), "B19F");
}

TEST(LineEditor, FocusSelectsTheTextAndARightAlignedFieldShowsItAgainstTheRightEdge)
{
    EditBench left;
    LineEditState& st = left.State();
    // The width comes from the underscores in the item's text and not from the length of the
    // value, which is one character longer.
    EXPECT_EQ(st.cchWidth, 10);
    EXPECT_EQ(left.Text(), "hello world");
    EXPECT_EQ((std::pair{st.iAnchor, st.iSelectionEnd}), (std::pair<int16_t, int16_t>{0, 11}));
    EXPECT_EQ(st.iScroll, 1) << "eleven characters in ten cells";
    // The caret belongs to one pair of dialog and item, and taking the focus made the field its
    // owner.
    EXPECT_EQ((std::pair{left.system.iCaretDialog, left.system.iCaretItem}),
              (std::pair<int16_t, int16_t>{1, 1}));

    EditBench right("RIGHT");
    // The scroll is the text column shown in the first cell, so a negative one leaves blank cells
    // in front: 3 characters in 10 cells give 3 - 10 = -7.
    EXPECT_EQ(right.State().iScroll, -7);
    PlaceLineCaret(right.system, right.State(), 0, 0);
    EXPECT_EQ(right.State().iScroll, -7)
        << "a short text stays against the right edge wherever the caret goes";
    // Clearing the alignment in the live state shows that it alone causes the negative scroll; the
    // same short text then starts in the first cell.
    right.State().iRightAligned = 0;
    PlaceLineCaret(right.system, right.State(), 1, 0);
    EXPECT_EQ(right.State().iScroll, 0);
}

TEST(LineEditor, DrawsTheVisibleTextWithTheSelectionInSwappedColours)
{
    EditBench bench;
    bench.SetText("abcdef", 20);
    LineEditState& st = bench.State();
    // The selection runs from 1 up to but not including 3, so b and c are drawn swapped. It is set
    // directly, which leaves the caret at the end of the text.
    st.iAnchor = 1;
    st.iSelectionEnd = 3;
    OpenDialog& entry = *bench.system.Entry(bench.d);
    ItemBox item{entry.states[1].left, entry.states[1].top, entry.states[1].right, entry.states[1].bottom};
    DrawLineEditor(bench.system, st, item, -1, -1, 2);
    int16_t w, h;
    // The cells are measured with the field's own font, so the pixel positions below follow it if
    // the font changes.
    GetFontMetrics(bench.system, st.font, w, h);
    int32_t x0 = item.left + st.x, y0 = item.top + st.y;
    // Column 0 in the field's paper, columns 1 and 2 in its ink, the blank cells after the text in paper.
    EXPECT_EQ(bench.Pixel(x0, y0), st.paper);
    // Pixels in the corners of cells are read to see the background. They give the expected
    // colours only while the glyphs leave those corners free.
    EXPECT_EQ(bench.Pixel(x0 + w, y0), st.ink);
    EXPECT_EQ(bench.Pixel(x0 + 3 * w - 1, y0 + h - 1), st.ink);
    EXPECT_EQ(bench.Pixel(x0 + 3 * w, y0), st.paper);
    // This is the last pixel column of the tenth cell: the field is painted across its whole
    // width, not just as far as the text reaches.
    EXPECT_EQ(bench.Pixel(x0 + 10 * w - 1, y0), st.paper);
}

TEST(LineEditor, ReplaceTextRangeRefusesWhatDoesNotFit)
{
    struct Case
    {
        const char* pszText;
        int32_t cchMax, iFrom, iTo;
        const char* pszWith;
        int16_t iResult;
        const char* pszAfter;
    };
    // Reversed bounds are swapped, so 3 to 1 removes the same two characters as 1 to 3, and bounds
    // outside the text are clamped, so -4 to 99 covers all of it. Adding two characters to hello
    // needs 7: a maximum of 6 refuses and leaves the text untouched rather than cutting it, while
    // 7 accepts.
    const Case cases[] = {
        {"hello", 10, 1, 3, "EY", 1, "hEYlo"},  {"hello", 10, 3, 1, "", 1, "hlo"},
        {"hello", 10, -4, 99, "x", 1, "x"},     {"hello", 6, 5, 5, "!!", 0, "hello"},
        {"hello", 7, 5, 5, "!!", 1, "hello!!"}, {"", 3, 0, 0, "abc", 1, "abc"},
    };
    for (const Case& c : cases)
    {
        std::vector<char> buffer(12, 0);
        std::copy(c.pszText, c.pszText + std::strlen(c.pszText), buffer.begin());
        EXPECT_EQ(ReplaceTextRange(buffer, c.cchMax, c.iFrom, c.iTo, c.pszWith,
                                   static_cast<int32_t>(std::strlen(c.pszWith))),
                  c.iResult)
            << c.pszText << " " << c.iFrom << "-" << c.iTo;
        EXPECT_STREQ(buffer.data(), c.pszAfter);
    }
    // The buffer bounds the text whatever the maximum says.
    std::vector<char> small(4, 0);
    // Four bytes hold three characters and the terminator, so abcd is refused although the maximum
    // of 100 would allow it.
    EXPECT_EQ(ReplaceTextRange(small, 100, 0, 0, "abcd", 4), 0);
    EXPECT_EQ(ReplaceTextRange(small, 100, 0, 0, "abc", 3), 1);
}

TEST(LineEditor, WordMoves)
{
    // A move to the right skips the rest of the current word and the blanks after it. Without a
    // further word it stops at the end of the text, as from 4 to 6 below.
    EXPECT_EQ(NextWordStart("ab  cd", 0), 4);
    EXPECT_EQ(NextWordStart("ab  cd", 2), 4);
    EXPECT_EQ(NextWordStart("ab  cd", 4), 6);
    EXPECT_EQ(NextWordStart("ab  cd", 6), 6);
    EXPECT_EQ(NextWordStart("a,,b", 0), 1) << "punctuation is a word class of its own";
    // A move to the left first skips blanks and then the word before them, so from 4 it passes
    // both blanks and ab. With nothing but blanks in front it ends at 0.
    EXPECT_EQ(PreviousWordStart("ab  cd", 6), 4);
    EXPECT_EQ(PreviousWordStart("ab  cd", 4), 0);
    EXPECT_EQ(PreviousWordStart("  ab", 2), 0);
    EXPECT_EQ(PreviousWordStart("x_1 y", 3), 0) << "letters, digits and underscores are one class";
}

TEST(TextField, TypingThroughTheDialogLoopStoresTheTextWhenReturnChoosesTheDefault)
{
    EditBench bench;
    DialogSystem& s = bench.system;
    ManualClock clock;
    ScriptedDialogInput input;
    s.pClock = &clock;
    s.pInput = &input;
    // The dialog that the bench opened is closed, so that OpenDialogue below opens it by name and
    // runs it from the start with the scripted keys.
    s.CloseDialogue(bench.d);
    // The field has the first TAB stop: the whole text is selected, the first letter replaces it.
    for (char c : std::string("new"))
        input.keys.push_back({static_cast<int16_t>(c), 0x10, 0});
    // With new typed, shift-left selects the w and control-C copies it. End drops the selection,
    // so the paste adds a second w instead of replacing the first.
    input.keys.push_back({0, 0x4B, 1});  // shift-left
    input.keys.push_back({3, 0x2E, 4});  // control-C
    input.keys.push_back({0, 0x4F, 0});  // end
    input.keys.push_back({22, 0x2F, 4}); // control-V
    input.keys.push_back({13, 0x1C, 0});
    // The loop stops once the manual clock reaches 5000, so a dialog that never gets its answer
    // can't keep the test running while its clock advances.
    s.pumpMessages = [&] { return clock.Milliseconds() < 5000; };
    EXPECT_EQ(s.OpenDialogue("EDIT"), kAnswerFirst);
    uint32_t field = s.GetDialogItem(bench.block, s.FindDialogInBlock(&bench.block, "EDIT"), 1);
    // The text is read from the record's value and not from the editor, so this also proves that
    // it was stored when the dialog ended.
    EXPECT_STREQ(s.GetItemString(bench.block, field, 11), "neww");
    EXPECT_EQ(s.ClipboardText(), std::string("w"));
    EXPECT_EQ((std::pair{s.iCaretDialog, s.iCaretItem}), (std::pair<int16_t, int16_t>{0, 0}))
        << "the field gave the caret back when it lost the focus";
}

TEST(TextField, AnInlineTextNeverGrowsBeyondItsOwnBytes)
{
    EditBench bench("RIGHT");
    DialogSystem& s = bench.system;
    bench.SetText("abcdefgh", 20);
    // Focus on dialog 0, item 0 means focus on nothing. Leaving the field is the step that writes
    // its text back to the record.
    ASSERT_EQ(s.SetFocus(0, 0), 1);
    uint32_t field = s.GetDialogItem(bench.block, s.FindDialogInBlock(&bench.block, "RIGHT"), 1);
    // The editor accepted eight characters because its maximum is 20, but the value inside the
    // record was built from three, and a longer text would run into the bytes after it.
    EXPECT_STREQ(s.GetItemString(bench.block, field, 11), "abc");
    EXPECT_TRUE(bench.State().buffer.empty());
}

// A text field whose record holds no room for its text takes the focus with nothing to edit, and so without
// the caret: pointer and key input to it is ignored rather than taken for an editor without its caret (the
// internal error that ends the player).
TEST(TextField, AFieldWithoutRoomForItsTextIgnoresItsInput)
{
    EditBench bench("BARE");
    EXPECT_EQ(bench.system.iFocusItem, 1);
    for (uint16_t uKind : {2, 8, 4, 512})
    {
        DialogEvent e;
        e.uKind = uKind;
        e.iButtons = 1;
        // Only the key event, kind 512, carries a character; the other kinds are sent with a
        // button held.
        e.iCharacter = uKind == 512 ? 'a' : 0;
        EXPECT_EQ(bench.system.SendInput(bench.d, 1, e), 1) << uKind;
    }
}

TEST(TextCaret, BlinksOnTheClockAndPutsBackWhatItCovered)
{
    EditBench bench;
    DialogSystem& s = bench.system;
    // The caret is drawn from a sprite, so the sprites are loaded before the test compares pixels.
    LoadSystemSprites(s);
    ManualClock clock;
    // The clock is installed before the caret is placed, so that the steps below count from the
    // same zero.
    s.pClock = &clock;
    // The focus may already have put up a caret. It is removed first, so that the saved picture is
    // the bare background.
    s.HideCaret();
    std::vector<uint8_t> before = bench.driver.Working();
    PlaceLineCaret(s, bench.State(), 2, 0);
    ASSERT_EQ(s.caret.iShown, 1);
    EXPECT_NE(bench.driver.Working(), before) << "the caret is drawn";
    std::vector<uint8_t> shown = bench.driver.Working();
    struct Step
    {
        uint32_t uAt;
        uint8_t uPhase;
    };
    // The phase changes every 500 milliseconds, exactly on the boundary: 499 is still phase 0,
    // with the caret shown, and 500 is phase 1, with it gone.
    for (Step step : {Step{499, 0}, Step{500, 1}, Step{999, 1}, Step{1000, 0}, Step{1499, 0}, Step{1500, 1}})
    {
        // The table holds absolute times while the clock moves by differences, so the steps have
        // to be in ascending order.
        clock.Sleep(step.uAt - clock.Milliseconds());
        s.BlinkCaret();
        EXPECT_EQ(s.caret.uPhase, step.uPhase) << step.uAt;
        // The whole surface is compared, so a single pixel not restored under the caret fails the
        // test.
        EXPECT_EQ(bench.driver.Working() == before, step.uPhase == 1) << step.uAt;
        EXPECT_EQ(bench.driver.Working() == shown, step.uPhase == 0) << step.uAt;
    }
}

TEST(TextCaret, OnlyItsOwnerPlacesIt)
{
    DialogBench bench;
    // No field has the focus in a plain bench, so nobody owns the caret. The exception is caught
    // by hand because its message is checked too, which EXPECT_THROW can't do.
    try
    {
        bench.system.SetCaretPosition(1, 1);
        FAIL() << "no owner";
    }
    catch (const FatalInternalError& e)
    {
        EXPECT_STREQ(e.what(), "Cursor control request not from owner");
    }
}

} // namespace
} // namespace Quillomere::Test
