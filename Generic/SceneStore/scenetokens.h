// The structural tokens of scene files: one table of names and IDs (in the order the token tables are made),
// the look-up of a name among them, and the token table that a reader or writer holds.
#pragma once

#include <cstdint>
#include <string_view>

namespace Quillomere
{

class CvxAttributeProperty;
class CvxDescription;

enum EvxSceneToken : int32_t
{
    evxTokClose = -1,           // "}"
    evxTokOpen = -2,            // "{"
    evxTokAtLeast = -8,         // module group: at least Count children
    evxTokAny = -9,             // module group: any children
    evxTokAll = -10,            // module group: every child
    evxTokDerivedFrom = -11,    // an entity's templates
    evxTokOpcodes = -12,        // registry section: HXL opcodes
    evxTokPublics = -13,        // registry section: public symbols
    evxTokLocation = -14,       // a module library's file
    evxTokInstances = -15,      // (in the table, unused by the format)
    evxTokParent = -16,         // (in the table, unused by the format)
    evxTokChildren = -17,       // child entities, child module nodes
    evxTokReference = -18,      // a further parent's link to an entity written earlier
    evxTokAttribute = -19,      // (in the table, unused by the format)
    evxTokEntity = -20,         // one entity
    evxTokTree = -21,           // the world's root entities
    evxTokAttrInterfaces = -22, // registry section: interface descriptions
    evxTokComponents = -23,     // registry section: component descriptions
    evxTokAttributes = -24,     // registry section: attribute descriptions; an entity's attribute group
    evxTokModules = -25,        // the world's module tree
    evxTokIndex = -26,          // (in the table, unused by the format)
    evxTokWorld = -27,          // the file's one top-level token
    evxTokType = -28,
    evxTokName = -29,
    evxTokID = -30,
    evxTokInstance = -31,
    evxTokCount = -32,
};

struct SvxSceneTokenName
{
    const char* pszName;
    EvxSceneToken id;
};

// The 27 tokens, in the order each token table creates them.
inline constexpr SvxSceneTokenName kSceneTokens[] = {
    {"{", evxTokOpen},
    {"}", evxTokClose},
    {"Count", evxTokCount},
    {"Instance", evxTokInstance},
    {"ID", evxTokID},
    {"Name", evxTokName},
    {"Type", evxTokType},
    {"World", evxTokWorld},
    {"Index", evxTokIndex},
    {"Modules", evxTokModules},
    {"Attributes", evxTokAttributes},
    {"Components", evxTokComponents},
    {"AttrInterfaces", evxTokAttrInterfaces},
    {"Tree", evxTokTree},
    {"Entity", evxTokEntity},
    {"Attribute", evxTokAttribute},
    {"Reference", evxTokReference},
    {"Children", evxTokChildren},
    {"Parent", evxTokParent},
    {"Instances", evxTokInstances},
    {"Location", evxTokLocation},
    {"Publics", evxTokPublics},
    {"Opcodes", evxTokOpcodes},
    {"DerivedFrom", evxTokDerivedFrom},
    {"All", evxTokAll},
    {"Any", evxTokAny},
    {"AtLeast", evxTokAtLeast},
};

// The ID of the structural token with exactly that name, or 0 when there is none.
int32_t TvxSceneTokenID(std::string_view name) noexcept;

// The tokens of one token table by ID, taken from the description that carries them; a slot of an ID that
// the table lacks is null.
class CvxSceneTokenTable
{
public:
    CvxSceneTokenTable() noexcept = default;
    explicit CvxSceneTokenTable(const CvxDescription* pDescription) noexcept;

    // The token of a structural ID, or null (IDs outside -32..-1, the unassigned ones).
    const CvxAttributeProperty* pToken(int32_t id) const noexcept
    {
        return id >= -32 && id <= -1 ? m_apTokens[id + 32] : nullptr;
    }
    // A token the format needs; the table holds all of them once it is complete.
    const CvxAttributeProperty& Token(EvxSceneToken id) const noexcept { return *m_apTokens[id + 32]; }
    // Whether every one of the 27 tokens is there.
    bool IsComplete() const noexcept;

private:
    const CvxAttributeProperty* m_apTokens[32] = {};
};

} // namespace Quillomere
