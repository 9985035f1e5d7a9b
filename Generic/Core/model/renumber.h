// Derivation links between template and derived entities (complete and floating), and CvxRenumber, the maps
// from IDs found in a file, another world or a copied object to the IDs in use now.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/list.h"
#include "Core/base/map.h"
#include "Core/model/attribute.h"

#include <cstdint>
#include <memory>

namespace Quillomere
{

// The end of a derivation in the derived entity's derived-from list: names the template. On its own (not part
// of a CvxDeriveLink) it is a floating derivation, waiting for its template ID to be translated.
class CvxDerivedFromLink : public CvxListNode
{
public:
    explicit CvxDerivedFromLink(const CvxEntityID& idTemplate = CvxEntityID()) noexcept
        : m_idTemplate(idTemplate)
    {
    }
    ~CvxDerivedFromLink() override = default;

    virtual void SetTemplateID(const CvxEntityID& id) { m_idTemplate = id; }
    virtual void RenumberTemplateID(const CvxRenumber& renumber) { m_idTemplate.Renumber(renumber); }
    virtual void SetDerivedID(const CvxEntityID&) {}
    virtual int32_t IsFloating() const { return 1; }

    const CvxEntityID& TemplateID() const noexcept { return m_idTemplate; }
    // The entity the template ID names now, or null.
    CvxEntity* pTemplate() const { return m_idTemplate.pEntity(); }
    // The template of a complete link, with no look-up; null for a floating one.
    inline CvxEntity* pCompleteTemplate() const;
    CvxDerivedFromLink* NextFrom() const noexcept { return static_cast<CvxDerivedFromLink*>(Next()); }

private:
    CvxEntityID m_idTemplate;
};

// The end of a derivation in the template's derived-by list: names the derived entity.
class CvxDerivedByLink : public CvxListNode
{
public:
    explicit CvxDerivedByLink(const CvxEntityID& idDerived = CvxEntityID()) noexcept : m_idDerived(idDerived)
    {
    }
    ~CvxDerivedByLink() override = default;

    virtual void SetTemplateID(const CvxEntityID&) {}
    virtual void RenumberTemplateID(const CvxRenumber&) {}
    virtual void SetDerivedID(const CvxEntityID& id) { m_idDerived = id; }

    const CvxEntityID& DerivedID() const noexcept { return m_idDerived; }
    // The entity the derived ID names now, or null.
    CvxEntity* pDerived() const { return m_idDerived.pEntity(); }
    CvxDerivedByLink* NextBy() const noexcept { return static_cast<CvxDerivedByLink*>(Next()); }

private:
    CvxEntityID m_idDerived;
};

// A complete derivation: one object in both lists. Deleting it through either part takes both parts out of
// their lists, so the derivation disappears from both entities.
class CvxDeriveLink : public CvxDerivedFromLink, public CvxDerivedByLink
{
public:
    // Unlinked; the entity's derivation operations place the two parts.
    CvxDeriveLink(CvxEntity* pTemplate, CvxEntity* pDerived);
    // The entities are found by their IDs.
    CvxDeriveLink(const CvxEntityID& idTemplate, const CvxEntityID& idDerived);
    ~CvxDeriveLink() override = default;

    // The two entities. A complete derivation lives exactly as long as both of them (destroying either
    // deletes the link), so these stay valid while IDs are renumbered and never need a look-up.
    CvxEntity* TemplateEntity() const noexcept { return m_pTemplate; }
    CvxEntity* DerivedEntity() const noexcept { return m_pDerived; }

    void SetTemplateID(const CvxEntityID& id) override { CvxDerivedFromLink::SetTemplateID(id); }
    void RenumberTemplateID(const CvxRenumber& renumber) override
    {
        CvxDerivedFromLink::RenumberTemplateID(renumber);
    }
    void SetDerivedID(const CvxEntityID& id) override { CvxDerivedByLink::SetDerivedID(id); }
    int32_t IsFloating() const override { return 0; }

    CvxDerivedFromLink* FromPart() noexcept { return this; }
    CvxDerivedByLink* ByPart() noexcept { return this; }

    // Takes both parts out of their lists.
    void UnLink() noexcept
    {
        CvxDerivedFromLink::UnLink();
        CvxDerivedByLink::UnLink();
    }
    // Places the by-part after / before pBy in pBy's list, the from-part after / before pFrom in its list.
    void LinkAfterDerivedBy(CvxDerivedByLink* pBy) noexcept { CvxDerivedByLink::LinkAfter(pBy); }
    void LinkBeforeDerivedBy(CvxDerivedByLink* pBy) noexcept { CvxDerivedByLink::LinkBefore(pBy); }
    void LinkAfterDerivedFrom(CvxDerivedFromLink* pFrom) noexcept { CvxDerivedFromLink::LinkAfter(pFrom); }
    void LinkBeforeDerivedFrom(CvxDerivedFromLink* pFrom) noexcept { CvxDerivedFromLink::LinkBefore(pFrom); }

private:
    CvxEntity* m_pTemplate;
    CvxEntity* m_pDerived;
};

inline CvxEntity* CvxDerivedFromLink::pCompleteTemplate() const
{
    if (IsFloating())
        return nullptr;
    const CvxDeriveLink* pDerive = dynamic_cast<const CvxDeriveLink*>(this);
    return pDerive != nullptr ? pDerive->TemplateEntity() : nullptr;
}

// {from ID, to ID}; {-1, -1} by default.
struct SvxIDPair
{
    int32_t idFrom = -1;
    int32_t idTo = -1;
};

// Seven maps of IDs, one per kind, each with the list of the IDs of its kind that were looked up without a
// mapping. The first mapping of an ID stays. Look-ups are linear while a kind holds few pairs; past that a
// hash index answers them, with the same results.
class CvxRenumber
{
public:
    enum EvxKind : int32_t
    {
        evxAttributeID = 0, // attributes and entities
        evxAttrTypeID = 1,  // attribute descriptions
        evxInterfaceID = 2, // interface descriptions
        evxComponentID = 3, // attribute component descriptions
        evxPublicSymID = 4, // public HXL symbols
        evxHXLOpCodeID = 5, // HXL executor operation codes
        evxWorldID = 6,     // worlds
        kKinds = 7,
    };

    CvxRenumber();
    CvxRenumber(const CvxRenumber&) = delete;
    CvxRenumber& operator=(const CvxRenumber&) = delete;
    ~CvxRenumber();

    // Add: records from -> to unless from is mapped already. Renumber: true and the mapped ID, or false and
    // from itself (from then joins the kind's looked-up list). NumReferenced: the length of the looked-up
    // list. Referenced: whether id is in it.
    // clang-format off
#define VX_RENUMBER_KIND(Name, kind)                                                                         \
    void Add##Name(int32_t idFrom, int32_t idTo) { AddID(idFrom, idTo, kind); }                              \
    int32_t Renumber##Name(int32_t idFrom, int32_t& idTo) const { return RenumberID(idFrom, idTo, kind); }   \
    int32_t NumReferenced##Name##s() const noexcept { return NumReferencedIDs(kind); }                       \
    int32_t Referenced##Name(int32_t id) const { return ReferencedID(id, kind); }
    VX_RENUMBER_KIND(AttributeID, evxAttributeID)
    VX_RENUMBER_KIND(AttrTypeID, evxAttrTypeID)
    VX_RENUMBER_KIND(InterfaceID, evxInterfaceID)
    VX_RENUMBER_KIND(ComponentID, evxComponentID)
    VX_RENUMBER_KIND(PublicSymID, evxPublicSymID)
    VX_RENUMBER_KIND(HXLOpCodeID, evxHXLOpCodeID)
    VX_RENUMBER_KIND(WorldID, evxWorldID)
#undef VX_RENUMBER_KIND
    // clang-format on

    // The pairs of a kind in the order they were added, and its looked-up IDs in the order they were met.
    const CvxDynArray<SvxIDPair, 5>& Pairs(EvxKind kind) const noexcept
    {
        return m_aPairs[kind];
    }
    const CvxDynArray<int32_t, 5>& ReferencedIDs(EvxKind kind) const noexcept
    {
        return m_aReferenced[kind];
    }

private:
    // Past a few dozen entries (renumber.cpp), a kind's pairs and looked-up IDs are found through a hash
    // index of their positions, which grows with them (a file can bring millions of IDs).
    using CvxIDIndex = CvxIntIndex;

    void AddID(int32_t idFrom, int32_t idTo, EvxKind kind);
    int32_t RenumberID(int32_t idFrom, int32_t& idTo, EvxKind kind) const;
    int32_t ReferencedID(int32_t id, EvxKind kind) const;
    int32_t NumReferencedIDs(EvxKind kind) const noexcept
    {
        return m_aReferenced[kind].Count();
    }
    // The position of id's pair, or -1.
    int32_t FindPair(int32_t idFrom, EvxKind kind) const;
    // Whether id, which has no pair, is on the looked-up list. (Every ID with a pair is on it.)
    bool IsListedUnmapped(int32_t id, EvxKind kind) const;
    // Appends id to the looked-up list; fMapping tells that id is getting a pair, so its index can leave
    // it out.
    void NoteReferenced(int32_t id, EvxKind kind, bool fMapping) const;

    CvxDynArray<SvxIDPair, 5> m_aPairs[kKinds];
    // The looked-up lists grow inside const look-ups.
    mutable CvxDynArray<int32_t, 5> m_aReferenced[kKinds];
    // Position indexes, made when a kind outgrows the linear search.
    std::unique_ptr<CvxIDIndex> m_apPairIndex[kKinds];
    mutable std::unique_ptr<CvxIDIndex> m_apReferencedIndex[kKinds];
};

} // namespace Quillomere
