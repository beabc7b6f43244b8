/*
 * Tests TZelArchive packing and unpacking, and the TZelFile helpers, on real files in temporary
 * folders. Archives come from TZelArchive itself, from MakeRawZip using libzip directly, or from
 * RawZipWriter. That lets members with hostile names, links, corrupt bytes or false sizes reach
 * Decompress. Each unpacking test checks the return value, ErrorString, WriteFailed, Entries and
 * Skipped, then lists the target and its surroundings to prove what was written. The TZelFile
 * tests cover creating, copying, listing and deleting, including deleting folders that contain
 * links.
 */
#include "RawZip.h"
#include "TestFiles.h"
#include "TZelArchive.h"
#include "TZelFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <map>

namespace {

// Bytes are drawn from a seeded generator, so every run builds identical archives; bounded(256)
// yields values 0 to 255.
QByteArray RandomBytes(qsizetype ASize, quint32 ASeed)
{
    QByteArray b(ASize, Qt::Uninitialized);
    QRandomGenerator rng(ASeed);
    for (qsizetype i = 0; i < ASize; ++i)
        b[i] = char(rng.bounded(256));
    return b;
}

void WriteFile(const QString& APath, const QByteArray& AData)
{
    // Creates missing parent folders first. On failure, the ASSERT below returns only from this
    // helper; the calling test goes on.
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

// An archive made directly with libzip, for names and attributes our own packer never writes.
struct RawMember {
    const char* Name;
    QByteArray Data;
    bool Symlink = false;
};
// zip_source_buffer gets freep 0, so libzip does not take the bytes and reads them at zip_close;
// AMembers stays alive until then. Names are added as UTF-8 exactly as written, including .. and
// backslashes.
void MakeRawZip(const QString& AFile, const std::vector<RawMember>& AMembers)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(AFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const RawMember& m : AMembers) {
        zip_source_t* s = zip_source_buffer(z, m.Data.constData(), zip_uint64_t(m.Data.size()), 0);
        const zip_int64_t idx = zip_file_add(z, m.Name, s, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(idx, 0) << m.Name;
        if (m.Symlink)
            zip_file_set_external_attributes(z, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, (0120777u << 16));
    }
    // zip_close is where libzip writes the archive, so its result is the real success check.
    ASSERT_EQ(zip_close(z), 0);
}


} // namespace

TEST(TZelArchive, CompressThenDecompressRestoresEveryByte)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    struct Member {
        QString Name;
        QByteArray Data;
    };
    // The members are text repeated 50 times, an empty file, 300000 random bytes named as a photo,
    // a nested Cyrillic path, and a name containing a backslash.
    const std::vector<Member> members = {
        {QStringLiteral("Project.son"), QByteArray("<?xml version=\"1.0\"?>\n<TGR32_ZelProjectView/>\n").repeated(50)},
        {QStringLiteral("dublicates.txt"), QByteArray()},
        {QStringLiteral("20261213183838123.jpg"), RandomBytes(300000, 1)},
        {QStringLiteral("Masks/Круг/mask 1.png"), RandomBytes(1000, 2)},
        {QStringLiteral("Frames\\Old/frame.bmp"), QByteArray(70000, 'x')},
    };
    TZelArchive archive;
    for (size_t i = 0; i < members.size(); ++i) {
        // On disk the sources are src/f0 to src/f4; AddFile's second argument alone sets the name
        // inside the archive.
        const QString path = src + QStringLiteral("/f%1").arg(i);
        WriteFile(path, members[i].Data);
        archive.AddFile(path, members[i].Name);
    }
    const QString zipFile = dir.filePath(QStringLiteral("project.zpj"));
    ASSERT_TRUE(archive.Compress(zipFile)) << archive.ErrorString().toStdString();

    // Photos are stored as they are; text is deflated.
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr);
    zip_stat_t st;
    // libzip reads the result directly: the .jpg member must be stored and Project.son deflated.
    ASSERT_EQ(zip_stat(z, "20261213183838123.jpg", 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
    ASSERT_EQ(zip_stat(z, "Project.son", 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    // Index 4 is the fifth member added, so the normalised name must still locate that member.
    EXPECT_EQ(zip_name_locate(z, "Frames/Old/frame.bmp", 0), 4); // "\" became "/"
    zip_close(z);

    const QString out = dir.filePath(QStringLiteral("out"));
    TZelArchive unpack;
    ASSERT_TRUE(unpack.Decompress(zipFile, out)) << unpack.ErrorString().toStdString();
    // Nothing may be skipped, and there must be exactly one entry per member.
    EXPECT_TRUE(unpack.Skipped().isEmpty());
    EXPECT_EQ(unpack.Entries().size(), members.size());
    // FolderFiles maps relative paths to contents. Each original name, with its backslash
    // normalised, must be present with identical bytes, the empty member included.
    const auto files = FolderFiles(out);
    ASSERT_EQ(files.size(), members.size());
    for (const Member& m : members) {
        QString name = m.Name;
        name.replace(u'\\', u'/');
        ASSERT_TRUE(files.count(name)) << name.toStdString();
        EXPECT_EQ(files.at(name), m.Data) << name.toStdString();
    }
}

TEST(TZelArchive, UnpackingNeverWritesOutsideTheTarget)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(target);
    QDir().mkpath(outside);
    WriteFile(outside + QStringLiteral("/victim.txt"), "original");
    // Links planted in the target beforehand: a folder link and a file link pointing outside.
    ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/linkdir")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/victim.txt"), target + QStringLiteral("/linkfile.txt")));

    const QString zipFile = dir.filePath(QStringLiteral("evil.zip"));
    // Eight members try to leave the target through .., absolute paths, a drive path, backslashes,
    // the planted links or a symlink member; only good/ok.txt is ordinary.
    MakeRawZip(zipFile, {
                            {"../escape.txt", "x"},
                            {"a/../../escape2.txt", "x"},
                            {"/tmp/absolute.txt", "x"},
                            {"C:\\Windows\\evil.txt", "x"},
                            {"..\\backslash.txt", "x"},
                            {"linkdir/through.txt", "x"},
                            {"linkfile.txt", "overwritten"},
                            {"symlink", "/etc/passwd", true},
                            {"good/ok.txt", "fine"},
                        });
    TZelArchive archive;
    // Skipping members is not a failure: Decompress still returns true, Skipped lists all eight,
    // and Entries holds only the member actually written.
    ASSERT_TRUE(archive.Decompress(zipFile, target)) << archive.ErrorString().toStdString();
    EXPECT_EQ(archive.Skipped().size(), 8) << archive.Skipped().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(ReadAll(target + QStringLiteral("/good/ok.txt")), QByteArray("fine"));
    ASSERT_EQ(archive.Entries().size(), 1u);
    EXPECT_EQ(archive.Entries()[0].Name, QStringLiteral("good/ok.txt"));

    // Nothing appeared or changed outside the target.
    const auto outsideFiles = FolderFiles(outside);
    // outside must still hold just victim.txt with its first content, so neither planted link was
    // written through.
    ASSERT_EQ(outsideFiles.size(), 1u);
    EXPECT_EQ(outsideFiles.at(QStringLiteral("victim.txt")), QByteArray("original"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape.txt"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape2.txt"))));
    // This checks the real /tmp, where the absolute member would have landed.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute.txt")));
    // The symlink member must not turn into a link in the target.
    EXPECT_FALSE(QFileInfo(target + QStringLiteral("/symlink")).isSymLink());
}

TEST(TZelArchive, CorruptArchivesFailCleanly)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("a.bin"));
    WriteFile(src, RandomBytes(200000, 7));
    WriteFile(dir.filePath(QStringLiteral("b.son")), QByteArray("<a/>").repeated(1000));
    TZelArchive archive;
    archive.AddFile(src, QStringLiteral("a.jpg"));
    archive.AddFile(dir.filePath(QStringLiteral("b.son")), QStringLiteral("b.son"));
    const QString zipFile = dir.filePath(QStringLiteral("good.zip"));
    // A valid archive holds a stored 200000-byte a.jpg and a deflated b.son; copies of its bytes
    // are then damaged in several ways.
    ASSERT_TRUE(archive.Compress(zipFile));
    const QByteArray valid = ReadAll(zipFile);

    std::vector<QByteArray> broken;
    // Truncations at 0, 10 and 1000 bytes, at half the size, 30 bytes short and 1 byte short. Each
    // one removes at least the archive's last byte.
    for (qsizetype n :
         {qsizetype(0), qsizetype(10), qsizetype(1000), valid.size() / 2, valid.size() - 30, valid.size() - 1})
        broken.push_back(valid.left(n));
    QByteArray flipped = valid;
    // Offset 5000 lies within the 200000 stored bytes of a.jpg, the first member.
    flipped[5000] = char(flipped[5000] ^ 0x55); // stored data no longer matches its CRC
    broken.push_back(flipped);
    QByteArray flippedDeflate = valid;
    // indexOf finds the first occurrence of the name, in b.son's local header. The byte flipped is
    // 20 past the offset 4 beyond the name's end, and all its bits are inverted.
    const qsizetype sonData = valid.indexOf("b.son") + 5 + 4; // inside the deflated member
    flippedDeflate[sonData + 20] = char(flippedDeflate[sonData + 20] ^ 0xFF);
    broken.push_back(flippedDeflate);
    // Pure noise, followed by noise placed behind a local file header signature.
    broken.push_back(RandomBytes(5000, 9));
    broken.push_back(QByteArray("PK\x03\x04", 4) + RandomBytes(3000, 11));

    int i = 0;
    for (const QByteArray& bytes : broken) {
        const QString file = dir.filePath(QStringLiteral("broken%1.zip").arg(i));
        // i is incremented here, so the number streamed after each expectation is the case's
        // one-based position.
        const QString out = dir.filePath(QStringLiteral("out%1").arg(i++));
        WriteFile(file, bytes);
        TZelArchive unpack;
        // Every damaged archive must fail with a non-empty error text and no entries.
        EXPECT_FALSE(unpack.Decompress(file, out)) << i;
        EXPECT_FALSE(unpack.ErrorString().isEmpty());
        EXPECT_TRUE(unpack.Entries().empty());
        EXPECT_TRUE(FolderFiles(out).empty()) << "files written by a failed unpack are removed";
    }

    TZelArchive missing;
    // A missing archive fails as well.
    EXPECT_FALSE(missing.Decompress(dir.filePath(QStringLiteral("nothing.zip")), dir.filePath(QStringLiteral("o"))));
}

TEST(TZelArchive, FailedCompressLeavesTheOldArchive)
{
    QTemporaryDir dir;
    const QString zipFile = dir.filePath(QStringLiteral("keep.zpj"));
    // These bytes must survive the failed Compress below, so an existing archive is kept unless a
    // new one is complete.
    WriteFile(zipFile, "previous archive");
    TZelArchive archive;
    archive.AddFile(dir.filePath(QStringLiteral("does-not-exist.jpg")), QStringLiteral("x.jpg"));
    EXPECT_FALSE(archive.Compress(zipFile));
    EXPECT_FALSE(archive.ErrorString().isEmpty());
    // WriteFailed separates bad input from an unwritable destination; the missing folder below
    // must set it.
    EXPECT_FALSE(archive.WriteFailed()) << "a missing input is bad input";
    EXPECT_EQ(ReadAll(zipFile), QByteArray("previous archive"));
    TZelArchive nowhere;
    nowhere.AddFile(zipFile, QStringLiteral("x.zpj"));
    // no/folder is never created, so the write fails and ErrorString carries the system's reason.
    EXPECT_FALSE(nowhere.Compress(dir.filePath(QStringLiteral("no/folder/x.zpj"))));
    EXPECT_TRUE(nowhere.WriteFailed());
    EXPECT_TRUE(nowhere.ErrorString().contains(QLatin1String("No such file or directory")))
        << nowhere.ErrorString().toStdString();
}

TEST(TZelFile, Operations)
{
    QTemporaryDir dir;
    const QString deep = dir.filePath(QStringLiteral("a/b/c/file.txt"));
    // With true, CreateFile makes the missing folders a/b/c; with false, x/y.txt fails because x
    // does not exist.
    EXPECT_TRUE(TZelFile::CreateFile(deep, true));
    EXPECT_TRUE(TZelFile::ExistFile(deep));
    EXPECT_FALSE(TZelFile::ExistFolder(deep));
    EXPECT_TRUE(TZelFile::ExistFolder(dir.filePath(QStringLiteral("a/b"))));
    EXPECT_FALSE(TZelFile::CreateFile(dir.filePath(QStringLiteral("x/y.txt")), false));
    EXPECT_TRUE(TZelFile::CreateFolder(dir.filePath(QStringLiteral("p/q/r"))));

    const QString src = dir.filePath(QStringLiteral("src.bin"));
    WriteFile(src, "new content");
    WriteFile(deep, "old");
    // The first argument is the destination and the second the source. Without overwrite, deep
    // keeps old; with overwrite, it receives the new content.
    EXPECT_FALSE(TZelFile::CopyFile(deep, src, false));
    EXPECT_EQ(ReadAll(deep), QByteArray("old"));
    EXPECT_TRUE(TZelFile::CopyFile(deep, src, true));
    EXPECT_EQ(ReadAll(deep), QByteArray("new content"));
    EXPECT_TRUE(TZelFile::CopyFile(src, src, true)); // onto itself: the data survives
    EXPECT_EQ(ReadAll(src), QByteArray("new content"));
    // A missing source fails even with overwrite allowed.
    EXPECT_FALSE(TZelFile::CopyFile(deep, dir.filePath(QStringLiteral("missing")), true));

    for (const char* name : {"b.txt", "A.txt", "a.txt", "c.TXT", ".hidden"})
        WriteFile(dir.filePath(QStringLiteral("list/") + QString::fromUtf8(name)), "x");
    QDir().mkpath(dir.filePath(QStringLiteral("list/sub")));
    // Lists names of files directly inside: the hidden one is included and the sub folder left
    // out. They are ordered by code unit (. then A then a, b, c), so case is not folded.
    EXPECT_EQ(TZelFile::GetFiles(dir.filePath(QStringLiteral("list"))),
              (QStringList{QStringLiteral(".hidden"), QStringLiteral("A.txt"), QStringLiteral("a.txt"),
                           QStringLiteral("b.txt"), QStringLiteral("c.TXT")}));
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(TZelFile::GetFiles(dir.filePath(QStringLiteral("nope"))).isEmpty());

    EXPECT_TRUE(TZelFile::DeleteFile(src));
    EXPECT_FALSE(TZelFile::ExistFile(src));
    EXPECT_TRUE(TZelFile::DeleteFile(src)); // already gone
}

TEST(TZelFile, DeletingAFolderNeverFollowsLinks)
{
    QTemporaryDir dir;
    const QString keep = dir.filePath(QStringLiteral("keep"));
    WriteFile(keep + QStringLiteral("/precious.txt"), "keep me");
    const QString doomed = dir.filePath(QStringLiteral("temp"));
    WriteFile(doomed + QStringLiteral("/inner/file.txt"), "x");
    // The link inside the doomed folder points at keep; a recursive delete must remove the link
    // itself, not what it points to.
    ASSERT_TRUE(QFile::link(keep, doomed + QStringLiteral("/inner/link")));
    EXPECT_TRUE(TZelFile::DeleteFolder(doomed, true));
    EXPECT_FALSE(TZelFile::ExistFolder(doomed));
    EXPECT_EQ(ReadAll(keep + QStringLiteral("/precious.txt")), QByteArray("keep me"));

    ASSERT_TRUE(QFile::link(keep, dir.filePath(QStringLiteral("alias"))));
    // Deleting a link to a folder removes only the link, and keep's file stays.
    EXPECT_TRUE(TZelFile::DeleteFolder(dir.filePath(QStringLiteral("alias")), true));
    EXPECT_TRUE(TZelFile::ExistFile(keep + QStringLiteral("/precious.txt")));
    // A folder that never existed still counts as deleted.
    EXPECT_TRUE(TZelFile::DeleteFolder(dir.filePath(QStringLiteral("never-there"))));
}

// Archives made to fill the disk or exhaust the machine are refused as "damaged or too large", before anything is
// written where the sizes they declare give them away, and with everything written removed where the bytes lie.
TEST(TZelArchive, BombsAreRefusedAndLeaveNothingBehind)
{
    QTemporaryDir dir;
    // One crc variable is handed to DeflatedZeros and then to Add in each case below.
    quint32 crc = 0;
    struct TCase {
        const char* What;
        QString File;
        bool RefusedBeforeWriting;
    };
    std::vector<TCase> cases;
    const auto file = [&](const char* AName) { return dir.filePath(QString::fromLatin1(AName)); };

    {   // 300 MB of zeros in a few hundred kilobytes: honest sizes, far past what the archive's size allows.
        const QByteArray zeros = DeflatedZeros(300 << 20, crc);
        RawZipWriter zip(file("ratio.zip"));
        // Add takes the member name, the method (8 is deflate, 0 is stored), the data, its CRC and
        // the declared uncompressed size. 300u << 20 is 314,572,800 bytes.
        zip.Add("zeros.bin", 8, zeros, crc, 300u << 20);
        zip.Finish();
        cases.push_back({"ratio", file("ratio.zip"), true});
    }
    {   // A tiny member that declares 3 GB.
        const QByteArray small = DeflatedZeros(1000, crc);
        RawZipWriter zip(file("declared.zip"));
        // 3u << 30 is 3,221,225,472, which is past the largest int, hence the unsigned literal;
        // the member holds only 1000 zero bytes deflated.
        zip.Add("a.jpg", 8, small, crc, 3u << 30);
        zip.Finish();
        cases.push_back({"declared size", file("declared.zip"), true});
    }
    {   // A member that declares 1000 bytes and inflates to 64 MB.
        const QByteArray zeros = DeflatedZeros(64 << 20, crc);
        RawZipWriter zip(file("lying.zip"));
        // An honest stored member comes first, so something is already written before the lying
        // one. zlib's crc32 over the five bytes gives its checksum.
        zip.Add("first.txt", 0, "first", quint32(::crc32(0, reinterpret_cast<const Bytef*>("first"), 5)), 5);
        // Declares 1000 bytes but inflates to 64 << 20 = 67,108,864. The lie shows only while
        // inflating, after first.txt was written.
        zip.Add("sub/lying.bin", 8, zeros, crc, 1000);
        zip.Finish();
        cases.push_back({"lying size", file("lying.zip"), false});
    }
    {   // A million empty members.
        RawZipWriter zip(file("count.zip"));
        // A million stored empty members named by their number, each costing only headers.
        for (int i = 0; i < 1000000; ++i)
            zip.Add(QByteArray::number(i), 0, {}, 0, 0);
        zip.Finish();
        cases.push_back({"member count", file("count.zip"), true});
    }

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Into a new folder, and into a folder that already holds a file of the user's.
        const QString fresh = dir.filePath(QStringLiteral("fresh-") + QString::fromLatin1(c.What));
        const QString existing = dir.filePath(QStringLiteral("existing-") + QString::fromLatin1(c.What));
        WriteFile(existing + QStringLiteral("/keep.txt"), "keep");
        // Each archive goes into both folders. The existing one must end up with exactly keep.txt,
        // proving that only files from the archive are removed.
        for (const QString& out : {fresh, existing}) {
            TZelArchive archive;
            EXPECT_FALSE(archive.Decompress(c.File, out));
            EXPECT_TRUE(archive.ErrorString().contains(QLatin1String("damaged or too large")))
                << archive.ErrorString().toStdString();
            // A refusal counts as bad input, not as a failure to write.
            EXPECT_FALSE(archive.WriteFailed());
            EXPECT_TRUE(archive.Entries().empty());
        }
        EXPECT_FALSE(QFileInfo::exists(fresh)) << "a folder made for a refused archive goes again";
        EXPECT_EQ(FolderFiles(existing), (std::map<QString, QByteArray>{{QStringLiteral("keep.txt"), "keep"}}));
        EXPECT_EQ(QDir(existing).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    }
    // UnpackAllowance receives the archive size; for 1 GiB it must return more than 1 GiB.
    EXPECT_GT(TZelArchive::UnpackAllowance(qint64(1) << 30), qint64(1) << 30) << "photo projects unpack ~1:1";
}
