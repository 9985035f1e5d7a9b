// The state of the in-world dialog system: the two resource blocks, the current data area, the current item
// context of the message being handled, the open dialogs with their item states and regions, the surface
// the dialogs draw on, and the alert box and engine menu that the engine shares with the shell.
#pragma once

#include "Dialogs/dialoginput.h"
#include "Dialogs/resource.h"
#include "Dialogs/textcaret.h"
#include "Engine/arena.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillomere
{

class ShellServices;
class Clock;
class ObjectViewRenderer;

// Where the dialogs draw: rectangles in a palette index with a run code (6 plain, 7 alternative fill) and
// strings in fixed-width cells of a font.
class DialogSurface
{
public:
    virtual ~DialogSurface() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // Inclusive corners; colour 0 draws nothing.
    virtual void FillRect(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t colour, int32_t iRun) = 0;
    virtual void Text(int32_t x, int32_t y, uint8_t colour, uint8_t paper, int16_t font, const char* pch,
                      int32_t cch) = 0;
    // The character cell of a font; 0 or less falls back to 6 x 8 in the caller.
    virtual void FontMetrics(int16_t font, int32_t& cx, int32_t& cy) = 0;
    // An image of one palette index per pixel at (x, y); pixel 0 is transparent.
    virtual void Image(int32_t x, int32_t y, int32_t cx, int32_t cy, const uint8_t* pb) = 0;
    // The pixels of a rectangle (inclusive corners, the part on the surface), row by row, and writing such
    // pixels back exactly; a surface that keeps no pixels reads nothing.
    virtual std::vector<uint8_t> ReadPixels(int32_t, int32_t, int32_t, int32_t) { return {}; }
    virtual void WritePixels(int32_t, int32_t, int32_t, int32_t, const std::vector<uint8_t>&) {}
};

// An image of a sprite block: its size and one palette index per pixel, row by row.
struct SpriteImage
{
    int16_t cx = 0;
    int16_t cy = 0;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    std::vector<uint8_t> ab;
};

struct ItemRegion
{
    int16_t left = 0, top = 0, right = -1, bottom = -1;
    int16_t iCode = 0;
    int16_t iPointer = 0;
    uint16_t uMask = 0;
};

struct LineEditState;
struct TextAreaState;

struct ItemState
{
    uint32_t item = kNoRecord;
    int16_t iParent = -1;
    int16_t left = 0, top = 0, right = -1, bottom = -1;
    int16_t iFirstRegion = -1;
    int16_t cRegions = 0;
    uint32_t uFlags = 0;
    int32_t iDataOffset = 0;
    std::vector<uint8_t> priv; // the item type's private state; empty until allocated
    bool bPrivate = false;
    // The one-line editor of a text field, when the item has one.
    std::shared_ptr<LineEditState> pLineEdit;
    // The text-area engine of a text area.
    std::shared_ptr<TextAreaState> pTextArea;
};

namespace DialogFlag
{
inline constexpr uint32_t kCloseRequested = 0x20000u;
inline constexpr uint32_t kEndedByItem = 0x400000u;
inline constexpr uint32_t kKeepFocus = 0x5000000u;
inline constexpr uint32_t kChain = 0x8000000u;
} // namespace DialogFlag

// Pointer and key events for items. Kinds: 2 entered, 4 left, 8 press, 16 release, 32 auto-repeat, 256 move,
// 512 key.
struct DialogEvent
{
    uint16_t uKind = 0;
    int16_t iButtons = 0; // bit 0: the first button
    int16_t iCharacter = 0;
    int16_t x = 0, y = 0;
    uint32_t uTime = 0;
    int16_t iRegion = 0;
    int16_t iKeyCode = 0;
    int16_t iModifiers = 0; // 0x3 shift, 0x4 control, 0x8 alternate
    // Where the event is aimed: the dialog and item under the pointer (-1: none) and the region's pointer
    // shape and event mask (0x40 lets clicks through, 0x80 double clicks).
    int16_t iTargetDialog = -1;
    int16_t iTargetItem = 0;
    int16_t iRegionPointer = 0;
    uint16_t uRegionMask = 0;
};

struct OpenDialog
{
    ResourceBlock* pBlock = nullptr;
    uint32_t dialog = kNoRecord;
    std::vector<ItemState> states;
    std::vector<ItemRegion> regions;
    int16_t iChild = -1;
    int16_t iParent = 0; // 0: a top-level dialog
    int16_t iFocusItem = 0;
    uint32_t uFlags = 0;
    DataArea data;
    // The pixels under the dialog while it is on the screen (none with dialog flag 0x2), and its own
    // pixels while it is lifted off to uncover a dialog below it.
    std::vector<uint8_t> savedBackground;
    bool bHasBackground = false;
    std::vector<uint8_t> liftedImage;
    bool bLifted = false;
    // A floating dialog (flags 0x1 and 0x10) whose background was put back for the frame to draw the view:
    // its pixels are off the screen until the next pass saves the new view under it and draws it again.
    bool bFloatingOff = false;
};

inline constexpr int32_t kMaxOpenDialogs = 6;

// Answers of the alert box.
inline constexpr int32_t kAnswerFirst = 0x58000001;
inline constexpr int32_t kAnswerCancel = 0x58000002;
inline constexpr int32_t kAnswerMiddle = 0x58000003;

// What an alert box shows: its caption, the message, and the five buttons' labels and answers (-1 hidden).
struct AlertBox
{
    std::string strCaption;
    std::string strMessage;
    int32_t iKind = 1;
    std::array<std::string, 5> astrLabels;
    std::array<int32_t, 5> aiAnswers{-1, -1, -1, -1, -1};
};

// Shows an alert box and gives the control the user chose: a button's control id (the low 16 bits of its
// answer) or 2 for Escape. The headless presenter takes its choices from a script.
class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;
    // Called until the box ends; each call is one command of the user.
    virtual int32_t NextCommand(const AlertBox& box) = 0;
};

class ScriptedAlertPresenter : public AlertPresenter
{
public:
    // Each entry is a control id; when the script runs out the box gets Escape, then the first shown button.
    std::vector<int32_t> script;
    // The box as it stood at each command asked for.
    std::vector<AlertBox> shown;
    int32_t NextCommand(const AlertBox& box) override;

private:
    size_t m_iNext = 0;
    uint32_t m_cAfterScript = 0;
};

// The names that object- and shape-number fields show: those of the world's objects (kind 0) and of the
// shapes (kind 1).
class DialogNameSource
{
public:
    struct Named
    {
        int32_t iNumber = 0;
        std::string strName;
    };
    virtual ~DialogNameSource() = default;
    // The name of number n, null when it has none (no such entry, or one left unnamed).
    virtual const char* NameOf(int32_t iKind, int32_t n) = 0;
    // Every named entry in block order; false when the block is missing.
    virtual bool Names(int32_t iKind, std::vector<Named>& names) = 0;
};

class DialogSystem
{
public:
    DialogSystem();

    // Blocks and the engine's current data area.
    ResourceBlock* pUserBlock = nullptr;
    ResourceBlock* pSystemBlock = nullptr;
    DataArea currentData;
    DialogSurface* pSurface = nullptr;
    ShellServices* pShell = nullptr;
    AlertPresenter* pAlerts = nullptr;
    DialogNameSource* pNames = nullptr;
    // What draws the objects of object views (none: they show only their frames).
    ObjectViewRenderer* pObjectViews = nullptr;
    // The dialog colour table behind system colours 256 + n.
    std::array<uint8_t, 64> abSystemColours{};
    // Sprite blocks: system images are -n, user images n.
    std::vector<SpriteImage> systemSprites;
    std::vector<SpriteImage> userSprites;
    // The engine's palette-ramp marking switch, which add-ins set, and its ramp table (a signed byte per
    // colour): palette grids mark the runs of colours with a positive entry.
    bool bMarkPaletteRamps = false;
    std::array<int8_t, 256> aiPaletteRamp{};
    // The engine's key map (1024 u32 command words, modifier x 256 + key code) and the keyboard's 256-byte
    // table of the character each key types, in the engine heap: menu entries show the key bound to their
    // command from them. Null addresses: no key is bound.
    const EngineArena* pArena = nullptr;
    EAddr keyMap = kNullAddr;
    EAddr keyCharacters = kNullAddr;
    // The dialog the item-attribute interface works on (none until one is selected by name), and the text
    // of the last key name asked for.
    ItemRef attributeDialog;
    std::string strKeyCodeText;
    // The key-state array that input polling reads (4: released).
    std::array<uint8_t, 256> abKeyState{};
    // Bit 0: the frame-time dialog is open.
    uint32_t uEngineStateFlags = 0;
    uint32_t uNow = 0; // milliseconds, for the double-press filter
    uint32_t uDoubleClickMs = 400;
    int32_t xNextDialog = -1, yNextDialog = -1;
    // Where the next dialog opened by an item goes (a menu's drop-down below its title, a submenu beside its
    // entry).
    void SetNextDialogPosition(int32_t x, int32_t y) { xNextDialog = x, yNextDialog = y; }
    bool bDialogChanged = false;
    bool bPointerCapture = false;
    // Keys items hand back to the system, for the key routing of the dialog chain.
    std::vector<int16_t> returnedKeys;

    // Look-ups.
    uint32_t GetDialogItem(const ResourceBlock& block, uint32_t dialog, int32_t iNumber) const;
    uint32_t FindDialogInBlock(ResourceBlock* pBlock, const std::string& strName);
    ItemRef FindDialogByName(const std::string& strName);
    // Fields: the value type (0 on failure) and the raw value; strings give the offset into pbString's
    // memory through pszOut.
    int16_t ResolveItemField(const ResourceBlock& block, uint32_t item, int32_t n, uint32_t& uRaw,
                             const char** ppsz = nullptr) const;
    int32_t GetItemField(const ResourceBlock& block, uint32_t item, int32_t n) const;
    const char* GetItemString(const ResourceBlock& block, uint32_t item, int32_t n) const;
    // A string field that may be written: its bytes and how many of them it may use, the NUL included (its
    // own bytes in the record, or up to the end of the bound data area; 0 and null for anything else).
    int32_t ItemStringRoom(ResourceBlock& block, uint32_t item, int32_t n, char*& psz) const;
    double GetItemFieldFloat(const ResourceBlock& block, uint32_t item, int32_t n) const;
    int16_t SetItemField(ResourceBlock& block, uint32_t item, int32_t n, int32_t iValue);
    int16_t SetItemFieldFloat(ResourceBlock& block, uint32_t item, int32_t n, float rValue);

    // The item protocol.
    std::array<ItemHandler, kItemTypeCount> handlers{};
    int32_t SendItemMessage(ItemMessage& msg);
    int32_t NestedSends() const { return m_cSends; }

    // The current item context.
    ResourceBlock* pContextBlock = nullptr;
    uint32_t contextDialog = kNoRecord;
    uint32_t contextItem = kNoRecord;
    int16_t iContextDialog = -1;
    int16_t iContextItem = -1;

    // Open dialogs, indices 1..6.
    std::vector<OpenDialog> open;
    OpenDialog* Entry(int32_t iDialog);
    ItemState* CurrentState();

    // Item helpers on the current item.
    uint8_t* AllocItemPrivate(uint32_t cb);
    uint8_t* GetItemPrivate();
    void SetItemStateFlags(uint32_t u);
    void ClearItemStateFlags(uint32_t u);
    int32_t TestItemStateFlags(uint32_t u);
    void SetDialogFlags(uint32_t u);
    void ClearDialogFlags(uint32_t u);
    void RequestDialogClose() { SetDialogFlags(DialogFlag::kCloseRequested); }
    void RequestDialogEnd() { SetDialogFlags(DialogFlag::kEndedByItem); }
    int32_t GetItemDataOffset();
    void SetChildDataOffsets(int32_t iOffset);
    void SetSubtreeDataOffset(OpenDialog& entry, int32_t n, int32_t iOffset);
    void AddItemRegion(const ItemRegion& region);
    void AddWholeItemRegion(const ItemMessage& msg, int16_t iPointer, uint16_t uMask);
    const ItemRegion* FindItemRegion(int16_t iCode);
    int16_t BuildItemMessage(ItemMessage& msg, int32_t iDialog, int32_t iItem, int16_t iCode, int16_t cb);
    void DrawItemTree(ItemMessage& msg, OpenDialog& entry, int32_t n);
    void RedrawCurrentItem();
    // The item states of a dialog laid out on the surface: the item count, or -1 for a dialog with a second
    // root, repeated numbers, links that name no item or revisit one.
    int32_t BuildItemStates(std::vector<ItemState>& states, ResourceBlock& block, uint32_t dialog);
    void LayoutItemTree(std::vector<ItemState>& states, const ResourceBlock& block, int32_t iParent,
                        int32_t n, int32_t al, int32_t at, int32_t ar, int32_t ab);
    // Opens a dialog into the table (index, or 0 when it cannot open), initialises its items, and draws it.
    int32_t OpenDialogRecord(ResourceBlock& block, uint32_t dialog, DataArea data = {});
    // Gives the focus back to the parent when the dialog has it (0 when the item refuses), sends every item
    // the close message and removes the entry: 1 closed, 0 refused or not open.
    int16_t CloseDialogue(int32_t iDialog);
    // Closes the dialog and every dialog chained below it, last first; 0 as soon as one refuses.
    int16_t CloseDialogueChain(int32_t iDialog);
    // Takes the entry out of the table and its chain, lowering every index above it; a link that does not
    // fit the table, or a second dialog naming it as its child, is an internal error.
    void UnlinkDialogEntry(int32_t iDialog);
    void DrawDialog(int32_t iDialog);
    // Stacking: lifting a dialog off the screen first lifts the on-screen dialogs above it that overlap it
    // (the top-most first), keeps its pixels and puts its saved background back; putting the lifted
    // dialogs back, lowest first, saves the background under each anew and writes its pixels back.
    void LiftDialog(int32_t iDialog, std::vector<int32_t>& lifted);
    void PutBackDialogs(std::vector<int32_t>& lifted);
    // Around a display-mode or resource change: the top-level dialogs with names under 20 characters and
    // their data, after closing every dialog last first (none when one refuses; those closed stay closed),
    // and opening them again top-level without drawing them (false when one did not open).
    struct SavedDialog
    {
        std::string strName;
        DataArea data;
    };
    std::optional<std::vector<SavedDialog>> SaveAndCloseDialogs();
    bool ReopenDialogs(const std::vector<SavedDialog>& saved);
    // Moves a dialog to the top of the stack, on the screen and in the table, renumbering every link, the
    // focus, the caret owner and the previous pointer target: the new index (0 when not open).
    int32_t BringDialogToTop(int32_t iDialog);
    // Closing by name, all of them, and the focus dialog's chain.
    // Offers "~" and the name to the shell, then closes the open dialog with that record: 1 closed, 0 none
    // open or refused.
    int16_t CloseDialogueByName(const char* pszName);
    // From the last to the first: the number that were open, -1 as soon as one refuses (those closed stay
    // closed).
    int32_t CloseAllDialogs();
    // When a dialog has the focus and the background can take it, closes that dialog's chain and forgets the
    // next dialog position.
    void CloseFocusDialogChain();
    // Drags a dialog by its root rectangle from the press of an event: an outline follows the pointer while
    // the first button is held, Escape puts it back; released elsewhere, the dialog moves there. True when
    // it moved.
    bool MoveDialog(int32_t iDialog, const DialogEvent& press);
    // The passes of the loop: dialogs flagged 0x4 are drawn again on every pass (a floating one, 0x10, saves
    // the view under it anew first); before the loop hands back to the frame, floating dialogs put their
    // backgrounds back, top-down, so that the frame can draw the view.
    void RedrawPassDialogs();
    void RestoreFloatingDialogs();
    // The dialog settings record of the configuration (record type 24): its data hold the dialog colour table
    // at byte 34 and the seven timing values at bytes 75 to 87. What lies beyond a short record keeps its
    // value.
    void ApplyDialogSettings(const uint8_t* pb, uint32_t cb);
    // The engine clipboard: a block of the text and its NUL with 15 more bytes, kind 5 for text.
    std::vector<uint8_t> clipboard;
    int32_t iClipboardKind = 0;
    // Replaces the clipboard by n bytes of text: 1, or 0 when it cannot be held.
    int16_t SetClipboardText(const char* pb, int32_t n);
    // The clipboard's text when it holds text, else null.
    const char* ClipboardText() const;
    // Sends an input event to an item of an open dialog; the handler's result. Transient dialog flags are
    // cleared first.
    int32_t SendInput(int32_t iDialog, int32_t iItem, DialogEvent& event);

    // Colour codes: below 256 a palette index, else the system colour table.
    uint8_t ResolveColour(int32_t iCode) const;

    // The background: the engine view itself, entry 0 of the open dialogs, one type-0 root over the whole
    // screen that is never opened or closed. Item messages may be built for it; the item helpers, which act
    // on open dialogs 1 to n only, leave it alone.
    OpenDialog background;
    OpenDialog* EntryOrBackground(int32_t iDialog);

    // The focus: exactly one item of the open dialogs, or (0, 0) for the background.
    int16_t iFocusDialog = 0;
    int16_t iFocusItem = 0;
    // 0 the pair is the focus; 1 the focus is the background or the pair's dialog lies below the focus
    // dialog in its child chain; 2 the focus dialog's other item; -1 anything else.
    int32_t FocusRelation(int32_t iDialog, int32_t iItem);
    // Moves the focus with the consent of the item that loses it (phase 1 of a focus-change message; any
    // non-zero answer keeps it) and tells the item that gains it (phase 2, the relation seen from its side):
    // 1 moved or already there, 0 refused.
    int16_t SetFocus(int32_t iDialog, int32_t iItem);
    // Moves the focus towards (dialog, item) one step at a time: inside the focus dialog directly, else by
    // asking the focus dialog's root (a focus request of kind iKind) to pass it along the chain, closing
    // each dialog that asks to be closed on the way. 1 when the focus reached the pair, 0 when it stopped,
    // also after ten steps that did not get there.
    int16_t SetFocusChain(int32_t iDialog, int32_t iItem, int32_t iKind);
    // To the focus dialog's parent (the background for a top-level dialog) at the item it remembered; to
    // the focus dialog's child at its first TAB stop, remembering where the focus was. The result of the
    // move.
    int16_t FocusParentDialog();
    int16_t FocusChildDialog();
    // The one text caret's owner, (0, 0) when nobody has it, and the column it sits at (-1 none). An item
    // takes it for the current item only when nobody holds it, and gives it back only when it holds it.
    int16_t iCaretDialog = 0;
    int16_t iCaretItem = 0;
    int32_t iCaretColumn = -1;
    void TakeTextCaret();
    void ReleaseTextCaret();
    // A key the current item does not take goes back to the dialog loop's key routing.
    void ReturnKeyToSystem(const DialogEvent& event);
    TextCaret caret;
    // The caret's look: kind 1 the character ch, kind 0 the system image for the font; ink and paper.
    void SetCaretAppearance(uint8_t uKind, uint8_t ch, int16_t iColourA, int16_t iColourB, int16_t font);
    // Places the caret relative to its owner's top-left corner; a caret without an open owner is an
    // internal error.
    void SetCaretPosition(int16_t x, int16_t y);
    // The previous shown state.
    int16_t HideCaret();
    int16_t ShowCaret();
    // On for its on time, off for its off time, on the engine's clock.
    void BlinkCaret();
    void DrawCaretPhase();
    // The children of the current item in link order, null after the last (or outside an open dialog).
    uint32_t FirstChildItem();
    uint32_t NextChildItem();

    // The top dialog of the chain a dialog belongs to.
    int32_t TopOfChain(int32_t iDialog);

    // Whether a dialog event is for the focus item, moving the focus to the event's target first when the
    // target lets it (a key is always aimed at the focus item's first region). Clicks and double clicks on
    // regions that do not take them count as releases; the event's kind and target are updated.
    int16_t RouteFocusEvent(DialogEvent& event);
    // Whether the event may move the focus to its target: a press, unless the target's flags let a held
    // button (0x10000000) or any event (0x200) move it.
    bool FocusAllowed(const DialogEvent& event);
    // The pointer shape the regions asked for last.
    int16_t iPointerShape = 0;

    // The key flags of one pass of the dialog loop: a key was fetched, the focus item handed it back, the
    // loop is to deliver the same event again; the key states as they were when the key was fetched.
    bool bKeyTaken = false;
    bool bKeyHandedBack = false;
    bool bDeliverAgain = false;
    std::array<uint8_t, 256> abKeySnapshot{};
    // What the dialog chain reports as it routes keys.
    std::string strTrace;
    // A key the focus item handed back: Return to the default item, TAB and shift-TAB along the TAB stops,
    // hot-key letters to the focus dialog's items, and what is left back to the engine's key states when
    // the focus dialog is non-modal. 1 when the key was used and the loop goes round again.
    int16_t RouteKeyEvent(DialogEvent& event);

    // Whether an item of an open dialog can take input: it and every ancestor exist and are neither hidden
    // nor disabled (ancestors: not hidden and not keeping their children out).
    int16_t ItemSelectable(int32_t iDialog, int32_t iItem);
    // The next TAB stop from an item along its TAB links (iDirection 1: next, else previous), or the item
    // itself when there is none.
    int32_t NextTabItem(int32_t iDialog, int32_t iItem, int32_t iDirection);
    // The dialog's first selectable default item (flag 0x8) by item number, -1 when none.
    int32_t FindDefaultItem(int32_t iDialog);

    // Input for the dialog loop, read against the engine's clock.
    DialogInput* pInput = nullptr;
    Clock* pClock = nullptr;
    DialogTiming timing;
    // The owner group stamped into every dialog opened while it is set: the previous group.
    uint8_t SetDialogGroup(uint8_t uGroup);
    // True for indices outside the open dialogs, else whether the dialog belongs to the current group.
    bool DialogInGroup(int32_t iDialog);
    // One dialog event from the keyboard and the pointer: a waiting key, a press, click, double click or
    // release, an auto-repeat, a move, or the pointer leaving or entering a region (kind 1: nothing new;
    // 0: the dialog concerned is outside the current group).
    DialogEvent PollDialogEvent();
    // Opens the named dialog (user resources first) over the focus dialog and runs the dialog loop until
    // an item answers: the answer, 0x58000002 when the dialog cannot open or the shell closes the loop, -1
    // when the loop returned without one (outside a frame, or a non-modal dialog after one event). An
    // empty or null name opens nothing and runs one pass over the open dialogs.
    int32_t OpenDialogue(const char* pszName);
    // OpenDialogue with the dialog's data-bound fields reading and writing the area given; the area bound
    // before is bound again afterwards.
    int32_t OpenDialogueOver(const char* pszName, DataArea data);
    // Whether OpenDialogue may loop here (clear: the dialog stays open for the frame's own passes).
    bool bInFrame = true;
    // The shell's messages, pumped once a pass; false ends the loop as a cancel.
    std::function<bool()> pumpMessages;
    // The key code and the held buttons of the last event the loop polled.
    uint8_t uLastEventKey = 0;
    int16_t iLastEventButtons = 0;
    // The time a pass with nothing new waits on the clock before polling again.
    uint32_t uIdleMs = 10;
    // The next OpenDialogue opens its dialog as a child of the focus dialog.
    void OpenNextAsChild() { m_bOpenNextAsChild = true; }
    // Delivers an event to the focus item: 1 nothing more, 2 the loop repeats, 3 the focus item activates.
    int32_t DeliverFocusEvent(DialogEvent& event);
    // The region under a position: the top-most dialog whose root contains it, its items' children first.
    void HitTest(PointerRecord& pointer);

    // The alert box and the engine menu.
    int32_t ShowAlert(const char* pszMessage, int32_t iCaptionType, int32_t iKind);
    bool AlertShowing() const { return m_bAlertShowing; }
    // A program's alert box with button set iType (0..6; others show one OK): 1 for OK, Save or Remap, 0 for
    // Cancel, -1 for Continue, Discard or Leave; -1 at once while another alert is up.
    int32_t ShowProgramAlert(const char* pszMessage, int32_t iType);
    // A program's resource dialog: opened in owner group 1 over the data given (its bytes stay the
    // program's; none keeps the current data area), with the previous data area and group restored after.
    // The answer, or 0x58000002 when no dialog has the name.
    int32_t OpenProgramDialog(const char* pszName, const DataArea* pData);
    void DiscardInputMessages();
    int32_t RouteDialogToShell(const char* pszName, int32_t* piAnswer);
    void ForgetEngineMenu() { m_strEngineMenu = "UNKNOWN"; }
    int32_t ShowEngineMenu(const std::string& strName);
    void FillMenuBarSlots(const ResourceBlock& block, uint32_t dialog, int32_t& iSlot);
    const std::string& EngineMenuName() const { return m_strEngineMenu; }

private:
    DataArea DataFor() const;
    bool HitItem(OpenDialog& entry, int32_t n, PointerRecord& pointer, size_t& cSteps);
    uint8_t m_uGroup = 0;
    bool m_bOpenNextAsChild = false;
    // Activates an item of an open dialog: opens the dialog it names, or answers; true when the loop ends.
    bool ActivateItem(int32_t iDialog, int32_t iItem, int32_t& iAnswer);
    // Links a newly opened dialog below a parent that has no child yet, remembering the parent's focus item
    // when the parent holds the focus.
    void LinkChildDialog(int32_t iParent, int32_t iDialog);
    // Opens a dialog record found by name below a parent (0: top-level) and draws it: its index, 0 when it
    // did not open; with the traces of both.
    int32_t OpenNamedRecord(const ItemRef& ref, const std::string& strName, int32_t iParent, DataArea data);
    // Opens a dialog named by an activated item (flag 0x8000000 as its child, 0x2 in its place): true when
    // the item asked for it, whether or not it opened.
    bool OpenDialogOfItem(int32_t iDialog, uint32_t item);
    PointerRecord m_pointer, m_press, m_lastClick;
    struct RepeatRecord
    {
        int16_t iButtons = 0, iDialog = -1, iItem = 0, iRegion = 0;
        uint32_t uTime = 0;
        int32_t cRepeats = 0;
    } m_repeat;
    int32_t ItemDataOffset(const ResourceBlock& block, uint32_t item) const;
    int32_t m_cSends = 0;
    // Where the walk of the current item's children stands: the item number given last and the steps taken.
    int32_t m_iChildWalk = -1;
    size_t m_cChildSteps = 0;
    uint32_t ChildWalkItem(int32_t n);
    int32_t m_cLayoutDepth = 0;
    int32_t m_cDrawDepth = 0;
    bool m_bAlertShowing = false;
    bool m_bLabelsLoaded = false;
    std::array<std::string, 7> m_astrLabels;
    std::string m_strEngineMenu = "UNKNOWN";
    std::string m_strRemembered;
};

// The program's own strings by number (alert labels and captions, the system's message texts).
const char* SystemString(int32_t iNumber);

// Installs the handlers of the root, frame, button, toggle, switch panel and page tab types.
void InstallBasicItemHandlers(DialogSystem& system);

} // namespace Quillomere
