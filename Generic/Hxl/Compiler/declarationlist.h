// CvxDeclarationList, a scope's list of declarations with an index by name kept beside it.
#pragma once

#include "Hxl/Compiler/parsenode.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Quillomere
{

// The declarations in list order, as a tree of their own; the index lets name look-up, the checks of new
// names and the transfer between scopes take time by the declarations of one name, not by the whole list,
// which holds every declaration of a program while it is parsed. Declarations join through the operations
// below; one that leaves the list another way, or is deleted, is passed over and dropped from the index.
class CvxDeclarationList : public CvxTree<CvxParseDeclaration>
{
public:
    CvxDeclarationList() = default;
    // A declaration being deleted leaves the list that holds it.
    static void Withdraw(CvxParseDeclaration* pDeclaration);

    void LinkFirst(CvxParseDeclaration* pDeclaration);
    void LinkLast(CvxParseDeclaration* pDeclaration);
    // Unlinks a declaration of this list.
    void Remove(CvxParseDeclaration* pDeclaration);
    // The list that holds the declaration, or null.
    static CvxDeclarationList* pListOf(const CvxParseDeclaration* pDeclaration);

    // The first declaration of the name in list order, and the one of the same name after a declaration of
    // this list; null past the last.
    CvxParseDeclaration* pFirstNamed(const CvxConstantString& strName) const;
    CvxParseDeclaration* pNextNamed(const CvxParseDeclaration* pDeclaration) const;
    // How many declarations of the name the list holds.
    int32_t cNamed(const CvxConstantString& strName) const;
    // A number that orders the list's declarations as the list does (smaller first).
    int64_t Rank(const CvxParseDeclaration* pDeclaration) const;

private:
    using TvxByRank = std::map<int64_t, CvxParseDeclaration*>;

    // A name's units as the index is searched by, without a copy.
    static std::u16string_view Key(const CvxConstantString& strName);
    void Index(CvxParseDeclaration* pDeclaration, int64_t iRank) const;
    void Forget(const CvxParseDeclaration* pDeclaration) const;
    // The first declaration still in the list from the position on, forgetting those that left it.
    CvxParseDeclaration* pListedFrom(TvxByRank& byRank, TvxByRank::iterator it) const;

    mutable std::unordered_map<std::u16string, TvxByRank, SvxTextHash, std::equal_to<>> m_byName;
    mutable std::unordered_map<const CvxParseDeclaration*, int64_t> m_ranks;
    int64_t m_iFirstRank = 0;
    int64_t m_iLastRank = 0;
};

} // namespace Quillomere
