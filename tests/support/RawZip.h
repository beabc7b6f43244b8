#pragma once

// Hostile ZIP archives made at run time, for tests of what unpacking refuses.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zlib.h>

#include <algorithm>
#include <vector>

// A ZIP written byte by byte, so a test can make what no packer writes: sizes that lie, a million members.
class RawZipWriter
{
public:
    explicit RawZipWriter(const QString& AFile) : FFile(AFile) { FFile.open(QIODevice::WriteOnly); }
    // AStored: the member's bytes as stored (deflated for AMethod 8); ASize: the unpacked size the headers declare.
    void Add(const QByteArray& AName, quint16 AMethod, const QByteArray& AStored, quint32 ACrc, quint32 ASize)
    {
        const quint32 offset = quint32(FFile.pos());
        QByteArray local;
        Put32(local, 0x04034b50u);
        Common(local, AName, AMethod, quint32(AStored.size()), ACrc, ASize);
        Put16(local, 0); // extra
        FFile.write(local + AName);
        FFile.write(AStored);
        Put32(FCentral, 0x02014b50u);
        Put16(FCentral, 20); // made by
        Common(FCentral, AName, AMethod, quint32(AStored.size()), ACrc, ASize);
        for (int i = 0; i < 4; ++i)
            Put16(FCentral, 0); // extra, comment, disk, internal attributes
        Put32(FCentral, 0);     // external attributes
        Put32(FCentral, offset);
        FCentral += AName;
        ++FCount;
        if (FCentral.size() > (8 << 20)) {
            FPending.push_back(std::move(FCentral));
            FCentral.clear();
        }
    }
    void Finish()
    {
        // The central directory, gathered in parts.
        const quint64 start = quint64(FFile.pos());
        for (const QByteArray& part : FPending)
            FFile.write(part);
        FFile.write(FCentral);
        const quint64 size = quint64(FFile.pos()) - start;
        QByteArray end;
        if (FCount > 0xFFFE) {
            const quint64 zip64 = quint64(FFile.pos());
            Put32(end, 0x06064b50u);
            Put64(end, 44);
            Put16(end, 45);
            Put16(end, 45);
            Put32(end, 0);
            Put32(end, 0);
            Put64(end, FCount);
            Put64(end, FCount);
            Put64(end, size);
            Put64(end, start);
            Put32(end, 0x07064b50u);
            Put32(end, 0);
            Put64(end, zip64);
            Put32(end, 1);
        }
        const quint16 count = FCount > 0xFFFE ? 0xFFFF : quint16(FCount);
        Put32(end, 0x06054b50u);
        Put32(end, 0);
        Put16(end, count);
        Put16(end, count);
        Put32(end, quint32(size));
        Put32(end, quint32(start));
        Put16(end, 0);
        FFile.write(end);
        FFile.close();
    }

private:
    static void Put16(QByteArray& A, quint16 V) { A.append(char(V & 0xFF)).append(char(V >> 8)); }
    static void Put32(QByteArray& A, quint32 V)
    {
        Put16(A, quint16(V & 0xFFFF));
        Put16(A, quint16(V >> 16));
    }
    static void Put64(QByteArray& A, quint64 V)
    {
        Put32(A, quint32(V & 0xFFFFFFFFu));
        Put32(A, quint32(V >> 32));
    }
    static void Common(QByteArray& A, const QByteArray& AName, quint16 AMethod, quint32 ACompressed, quint32 ACrc,
                       quint32 ASize)
    {
        Put16(A, 20);      // version needed
        Put16(A, 0);       // flags
        Put16(A, AMethod); // 0 stored, 8 deflated
        Put16(A, 0);       // time
        Put16(A, 0x21);    // date: 1980-01-01
        Put32(A, ACrc);
        Put32(A, ACompressed);
        Put32(A, ASize);
        Put16(A, quint16(AName.size()));
    }

    QFile FFile;
    QByteArray FCentral;
    std::vector<QByteArray> FPending;
    quint64 FCount = 0;
};

// ASize zero bytes as a raw deflate stream, and their CRC.
inline QByteArray DeflatedZeros(qint64 ASize, quint32& ACrc)
{
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> in(1 << 20, 0), out(1 << 20);
    QByteArray result;
    uLong crc = crc32(0, nullptr, 0);
    qint64 left = ASize;
    do {
        const uInt n = uInt(std::min<qint64>(left, qint64(in.size())));
        left -= n;
        crc = crc32(crc, in.data(), n);
        z.next_in = in.data();
        z.avail_in = n;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            result.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    } while (left > 0);
    deflateEnd(&z);
    ACrc = quint32(crc);
    return result;
}
