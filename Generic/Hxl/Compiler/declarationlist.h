// CvxDeclarationList, a scope's list of declarations with an index by name kept beside it.
#pragma once

#include "Hxl/Compiler/parsenode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Quillomere
{

// The first and last declaration of one name in a list that is searched by name.
struct SvxDeclaredName
{
    CvxParseDeclaration* pFirst = nullptr;
    CvxParseDeclaration* pLast = nullptr;
};

// The declarations in list order, as a tree of their own; the list keeps them, in that order, in a chain
// that it searches by name. A short list, as most scopes have, is one chain searched from end to end; a long
// one, as the program's scope is while it is parsed (it holds every declaration not yet taken by a scope),
// keeps a chain for each name, so that name look-up, the checks of new names and the transfer between
// scopes take time by the declarations of one name, not by the whole list. Declarations join through the
// operations below; one that leaves the list another way is passed over and dropped from its chain, and one
// that is deleted leaves it.
class CvxDeclarationList : public CvxTree<CvxParseDeclaration>
{
public:
    CvxDeclarationList() = default;
    CvxDeclarationList(const CvxDeclarationList&) = delete;
    CvxDeclarationList& operator=(const CvxDeclarationList&) = delete;
    ~CvxDeclarationList() override;
    // A declaration being deleted leaves the list that holds it.
    static void Withdraw(CvxParseDeclaration* pDeclaration);

    void LinkFirst(CvxParseDeclaration* pDeclaration);
    void LinkLast(CvxParseDeclaration* pDeclaration);
    // Unlinks a declaration of this list.
    void Remove(CvxParseDeclaration* pDeclaration);
    // A declaration about to be deleted leaves the chain of the list that keeps it, wherever it stands.
    static void Forget(const CvxParseDeclaration* pDeclaration);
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
    // Up to this many declarations the list is one chain; past it, it keeps a chain for each name.
    static constexpr int32_t kLinearLimit = 16;

    // A name's units as the index is searched by, without a copy.
    static std::u16string_view Key(const CvxConstantString& strName);
    // Takes the declaration into a chain, first or last; it leaves the chain of any list that kept it.
    void Keep(CvxParseDeclaration* pDeclaration, bool fFirst);
    // Drops a declaration that this list keeps from its chain.
    void Drop(CvxParseDeclaration* pDeclaration) const;
    static void LinkInto(SvxDeclaredName& chain, CvxParseDeclaration* pDeclaration, bool fFirst);
    // Links into the name's own chain (of a list that keeps chains by name).
    void ChainByName(CvxParseDeclaration* pDeclaration, bool fFirst);
    // The chain that holds a declaration this list keeps.
    SvxDeclaredName& ChainOf(const CvxParseDeclaration* pDeclaration) const;
    // The first declaration of the name still in the list from the one given on, dropping those that left it.
    CvxParseDeclaration* pListedFrom(CvxParseDeclaration* pDeclaration, std::u16string_view strName) const;

    // The chains by name, made when the list grows past kLinearLimit: most lists (a function's, a block's)
    // never do.
    using TvxByName = std::unordered_map<std::u16string, SvxDeclaredName, SvxTextHash, std::equal_to<>>;
    mutable std::unique_ptr<TvxByName> m_pByName;
    // The one chain of a short list.
    mutable SvxDeclaredName m_all;
    mutable int32_t m_cKept = 0;
    int64_t m_iFirstRank = 0;
    int64_t m_iLastRank = 0;
};

} // namespace Quillomere
