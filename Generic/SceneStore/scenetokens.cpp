// The structural tokens of scene files: one table of names and IDs (in the order the token tables are made),
// the look-up of a name among them, and the token table that a reader or writer holds.
#include "SceneStore/scenetokens.h"

#include "Core/model/description.h"

namespace Quillomere
{

int32_t TvxSceneTokenID(std::string_view name) noexcept
{
    // Names are told apart by length first: most candidates are refused without comparing characters.
    for (const SvxSceneTokenName& token : kSceneTokens)
    {
        const std::string_view tokenName(token.pszName);
        if (tokenName.size() == name.size() && tokenName == name)
            return token.id;
    }
    return 0;
}

CvxSceneTokenTable::CvxSceneTokenTable(const CvxDescription* pDescription) noexcept
{
    if (pDescription == nullptr)
        return;
    for (int32_t id = -32; id <= -1; ++id)
        m_apTokens[id + 32] = pDescription->pProperty(id);
}

bool CvxSceneTokenTable::IsComplete() const noexcept
{
    for (const SvxSceneTokenName& token : kSceneTokens)
    {
        if (pToken(token.id) == nullptr)
            return false;
    }
    return true;
}

} // namespace Quillomere
