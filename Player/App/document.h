// The player's one document: the world the engine has open. Opening it loads the world into the running
// engine; its title is the world file's long name.
#pragma once

#include <string>

namespace Quillomere
{

class CWinZEMApp;

inline constexpr size_t kDocumentPathChars = 256;

class CWinZEMDoc
{
public:
    explicit CWinZEMDoc(CWinZEMApp& app) : m_app(app) {}

    bool OnNewDocument();
    // Remembers the path (up to 256 characters) and loads the world.
    bool OnOpenDocument(const std::string& strPath);
    // The document's path name; added to the recent files when asked.
    void SetPathName(const std::string& strPath, bool fAddToRecent);
    const std::string& PathName() const { return m_strPathName; }
    void SetTitle(const std::string& strTitle);
    const std::string& Title() const { return m_strTitle; }
    // The title becomes the long name of the file the engine path names, or "Untitled".
    void SetTitleFromPath(const std::string& strEnginePath);
    bool IsModified() const { return m_fModified; }
    void SetModifiedFlag(bool fModified) { m_fModified = fModified; }
    const std::string& RememberedPath() const { return m_strRemembered; }

private:
    // The load sequence of a document file.
    void Load();

    CWinZEMApp& m_app;
    std::string m_strPathName;
    std::string m_strTitle;
    std::string m_strRemembered;
    bool m_fModified = false;
};

} // namespace Quillomere
