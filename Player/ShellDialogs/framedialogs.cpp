// The frame's message box and file dialog as shell dialogs with templates made for each call.
#include "ShellDialogs/framedialogs.h"

#include "ShellDialogs/painter.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Quillomere
{

namespace
{

using K = EvxControlKind;

constexpr int32_t kMargin = 12;
constexpr int32_t kButtonGap = 8;
// Longer lines are broken at a space before this many characters (or cut there), and a box shows at most
// this many lines, so that no text can make the box larger than a screen.
constexpr size_t kMaxLineChars = 64;
constexpr size_t kMaxLines = 40;
// Where the common dialogs open.
constexpr SvxPoint kOrigin{160, 120};

// A template made at run time, with the texts its views point into; it lives as long as its dialog.
struct SvxOwnedTemplate
{
    std::vector<std::string> aTexts;
    std::vector<SvxControlTemplate> aControls;
    SvxShellDialogTemplate tmpl{};

    void Add(K eKind, uint16_t wId, std::string strText, SvxRect rc)
    {
        aTexts.push_back(std::move(strText));
        aControls.push_back({eKind, wId, {}, rc});
    }
    // The views are taken once every text is in place (the vector no longer moves).
    const SvxShellDialogTemplate& Finish(uint16_t wId, std::string strCaption, SvxSize size)
    {
        aTexts.push_back(std::move(strCaption));
        for (size_t i = 0; i < aControls.size(); ++i)
            aControls[i].strText = aTexts[i];
        tmpl = {
            wId, aTexts.back(), {kOrigin.x, kOrigin.y, kOrigin.x + size.cx, kOrigin.y + size.cy}, aControls};
        return tmpl;
    }
};

// The text broken into the lines shown, "&" doubled so that it is shown and not taken for a mnemonic.
std::vector<std::string> ShownLines(const std::string& strText)
{
    std::vector<std::string> aLines;
    std::string strLine;
    auto fnFlush = [&]
    {
        aLines.push_back(std::move(strLine));
        strLine.clear();
    };
    for (size_t i = 0; i < strText.size() && aLines.size() < kMaxLines; ++i)
    {
        const char c = strText[i];
        if (c == '\r' || c == '\n')
        {
            if (c == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n')
                ++i;
            fnFlush();
            continue;
        }
        strLine += c == '\t' ? ' ' : c;
        if (strLine.size() >= kMaxLineChars)
        {
            const size_t iSpace = strLine.rfind(' ');
            std::string strRest;
            if (iSpace != std::string::npos && iSpace > 0)
            {
                strRest = strLine.substr(iSpace + 1);
                strLine.resize(iSpace);
            }
            fnFlush();
            strLine = std::move(strRest);
        }
    }
    if (!strLine.empty() || aLines.empty())
        fnFlush();
    if (aLines.size() > kMaxLines)
        aLines.resize(kMaxLines);
    for (std::string& str : aLines)
    {
        std::string strShown;
        for (char c : str)
            strShown += c == '&' ? std::string("&&") : std::string(1, c);
        str = std::move(strShown);
    }
    return aLines;
}

struct SvxBoxButton
{
    int32_t iAnswer;
    const char* pszText;
};

std::vector<SvxBoxButton> ButtonsOf(uint32_t uType)
{
    switch (uType & 0xF)
    {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    default:
        return {{IDOK, "OK"}};
    }
}

bool HasButton(const std::vector<SvxBoxButton>& aButtons, int32_t iAnswer)
{
    return std::any_of(aButtons.begin(), aButtons.end(),
                       [iAnswer](const SvxBoxButton& b) { return b.iAnswer == iAnswer; });
}

// What leaving the box answers (Escape, closing it, or the end of the input): Cancel, else No, else OK.
int32_t EscapeAnswer(const std::vector<SvxBoxButton>& aButtons)
{
    return HasButton(aButtons, IDCANCEL) ? IDCANCEL : HasButton(aButtons, IDNO) ? IDNO : IDOK;
}

// The buttons live with the template, made before the dialog that is built from them.
struct SvxBoxParts : SvxOwnedTemplate
{
    std::vector<SvxBoxButton> aButtons;
};

class CvxMessageBoxDialog : private SvxBoxParts, public CvxShellDialog
{
public:
    CvxMessageBoxDialog(CvxControlHost& host, const std::string& strText, const std::string& strCaption,
                        uint32_t uType)
        : CvxShellDialog(host, Build(static_cast<SvxBoxParts&>(*this), strText, strCaption, uType), nullptr)
    {
    }

protected:
    bool OnInitDialog() override
    {
        GiveFocus(uint16_t(aButtons.front().iAnswer));
        return true;
    }
    void OnCommand(uint16_t wId) override
    {
        auto fnHas = [this](int32_t i) { return HasButton(aButtons, i); };
        // The runner turns Enter into OK and Escape (or the end of the input) into Cancel.
        if (wId == IDOK && !fnHas(IDOK))
            wId = uint16_t(fnHas(Focus()) ? Focus() : aButtons.front().iAnswer);
        else if (wId == IDOK && fnHas(Focus()))
            wId = Focus();
        else if (wId == IDCANCEL)
            wId = uint16_t(EscapeAnswer(aButtons));
        if (fnHas(wId))
            EndDialog(wId);
    }

private:
    // Made before the dialog exists: it works on its parts only.
    static const SvxShellDialogTemplate& Build(SvxBoxParts& parts, const std::string& strText,
                                               const std::string& strCaption, uint32_t uType)
    {
        std::vector<SvxBoxButton>& aButtons = parts.aButtons;
        aButtons = ButtonsOf(uType);
        const std::vector<std::string> aLines = ShownLines(strText);
        std::string strShown;
        size_t cChars = 0;
        for (const std::string& str : aLines)
        {
            if (!strShown.empty())
                strShown += '\n';
            strShown += str;
            cChars = std::max(cChars, str.size() - size_t(std::count(str.begin(), str.end(), '&')) / 2);
        }
        const int32_t cButtons = int32_t(aButtons.size());
        const int32_t cxButtons = cButtons * kButtonWidth + (cButtons - 1) * kButtonGap;
        const int32_t cxText = int32_t(cChars) * kTextCellWidth;
        const int32_t cx = std::max(cxText, cxButtons) + 2 * kMargin;
        const int32_t cyText = int32_t(aLines.size()) * kTextLineHeight;
        parts.Add(K::Static, kNoControlId, std::move(strShown),
                  {kMargin, kMargin, kMargin + cxText, kMargin + cyText});
        const int32_t yButtons = kMargin + cyText + kMargin;
        int32_t x = (cx - cxButtons) / 2;
        for (const SvxBoxButton& b : aButtons)
        {
            parts.Add(K::Button, uint16_t(b.iAnswer), b.pszText,
                      {x, yButtons, x + kButtonWidth, yButtons + kButtonHeight});
            x += kButtonWidth + kButtonGap;
        }
        return parts.Finish(0, strCaption, {cx, yButtons + kButtonHeight + kMargin});
    }
};

// File dialog.

namespace fs = std::filesystem;

// A folder listing is cut here: the dialog never holds an unbounded list.
constexpr size_t kMaxEntries = 4096;
constexpr uint32_t kFolderLine = 1;
constexpr uint32_t kFileLine = 0;

std::string LowerExtension(const fs::path& path)
{
    std::string str = path.extension().string();
    if (!str.empty())
        str.erase(0, 1);
    std::transform(str.begin(), str.end(), str.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return str;
}

// The last component of a name, or nothing when it is no plain name.
std::string PlainName(const std::string& str)
{
    const std::string strName = fs::path(str).filename().string();
    return strName == "." || strName == ".." ? std::string() : strName;
}

class CvxFileDialog : private SvxOwnedTemplate, public CvxShellDialog
{
public:
    CvxFileDialog(CvxControlHost& host, const SvxFileRequest& request)
        : CvxShellDialog(host, Build(static_cast<SvxOwnedTemplate&>(*this), request), nullptr),
          m_request(request)
    {
        std::error_code ec;
        fs::path folder = request.strFolder.empty() ? fs::current_path(ec) : fs::path(request.strFolder);
        m_folder = fs::weakly_canonical(folder, ec);
        if (ec)
            m_folder = folder;
    }
    const std::optional<std::string>& Chosen() const noexcept { return m_chosen; }

protected:
    bool OnInitDialog() override
    {
        Item(FileDialogItem::kName)->SetText(PlainName(m_request.strDefaultName));
        List();
        GiveFocus(FileDialogItem::kName);
        return true;
    }
    void OnDoubleClick(uint16_t wId) override
    {
        if (wId == FileDialogItem::kList)
            OnOK();
    }
    void OnOK() override
    {
        CvxDialogControl* pName = Item(FileDialogItem::kName);
        std::string strName = pName->Text();
        if (strName.empty())
        {
            // The list's current line: a folder is entered, a file taken.
            const CvxDialogControl* pList = Item(FileDialogItem::kList);
            const int32_t i = pList->Current();
            if (i < 0 || size_t(i) >= m_aEntries.size())
                return;
            const SvxEntry& entry = m_aEntries[size_t(i)];
            if (entry.fFolder)
            {
                Enter(entry.path);
                return;
            }
            strName = entry.path.filename().string();
        }
        // What the user typed is taken against the folder shown (an absolute path as it is).
        fs::path path = m_folder / fs::path(strName);
        std::error_code ec;
        if (fs::is_directory(path, ec))
        {
            pName->SetText({});
            Enter(path);
            return;
        }
        if (!path.has_extension() && !m_request.strDefaultExt.empty())
            path += "." + m_request.strDefaultExt;
        if (!m_request.fSave && !fs::is_regular_file(path, ec))
            return;
        if (m_request.fSave && !fs::is_directory(path.parent_path(), ec))
            return;
        m_chosen = path.lexically_normal().string();
        EndDialog(IDOK);
    }

private:
    struct SvxEntry
    {
        fs::path path;
        bool fFolder = false;
    };

    static const SvxShellDialogTemplate& Build(SvxOwnedTemplate& parts, const SvxFileRequest& request)
    {
        parts.Add(K::Static, FileDialogItem::kFolder, {}, {8, 8, 312, 22});
        parts.Add(K::ListBox, FileDialogItem::kList, {}, {8, 26, 312, 186});
        parts.Add(K::Static, kNoControlId, "File &name:", {8, 196, 80, 212});
        parts.Add(K::Edit, FileDialogItem::kName, {}, {84, 194, 312, 214});
        parts.Add(K::Button, IDOK, request.fSave ? "&Save" : "&Open", {160, 222, 232, 244});
        parts.Add(K::Button, IDCANCEL, "Cancel", {240, 222, 312, 244});
        return parts.Finish(0, request.strCaption, {320, 252});
    }

    void Enter(const fs::path& folder)
    {
        std::error_code ec;
        const fs::path canonical = fs::weakly_canonical(folder, ec);
        m_folder = ec ? folder : canonical;
        List();
    }

    // Lists the folder: its parent, its folders, then its files of the extensions asked for, each group
    // in name order.
    void List()
    {
        m_aEntries.clear();
        if (m_folder.has_parent_path() && m_folder != m_folder.root_path())
            m_aEntries.push_back({m_folder.parent_path(), true});
        std::vector<SvxEntry> aFolders, aFiles;
        std::error_code ec;
        for (fs::directory_iterator it(m_folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end && aFolders.size() + aFiles.size() < kMaxEntries; it.increment(ec))
        {
            std::error_code ecEntry;
            if (it->is_directory(ecEntry))
                aFolders.push_back({it->path(), true});
            else if (it->is_regular_file(ecEntry) &&
                     (m_request.aExtensions.empty() ||
                      std::find(m_request.aExtensions.begin(), m_request.aExtensions.end(),
                                LowerExtension(it->path())) != m_request.aExtensions.end()))
                aFiles.push_back({it->path(), false});
        }
        auto fnByName = [](const SvxEntry& a, const SvxEntry& b)
        { return a.path.filename() < b.path.filename(); };
        std::sort(aFolders.begin(), aFolders.end(), fnByName);
        std::sort(aFiles.begin(), aFiles.end(), fnByName);
        m_aEntries.insert(m_aEntries.end(), aFolders.begin(), aFolders.end());
        m_aEntries.insert(m_aEntries.end(), aFiles.begin(), aFiles.end());

        CvxDialogControl* pList = Item(FileDialogItem::kList);
        pList->Lines().clear();
        for (size_t i = 0; i < m_aEntries.size(); ++i)
        {
            const SvxEntry& e = m_aEntries[i];
            const std::string strName =
                i == 0 && e.path == m_folder.parent_path() ? ".." : e.path.filename().string();
            pList->AddLine(e.fFolder ? "[" + strName + "]" : strName, e.fFolder ? kFolderLine : kFileLine);
        }
        pList->SetCurrent(-1);
        Item(FileDialogItem::kFolder)->SetText(m_folder.string());
    }

    const SvxFileRequest& m_request;
    fs::path m_folder;
    std::vector<SvxEntry> m_aEntries;
    std::optional<std::string> m_chosen;
};

} // namespace

int32_t RunMessageBoxDialog(CvxControlHost& host, const std::string& strText, const std::string& strCaption,
                            uint32_t uType)
{
    CvxMessageBoxDialog dialog(host, strText, strCaption, uType);
    const int32_t iAnswer = dialog.DoModal();
    // A box the user left without answering (closed, or no input came) answers as Escape does.
    const std::vector<SvxBoxButton> aButtons = ButtonsOf(uType);
    return HasButton(aButtons, iAnswer) ? iAnswer : EscapeAnswer(aButtons);
}

std::vector<std::string> ExtensionsOfFilter(std::string_view strFilter)
{
    std::vector<std::string> a;
    // The patterns are every second field; "*.*" or "*" lists every file.
    size_t iField = 0;
    while (!strFilter.empty())
    {
        const size_t iBar = strFilter.find('|');
        std::string_view strField = strFilter.substr(0, iBar);
        strFilter = iBar == std::string_view::npos ? std::string_view() : strFilter.substr(iBar + 1);
        if (iField++ % 2 == 0)
            continue;
        while (!strField.empty())
        {
            std::string_view strPattern = strField;
            const size_t iSemi = strPattern.find(';');
            strPattern = strPattern.substr(0, iSemi);
            if (strPattern == "*" || strPattern == "*.*")
                return {};
            if (strPattern.starts_with("*."))
            {
                std::string str(strPattern.substr(2));
                std::transform(str.begin(), str.end(), str.begin(),
                               [](unsigned char c) { return char(std::tolower(c)); });
                if (std::find(a.begin(), a.end(), str) == a.end())
                    a.push_back(std::move(str));
            }
            if (iSemi == std::string_view::npos)
                break;
            strField = strField.substr(iSemi + 1);
        }
    }
    return a;
}

std::optional<std::string> RunFileDialog(CvxControlHost& host, const SvxFileRequest& request)
{
    CvxFileDialog dialog(host, request);
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    return dialog.Chosen();
}

} // namespace Quillomere
