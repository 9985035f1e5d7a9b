// The user's table of global atoms in shared memory.
#include "Bus/sharedatoms.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <thread>

namespace Quillomere
{

namespace
{
constexpr uint32_t kMagic = 0x4D544151; // "QATM"
constexpr uint32_t kStateNew = 0, kStateSettingUp = 1, kStateReady = 2;
constexpr uint32_t kOffMutex = 64;
constexpr uint32_t kHeader = 128;
constexpr uint32_t kEntry = 260;
constexpr uint32_t kEntries = kAtomLast - kAtomFirst + 1;
// The numbers 0xC000..0xFFFF make 16384 entries, so the table takes 128 + 16384 * 260 = 4259968
// bytes.
constexpr uint32_t kTableSize = kHeader + kEntries * kEntry;
// The mutex has the 64 bytes between its offset and the first entry; a larger one would run into
// that entry's count and name.
static_assert(sizeof(pthread_mutex_t) <= kHeader - kOffMutex);

// The state word lies in the shared mapping, so atomic operations on it order whole processes
// against each other.
std::atomic_ref<uint32_t> State(uint8_t* pb)
{
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(pb + 4));
}
pthread_mutex_t* Mutex(uint8_t* pb)
{
    return reinterpret_cast<pthread_mutex_t*>(pb + kOffMutex);
}

uint8_t* Entry(uint8_t* pb, uint32_t i)
{
    return pb + kHeader + i * kEntry;
}
uint16_t Refs(const uint8_t* pe)
{
    return static_cast<uint16_t>(pe[0] | pe[1] << 8);
}
void SetRefs(uint8_t* pe, uint16_t v)
{
    pe[0] = static_cast<uint8_t>(v);
    pe[1] = static_cast<uint8_t>(v >> 8);
}

// Runs only in the process that moved the state from new to being set up, before anyone may lock.
// If the mutex cannot be made, the state goes back to new so that another process can try.
bool SetUp(uint8_t* pb)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    const bool bOk = pthread_mutex_init(Mutex(pb), &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    std::memcpy(pb, &kMagic, 4);
    // The release store comes last: a process that loads "ready" with acquire also sees the
    // finished mutex and the magic.
    State(pb).store(bOk ? kStateReady : kStateNew, std::memory_order_release);
    return bOk;
}

bool SameFolded(const uint8_t* pe, const std::string& str)
{
    // Lengths are compared first, so the loop stays inside both names. Folding is byte by byte:
    // "Abc" matches "aBC".
    if (pe[3] != str.size())
        return false;
    for (size_t i = 0; i < str.size(); ++i)
        if (std::tolower(pe[4 + i]) != std::tolower(static_cast<unsigned char>(str[i])))
            return false;
    return true;
}
} // namespace

CvxSharedAtomTable::CvxSharedAtomTable(const std::string& strMapping)
{
    if (!m_mapping.OpenOrCreate(strMapping, kTableSize))
        return;
    uint8_t* pb = m_mapping.Data();
    // Whoever moves the state from new sets the table up; the others wait a little for it. A process that
    // made the object and died before claiming it leaves the state new, and the next one claims it.
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(2);
    for (;;)
    {
        uint32_t state = State(pb).load(std::memory_order_acquire);
        if (state == kStateReady)
            break;
        // Of several processes that see "new", the exchange lets one through; the losers sleep and
        // look again until the state is ready or two seconds have passed.
        if (state == kStateNew && State(pb).compare_exchange_strong(state, kStateSettingUp))
        {
            if (!SetUp(pb))
                m_mapping.Close();
            break;
        }
        if (steady_clock::now() > deadline)
        {
            m_mapping.Close();
            break;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    if (Usable() && std::memcmp(pb, &kMagic, 4) != 0)
        m_mapping.Close();
}

bool CvxSharedAtomTable::Lock() const
{
    if (!Usable())
        return false;
    const int e = pthread_mutex_lock(Mutex(m_mapping.Data()));
    // The last holder died with the mutex locked. This process now owns it, but must mark it
    // consistent before unlocking, or nobody could lock it again.
    if (e == EOWNERDEAD)
        return pthread_mutex_consistent(Mutex(m_mapping.Data())) == 0;
    return e == 0;
}

void CvxSharedAtomTable::Unlock() const
{
    pthread_mutex_unlock(Mutex(m_mapping.Data()));
}

int32_t CvxSharedAtomTable::FindLocked(const std::string& strName, int32_t* piFree) const
{
    uint8_t* pb = m_mapping.Data();
    for (uint32_t i = 0; i < kEntries; ++i)
    {
        const uint8_t* pe = Entry(pb, i);
        // A count of zero is what makes an entry free, whatever name bytes it still holds. The
        // search goes on after the first free one, because the name may stand further down.
        if (Refs(pe) == 0)
        {
            if (piFree && *piFree < 0)
                *piFree = static_cast<int32_t>(i);
        }
        else if (SameFolded(pe, strName))
            return static_cast<int32_t>(i);
    }
    return -1;
}

uint16_t CvxSharedAtomTable::Add(const std::string& strName, bool bPermanent)
{
    // Lock comes last in the test, so a refused name returns without holding the mutex.
    if (strName.empty() || strName.size() > kAtomNameMax || !Lock())
        return 0;
    uint8_t* pb = m_mapping.Data();
    int32_t iFree = -1;
    int32_t i = FindLocked(strName, &iFree);
    if (i < 0)
    {
        i = iFree;
        if (i >= 0)
        {
            // The name, length and flag are written while the count is still zero; a process that
            // dies in between leaves an entry that counts as free.
            uint8_t* pe = Entry(pb, static_cast<uint32_t>(i));
            std::memcpy(pe + 4, strName.data(), strName.size());
            pe[3] = static_cast<uint8_t>(strName.size());
            pe[2] = 0;
        }
    }
    uint16_t atom = 0;
    if (i >= 0)
    {
        uint8_t* pe = Entry(pb, static_cast<uint32_t>(i));
        // The count saturates: an atom added 65535 times is never deleted rather than deleted too soon.
        if (Refs(pe) < 0xFFFF)
            SetRefs(pe, static_cast<uint16_t>(Refs(pe) + 1));
        // The flag is only set here, so registering a name that was added as an ordinary atom
        // makes it permanent, and adding it again later does not undo that.
        if (bPermanent)
            pe[2] = 1;
        atom = static_cast<uint16_t>(kAtomFirst + i);
    }
    Unlock();
    return atom;
}

uint16_t CvxSharedAtomTable::AddAtom(const std::string& strName)
{
    return Add(strName, false);
}

uint32_t CvxSharedAtomTable::RegisterMessage(const std::string& strName)
{
    return Add(strName, true);
}

uint16_t CvxSharedAtomTable::FindAtom(const std::string& strName) const
{
    if (strName.empty() || strName.size() > kAtomNameMax || !Lock())
        return 0;
    const int32_t i = FindLocked(strName);
    Unlock();
    return i < 0 ? 0 : static_cast<uint16_t>(kAtomFirst + i);
}

bool CvxSharedAtomTable::DeleteAtom(uint16_t atom)
{
    if (atom < kAtomFirst || !Lock())
        return false;
    // No upper check is needed: 0xFFFF, the largest 16-bit atom, is entry 16383, the last one.
    // Atom 0xC005 is entry 5, at offset 128 + 5 * 260 = 1428.
    uint8_t* pe = Entry(m_mapping.Data(), atom - kAtomFirst);
    const uint16_t refs = Refs(pe);
    // Permanent and saturated entries keep their count, yet the call still returns true for them,
    // since the atom exists.
    if (refs != 0 && pe[2] == 0 && refs != 0xFFFF)
        SetRefs(pe, static_cast<uint16_t>(refs - 1));
    Unlock();
    return refs != 0;
}

bool CvxSharedAtomTable::GetAtomName(uint16_t atom, std::string& strName) const
{
    if (atom < kAtomFirst || !Lock())
        return false;
    const uint8_t* pe = Entry(m_mapping.Data(), atom - kAtomFirst);
    const bool bExists = Refs(pe) != 0;
    // A length byte is at most 255, so the name ends by byte 259 of its 260-byte entry. strName is
    // left alone when the atom does not exist.
    if (bExists)
        strName.assign(reinterpret_cast<const char*>(pe + 4), pe[3]);
    Unlock();
    return bExists;
}

uint32_t CvxSharedAtomTable::AtomCount() const
{
    if (!Lock())
        return 0;
    uint32_t c = 0;
    for (uint32_t i = 0; i < kEntries; ++i)
        c += Refs(Entry(m_mapping.Data(), i)) != 0;
    Unlock();
    return c;
}

} // namespace Quillomere
