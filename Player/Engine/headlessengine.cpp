// The headless engine's wiring and its frame runner.
#include "Engine/headlessengine.h"

#include "Engine/bytes.h"
#include "Engine/files.h"
#include "Engine/frame.h"

#include <sstream>

namespace Quillomere
{

HeadlessEngine::HeadlessEngine(int32_t cx, int32_t cy, uint64_t cbArenaReserve)
    : m_pState(std::make_unique<EngineState>(cbArenaReserve))
{
    EngineState& state = *m_pState;
    m_pDisplay = std::make_unique<MemoryDisplayDriver>(state.arena, cx, cy);
    m_pKeyboard = std::make_unique<ScriptedKeyboard>(state.arena);
    m_pPointer = std::make_unique<ScriptedPointer>(state.arena);
    m_pSound = std::make_unique<RecordingSound>(state.arena);
    state.drivers.pKeyboard = m_pKeyboard.get();
    state.drivers.pPointer = m_pPointer.get();
    state.drivers.pDisk = &m_disk;
    state.drivers.apSound[0] = m_pSound.get();
    state.drivers.pMultiUser = &m_user;
    state.pClock = &m_clock;
    state.pShell = &m_shell;
    OpenDisplay(state, *m_pDisplay);
    state.drivers.strDisplayName = "memory display";
    state.SetDefaultConfiguration(m_pDisplay->Width(), m_pDisplay->Height());
}

HeadlessEngine::~HeadlessEngine()
{
    // The drivers free their records into the state's arena, so they go first.
    m_pDisplay.reset();
    m_pKeyboard.reset();
    m_pPointer.reset();
    m_pSound.reset();
}

int32_t HeadlessEngine::Open(const std::string& strPath)
{
    return OpenWorld(*m_pState, strPath);
}

bool HeadlessEngine::LoadKeyScript(const std::string& strText, std::string& strError)
{
    std::istringstream in(strText);
    std::string strLine;
    for (int iLine = 1; std::getline(in, strLine); ++iLine)
    {
        size_t iHash = strLine.find('#');
        if (iHash != std::string::npos)
            strLine.resize(iHash);
        std::istringstream words(strLine);
        std::string strFrame, strVerb, strKey, strRest;
        if (!(words >> strFrame))
            continue;
        words >> strVerb >> strKey;
        bool bNumber = !strFrame.empty() && strFrame.find_first_not_of("0123456789") == std::string::npos;
        bool bKeyNumber = !strKey.empty() && strKey.find_first_not_of("0123456789") == std::string::npos;
        if (!bNumber || strFrame.size() > 9 || (strVerb != "press" && strVerb != "release") ||
            strKey.empty() || (words >> strRest) || (!bKeyNumber && strKey.size() != 1) ||
            (bKeyNumber && std::stoi(strKey) > 255))
        {
            strError = "line " + std::to_string(iLine) + ": expected FRAME press|release KEY";
            return false;
        }
        uint8_t uKey = bKeyNumber ? static_cast<uint8_t>(std::stoi(strKey)) : static_cast<uint8_t>(strKey[0]);
        m_keys.insert({static_cast<uint32_t>(std::stoul(strFrame)), KeyEvent{strVerb == "press", uKey}});
    }
    return true;
}

int32_t HeadlessEngine::RunFrames(uint32_t cFrames)
{
    int32_t r = kFrameContinue;
    for (uint32_t n = 0; n < cFrames; ++n, ++m_iFrame)
    {
        m_clock.Advance(kFrameMilliseconds);
        auto [itBegin, itEnd] = m_keys.equal_range(m_iFrame);
        for (auto it = itBegin; it != itEnd; ++it)
        {
            if (it->second.bPress)
                m_pKeyboard->Press(it->second.uKey);
            else
                m_pKeyboard->Release(it->second.uKey);
        }
        m_pPointer->Poll();
        r = RunFrame(*m_pState, -1);
        if (r != kFrameContinue)
            break;
    }
    return r;
}

} // namespace Quillomere
