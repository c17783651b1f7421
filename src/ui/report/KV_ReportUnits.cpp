/*
 * Body text arrives piece by piece into m_pending, and scan looks for complete tags from m_scanned
 * onward. At a top-level <table>, at each top-level body <tr> and at the closing top-level
 * </table>, cut moves the text before the tag into the spool as a finished unit and opens a unit
 * of the new kind. Text up to and including <body>, or up to the first content tag, becomes the
 * prolog. finish must follow the last feed; it stores what remains as the last unit and flushes
 * the spool.
 */
#include "KV_ReportUnits.h"

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The lower-case name of the tag at text[at] ('<'), with '/' before a closing tag's name.
QByteArray tagName(const QByteArray &text, qsizetype at, qsizetype end)
{
    qsizetype i = at + 1;
    QByteArray name;
    if (i < end && text[i] == '/')
        name += text[i++];
    while (i < end && isNameChar(text[i]))
        name += char(text[i++] | 0x20);
    return name;
}

} // namespace

void KvReportUnits::feed(const QByteArray &piece)
{
    m_pending.append(piece);
    scan(false);
}

void KvReportUnits::finish()
{
    scan(true);
    // Without <body> or any content tag, everything still pending becomes one text unit and the
    // prolog stays empty.
    if (m_inProlog) { // a body without <body>: nothing before its content
        m_inProlog = false;
        m_scanned = 0;
    }
    cut(m_pending.size(), Text);
    m_text.flush();
    m_pending.clear();
}

QByteArray KvReportUnits::text(int unit) const
{
    const Unit &u = at(unit);
    return m_text.mid(u.position, u.length);
}

// Ends the open unit before m_pending[at] and opens one of the kind given there.
void KvReportUnits::cut(qsizetype at, Kind next)
{
    if (at > 0) {
        Unit unit;
        unit.position = m_text.size();
        unit.length = at;
        unit.kind = m_kind;
        // m_table was set when this table start opened, to m_units.size(), which is the index this
        // table start receives when it is pushed.
        unit.table = m_kind == Row ? m_table : -1;
        unit.headerRows = m_kind == TableStart ? m_headerRows : 0;
        m_text.append(m_pending.constData(), at);
        m_units.push_back(unit);
        m_pending.remove(0, at);
        // Positions in m_pending move left by at, and so does the scan position.
        m_scanned -= at;
    }
    m_kind = next;
    m_headerRows = 0;
    if (next == TableStart)
        m_table = int(m_units.size());
}

void KvReportUnits::scan(bool last)
{
    qsizetype i = m_scanned;
    while (true) {
        const qsizetype open = m_pending.indexOf('<', i);
        if (open < 0) {
            m_scanned = m_pending.size();
            break;
        }
        const bool comment = m_pending.mid(open, 4) == "<!--";
        const qsizetype close =
            comment ? m_pending.indexOf("-->", open + 4) + 2 : m_pending.indexOf('>', open);
        if (close < (comment ? 2 : 0)) {
            // The tag is incomplete: the next feed rescans from its '<'. After the last piece the
            // rest is taken as plain text.
            m_scanned = last ? m_pending.size() : open;
            break;
        }
        i = close + 1;
        if (comment)
            continue;
        const QByteArray name = tagName(m_pending, open, close);
        if (m_inProlog) {
            if (name == "body") {
                // The prolog includes the <body> tag itself; the pending text then starts after
                // it.
                m_prolog = m_pending.left(i);
                m_pending.remove(0, i);
                i = 0;
                m_inProlog = false;
                continue;
            }
            // Until <body> or the first content.
            if (name != "table" && name != "tr" && name != "p" && name != "div" && name != "br" &&
                name != "b" && name != "span" && name != "font")
                continue;
            m_inProlog = false;
        }
        const auto cutAt = [&](Kind next) {
            cut(open, next);
            // cut removed open bytes from the front of m_pending, so the scan position moves back
            // by the same amount.
            i -= open;
        };
        if (name == "table") {
            if (m_depth == 0)
                cutAt(TableStart);
            ++m_depth;
        } else if (name == "/table" && m_depth > 0) {
            // Tables nested deeper stay inside the text of the row that holds them.
            if (--m_depth == 0) {
                cutAt(Text);
                m_inHead = false;
            }
        } else if (m_depth == 1 && name == "thead") {
            m_inHead = true;
        } else if (m_depth == 1 && name == "/thead") {
            m_inHead = false;
        } else if (m_depth == 1 && name == "tr") {
            // Header rows are counted only while the table start is the open unit, so they end up
            // in its headerRows and are repeated on each page.
            if (!m_inHead)
                cutAt(Row);
            else if (m_kind == TableStart)
                ++m_headerRows;
        }
    }
}
