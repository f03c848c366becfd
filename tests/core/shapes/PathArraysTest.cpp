/*
 * Checks how vertex and primitive lists are hashed, how copies share storage until one is written,
 * and how a PathDataCache lets lists with equal contents hold one block. A list enters the pool
 * under its digest; later copies, edits, assignments and destruction decide whether that entry
 * stays. The expected digests are built byte by byte here, so the hashed layout is checked apart
 * from the hashing code. Each test that needs a pool makes its own, so no entries pass between
 * tests.
 */
#include "PathFixtures.h"

#include "core/shapes/PathDataCache.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace pathtest;

namespace {

// Least significant byte first, whatever the host's order: 70000 is 0x00011170 and goes in as 70
// 11 01 00.
void PutLE32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    // The length is given because the bytes may hold zeros, which would end a plain C string
    // early.
    b.append(c, 4);
}

// Works on the bit pattern, so 0.0f and -0.0f give different bytes although they compare equal;
// 1.5f is 0x3FC00000 and goes in as 00 00 C0 3F.
void PutFloat(QByteArray &b, float f)
{
    quint32 u;
    std::memcpy(&u, &f, 4);
    PutLE32(b, u);
}

// Every call builds a new block, so two calls with equal values start out unshared; the pool tests
// depend on that.
VertexArray Verts(std::initializer_list<Vert> vs) { return VertexArray(QVector<Vert>(vs)); }

} // namespace

TEST(PathDigest, FollowsTheRecordLayout)
{
    Vert a = C(1.5f, -2.0f, Point2(3.25f, 4.0f), Point2(-0.5f, 6.0f));
    a.flag = 7;
    const Vert b = V(0.0f, 1e-3f);
    QByteArray bytes;
    for (const Vert &v : {a, b}) {
        for (float f : {v.pos.x, v.pos.y, v.out.x, v.out.y, v.in.x, v.in.y})
            PutFloat(bytes, f);
        bytes.append(char(v.flag));
    }
    // Two records of six 4-byte floats and one flag byte: 2 * 25 = 50, with no struct padding
    // hashed.
    EXPECT_EQ(bytes.size(), 50);
    EXPECT_EQ(HashVertices(QVector<Vert>{a, b}),
              QCryptographicHash::hash(bytes, QCryptographicHash::Md5));

    QByteArray pb;
    // 70000 does not fit in 16 bits; an index cut to that width would hash as 4464 and fail the
    // comparison.
    for (const Prim &p : {B(0, 1), L(1, 70000)}) {
        PutLE32(pb, quint32(p.kind));
        PutLE32(pb, quint32(p.start));
        PutLE32(pb, quint32(p.end));
    }
    EXPECT_EQ(HashPrimitives(QVector<Prim>{B(0, 1), L(1, 70000)}),
              QCryptographicHash::hash(pb, QCryptographicHash::Md5));

    // An empty list has an empty digest, not the 16-byte MD5 of no data.
    EXPECT_TRUE(HashVertices(QVector<Vert>()).isEmpty());
    EXPECT_TRUE(HashPrimitives(QVector<Prim>()).isEmpty());
}

TEST(PathDigest, LongListsHashAcrossBatches)
{
    QVector<Vert> vs;
    QByteArray bytes;
    // 1300 records of 25 bytes make 32500 bytes. quint8(i) wraps at 256, so i = 700 passes 188.
    for (int i = 0; i < 1300; ++i) {
        const Vert v = V(float(i), float(-i), quint8(i));
        vs.append(v);
        for (float f : {v.pos.x, v.pos.y, v.out.x, v.out.y, v.in.x, v.in.y})
            PutFloat(bytes, f);
        bytes.append(char(v.flag));
    }
    EXPECT_EQ(HashVertices(vs), QCryptographicHash::hash(bytes, QCryptographicHash::Md5));
    // The cached digest of a list follows its edits.
    VertexArray list(vs);
    // Asking for the digest before the edit fills the cache; without this call a stale value could
    // not show up below.
    const QByteArray before = list.Digest();
    list.At(700).flag = 1;
    EXPECT_NE(list.Digest(), before);
    EXPECT_EQ(list.Digest(), HashVertices(list.Data()));
}

TEST(PathLists, CopiesShareUntilOneIsWritten)
{
    VertexArray a = Verts({V(0, 0), V(1, 0)});
    VertexArray b = a;
    EXPECT_TRUE(a.SharesWith(b));
    EXPECT_EQ(a.HolderCount(), 2);

    // The non-const At gives b its own block before handing out the reference, so the write cannot
    // reach a.
    b.At(1).pos = Point2(5, 5);
    EXPECT_FALSE(a.SharesWith(b));
    EXPECT_EQ(a[1].pos, Point2(1, 0));
    EXPECT_EQ(b[1].pos, Point2(5, 5));

    // Appends, inserts and removals detach as well.
    VertexArray c = a;
    // The size goes 2, 3, 4, 3 over these edits, while a keeps its two elements.
    c.append(V(2, 2));
    c.insert(0, V(-1, -1));
    c.remove(1);
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(c.size(), 3);

    // Assignment shares; assigning a list its own block changes nothing.
    c = a;
    EXPECT_TRUE(c.SharesWith(a));
    c = c;
    EXPECT_TRUE(c.SharesWith(a));

    // Reading a non-const list never detaches.
    VertexArray d = a;
    // d is non-const on purpose, so overload resolution takes the non-const access where there is
    // one. The sum is (0 + 0) + (0 + 1) = 1.
    float sum = 0;
    for (const Vert &v : d)
        sum += d[0].pos.x + v.pos.x;
    EXPECT_TRUE(d.SharesWith(a));
    EXPECT_EQ(sum, 1.0f);
}

TEST(PathPools, EqualListsShareOneBlockAndWritesStayPrivate)
{
    PathDataCache pool;
    VertexArray a = Verts({V(0, 0), V(1, 0), V(1, 1)});
    VertexArray b = Verts({V(0, 0), V(1, 0), V(1, 1)});
    EXPECT_FALSE(a.SharesWith(b));
    // The second argument is the number to file the digest under; -1 pools the list without
    // choosing one.
    ASSERT_TRUE(a.Intern(&pool, -1));
    // The digest is already pooled, so b gives up its own block for a's.
    ASSERT_TRUE(b.Intern(&pool, -1));
    EXPECT_TRUE(a.SharesWith(b));
    EXPECT_EQ(pool.Count(), 1);
    EXPECT_TRUE(pool.IsShared(a.Digest()));
    EXPECT_EQ(b.Pool(), &pool);

    // Kept in a variable because a.Digest() follows a's edits and would no longer name the old
    // entry.
    const QByteArray digest = a.Digest();
    b.At(0).pos = Point2(9, 9);
    EXPECT_EQ(a[0].pos, Point2(0, 0));
    EXPECT_EQ(b[0].pos, Point2(9, 9));
    // a still holds the pooled block, alone now.
    EXPECT_TRUE(pool.Contains(digest));
    EXPECT_FALSE(pool.IsShared(digest));

    // The last holder's change takes the digest out of the pool.
    a.At(0).pos = Point2(4, 4);
    EXPECT_FALSE(pool.Contains(digest));
    EXPECT_EQ(pool.Count(), 0);

    // Re-interning after edits registers the new contents.
    ASSERT_TRUE(a.Intern(&pool, -1));
    EXPECT_TRUE(pool.Contains(HashVertices(a.Data())));
}

TEST(PathPools, FreeingAndReplacingReleaseTheEntry)
{
    PathDataCache pool;
    QByteArray digest;
    {
        VertexArray a = Verts({V(3, 3), V(4, 4)});
        ASSERT_TRUE(a.Intern(&pool, -1));
        digest = a.Digest();
        // With two holders, the entry must last until both lists are gone at the end of the scope.
        VertexArray copy = a;
        EXPECT_TRUE(pool.Contains(digest));
    }
    EXPECT_FALSE(pool.Contains(digest));

    PrimitiveArray p(QVector<Prim>{L(0, 1)});
    ASSERT_TRUE(p.Intern(&pool, -1));
    const QByteArray pd = p.Digest();
    // The replaced block had no other holder, so its entry goes; the new list is never interned,
    // and editing it leaves the pool empty.
    p = PrimitiveArray(QVector<Prim>{L(1, 0)});
    EXPECT_FALSE(pool.Contains(pd));
    p.Writable();
    p.clear();
    EXPECT_EQ(pool.Count(), 0);
}

TEST(PathPools, EditingAPooledListLeavesThePoolOnce)
{
    PathDataCache pool;
    QVector<Vert> vs;
    for (int i = 0; i < 64; ++i)
        vs.append(V(float(i), 0));
    VertexArray a(vs);
    ASSERT_TRUE(a.Intern(&pool, -1));
    // Comparing this address after the loop shows that a sole holder is edited in place: the first
    // write takes the block out of the pool, the other 63 find it private.
    const PathListStorage *block = a.Storage();
    for (int i = 0; i < a.size(); ++i)
        a.At(i).pos.y = 1.0f;
    // One private block, no copy made, nothing left in the pool, digest fresh on demand.
    EXPECT_EQ(a.Storage(), block);
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(a.Digest(), HashVertices(a.Data()));
}

TEST(PathPools, NumbersFollowDigestOrder)
{
    PathDataCache pool;
    VertexArray lists[3] = {Verts({V(1, 0)}), Verts({V(2, 0)}), Verts({V(3, 0)})};
    for (VertexArray &l : lists)
        ASSERT_TRUE(l.Intern(&pool, -1));
    // 0 is also a valid number after AssignIds, so it does not prove that a digest was numbered;
    // -1 means the digest is unknown.
    EXPECT_EQ(pool.IdOf(lists[0].Digest()), 0); // pooled, never numbered
    EXPECT_EQ(pool.IdOf(QByteArray("nope")), -1);
    pool.AssignIds();
    QVector<QByteArray> sorted;
    for (const VertexArray &l : lists)
        sorted.append(l.Digest());
    // Numbers follow the bytes of the 16-byte MD5 digests, compared as unsigned, and not the order
    // of interning.
    std::sort(sorted.begin(), sorted.end(), [](const QByteArray &x, const QByteArray &y) {
        return std::memcmp(x.constData(), y.constData(), 16) < 0;
    });
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(pool.IdOf(sorted[k]), k);

    pool.MarkWritten(1);
    EXPECT_TRUE(pool.WasWritten(1));
    EXPECT_FALSE(pool.WasWritten(0));
    pool.ClearWritten();
    EXPECT_FALSE(pool.WasWritten(1));
}

TEST(PathPools, FindByIdHandsOutThePooledBlock)
{
    PathDataCache pool;
    VertexArray a = Verts({V(1, 2), V(3, 4)});
    ASSERT_TRUE(VertexArray::ShareInCache(a, &pool, 5));
    VertexArray found = pool.FindVertsById(5);
    EXPECT_TRUE(found.SharesWith(a));
    EXPECT_EQ(found.Pool(), &pool);
    EXPECT_TRUE(pool.FindById<VertexArray>(6).isEmpty());
    EXPECT_EQ(pool.FindById<VertexArray>(6).Pool(), nullptr);

    // The number outlives the block; the list found for it is then empty.
    found.clear();
    a.clear();
    EXPECT_TRUE(pool.FindVertsById(5).isEmpty());

    PrimitiveArray p(QVector<Prim>{L(0, 1)});
    ASSERT_TRUE(PrimitiveArray::ShareInCache(p, &pool, 0));
    EXPECT_TRUE(pool.FindPrimsById(0).SharesWith(p));
}

TEST(PathPools, UnsharableListsAreNeverPooledOrShared)
{
    PathDataCache pool;
    VertexArray a = Verts({V(1, 1)});
    a.SetSharable(false);
    EXPECT_FALSE(a.Intern(&pool, -1));
    EXPECT_EQ(a.Pool(), nullptr);
    EXPECT_EQ(pool.Count(), 0);
    // Copying an unsharable list duplicates its elements: equal contents, separate blocks.
    VertexArray copy = a;
    EXPECT_FALSE(copy.SharesWith(a));
    EXPECT_EQ(copy, a);

    // A pooled block marked unsharable afterwards refuses newcomers.
    VertexArray b = Verts({V(2, 2)});
    ASSERT_TRUE(b.Intern(&pool, -1));
    // Set on the block itself, so that the list and its pool entry stay as they were.
    const_cast<PathListStorage *>(b.Storage())->unsharable = true;
    VertexArray c = Verts({V(2, 2)});
    // A refused list keeps its own block, and the number 3 is not recorded either.
    EXPECT_FALSE(c.Intern(&pool, 3));
    EXPECT_FALSE(c.SharesWith(b));
    EXPECT_TRUE(pool.DigestOfId(3).isEmpty());
}

TEST(PathPools, RemoveGoesByContentsAndClearForgetsBlocks)
{
    auto pool = std::make_unique<PathDataCache>();
    VertexArray a = Verts({V(7, 7)});
    ASSERT_TRUE(a.Intern(pool.get(), -1));
    VertexArray equal = Verts({V(7, 7)});
    pool->ReleaseVertices(equal); // another block with the same contents: removed all the same
    EXPECT_EQ(pool->Count(), 0);
    // Remove returns 0 because the entry is already gone, though a still holds its block.
    EXPECT_EQ(pool->Remove(a.Digest()), 0);
    PrimitiveArray p(QVector<Prim>{L(0, 1)});
    ASSERT_TRUE(PrimitiveArray::ShareInCache(p, pool.get(), 0));
    ASSERT_EQ(pool->Count(), 1);
    pool->ReleasePrimitives(PrimitiveArray(QVector<Prim>{L(0, 1)}));
    EXPECT_EQ(pool->Count(), 0);

    ASSERT_TRUE(a.Intern(pool.get(), -1));
    // Lists may outlive their pool.
    pool.reset();
    // The write, the copy and the reassignment must all work without reaching for the destroyed
    // pool; getting to the end is the check.
    a.At(0).flag = 1;
    VertexArray b = a;
    b = Verts({V(0, 0)});
    SUCCEED();
}

TEST(PathPools, EmptyListsInternWithoutStorage)
{
    PathDataCache pool;
    VertexArray empty;
    // Success here does not mean that an entry was made: an empty list has nothing to pool.
    EXPECT_TRUE(empty.Intern(&pool, 2));
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_TRUE(empty.Digest().isEmpty());
    EXPECT_TRUE(pool.FindVertsById(2).isEmpty());
}

TEST(PathPools, AssigningOverASharedListKeepsItPooled)
{
    // Copy and move assignment over one of two holders of a pooled block: the other holder
    // still has the block, so it stays pooled and newcomers with equal contents share it.
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        PathDataCache pool;
        VertexArray a = Verts({V(1, 1), V(2, 2)});
        VertexArray b = Verts({V(1, 1), V(2, 2)});
        ASSERT_TRUE(a.Intern(&pool, -1));
        ASSERT_TRUE(b.Intern(&pool, -1));
        const QByteArray digest = a.Digest();
        const VertexArray other = Verts({V(5, 5)});
        if (move)
            a = Verts({V(5, 5)});
        else
            a = other;
        EXPECT_TRUE(pool.Contains(digest));
        EXPECT_FALSE(pool.IsShared(digest));
        // Had the assignment dropped the entry, c would register its own block instead of joining
        // b's.
        VertexArray c = Verts({V(1, 1), V(2, 2)});
        ASSERT_TRUE(c.Intern(&pool, -1));
        EXPECT_TRUE(c.SharesWith(b));
        // The last holder's release still takes it out.
        b.clear();
        // After b.clear() c is the last holder, so this release goes through assignment.
        c = other;
        EXPECT_FALSE(pool.Contains(digest));
        EXPECT_EQ(pool.Count(), 0);
    }
}
