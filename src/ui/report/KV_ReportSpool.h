#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

// Text written once and read back in order, held compressed in blocks: the expanded rows of a
// long report take a tenth of their size while the report is laid out and printed.
class KvReportSpool
{
public:
    // Appends UTF-8 text.
    void append(const char *data, qsizetype size);
    void append(const QByteArray &text) { append(text.constData(), text.size()); }
    // Closes the open block; the text written so far can be read.
    void flush();
    qint64 size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // Calls read with the text in pieces, in the order it was written.
    void forEachPiece(const std::function<void(const QByteArray &)> &read) const;
    // The text from position, length bytes long (one block is unpacked at a time and kept
    // for the next read).
    QByteArray mid(qint64 position, qsizetype length) const;

private:
    static constexpr qsizetype BlockSize = 64 * 1024;
    QList<QByteArray> m_blocks; // compressed, each BlockSize bytes of text but the last
    QByteArray m_open;          // the block being written
    qint64 m_size = 0;
    mutable int m_cachedBlock = -1;
    mutable QByteArray m_cached;
};
