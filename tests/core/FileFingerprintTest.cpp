// A file that grew gets the fingerprint of its new content from its last block
// and the bytes added: the same as a whole read gives, around block edges;
// and a change to the old bytes of that block is seen.
#include "core/storage/FileFingerprint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string bytesOf(size_t size, char salt)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char('a' + (i * 7 + size_t(salt)) % 26);
    return s;
}

TEST(FileFingerprint, AFileThatGrewHasTheHashOfAWholeRead)
{
    struct stat st {};
    st.st_ino = 42;
    const size_t block = size_t(contentHashBlock);
    for (const size_t old : {size_t(0), size_t(1), block - 1, block, block + 1, 3 * block + 17}) {
        for (const size_t added : {size_t(1), block - 1, block, 2 * block + 5}) {
            SCOPED_TRACE(testing::Message() << old << " bytes and " << added << " more");
            const std::string before = bytesOf(old, 'x'), after = before + bytesOf(added, 'y');
            FileFingerprint f = fingerprintOf(st, before);
            st.st_mtim.tv_nsec = 5;
            ASSERT_TRUE(extendFingerprint(f, st, std::string_view(after).substr(size_t(lastBlockStart(f)))));
            const FileFingerprint whole = fingerprintOf(st, after);
            EXPECT_EQ(f.size, whole.size);
            EXPECT_EQ(f.contentHash, whole.contentHash);
            EXPECT_EQ(f.wholeBlocksHash, whole.wholeBlocksHash);
            EXPECT_TRUE(f.sameContent(whole));
            EXPECT_EQ(f.modifiedNs, 5); // the time of the status it was given
            st.st_mtim.tv_nsec = 0;
        }
    }
}

TEST(FileFingerprint, AChangedOldByteOfTheLastBlockIsNoGrowth)
{
    struct stat st {};
    const std::string before = bytesOf(size_t(contentHashBlock) + 100, 'x');
    FileFingerprint f = fingerprintOf(st, before);
    const FileFingerprint kept = f;
    std::string after = before + "more";
    after[after.size() - 10] = '!'; // an old byte, in the last block
    EXPECT_FALSE(extendFingerprint(f, st, std::string_view(after).substr(size_t(lastBlockStart(f)))));
    EXPECT_EQ(f.contentHash, kept.contentHash);
    EXPECT_EQ(f.size, kept.size);
    // Fewer bytes than the old part of the block: no growth either.
    EXPECT_FALSE(extendFingerprint(f, st, "ab"));
}

} // namespace
