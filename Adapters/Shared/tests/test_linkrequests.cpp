// What both adapters share in answering the link add-in: the request text, the transfer mappings and the
// links a world may follow.
#include "Shared/linkrequests.h"

#include "Bus/mapping.h"
#include "Protocol/protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace Quillomere;

TEST(LinkRequests, RequestTextReadsThreeNumbers)
{
    struct Case
    {
        const char* psz;
        uint32_t cbItem, cItems, hStream, cb;
    };
    // A missing number is 0. A sign or a letter where a number should start stops the reading, so
    // the numbers after it stay 0 too. 65536 times 65536 is 2 to the 32nd, which would wrap to 0
    // in 32 bits; the byte count stops at kMaxTransferBytes instead. A number too long for 32 bits
    // becomes 0xFFFFFFFF.
    const Case aCases[] = {
        {"100 4 0x1f", 100, 4, 0x1f, 400},
        {"100 4 31", 100, 4, 31, 400},
        {"0x10 010 7", 16, 8, 7, 128}, // automatic base: a leading 0 is octal
        {"12", 12, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"  5  6  7  ", 5, 6, 7, 30},
        {"-1 2 3", 0, 0, 0, 0},
        {"x 2 3", 0, 0, 0, 0},
        {"65536 65536 1", 65536, 65536, 1, kMaxTransferBytes},
        {"4294967295 4294967295 9", 0xFFFFFFFF, 0xFFFFFFFF, 9, kMaxTransferBytes},
        {"99999999999999999999 1 2", 0xFFFFFFFF, 1, 2, kMaxTransferBytes},
    };
    for (const Case& c : aCases)
    {
        const SvxTransferRequest r = ParseTransferRequest(c.psz);
        EXPECT_EQ(r.cbItem, c.cbItem) << c.psz;
        EXPECT_EQ(r.cItems, c.cItems) << c.psz;
        EXPECT_EQ(r.hStream, c.hStream) << c.psz;
        EXPECT_EQ(r.Bytes(), c.cb) << c.psz;
    }
}

TEST(LinkRequests, OnlyHttpHttpsAndRelativeLinksAreNavigable)
{
    struct Case
    {
        const char* psz;
        bool bNavigable;
    };
    // A colon makes a scheme only before any slash, question mark or hash, so "x=1:2" in a query
    // is harmless while the drive letter in "C:" counts as an unknown scheme. Control characters
    // rule a link out even when its scheme is http.
    const Case aCases[] = {
        {"http://example.org/a.html", true},
        {"HTTPS://example.org/", true},
        {"a.html", true},
        {"/docs/a.html", true},
        {"../up/a.html?x=1:2", true},
        {"#part2", true},
        {"//example.org/x", true},
        {"javascript:alert(1)", false},
        {" javascript:alert(1)", false},
        {"JAVASCRIPT:void(0)", false},
        {"vbscript:x", false},
        {"data:text/html,<script>", false},
        {"file:///etc/passwd", false},
        {"ftp://example.org/", false},
        {"httpx://example.org/", false},
        {"C:\\autoexec.bat", false},
        {"", false},
        {"http://a/b\r\nc", false},
        {"a\x7f", false},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(IsNavigableLink(c.psz), c.bNavigable) << c.psz;
}

TEST(LinkRequests, ReadTransferIsRemadeAtEachSize)
{
    const uint32_t h = NewLinkHandle();
    // Makes a filler that returns how many bytes it wrote, which is the count PutReadTransfer
    // hands back through its last argument.
    const auto Fill = [](char ch)
    {
        return [ch](uint8_t* pb, uint32_t cb)
        {
            std::memset(pb, ch, cb);
            return cb;
        };
    };
    uint32_t cb = 0;
    ASSERT_TRUE(PutReadTransfer(h, 4, Fill('a'), &cb));
    EXPECT_EQ(cb, 4u);
    // A larger transfer after a smaller one: the old object is not reused at a size it does not have.
    ASSERT_TRUE(PutReadTransfer(h, 10000, Fill('b'), &cb));
    EXPECT_EQ(cb, 10000u);
    CvxNamedMapping m;
    ASSERT_TRUE(m.Open(UrlReadMappingName(h), 10000));
    // The last byte shows that the new object has the full 10000 bytes, not the 4 of the first
    // transfer.
    EXPECT_EQ(m.Data()[9999], 'b');
    m.Close();
    EXPECT_FALSE(PutReadTransfer(h, 0, Fill('c'))) << "nothing to transfer";
    RemoveReadTransfer(h);
    // Even one byte can no longer be opened, so the name itself is gone.
    EXPECT_FALSE(m.Open(UrlReadMappingName(h), 1));
}

TEST(LinkRequests, WriteTransferMustReallyHoldTheBytes)
{
    const uint32_t h = NewLinkHandle();
    // The write transfer is looked up under the same name as a read transfer.
    const std::string strName = UrlReadMappingName(h);
    CvxNamedMapping m;
    ASSERT_TRUE(m.OpenOrCreate(strName, 5));
    std::memcpy(m.Data(), "12345", 5);
    std::string strSeen;
    const auto Use = [&](const uint8_t* pb, uint32_t cb)
    { strSeen.assign(reinterpret_cast<const char*>(pb), cb); };
    EXPECT_TRUE(TakeWriteTransfer(h, 5, Use));
    EXPECT_EQ(strSeen, "12345");
    // A request smaller than the mapping is fine and passes on only the bytes asked for.
    EXPECT_TRUE(TakeWriteTransfer(h, 3, Use));
    EXPECT_EQ(strSeen, "123");
    // Emptied so that the check below shows the callback was not run for a refused request.
    strSeen.clear();
    EXPECT_FALSE(TakeWriteTransfer(h, 6, Use)) << "the request's size is more than the mapping holds";
    EXPECT_FALSE(TakeWriteTransfer(h, 0, Use));
    EXPECT_TRUE(strSeen.empty());
    m.Close();
    CvxNamedMapping::Remove(strName);
    EXPECT_FALSE(TakeWriteTransfer(h, 1, Use)) << "no mapping";
}

TEST(LinkRequests, HandlesAreNeverZeroAndDistinct)
{
    std::set<uint32_t> a;
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(a.insert(NewLinkHandle()).second);
    EXPECT_EQ(a.count(0), 0u);
}
