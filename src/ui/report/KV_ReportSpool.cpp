/*
 * Appended text fills an open block of BlockSize bytes. Each full block is compressed into
 * m_blocks, so stored block k holds text positions k·BlockSize up to the next block. forEachPiece
 * unpacks the blocks in order and then hands over the open tail. mid turns a position into a block
 * and an offset, reads the open block for positions past the stored blocks, and keeps the last
 * unpacked block in mutable members for the next call.
 */
#include "KV_ReportSpool.h"

#include <algorithm>

void KvReportSpool::append(const char *data, qsizetype size)
{
    while (size > 0) {
        // Takes only what still fits in the open block: 70 000 bytes into an empty block go in as
        // 65 536 bytes, a flush, then 4 464 bytes.
        const qsizetype room = std::min(size, BlockSize - m_open.size());
        m_open.append(data, room);
        data += room;
        size -= room;
        m_size += room;
        // Flushing exactly when the block is full keeps every stored block at BlockSize bytes,
        // which the position-to-block arithmetic in mid depends on.
        if (m_open.size() == BlockSize)
            flush();
    }
}

void KvReportSpool::flush()
{
    if (m_open.isEmpty())
        return;
    // Fast compression: the text is read back more often than it is written.
    m_blocks.append(qCompress(m_open, 1));
    m_open.clear();
}

void KvReportSpool::forEachPiece(const std::function<void(const QByteArray &)> &read) const
{
    for (const QByteArray &block : m_blocks)
        read(qUncompress(block));
    if (!m_open.isEmpty())
        read(m_open);
}

QByteArray KvReportSpool::mid(qint64 position, qsizetype length) const
{
    QByteArray out;
    out.reserve(length);
    while (length > 0 && position < m_size) {
        // Example: position 70 000 gives block 1 and offset 4 464. A block number equal to
        // m_blocks.size() means the text still sits in the open block.
        const int block = int(position / BlockSize);
        const qsizetype offset = qsizetype(position % BlockSize);
        const QByteArray *text = &m_open;
        if (block < m_blocks.size()) {
            if (m_cachedBlock != block) {
                m_cached = qUncompress(m_blocks.at(block));
                m_cachedBlock = block;
            }
            text = &m_cached;
        }
        // take stops at the end of this block; the loop then continues into the next block until
        // length is met or m_size is reached.
        const qsizetype take = std::min(length, text->size() - offset);
        if (take <= 0)
            break;
        out.append(text->constData() + offset, take);
        position += take;
        length -= take;
    }
    return out;
}
