/*
 * Colours one block (a line) of a report template in three passes: HTML tags with their
 * attributes, then Mustache tags, then HTML comments. A later pass overwrites the formats of an
 * earlier one where they overlap. The block state records whether an HTML comment is still open at
 * the end of the line, so the next line starts inside it.
 */
#include "KV_ReportHighlighter.h"

#include <QRegularExpression>

namespace {
enum State { Normal = 0, InHtmlComment = 1 };
}

KvReportHighlighter::KvReportHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    m_tag.setForeground(QColor(0x80, 0x00, 0x00));
    m_attribute.setForeground(QColor(0xa0, 0x50, 0x00));
    m_comment.setForeground(Qt::gray);
    m_comment.setFontItalic(true);
    m_section.setForeground(QColor(0x00, 0x00, 0xc0));
    m_section.setFontWeight(QFont::Bold);
    m_value.setForeground(QColor(0x00, 0x70, 0x00));
}

void KvReportHighlighter::highlightBlock(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("</?[A-Za-z][^>]*>"));
    static const QRegularExpression attribute(QStringLiteral("\\s[A-Za-z-]+="));
    // The optional third braces cover triple-brace values; group 1 holds the kind character, so
    // "{{#rows}}" captures "#" and "{{name}}" captures nothing.
    static const QRegularExpression mustache(QStringLiteral("\\{\\{\\{?([#^/!]?)[^}]*\\}?\\}\\}"));

    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), m_tag);
        // Attributes are searched within the matched tag text, so their offsets are relative to
        // the tag and are shifted by the tag's start below.
        for (auto a = attribute.globalMatch(m.captured()); a.hasNext();) {
            const QRegularExpressionMatch am = a.next();
            setFormat(int(m.capturedStart() + am.capturedStart()), int(am.capturedLength()),
                      m_attribute);
        }
    }
    for (auto it = mustache.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString kind = m.captured(1);
        const QTextCharFormat &format = kind == QLatin1String("!") ? m_comment
                                        : kind.isEmpty()           ? m_value
                                                                   : m_section;
        setFormat(int(m.capturedStart()), int(m.capturedLength()), format);
    }

    // HTML comments, which may run over several lines.
    int start =
        previousBlockState() == InHtmlComment ? 0 : int(text.indexOf(QLatin1String("<!--")));
    // Reset before scanning so that a line whose comments all close ends Normal; it is set to
    // InHtmlComment only when a comment stays open at the line's end.
    setCurrentBlockState(Normal);
    while (start >= 0) {
        const int end = int(text.indexOf(QLatin1String("-->"), start));
        if (end < 0) {
            setFormat(start, int(text.size()) - start, m_comment);
            setCurrentBlockState(InHtmlComment);
            break;
        }
        // The length of 3 covers the "-->". In "a <!-- b --> c", start is 2 and end is 9, giving
        // length 10, which covers positions 2 to 11.
        setFormat(start, end + 3 - start, m_comment);
        start = int(text.indexOf(QLatin1String("<!--"), end + 3));
    }
}
