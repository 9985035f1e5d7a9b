// The document: its path and title, and the load of a world into the running engine.
#include "App/document.h"

#include "App/app.h"
#include "App/mainframe.h"
#include "App/view.h"

#include "Engine/files.h"
#include "Shell/enginelinks.h"
#include "Shell/enginepaths.h"

#include <cctype>

namespace Quillomere
{

bool CWinZEMDoc::OnNewDocument()
{
    m_strPathName.clear();
    m_strTitle = kUntitled;
    m_fModified = false;
    return true;
}

bool CWinZEMDoc::OnOpenDocument(const std::string& strPath)
{
    m_strRemembered = strPath.substr(0, kDocumentPathChars);
    Load();
    return true;
}

void CWinZEMDoc::SetPathName(const std::string& strPath, bool fAddToRecent)
{
    m_strPathName = strPath;
    if (fAddToRecent)
        m_app.AddRecentFile(strPath);
}

void CWinZEMDoc::SetTitle(const std::string& strTitle)
{
    m_strTitle = strTitle;
}

void CWinZEMDoc::SetTitleFromPath(const std::string& strEnginePath)
{
    char sz[kEnginePathBytes];
    if (ResolveFilePath(strEnginePath.c_str(), sz, sizeof sz))
    {
        std::string strLong = sz;
        // A folder's path may end in its separator: the name is the last one before it.
        while (strLong.size() > 1 && (strLong.back() == '/' || strLong.back() == '\\'))
            strLong.pop_back();
        const size_t i = strLong.find_last_of("\\/");
        m_strTitle = i == std::string::npos ? strLong : strLong.substr(i + 1);
    }
    else
        m_strTitle = kUntitled;
}

void CWinZEMDoc::Load()
{
    CWinZEMApp& app = m_app;
    // 1: no view pressed while the world loads.
    app.Frame().UpdateViewBarButtons(-1);
    // 2: loading; the engine's control table goes with the world it came from.
    app.fLoading = true;
    EngineState& state = app.Engine().State();
    state.input.controlTable = kNullAddr;
    app.WorldPath().clear();
    // 3: the engine's pre-selected name, and the display flags from before.
    std::string strUpper = m_strRemembered;
    for (char& c : strUpper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    app.strPreselectedFile = strUpper;
    const uint32_t uFlagsBefore = app.uDisplayFlags;
    // 4: the world; the engine reports what fails.
    const std::optional<std::string> strFound = FindPathIgnoringCase(m_strRemembered);
    const int32_t r = app.Engine().Open(strFound ? *strFound : m_strRemembered);
    if (r != 0)
        app.Ui().MessageBox(app.Engine().Error(), kApplicationTitle, MB_OK);
    else
        app.Engine().StartUp();
    // 5: interlace stays on.
    if (uFlagsBefore & kDisplayInterlace)
        app.uDisplayFlags |= kDisplayInterlace;
    // 6: the palette set goes back to its first.
    app.fLoading = false;
    state.views.iPalette = -1;
    if (r == 0)
    {
        SetPathName(m_strRemembered, true);
        SetTitleFromPath(m_strRemembered);
        app.Frame().UpdateTitle();
    }
    // 7: the view takes its size again.
    app.View().OnUpdate();
}

} // namespace Quillomere
