// CvxAttrIndexedLineSet and CvxAttrPointSet: the VRML IndexedLineSet and PointSet nodes' attributes, which
// turn the vertices and colours of their entity into two-vertex facets, one per line segment, and one-vertex
// facets, one per point.
#pragma once

#include "VRMLNodes/facetnode.h"

#include "Core/model/sibling.h"

#include <cstdint>

namespace Quillomere
{

class CvxExecutorState;

// "Attributes/Geometry/IndexedLineSet". A polyline is a run of CoordIndex up to a -1; its segments become
// facets from its last segment back to its first. Colours go per vertex (ColorIndex, or CoordIndex when it
// is empty) into the facets' colour lists, or per polyline through a material table, made when the entity
// has colours but no table, with one material per colour (material i stands for colour i).
//
// Every index is outside input: a segment whose vertices are not there or have no finite position is
// dropped, with one warning per polyline; a colour index past ColorIndex's end or outside the colours leaves
// the segment without colours; a per-polyline material is clamped into the material table.
class CvxAttrIndexedLineSet : public TvxFacetNode<CvxAttrIndexedLineSet>
{
public:
    static constexpr int32_t kPropColorPerVertex = 1;
    static constexpr int32_t kPropCoordIndex = 2;
    static constexpr int32_t kPropNumCoordIndices = 3;
    static constexpr int32_t kPropColorIndex = 4;
    static constexpr int32_t kPropNumColorIndices = 5;

    static const SvxFacetNodeTable kTable;

    using CvxIndexList = CvxDynArray<int32_t, 5>;

    // The list of CoordIndex or ColorIndex by its property ID; null for others.
    CvxIndexList* IndexListOf(int32_t id) noexcept
    {
        return id == kPropCoordIndex ? &m_aiCoordIndex : id == kPropColorIndex ? &m_aiColorIndex : nullptr;
    }

    // Colours per vertex, empty lists; linked to the entity; nothing built.
    explicit CvxAttrIndexedLineSet(CvxEntity* pEntity);
    // ColorPerVertex and both lists; no facets. A material table the original made stays made for the copy
    // once it is renumbered.
    CvxAttrIndexedLineSet(const CvxAttrIndexedLineSet& a);

    // Rebuilds the facets; an empty CoordIndex builds nothing (the set stays behind).
    void Build();
    void Renumber(const CvxRenumber& renumber) override;
    bool Generated(const CvxAttribute& sibling) const override;

    bool ColorsPerVertex() const noexcept { return m_fColorPerVertex != 0; }

private:
    // Its rows bind ColorPerVertex and the lists.
    friend struct TvxPropertyRows<CvxAttrIndexedLineSet>;

    int32_t m_fColorPerVertex = 1;
    CvxIndexList m_aiCoordIndex;
    CvxIndexList m_aiColorIndex;
    SvxGeneratedSibling m_materialsMade;
};

// "Attributes/Geometry/PointSet": one facet per vertex that has a finite position (a vertex without one is
// dropped with a warning). When the entity has colours and no material table of its own, a table with one
// material per colour is made, and the point of vertex i takes material i (material 0 past the colours).
class CvxAttrPointSet : public TvxFacetNode<CvxAttrPointSet>
{
public:
    static const SvxFacetNodeTable kTable;

    explicit CvxAttrPointSet(CvxEntity* pEntity);
    // No facets; a material table the original made stays made for the copy once it is renumbered.
    CvxAttrPointSet(const CvxAttrPointSet& a);

    // "PointSet@Evaluate": builds the point set its argument names, whether it is behind or not.
    static void ScriptEvaluate(CvxExecutorState* pState);

    void Build();
    void Renumber(const CvxRenumber& renumber) override;
    bool Generated(const CvxAttribute& sibling) const override;
    // Points have no colour lists: their colours go through the material table.
    bool ColorsPerVertex() const noexcept { return false; }

private:
    SvxGeneratedSibling m_materialsMade;
};

// "IndexedLineSet@Evaluate" and "PointSet@Evaluate" ("(T)v") published / withdrawn for the library's module
// object.
void RegisterIndexedLineSetEvaluate();
void RemoveIndexedLineSetEvaluate();
void RegisterPointSetEvaluate();
void RemovePointSetEvaluate();

} // namespace Quillomere
