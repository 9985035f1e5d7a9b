// The rewrite that puts the time budget's check into every loop condition and function entry: a small
// tokeniser of the script language (strings, comments, regular expressions told from division by the token
// before them) and the insertions made over its tokens.
#include "JsEngine/scriptbudget.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Quillomere
{

namespace
{

enum class EvxToken
{
    Name, // identifiers and keywords
    Number,
    String,
    Regex,
    Punct,
};

struct SvxToken
{
    EvxToken eKind;
    size_t iBegin;
    size_t iEnd;
    bool fNewLineBefore;
};

bool IsNameChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '\\' || c >= 0x80;
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

class CvxTokeniser
{
public:
    explicit CvxTokeniser(std::string_view str) : m_str(str) {}

    // The tokens up to the end, or up to the first that does not close (an unclosed string, comment or
    // regular expression): the rewrite stops there.
    std::vector<SvxToken> Run()
    {
        std::vector<SvxToken> aTokens;
        bool fNewLine = false;
        while (m_i < m_str.size())
        {
            const unsigned char c = uint8_t(m_str[m_i]);
            if (c == '\n' || c == '\r')
            {
                fNewLine = true;
                ++m_i;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\v' || c == '\f')
            {
                ++m_i;
                continue;
            }
            if (c == '/' && Next() == '/')
            {
                while (m_i < m_str.size() && m_str[m_i] != '\n' && m_str[m_i] != '\r')
                    ++m_i;
                continue;
            }
            if (c == '/' && Next() == '*')
            {
                const size_t iClose = m_str.find("*/", m_i + 2);
                if (iClose == std::string_view::npos)
                    break;
                if (m_str.substr(m_i, iClose - m_i).find_first_of("\r\n") != std::string_view::npos)
                    fNewLine = true;
                m_i = iClose + 2;
                continue;
            }
            const size_t iBegin = m_i;
            EvxToken eKind = EvxToken::Punct;
            if (IsDigit(c) || (c == '.' && IsDigit(uint8_t(Next()))))
            {
                eKind = EvxToken::Number;
                ScanNumber();
            }
            else if (IsNameChar(c))
            {
                eKind = EvxToken::Name;
                while (m_i < m_str.size() && IsNameChar(uint8_t(m_str[m_i])))
                    m_i += m_str[m_i] == '\\' ? 2 : 1;
            }
            else if (c == '"' || c == '\'' || c == '`')
            {
                eKind = EvxToken::String;
                if (!ScanString(char(c)))
                    break;
            }
            else if (c == '/' && RegexMayStart(aTokens))
            {
                eKind = EvxToken::Regex;
                if (!ScanRegex())
                    break;
            }
            else if ((c == '+' || c == '-') && Next() == char(c))
                m_i += 2;
            else
                ++m_i;
            aTokens.push_back(SvxToken{eKind, iBegin, std::min(m_i, m_str.size()), fNewLine});
            fNewLine = false;
        }
        return aTokens;
    }

private:
    char Next() const { return m_i + 1 < m_str.size() ? m_str[m_i + 1] : '\0'; }

    // Digits, letters and dots, and the sign of a decimal exponent ("1e-3"; a hexadecimal "0xe" has none).
    void ScanNumber()
    {
        const size_t iBegin = m_i;
        const bool fHex = m_str[m_i] == '0' && (Next() == 'x' || Next() == 'X');
        while (m_i < m_str.size())
        {
            const unsigned char c = uint8_t(m_str[m_i]);
            if ((c == '+' || c == '-') && !fHex && m_i > iBegin &&
                (m_str[m_i - 1] == 'e' || m_str[m_i - 1] == 'E'))
                ++m_i;
            else if (IsNameChar(c) || c == '.')
                ++m_i;
            else
                break;
        }
    }

    bool ScanString(char chQuote)
    {
        ++m_i;
        while (m_i < m_str.size())
        {
            const char c = m_str[m_i];
            if (c == '\\')
                m_i += 2;
            else if (c == chQuote)
            {
                ++m_i;
                return true;
            }
            else if ((c == '\n' || c == '\r') && chQuote != '`')
                return false;
            else
                ++m_i;
        }
        return false;
    }

    bool ScanRegex()
    {
        ++m_i;
        bool fInClass = false;
        while (m_i < m_str.size())
        {
            const char c = m_str[m_i];
            if (c == '\n' || c == '\r')
                return false;
            if (c == '\\')
                m_i += 2;
            else
            {
                ++m_i;
                if (c == '[')
                    fInClass = true;
                else if (c == ']')
                    fInClass = false;
                else if (c == '/' && !fInClass)
                {
                    while (m_i < m_str.size() && IsNameChar(uint8_t(m_str[m_i])))
                        ++m_i;
                    return true;
                }
            }
        }
        return false;
    }

    // A slash begins a regular expression where an expression may begin: at the start, after an operator or
    // an opening bracket, after a keyword that an expression follows, and after a closing brace (the end of
    // a block far more often than of an object literal). After a name, a number, a string, a closing
    // bracket or a postfix "++"/"--" it divides.
    bool RegexMayStart(const std::vector<SvxToken>& aTokens) const
    {
        if (aTokens.empty())
            return true;
        const SvxToken& prev = aTokens.back();
        const std::string_view str = m_str.substr(prev.iBegin, prev.iEnd - prev.iBegin);
        switch (prev.eKind)
        {
        case EvxToken::Name:
            for (std::string_view strKeyword : {"return", "typeof", "instanceof", "in", "new", "delete",
                                                "void", "throw", "case", "do", "else"})
                if (str == strKeyword)
                    return true;
            return false;
        case EvxToken::Number:
        case EvxToken::String:
        case EvxToken::Regex:
            return false;
        case EvxToken::Punct:
            return !(str == ")" || str == "]" || str == "++" || str == "--");
        }
        return true;
    }

    std::string_view m_str;
    size_t m_i = 0;
};

class CvxRewriter
{
public:
    CvxRewriter(std::string_view str, std::vector<SvxToken> aTokens)
        : m_str(str), m_aTokens(std::move(aTokens))
    {
    }

    std::string Run()
    {
        for (size_t i = 0; i < m_aTokens.size(); ++i)
        {
            if (m_aTokens[i].eKind != EvxToken::Name || (i > 0 && Is(i - 1, ".")))
                continue;
            if (Is(i, "while") && Is(i + 1, "("))
                Loop(i + 1);
            else if (Is(i, "for") && Is(i + 1, "("))
                For(i + 1);
            else if (Is(i, "function"))
                Function(i + 1);
        }
        std::stable_sort(m_aInserts.begin(), m_aInserts.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string out;
        out.reserve(m_str.size() + m_aInserts.size() * 24);
        size_t iCopied = 0;
        for (const auto& [iAt, str] : m_aInserts)
        {
            out.append(m_str.substr(iCopied, iAt - iCopied));
            out.append(str);
            iCopied = iAt;
        }
        out.append(m_str.substr(iCopied));
        return out;
    }

private:
    bool Is(size_t i, std::string_view str) const
    {
        return i < m_aTokens.size() &&
               m_str.substr(m_aTokens[i].iBegin, m_aTokens[i].iEnd - m_aTokens[i].iBegin) == str;
    }
    bool IsOpen(size_t i) const { return Is(i, "(") || Is(i, "[") || Is(i, "{"); }
    bool IsClose(size_t i) const { return Is(i, ")") || Is(i, "]") || Is(i, "}"); }

    // The index of the bracket that closes the one at iOpen, or the token count when it never closes.
    size_t Closing(size_t iOpen) const
    {
        int32_t cDepth = 0;
        for (size_t i = iOpen; i < m_aTokens.size(); ++i)
        {
            if (IsOpen(i))
                ++cDepth;
            else if (IsClose(i) && --cDepth == 0)
                return i;
        }
        return m_aTokens.size();
    }

    void Insert(size_t iAt, std::string str) { m_aInserts.emplace_back(iAt, std::move(str)); }
    std::string Check() const { return std::string(kBudgetCheckName) + "()"; }

    // while ( c ): the condition wrapped.
    void Loop(size_t iOpen)
    {
        const size_t iClose = Closing(iOpen);
        if (iClose >= m_aTokens.size() || iClose == iOpen + 1)
            return;
        Insert(m_aTokens[iOpen].iEnd, Check() + " && (");
        Insert(m_aTokens[iClose].iBegin, ")");
    }

    // for ( a ; c ; s ): the condition between the two semicolons of the bracket's own level.
    void For(size_t iOpen)
    {
        const size_t iClose = Closing(iOpen);
        if (iClose >= m_aTokens.size())
            return;
        size_t aiSemicolons[2] = {0, 0};
        int32_t cFound = 0;
        int32_t cDepth = 0;
        for (size_t i = iOpen + 1; i < iClose && cFound < 2; ++i)
        {
            if (IsOpen(i))
                ++cDepth;
            else if (IsClose(i))
                --cDepth;
            else if (cDepth == 0 && Is(i, ";"))
                aiSemicolons[cFound++] = i;
        }
        if (cFound < 2)
            return;
        if (aiSemicolons[1] == aiSemicolons[0] + 1)
        {
            Insert(m_aTokens[aiSemicolons[0]].iEnd, " " + Check());
            return;
        }
        Insert(m_aTokens[aiSemicolons[0] + 1].iBegin, Check() + " && (");
        Insert(m_aTokens[aiSemicolons[1] - 1].iEnd, ")");
    }

    // function [name] ( params ) { directives... : the check after the directive prologue, so that a
    // "use strict" keeps its meaning.
    void Function(size_t i)
    {
        if (i < m_aTokens.size() && m_aTokens[i].eKind == EvxToken::Name)
            ++i;
        if (!Is(i, "("))
            return;
        i = Closing(i) + 1;
        if (!Is(i, "{"))
            return;
        size_t iAfter = i;
        // A directive that ends at its line break without a semicolon gets one before the check.
        bool fEndsDirective = false;
        for (size_t j = i + 1; j < m_aTokens.size() && m_aTokens[j].eKind == EvxToken::String;)
        {
            fEndsDirective = false;
            if (Is(j + 1, ";"))
                iAfter = j + 1;
            else if (j + 1 < m_aTokens.size() && m_aTokens[j + 1].fNewLineBefore &&
                     (m_aTokens[j + 1].eKind == EvxToken::Name || Is(j + 1, "}")))
            {
                iAfter = j;
                fEndsDirective = true;
            }
            else
                break;
            j = iAfter + 1;
        }
        Insert(m_aTokens[iAfter].iEnd, (fEndsDirective ? ";" : "") + Check() + ";");
    }

    std::string_view m_str;
    std::vector<SvxToken> m_aTokens;
    std::vector<std::pair<size_t, std::string>> m_aInserts;
};

} // namespace

std::string InstrumentScript(std::string_view strText)
{
    return CvxRewriter(strText, CvxTokeniser(strText).Run()).Run();
}

} // namespace Quillomere
