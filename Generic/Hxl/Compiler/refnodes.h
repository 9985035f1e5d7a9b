// The resolved names that scopes hand out: overload sets, references to declared types, variables and scopes,
// public symbols of other entities, and the registry's attribute types, component types, interfaces and
// attribute properties.
#pragma once

#include "Hxl/Compiler/parsenode.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quillomere
{

class CvxAttrHXLObject;
class CvxAttributeProperty;
class CvxDescription;
class CvxRegistryEntry;
class CvxRegistrySymbol;

// A name that stands for a declaration of the program or of the native scope; the declaration outlives it.
template <int32_t kTokType>
class CvxParseDeclarationRef : public CvxParseIDResolved
{
public:
    CvxParseDeclarationRef(CvxParseDeclaration* pDeclaration, int32_t iPosition)
        : CvxParseIDResolved(iPosition), m_pDeclaration(pDeclaration)
    {
    }
    // The declaration's name (empty without one): a node that stands for a declaration keeps no copy of its
    // own.
    const CvxString& Name() const override
    {
        return m_pDeclaration != nullptr ? m_pDeclaration->strName() : CvxParseIDResolved::Name();
    }
    CvxParseDeclaration* pDeclaration() const noexcept { return m_pDeclaration; }
    CvxTypeSig Type() override { return m_pDeclaration != nullptr ? m_pDeclaration->Sig() : CvxTypeSig(); }
    int32_t tokType() const override { return kTokType; }

private:
    CvxParseDeclaration* m_pDeclaration;
};

// A type name, or a type that a declaration's specifiers spell out: the declaration's type or the given one,
// with the storage that the specifiers ask for.
class CvxParseTypeRef : public CvxParseDeclarationRef<CvxParseNode::evxTokType>
{
public:
    CvxParseTypeRef(CvxParseDeclaration* pDeclaration, int32_t iPosition)
        : CvxParseDeclarationRef(pDeclaration, iPosition),
          m_sig(pDeclaration != nullptr ? pDeclaration->Sig() : CvxTypeSig())
    {
    }
    CvxParseTypeRef(const CvxTypeSig& sig, int32_t iPosition)
        : CvxParseDeclarationRef(nullptr, iPosition), m_sig(sig)
    {
    }
    CvxParseIDResolved* Clone() const override
    {
        auto* pCopy = pDeclaration() != nullptr ? new CvxParseTypeRef(pDeclaration(), Position())
                                                : new CvxParseTypeRef(m_sig, Position());
        pCopy->m_sig = m_sig;
        pCopy->m_fStatic = m_fStatic;
        pCopy->m_fPublic = m_fPublic;
        return pCopy;
    }
    CvxTypeSig Type() override { return m_sig; }
    CvxParseDeclaration* pNamedDeclaration() noexcept override { return pDeclaration(); }

    void MakeConst() { m_sig.MakeConst(); }
    void AppendType(const CvxConstantString& strText) { m_sig = CvxTypeSig(m_sig.strText() + strText); }
    void PrependType(const CvxConstantString& strText) { m_sig = CvxTypeSig(strText + m_sig.strText()); }
    bool IsStatic() const noexcept { return m_fStatic; }
    void MakeStatic() noexcept { m_fStatic = true; }
    bool IsPublic() const noexcept { return m_fPublic; }
    void MakePublic() noexcept { m_fPublic = true; }

private:
    CvxTypeSig m_sig;
    bool m_fStatic = false;
    bool m_fPublic = false;
};

class CvxParseVariableRef : public CvxParseDeclarationRef<CvxParseNode::evxTokVariable>
{
public:
    using CvxParseDeclarationRef::CvxParseDeclarationRef;
    CvxParseIDResolved* Clone() const override { return new CvxParseVariableRef(pDeclaration(), Position()); }
    CvxParseDeclaration* pNamedDeclaration() noexcept override { return pDeclaration(); }
    // "argument", "autovar" or "staticvar" by the declaration's storage, with its definition's offset.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
};

// A scope; without a declaration it stands for the scope a qualifier chose.
class CvxParseScopeRef : public CvxParseDeclarationRef<CvxParseNode::evxTokScope>
{
public:
    using CvxParseDeclarationRef::CvxParseDeclarationRef;
    CvxParseIDResolved* Clone() const override
    {
        return CopyScope(new CvxParseScopeRef(pDeclaration(), Position()));
    }
    CvxParseDeclaration* pNamedDeclaration() noexcept override { return pDeclaration(); }

protected:
    CvxParseIDResolved* CopyScope(CvxParseIDResolved* pCopy) const
    {
        pCopy->SetScope(Scope());
        return pCopy;
    }
};

class CvxParseStructRef : public CvxParseScopeRef
{
public:
    using CvxParseScopeRef::CvxParseScopeRef;
    CvxParseIDResolved* Clone() const override
    {
        return CopyScope(new CvxParseStructRef(pDeclaration(), Position()));
    }
};

// A built-in function without code of its own: "@drop" discards its argument's value, "@construct" and
// "@destroy" emit nothing for the basic types.
template <bool kDrops>
class CvxParseFunctionHook : public CvxParseFunctionRef
{
public:
    CvxParseFunctionHook(CvxParseDeclaration* pDeclaration, int32_t iPosition)
        : CvxParseFunctionRef(iPosition), m_pDeclaration(pDeclaration)
    {
    }
    const CvxString& Name() const override { return m_pDeclaration->strName(); }
    CvxParseDeclaration* pDeclaration() const noexcept { return m_pDeclaration; }
    CvxTypeSig Type() override { return m_pDeclaration->Sig(); }
    CvxParseIDResolved* Clone() const override
    {
        return new CvxParseFunctionHook(m_pDeclaration, Position());
    }
    CvxParseDeclaration* pNamedDeclaration() noexcept override { return m_pDeclaration; }
    // A call that emits nothing leaves the tree with its arguments (the answer is then 1).
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    // The argument's code, then the discarding instruction for its size.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

private:
    CvxParseDeclaration* m_pDeclaration;
};

using CvxParseFunctionDrop = CvxParseFunctionHook<true>;
using CvxParseFunctionNull = CvxParseFunctionHook<false>;
extern template class CvxParseFunctionHook<true>;
extern template class CvxParseFunctionHook<false>;

// A function of the program: a call reaches it by its displacement in the program's code.
class CvxParseFunctionLocal : public CvxParseFunctionRef
{
public:
    CvxParseFunctionLocal(CvxParseDeclaration* pDeclaration, int32_t iPosition)
        : CvxParseFunctionRef(iPosition), m_pDeclaration(pDeclaration)
    {
    }
    const CvxString& Name() const override { return m_pDeclaration->strName(); }
    CvxParseDeclaration* pDeclaration() const noexcept { return m_pDeclaration; }
    CvxTypeSig Type() override { return m_pDeclaration->Sig(); }
    CvxParseIDResolved* Clone() const override
    {
        return new CvxParseFunctionLocal(m_pDeclaration, Position());
    }
    CvxParseDeclaration* pNamedDeclaration() noexcept override { return m_pDeclaration; }
    // The arguments' code and "call_local" with the displacement from the next word to the function; a
    // function without a definition is reported (20008) and called all the same.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    static constexpr int32_t kErrorNotDefined = 20008;

private:
    CvxParseDeclaration* m_pDeclaration;
};

// A public function of another entity, called directly or through an attribute. The target, the first
// child, is evaluated after the arguments: it is the last thing the call instruction finds on the stack.
class CvxParseFunctionPublicBase : public CvxParseFunctionRef
{
public:
    // The type is the symbol's signature with the target's letter ('e' an entity, 't' an attribute) as its
    // first parameter.
    CvxParseFunctionPublicBase(CvxRegistrySymbol* pSymbol, char16_t cTarget, int32_t iPosition);
    CvxRegistrySymbol* pSymbol() const noexcept { return m_pSymbol; }
    const CvxString& Name() const override { return m_strName; }
    CvxTypeSig Type() override { return m_sig; }
    void StackUse(int32_t& iCurrent, int32_t& iMaximum) override;

protected:
    // The arguments' code, then the target's, then the instruction.
    template <class... Operands>
    int32_t OutputCall(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset,
                       int32_t iOpcode, Operands... operands);

private:
    // Moves the target behind the arguments for the span of a pass, and back.
    void MoveTargetLast();
    void MoveTargetFirst();

    CvxString m_strName;
    CvxRegistrySymbol* m_pSymbol;
    CvxTypeSig m_sig;
};

class CvxParseFunctionPublic : public CvxParseFunctionPublicBase
{
public:
    CvxParseFunctionPublic(CvxRegistrySymbol* pSymbol, int32_t iPosition)
        : CvxParseFunctionPublicBase(pSymbol, u'e', iPosition)
    {
    }
    CvxParseIDResolved* Clone() const override { return new CvxParseFunctionPublic(pSymbol(), Position()); }
    // When the target names an entity whose compiled object lacks the function, warns (10005): the entity
    // may be compiled later.
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    // "call_public" and the symbol's number.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    static constexpr int32_t kWarnNoPublicFunction = 10005;
};

class CvxParseFunctionPublicAttr : public CvxParseFunctionPublicBase
{
public:
    CvxParseFunctionPublicAttr(CvxRegistrySymbol* pSymbol, int32_t iPosition)
        : CvxParseFunctionPublicBase(pSymbol, u't', iPosition)
    {
    }
    CvxParseIDResolved* Clone() const override
    {
        return new CvxParseFunctionPublicAttr(pSymbol(), Position());
    }
    // Counts the bytes of the arguments after the target, each on its alignment.
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    // "call_public_t", the symbol's number and the argument bytes.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    int32_t ArgumentBytes() const noexcept { return m_cArgumentBytes; }

private:
    int32_t m_cArgumentBytes = 0;
};

// An assignment native: its signature follows the target it was given, "(&T,T)&T".
class CvxParseFunctionNativeAssignment : public CvxParseFunctionNative
{
public:
    CvxParseFunctionNativeAssignment(const CvxParseDeclaration* pDeclaration, int32_t iOpcode,
                                     int32_t iPosition = 0)
        : CvxParseFunctionNative(pDeclaration, iOpcode, iPosition), m_sig(pDeclaration->Sig())
    {
    }
    CvxParseIDResolved* Clone() const override
    {
        auto* pCopy = new CvxParseFunctionNativeAssignment(pDeclaration(), OpCode(), Position());
        pCopy->m_sig = m_sig;
        return pCopy;
    }
    CvxTypeSig Type() override { return m_sig; }
    // Takes the target's type; a value that only narrows into it is refused (20001), then converted.
    void ReCheckType(CvxErrorInterface* pErrors) override;

private:
    CvxTypeSig m_sig;
};

// A public variable of another entity.
class CvxParseVariableRefPublic : public CvxParseIDResolved
{
public:
    CvxParseVariableRefPublic(CvxRegistrySymbol* pSymbol, int32_t iPosition);
    CvxRegistrySymbol* pSymbol() const noexcept { return m_pSymbol; }
    const CvxString& Name() const override { return m_strName; }
    // When the first child names an entity, warns (10004) that its compiled object holds no such variable
    // yet: the entity may be compiled later.
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    // The entity's code, then "publicvar" and the symbol's number.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    static constexpr int32_t kWarnNoPublicVariable = 10004;
    CvxTypeSig Type() override { return m_sig; }
    int32_t tokType() const override { return evxTokPublicVariable; }
    CvxParseIDResolved* Clone() const override
    {
        return new CvxParseVariableRefPublic(m_pSymbol, Position());
    }

private:
    CvxString m_strName;
    CvxRegistrySymbol* m_pSymbol;
    CvxTypeSig m_sig;
};

// Every function of one name that a look-up found: its candidates in the order found, held apart from its
// children, which are the call's arguments.
class CvxParseOverloadedFuncRef : public CvxParseIDResolved
{
public:
    CvxParseOverloadedFuncRef(const CvxConstantString& strName, int32_t iPosition);
    int32_t tokType() const override { return evxTokFunction; }
    // The first candidate's name.
    const CvxString& Name() const override;
    // The arguments' checks, then the choice of a candidate, which takes the set's place with the arguments
    // converted to its parameters.
    void TypeCheck(CvxErrorInterface* pErrors) override;
    // A set with the same candidates and no arguments.
    CvxParseIDResolved* Clone() const override;
    // Adds the declaration's usage node as a candidate. The node is copied only when the candidate is chosen
    // or asked for: the sets of the common operators hold dozens of candidates.
    void CopyFunction(const CvxParseDeclaration* pDeclaration);
    // Appends the candidate (the set takes it).
    void AddCandidate(CvxParseIDResolved* pCandidate);
    // Room for c candidates in all, made before they are added.
    void Reserve(int32_t c) { OwnCandidates().reserve(static_cast<size_t>(std::max(c, 0))); }
    // The i-th candidate, copied from its declaration's usage first when it has not been yet.
    CvxParseIDResolved* pOverload(int32_t i) const;
    int32_t NumOverloads() const noexcept
    {
        if (m_pDeclared != nullptr)
            return static_cast<int32_t>(m_pDeclared->size());
        if (m_pOnly != nullptr)
            return 1;
        return m_pMore != nullptr ? static_cast<int32_t>(m_pMore->aCandidates.size()) : 0;
    }
    // The look-up that made the set has added every candidate: the list takes no more room than they need,
    // a lone declaration is held without a list, and a list of several declarations only is shared with
    // the sets that found the same ones, while sharing is on.
    void Complete();
    // Every candidate, each copied first where it has not been, in order.
    CvxChildIterator<CvxParseIDResolved> pOverloads() const;

    // The declaration that a member access reached the set through, and the attribute property of a method.
    CvxParseDeclaration* pDeclaration() const noexcept
    {
        return m_pMore != nullptr ? m_pMore->pDeclaration : nullptr;
    }
    void SetDeclaration(CvxParseDeclaration* pDeclaration) { More().pDeclaration = pDeclaration; }
    // The declaration it was reached through, else its first candidate's.
    CvxParseDeclaration* pNamedDeclaration() noexcept override;
    CvxAttributeProperty* pProperty() const noexcept
    {
        return m_pMore != nullptr ? m_pMore->pProperty : nullptr;
    }
    void SetProperty(CvxAttributeProperty* pProperty) { More().pProperty = pProperty; }

    // Chooses the candidate that fits the arguments best and puts it in the set's place with the arguments
    // moved under it; the set deletes itself. The answer is the chosen candidate, or null when none fitted or
    // the choice was ambiguous (a candidate then stands in the set's place all the same).
    CvxParseIDResolved* ResolveOverloads(CvxErrorInterface* pErrors);

    static constexpr int32_t kErrorAmbiguous = 20002;

    // A list of declared candidates that sets share, with the choices overload resolution made among them
    // for the argument types met so far: the same candidates make the same choice for the same types.
    class CvxDeclaredList : public std::vector<const CvxParseDeclaration*>
    {
    public:
        struct SvxChoice
        {
            int32_t iBest;
            int32_t iBestScore;
            bool fAmbiguous;
        };
        // The choice kept for the argument types ("|I|D"), or null.
        const SvxChoice* FindChoice(std::u16string_view strArguments) const
        {
            const auto it = m_mapChoices.find(strArguments);
            return it != m_mapChoices.end() ? &it->second : nullptr;
        }
        void KeepChoice(std::u16string_view strArguments, const SvxChoice& choice) const
        {
            m_mapChoices.emplace(std::u16string(strArguments), choice);
        }

    private:
        mutable std::unordered_map<std::u16string, SvxChoice, SvxTextHash, std::equal_to<>> m_mapChoices;
    };
    // What a registry scope files under one name: the declarations of its symbols in order, and whether each
    // is a function that a set takes as it stands (then a set of them alone holds the list itself).
    using TvxDeclarations = CvxDeclaredList;
    struct SvxScopeEntries
    {
        std::shared_ptr<const TvxDeclarations> pDeclarations;
        bool fFunctionsOnly = false;
    };
    using PvxReadEntries = SvxScopeEntries (*)(const CvxRegistryEntry* pScope,
                                               const CvxConstantString& strName);
    // While sharing is on: the scope's entries of the name, read by pfnRead the first time the sharing is
    // asked for them and kept for its span (the scopes of natives do not change while a compile runs; an
    // entry taken out of the registry starts the reading afresh); a name the scope lacks is read each time
    // and answers entries without declarations. Null when sharing is off.
    static const SvxScopeEntries* SharedEntries(const CvxRegistryEntry* pScope,
                                                const CvxConstantString& strName, PvxReadEntries pfnRead);
    // A set of the name whose candidates are the entries' declarations, holding their list.
    static CvxParseOverloadedFuncRef* SetOf(const CvxConstantString& strName, const SvxScopeEntries& entries);

    // While one lives (a compile makes one), sets whose candidates are all still their declarations share
    // one list of them: the sets of the common operators hold dozens each, and a source names them in every
    // statement. The lists live on with the sets that hold them.
    class CvxSharing
    {
    public:
        CvxSharing() noexcept;
        ~CvxSharing();
        CvxSharing(const CvxSharing&) = delete;
        CvxSharing& operator=(const CvxSharing&) = delete;

    private:
        friend class CvxParseOverloadedFuncRef;
        using TvxDeclared = TvxDeclarations;
        // The lists made so far, by their first declaration and their length (so that the lists of a set
        // that grows declaration by declaration never share a bucket).
        using TvxListKey = std::pair<const CvxParseDeclaration*, size_t>;
        struct SvxListKeyHash
        {
            size_t operator()(const TvxListKey& key) const noexcept
            {
                return std::hash<const void*>()(key.first) ^ (key.second * 0x9E3779B97F4A7C15ull);
            }
        };
        std::unordered_map<TvxListKey, std::vector<std::shared_ptr<const TvxDeclared>>, SvxListKeyHash>
            m_mapLists;
        // The entries read so far, by the scope's address and the name, as of the registry's generation.
        std::unordered_map<std::u16string, SvxScopeEntries, SvxTextHash, std::equal_to<>> m_mapEntries;
        uint64_t m_uGeneration = 0;
        // The entries of every name the scopes lack.
        SvxScopeEntries m_none;
        CvxSharing* m_pOuter;
    };

private:
    // A candidate: the node the set holds, or the declaration whose usage stands for it until it is copied.
    struct SvxCandidate
    {
        const CvxParseDeclaration* pDeclaration;
        CvxParseIDResolved* pNode;
    };
    // The node that overload resolution scores for the candidate: its own, or its declaration's usage, which
    // has the same type as a copy would.
    CvxParseIDResolved* ScoredNode(int32_t i) const;

    // What few sets need: the name as looked up (a set with candidates answers its first one's), the own
    // candidates and their parent, and what a member access reached the set through. A set of declarations
    // alone, as nearly every set of a source is, goes without: the sets live until the types are checked,
    // one for every operator and call.
    struct SvxMore
    {
        CvxString strName;
        std::unique_ptr<CvxParseNode> pCandidates;
        std::vector<SvxCandidate> aCandidates;
        CvxParseDeclaration* pDeclaration = nullptr;
        CvxAttributeProperty* pProperty = nullptr;
    };
    SvxMore& More() const;

    // The candidate's declaration (null for a candidate added as a node) and its node, if copied yet.
    const CvxParseDeclaration* DeclarationAt(int32_t i) const noexcept
    {
        if (m_pDeclared != nullptr)
            return (*m_pDeclared)[static_cast<size_t>(i)];
        return m_pOnly != nullptr ? m_pOnly : m_pMore->aCandidates[static_cast<size_t>(i)].pDeclaration;
    }
    CvxParseIDResolved* NodeAt(int32_t i) const noexcept
    {
        if (m_pDeclared != nullptr || m_pOnly != nullptr)
            return nullptr;
        return m_pMore->aCandidates[static_cast<size_t>(i)].pNode;
    }
    // The i-th candidate out of the set, to take its place: its node unlinked from the holder, or a copy of
    // its declaration's usage.
    CvxParseIDResolved* TakeCandidate(int32_t i);
    // The shared list of the declarations of the candidates, found among those made or made now.
    static std::shared_ptr<const CvxSharing::TvxDeclared>
    SharedList(const std::vector<SvxCandidate>& aCandidates);
    // The set's own list of candidates, made from the shared one (or the lone declaration) first when it has
    // none.
    std::vector<SvxCandidate>& OwnCandidates() const;
    // The parent of the copied candidates, made with the first: a plain node, so that a candidate's parent
    // is a parse node like any other's.
    CvxParseNode& Holder() const;

    static CvxSharing* s_pSharing;

    // The candidates: the shared declarations, or a lone declaration, or the set's own list.
    mutable std::shared_ptr<const CvxSharing::TvxDeclared> m_pDeclared;
    mutable const CvxParseDeclaration* m_pOnly = nullptr;
    mutable std::unique_ptr<SvxMore> m_pMore;
};

// What a call's or a public variable's target names when it is a quoted entity name: the entity's name and
// its compiled object, which is null while the entity is not compiled.
struct SvxNamedEntity
{
    bool fNamed = false;
    CvxString strName;
    const CvxAttrHXLObject* pObject = nullptr;
};
SvxNamedEntity NamedEntity(const CvxParseNode* pTarget);

// The declaration that a resolved name stands for, or null (literals, registry references, natives); for an
// overload set, the declaration it was reached through or else its first candidate's.
CvxParseDeclaration* DeclarationOf(CvxParseNode* pNode);

// A registry description in the role of a type: its members are looked up in the description's scope.
template <int32_t kTokType>
class CvxParseDescriptionRef : public CvxParseIDResolved
{
public:
    CvxParseDescriptionRef(CvxDescription* pDescription, const CvxConstantString& strName, int32_t iPosition)
        : CvxParseIDResolved(iPosition), m_strName(strName), m_pDescription(pDescription)
    {
        SetScope(CvxScopePtr(pDescription));
    }
    const CvxString& Name() const override { return m_strName; }
    CvxDescription* pDescription() const noexcept { return m_pDescription; }
    int32_t tokType() const override { return kTokType; }
    // An attribute type "Y", a component type "K", an interface "y".
    CvxTypeSig Type() override
    {
        return CvxTypeSig(CvxConstantString(kTokType == evxTokAttrType   ? u"Y"
                                            : kTokType == evxTokCompType ? u"K"
                                                                         : u"y"));
    }

private:
    CvxString m_strName;
    CvxDescription* m_pDescription;
};

class CvxParseAttrTypeRef : public CvxParseDescriptionRef<CvxParseNode::evxTokAttrType>
{
public:
    using CvxParseDescriptionRef::CvxParseDescriptionRef;
    CvxParseIDResolved* Clone() const override
    {
        return new CvxParseAttrTypeRef(pDescription(), Name(), Position());
    }
};

class CvxParseComponentTypeRef : public CvxParseDescriptionRef<CvxParseNode::evxTokCompType>
{
public:
    using CvxParseDescriptionRef::CvxParseDescriptionRef;
    CvxParseIDResolved* Clone() const override
    {
        return new CvxParseComponentTypeRef(pDescription(), Name(), Position());
    }
};

class CvxParseInterfaceRef : public CvxParseDescriptionRef<CvxParseNode::evxTokInterface>
{
public:
    using CvxParseDescriptionRef::CvxParseDescriptionRef;
    CvxParseIDResolved* Clone() const override
    {
        return new CvxParseInterfaceRef(pDescription(), Name(), Position());
    }
};

// A property of an attribute type; its sub-properties are looked up in its own scope. Without a property it
// is an index element of a property path, whose child is the index.
class CvxParseAttrPropRef : public CvxParseIDResolved
{
public:
    CvxParseAttrPropRef(CvxAttributeProperty* pProperty, int32_t iPosition);
    const CvxString& Name() const override { return m_strName; }
    CvxAttributeProperty* pProperty() const noexcept { return m_pProperty; }
    int32_t tokType() const override { return evxTokAttrProp; }
    CvxParseIDResolved* Clone() const override { return new CvxParseAttrPropRef(m_pProperty, Position()); }

    // The property's type as a name operand ("~f", "~[4I"); empty for an index element.
    CvxTypeSig Type() override;
    bool IsIndex() const noexcept { return m_pProperty == nullptr; }
    // Drops the property and keeps the index.
    void SetIndex(int32_t iIndex) noexcept
    {
        m_pProperty = nullptr;
        m_iIndex = iIndex;
    }
    int32_t Index() const noexcept { return m_iIndex; }
    // The path element that stands for this reference in the static data.
    CvxParseDeclaration* pConstDecl() const noexcept { return m_pConstDecl; }
    void SetConstDecl(CvxParseDeclaration* pDeclaration) noexcept { m_pConstDecl = pDeclaration; }
    // The children's code; with a slot of the static data, "setindex_(i)v" (an index element) or "push_P" and
    // the slot's offset.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

private:
    CvxString m_strName;
    CvxAttributeProperty* m_pProperty;
    int32_t m_iIndex = 0;
    CvxParseDeclaration* m_pConstDecl = nullptr;
};

} // namespace Quillomere
