// The frame's own common dialogs, built as shell dialogs so that they are drawn and driven on the frame
// layer's pop-ups like the others: a message box with the buttons of its style, and a file dialog over one
// folder at a time.
#pragma once

#include "ShellDialogs/dialogbases.h"

#include "Controls/frameui.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quillomere
{

// The message box's answer (IDOK, IDCANCEL, IDYES, IDNO). Enter presses the focused button (the first one
// when none has the focus); Escape, closing it or the input running out answers Cancel, or No when there is
// no Cancel button, or OK when OK is the only one.
int32_t RunMessageBoxDialog(CvxControlHost& host, const std::string& strText, const std::string& strCaption,
                            uint32_t uType);

// What a file dialog asks for.
struct SvxFileRequest
{
    std::string strCaption;
    // The folder listed first.
    std::string strFolder;
    // A name offered in the name field: only its last component is used, so that a name given by a world
    // never points the answer outside the folder the user is looking at.
    std::string strDefaultName;
    // The extensions listed (lower case, without the dot); empty: every file.
    std::vector<std::string> aExtensions;
    // Given to a typed name that has no extension (without the dot).
    std::string strDefaultExt;
    // A save request may name a file that does not exist yet; an open request needs an existing file.
    bool fSave = false;
};

// The extensions of a filter of description|pattern pairs ("Device information files|*.inf||").
std::vector<std::string> ExtensionsOfFilter(std::string_view strFilter);

// Runs the file dialog: the path the user chose, none when cancelled.
std::optional<std::string> RunFileDialog(CvxControlHost& host, const SvxFileRequest& request);

// Control ids of the file dialog, for the tests' side.
namespace FileDialogItem
{
inline constexpr uint16_t kFolder = 1088;
inline constexpr uint16_t kList = 1120;
inline constexpr uint16_t kName = 1152;
} // namespace FileDialogItem

} // namespace Quillomere
