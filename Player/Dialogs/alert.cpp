// The alert box, the hand-over of dialog names to the shell's own dialogs, and the engine menu.
#include "Dialogs/dialogsystem.h"

#include "Dialogs/systemtexts.h"
#include "Engine/shellservices.h"

#include <cstring>

namespace Quillomere
{

// Searches the table from the start and gives null for an unknown number. Callers here pass the
// result through Bounded, which turns null into an empty string.
const char* SystemString(int32_t iNumber)
{
    for (const SystemText& text : SystemTexts())
        if (text.iNumber == iNumber)
            return text.psz;
    return nullptr;
}

int32_t ScriptedAlertPresenter::NextCommand(const AlertBox& box)
{
    // Records the box once per command asked for, not once per box, so a box that ignores a
    // command appears again.
    shown.push_back(box);
    if (m_iNext < script.size())
        return script[m_iNext++];
    // Out of script: Escape first, then the first button the box shows, so that no box stays open.
    if (m_cAfterScript++ % 2 == 0)
        return 2;
    for (int32_t iAnswer : box.aiAnswers)
        if (iAnswer != -1)
            return iAnswer & 0xFFFF;
    return 2;
}

namespace
{
constexpr int32_t kLabelOk = 0, kLabelCancel = 1, kLabelContinue = 2, kLabelSave = 3, kLabelDiscard = 4,
                  kLabelRemap = 5, kLabelLeave = 6;
// Ends a box whose presenter keeps sending commands that no shown button has. The answer set
// before the loop then stands.
constexpr uint32_t kMaxCommandsPerAlert = 1000;

std::string Bounded(const char* psz, size_t cMax)
{
    std::string str = psz ? psz : "";
    if (str.size() > cMax)
        str.resize(cMax);
    return str;
}
} // namespace

// Builds the box for the kind, then asks the presenter for commands until one belongs to a button.
// An alert raised while another is showing returns cancel at once, and so does a missing
// presenter.
int32_t DialogSystem::ShowAlert(const char* pszMessage, int32_t iCaptionType, int32_t iKind)
{
    if (m_bAlertShowing)
        return kAnswerCancel;
    m_bAlertShowing = true;
    if (!m_bLabelsLoaded)
    {
        // The seven labels have consecutive numbers, 61526 to 61532, in the order of the kLabel
        // constants. They are looked up once and then kept.
        for (int32_t i = 0; i < 7; ++i)
            m_astrLabels[i] = Bounded(SystemString(61526 + i), 32);
        m_bLabelsLoaded = true;
    }
    // Only keys with a nonzero state become 4, which counts as released; DiscardInputMessages sets
    // them all.
    for (uint8_t& b : abKeyState)
        if (b)
            b = 4;
    AlertBox box;
    box.iKind = iKind;
    box.strCaption = iCaptionType == 1 || iCaptionType == 2 ? Bounded(SystemString(57344), 256)
                                                            : Bounded(SystemString(61452), 64);
    // Slots are counted from 1 here and from 0 in the box's arrays.
    auto set = [&](int32_t iButton, int32_t iLabel, int32_t iAnswer)
    {
        box.astrLabels[iButton - 1] = m_astrLabels[iLabel];
        box.aiAnswers[iButton - 1] = iAnswer;
    };
    switch (iKind)
    {
    case 2:
        set(2, kLabelCancel, kAnswerCancel);
        break;
    case 3:
    case 4:
        set(4, kLabelOk, kAnswerFirst);
        set(5, kLabelCancel, kAnswerCancel);
        break;
    case 5:
        set(1, kLabelOk, kAnswerFirst);
        set(2, kLabelContinue, kAnswerMiddle);
        set(3, kLabelCancel, kAnswerCancel);
        break;
    case 6:
        set(1, kLabelSave, kAnswerFirst);
        set(2, kLabelDiscard, kAnswerMiddle);
        set(3, kLabelCancel, kAnswerCancel);
        break;
    case 7:
        set(1, kLabelRemap, kAnswerFirst);
        set(2, kLabelLeave, kAnswerMiddle);
        set(3, kLabelCancel, kAnswerCancel);
        break;
    default:
        set(2, kLabelOk, kAnswerFirst);
        break;
    }
    box.strMessage = pszMessage ? pszMessage : "Bad String";

    // The dialog procedure: a command ends the box only with the answer of a shown button.
    int32_t iAnswer = kAnswerCancel;
    for (uint32_t c = 0; pAlerts && c < kMaxCommandsPerAlert; ++c)
    {
        int32_t iId = pAlerts->NextCommand(box);
        // Command 2 is Escape or cancel. Kind 1 has only an OK button, so there it counts as OK.
        // Any other number becomes an answer by adding 0x58000000, so 1 gives 0x58000001.
        int32_t iCandidate =
            iId == 2 ? (iKind == 1 ? kAnswerFirst : kAnswerCancel) : 0x58000000 + (iId & 0xFFFF);
        bool bShown = false;
        for (int32_t a : box.aiAnswers)
            bShown = bShown || a == iCandidate;
        if (bShown)
        {
            iAnswer = iCandidate;
            break;
        }
    }
    // Has to be cleared on the way out, or every later alert would be refused.
    m_bAlertShowing = false;
    return iAnswer;
}

// Returns 1 for the first choice, 0 for cancel and -1 for the middle one. It also returns -1 while
// another alert is showing.
int32_t DialogSystem::ShowProgramAlert(const char* pszMessage, int32_t iType)
{
    if (m_bAlertShowing)
        return -1;
    if (iType < 0 || iType > 6)
        iType = 0;
    // The buttons' codes: 1 the first choice, 2 cancel, 3 the middle choice; slots 1..3 make a row of
    // three, 4 and 5 a row of two.
    struct Button
    {
        int32_t iSlot;
        const char* pszLabel;
        int32_t iCode;
    };
    // Rows with fewer than three buttons are filled up with zeros, and slot 0 marks such an entry
    // to be skipped.
    static constexpr Button kSets[7][3] = {
        {{2, "&OK", 1}},
        {{2, "&Cancel", 2}},
        {{4, "&OK", 1}, {5, "&Cancel", 2}},
        {{4, "&OK", 1}, {5, "&Cancel", 2}},
        {{1, "&OK", 1}, {2, "Continue", 3}, {3, "&Cancel", 2}},
        {{1, "&Save", 1}, {2, "&Discard", 3}, {3, "&Cancel", 2}},
        {{1, "&Remap", 1}, {2, "&Leave", 3}, {3, "&Cancel", 2}},
    };
    AlertBox box;
    box.strCaption = "Quillomere Tembrax";
    box.strMessage = pszMessage ? pszMessage : Bounded(SystemString(0), 256);
    for (const Button& b : kSets[iType])
        if (b.iSlot > 0)
        {
            box.astrLabels[size_t(b.iSlot - 1)] = b.pszLabel;
            box.aiAnswers[size_t(b.iSlot - 1)] = b.iCode;
        }
    m_bAlertShowing = true;
    // No box can be shown: the answer of a box that could not be created.
    int32_t iCode = 1;
    for (uint32_t c = 0; pAlerts && c < kMaxCommandsPerAlert; ++c)
    {
        int32_t iCommand = pAlerts->NextCommand(box);
        // Escape and the close box send cancel, which the single-OK box takes as OK.
        if (iCommand == 2 && iType == 0)
            iCommand = 1;
        bool bShown = false;
        for (int32_t a : box.aiAnswers)
            bShown = bShown || a == iCommand;
        if (bShown)
        {
            iCode = iCommand;
            break;
        }
    }
    m_bAlertShowing = false;
    // For example, Discard in set 5 has code 3 and returns -1.
    return iCode == 2 ? 0 : iCode == 3 ? -1 : 1;
}

// Swaps the data area for the length of the dialog, so a dialog opened from within another gives
// the outer one its data back.
int32_t DialogSystem::OpenDialogueOver(const char* pszName, DataArea data)
{
    const DataArea saved = currentData;
    currentData = data;
    const int32_t iAnswer = OpenDialogue(pszName);
    currentData = saved;
    return iAnswer;
}

int32_t DialogSystem::OpenProgramDialog(const char* pszName, const DataArea* pData)
{
    // Both the search for the name and the opening depend on the group, so group 1 stays set until
    // the dialog has ended. An unknown name returns cancel.
    const uint8_t uGroup = SetDialogGroup(1);
    int32_t iAnswer = kAnswerCancel;
    if (pszName && FindDialogByName(pszName))
        iAnswer = OpenDialogueOver(pszName, pData && pData->pb ? *pData : currentData);
    SetDialogGroup(uGroup);
    return iAnswer;
}

void DialogSystem::DiscardInputMessages()
{
    // The headless engine has no pending window messages; keys held count as released.
    abKeyState.fill(4);
}

// Returns 1 when the shell has dealt with the dialog. A null name asks again about the dialog
// remembered from an earlier call.
int32_t DialogSystem::RouteDialogToShell(const char* pszName, int32_t* piAnswer)
{
    if (!pShell)
        return 0;
    std::string strName;
    if (!pszName)
    {
        if (!pShell->iShellDialogActive)
        {
            // The dialog has closed since: its answer is delivered once and cleared, so the next
            // such call returns 0.
            if (pShell->iShellDialogAnswer)
            {
                if (piAnswer)
                    *piAnswer = pShell->iShellDialogAnswer;
                pShell->iShellDialogAnswer = 0;
                return 1;
            }
            return 0;
        }
        strName = m_strRemembered;
    }
    else
    {
        m_strRemembered.clear();
        strName = pszName;
    }
    // Taken before the shell is called, because the calls below may change the flag and the end of
    // the method compares the two states.
    bool bWasShowing = pShell->iShellDialogActive;
    if (!bWasShowing && !(uEngineStateFlags & 1))
        DiscardInputMessages();
    static const char* const kShellDialogs[] = {"MENU_W_MAIN", "MENU_S_MAIN",  "MENU_N_MAIN",
                                                "MENU_P_MAIN", "MENU_K_MAIN",  "MENU_E_MAIN",
                                                "MENU_L_MAIN", "EDIT_D_SBALL", "EDIT_PICKLIST"};
    int32_t iResult = 0;
    int32_t iFound = -1;
    for (int32_t i = 0; i < 9; ++i)
        if (strName == kShellDialogs[i])
            iFound = i;
    if (iFound >= 0)
    {
        // The index follows the table: 0 to 6 are menu bars, 7 the device settings and 8 the pick
        // list.
        if (iFound < 7)
            pShell->ShowShellMenuBar(strName);
        else if (iFound == 7)
            pShell->ShowDeviceSettingsDialog(strName);
        else
            pShell->ShowPickListDialog(strName);
        if (!pShell->iShellDialogActive)
            DiscardInputMessages();
        if (piAnswer)
            *piAnswer = pShell->iShellDialogAnswer;
        pShell->iShellDialogAnswer = 0;
        iResult = 1;
    }
    else
    {
        int32_t iAnswer = 0;
        iResult = pShell->FindShellDialog(strName, iAnswer);
        if (piAnswer && iResult)
            *piAnswer = iAnswer;
    }
    // Remembers a name only if this call opened the dialog and it is still up, for later calls
    // without a name.
    if (!bWasShowing && pShell->iShellDialogActive)
        m_strRemembered = strName;
    return iResult;
}

int32_t DialogSystem::ShowEngineMenu(const std::string& strName)
{
    // The menu already shown is not filled again. The name is stored only once its dialog is
    // found, so an unknown one leaves the present menu alone.
    if (strName == m_strEngineMenu)
        return 0;
    ItemRef dialog = FindDialogByName(strName);
    if (!dialog)
        return 0;
    m_strEngineMenu = strName.substr(0, 255);
    // Clears all eight slots first, as a shorter menu would otherwise keep labels of the previous
    // one.
    if (pShell)
        for (int32_t i = 0; i < 8; ++i)
            pShell->SetMenuBarSlotText(i, "NONE");
    int32_t iSlot = 0;
    FillMenuBarSlots(*dialog.pBlock, dialog.item, iSlot);
    return 0;
}

void DialogSystem::FillMenuBarSlots(const ResourceBlock& block, uint32_t dialog, int32_t& iSlot)
{
    int16_t iSavedContext = iContextDialog;
    iContextDialog = -1;
    // Walks the records from the dialog's own up to the next root record, a negative type or the
    // end of the block. The first record is exempt from the root test, or the walk would stop at
    // once.
    for (uint32_t at = dialog; at < block.Size() && block.RecordFits(at);)
    {
        if (block.ItemType(at) < 0 ||
            (at != dialog && (static_cast<uint32_t>(GetItemField(block, at, 5)) & ItemFlag::kRoot)))
            break;
        if (block.ItemType(at) == 6)
        {
            const char* psz = GetItemString(block, at, 9);
            std::string strLabel;
            // Reads at most 32 characters. Carriage returns and slashes become spaces and a run of
            // spaces shrinks to one, so "Save//Game" gives "Save Game".
            for (size_t i = 0; psz && psz[i] && i < 32; ++i)
            {
                char ch = psz[i] == '\r' || psz[i] == '/' ? ' ' : psz[i];
                if (ch == ' ' && !strLabel.empty() && strLabel.back() == ' ')
                    continue;
                strLabel += ch;
            }
            if (iSlot < 8 && pShell)
                pShell->SetMenuBarSlotText(iSlot, strLabel);
            // Counts on past the eighth item, though only the first eight are shown.
            ++iSlot;
        }
        at += block.RecordSize(at);
    }
    iContextDialog = iSavedContext;
}

} // namespace Quillomere
