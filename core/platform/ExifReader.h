#pragma once

#include <QByteArray>

// Read cursor over a copy of encoded image bytes, for the EXIF reader.
class EXIFStream
{
public:
    explicit EXIFStream(const QByteArray &bytes) : data(bytes), length(bytes.size()) {}
    virtual ~EXIFStream() = default;

    virtual bool HasData() const { return length != 0; }
    // The n bytes at the read position, which then advances; null past the end.
    virtual const unsigned char *Take(qint64 n);
    // Advances by n; true while the position is still inside the data.
    virtual bool Skip(qint64 n);

    qint64 Position() const { return position; }
    qint64 Length() const { return length; }

private:
    QByteArray data;
    qint64 position = 0;
    qint64 length = 0;
};

// What an image file's EXIF block says about its resolution and orientation.
struct ExifInfo
{
    bool found = false;       // an EXIF block was read
    int resolutionUnit = 0;   // 2 inches, 3 centimetres, 0 missing
    double xResolution = 0.0;
    double yResolution = 0.0;
    int orientation = 0;      // 1..8, 0 missing
};

// Reads the EXIF block (JPEG APP1 or a bare "Exif" block) from the rest of the stream.
// False, with info left as "not found", when there is none or it cannot be parsed.
bool ReadExifInfo(EXIFStream &stream, ExifInfo &info);
bool ReadExifInfo(const QByteArray &bytes, ExifInfo &info);

// Dots per metre from the EXIF resolution: inches as given, centimetres times 2.54,
// any other unit 0. Both 0 when the file says nothing usable.
void ExifDotsPerMetre(const ExifInfo &info, int &dpmX, int &dpmY);
