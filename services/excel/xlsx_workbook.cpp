/*
 * Finds the archive path of the worksheet that the workbook lists first. firstTab takes the
 * relationship id from the first sheet element, looks up the Relationship with that id and turns
 * its target into a path. nextElement and attribute do the reading as forward walks over the raw
 * text, building no tree. When a piece is missing the result is nullopt, and XlsxParser::parse
 * then goes by the stored worksheets' names.
 */
#include "services/excel/xlsx_parser.h"
#include "services/excel/xlsx_parser_internal.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;
using namespace XlsxInternal;

namespace {

// The attributes of the next start tag at or after p whose local name is `local`.
std::optional<View> nextElement(View s, size_t &p, View local)
{
    for (;;) {
        const size_t lt = s.find('<', p);
        if (lt == npos)
            return std::nullopt;
        size_t nameEnd = lt + 1;
        // Stopping at '/' leaves an end tag such as </sheet> with an empty name, so it can't
        // match.
        while (nameEnd < s.size() && !isSpace(s[nameEnd]) && s[nameEnd] != '>' && s[nameEnd] != '/')
            ++nameEnd;
        // The tag ends at the first '>' outside quotes.
        size_t gt = nameEnd;
        char quote = 0;
        for (; gt < s.size(); ++gt) {
            const char c = s[gt];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (gt >= s.size())
            return std::nullopt;
        // Moved past the tag whether or not it matches, so a caller's next call with the same p
        // goes on from there.
        p = gt + 1;
        View name = s.substr(lt + 1, nameEnd - lt - 1);
        // Any namespace prefix is dropped: "x:sheet" compares as "sheet".
        if (const size_t colon = name.rfind(':'); colon != npos)
            name.remove_prefix(colon + 1);
        if (name == local)
            return s.substr(nameEnd, gt - nameEnd);
    }
}

// The value of the first attribute that `match` accepts by name.
template<class Match> std::optional<QString> attribute(View attrs, Match match)
{
    size_t i = 0;
    const size_t n = attrs.size();
    while (i < n) {
        // The '/' of a self-closing tag is still in the text nextElement returns, so it is skipped
        // like a space.
        while (i < n && (isSpace(attrs[i]) || attrs[i] == '/'))
            ++i;
        const size_t nameStart = i;
        while (i < n && attrs[i] != '=' && !isSpace(attrs[i]))
            ++i;
        const View name = attrs.substr(nameStart, i - nameStart);
        while (i < n && isSpace(attrs[i]))
            ++i;
        if (i >= n || attrs[i] != '=')
            return std::nullopt;
        ++i;
        while (i < n && isSpace(attrs[i]))
            ++i;
        if (i >= n || (attrs[i] != '"' && attrs[i] != '\''))
            return std::nullopt;
        const char quote = attrs[i++];
        const size_t end = attrs.find(quote, i);
        if (end == npos)
            return std::nullopt;
        // Only the accepted value is decoded; the others are stepped over raw.
        if (match(name))
            return decodeText(attrs.substr(i, end - i));
        i = end + 1;
    }
    return std::nullopt;
}

QString resolveTarget(const QString &target)
{
    // A leading '/' means from the archive's root, otherwise from xl/: "worksheets/sheet1.xml"
    // becomes "xl/worksheets/sheet1.xml".
    const QString path = target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
    QStringList parts;
    for (const QString &part : path.split(u'/')) {
        if (part == "."_L1 || part.isEmpty())
            continue;
        // "../xl/a.xml" starts as xl, .., xl, a.xml and ends as "xl/a.xml"; a ".." with nothing
        // left to remove is ignored.
        if (part == ".."_L1) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return parts.join(u'/');
}

} // namespace

namespace XlsxInternal {

// The worksheet part of the workbook's first tab, by the workbook and its relationships.
std::optional<QString> firstTab(const Archive &archive, qint64 &used, const XlsxLimits &limits)
{
    const Entry *workbook = archive.find(u"xl/workbook.xml"_s);
    const Entry *rels = archive.find(u"xl/_rels/workbook.xml.rels"_s);
    if (!workbook || !rels)
        return std::nullopt;
    const auto workbookXml = archive.content(*workbook, used, limits);
    const auto relsXml = archive.content(*rels, used, limits);
    if (!workbookXml || !relsXml)
        return std::nullopt;

    const View wb = viewOf(*workbookXml);
    size_t p = 0;
    const auto sheet = nextElement(wb, p, "sheet");
    if (!sheet)
        return std::nullopt;
    // The prefix is the file's own choice, so any will do: "r:id" matches, while "sheetId" and a
    // bare "id" don't.
    const auto id = attribute(
        *sheet, [](View name) { return name.size() > 3 && name.substr(name.size() - 3) == ":id"; });
    if (!id)
        return std::nullopt;

    const View rv = viewOf(*relsXml);
    p = 0;
    while (const auto rel = nextElement(rv, p, "Relationship")) {
        // id holds a value here, so a Relationship without an Id compares unequal and is passed
        // over.
        if (attribute(*rel, [](View name) { return name == "Id"; }) != id)
            continue;
        const auto target = attribute(*rel, [](View name) { return name == "Target"; });
        if (!target)
            return std::nullopt;
        const QString name = resolveTarget(*target);
        // The find makes sure the path names a stored entry, since parse looks it up again and
        // uses the result unchecked.
        if (name.startsWith("xl/worksheets/"_L1) && name.endsWith(".xml"_L1) && archive.find(name))
            return name;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace XlsxInternal
