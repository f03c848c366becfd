#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

// The bytes of a file for a reader that walks them front to back: a window read from the
// device as the reader goes, so what it holds is that window and never the whole file. Over
// bytes already in memory the window is all of them.
class ImportStream
{
public:
    // A device open for reading; it stays the caller's.
    explicit ImportStream(QIODevice &device);
    // Bytes that stay the caller's while the stream lives.
    ImportStream(const char *data, qint64 length);
    ImportStream(const ImportStream &) = delete;
    ImportStream &operator=(const ImportStream &) = delete;

    // Bytes from the position on in the window, at least n unless the data ends first.
    qint64 Ensure(qint64 n)
    {
        return end - cursor >= n ? end - cursor : Fill(n);
    }
    // The byte at the position; Ensure(1) must have found one.
    const char *Here() const { return base + cursor; }
    // The byte k after the position, -1 past the end.
    int Peek(qint64 k = 0)
    {
        return Ensure(k + 1) > k ? static_cast<unsigned char>(base[cursor + k]) : -1;
    }
    // Moves on by n bytes, no more than the end.
    void Skip(qint64 n);
    bool AtEnd() { return Ensure(1) == 0; }

    // Bytes from the start of the data to the position.
    qint64 Position() const { return start + cursor; }
    // Back or on to a position; false when the device cannot go there.
    bool Seek(qint64 position);

    enum class Line { Ended, AtEnd, TooLong };
    // The bytes up to the next "\n", "\r" or "\r\n" (not included), which is passed over.
    // AtEnd when the data ended before one (line holds the rest); TooLong when the line holds
    // more than limit bytes: line holds the first limit, the position is right after them.
    Line ReadLine(QByteArray &line, qint64 limit);
    // The same without moving on: text points at the line in the window, valid until the
    // next call that reads; length is its size (at most limit).
    Line PeekLine(const char *&text, qint64 &length, qint64 limit);
    // Passes over the rest of the line and the line break that ends it.
    void SkipLine();

    // The device failed to give its bytes; the data ended there.
    bool Failed() const { return failed; }
    QString ErrorString() const { return error; }

private:
    qint64 Fill(qint64 n);

    QIODevice *device = nullptr;
    QByteArray window;
    const char *base = nullptr; // window or the caller's bytes
    qint64 start = 0;           // position of base[0]
    qint64 cursor = 0;          // position - start
    qint64 end = 0;             // bytes in base
    bool failed = false;
    QString error;
};
