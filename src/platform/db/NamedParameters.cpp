#include "db/NamedParameters.h"

namespace {
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The server's lexical classes: an identifier or a dollar-quote tag starts with a letter,
// "_" or any non-ASCII character and goes on with those and digits; an identifier also
// takes "$" after its first character.
bool isIdentStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

bool isTagPart(QChar c)
{
    return isIdentStart(c) || (c.unicode() >= '0' && c.unicode() <= '9');
}

bool isIdentPart(QChar c)
{
    return isTagPart(c) || c == QLatin1Char('$');
}

// Index just past a quoted run that starts at `i` with `quote`; a doubled quote stays
// inside, and with `backslashEscapes` so does an escaped one.
qsizetype skipQuoted(const QString& s, qsizetype i, QChar quote, bool backslashEscapes)
{
    for (++i; i < s.size(); ++i) {
        if (backslashEscapes && s[i] == QLatin1Char('\\')) {
            ++i;
        } else if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote)
                ++i;
            else
                return i + 1;
        }
    }
    return s.size();
}

qsizetype skipBlockComment(const QString& s, qsizetype i)
{
    int depth = 0;
    while (i < s.size()) {
        if (s.mid(i, 2) == QLatin1String("/*")) {
            ++depth;
            i += 2;
        } else if (s.mid(i, 2) == QLatin1String("*/")) {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return s.size();
}

// A dollar quote $tag$...$tag$ starting at `i`, or -1 when `i` starts none.
qsizetype skipDollarQuoted(const QString& s, qsizetype i)
{
    qsizetype j = i + 1;
    if (j < s.size() && isIdentStart(s[j])) {
        while (j < s.size() && isTagPart(s[j]))
            ++j;
    }
    if (j >= s.size() || s[j] != QLatin1Char('$'))
        return -1;
    const QString tag = s.mid(i, j - i + 1);
    const qsizetype end = s.indexOf(tag, j + 1);
    return end < 0 ? s.size() : end + tag.size();
}
}  // namespace

ServerSql toServerSql(const QString& sql)
{
    ServerSql out;
    QStringList folded;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        qsizetype next = i + 1;
        if (isIdentStart(c)) {
            // A whole word, so that a "$" or an "E" inside it starts nothing.
            while (next < sql.size() && isIdentPart(sql[next]))
                ++next;
            if (next == i + 1 && (c == QLatin1Char('E') || c == QLatin1Char('e')) && next < sql.size()
                && sql[next] == QLatin1Char('\''))
                next = skipQuoted(sql, next, sql[next], true);
        } else if (c == QLatin1Char('\'')) {
            next = skipQuoted(sql, i, c, false);
        } else if (c == QLatin1Char('"')) {
            next = skipQuoted(sql, i, c, false);
        } else if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
            // The server ends such a comment at a line feed or a carriage return.
            next = i + 2;
            while (next < sql.size() && sql[next] != QLatin1Char('\n') && sql[next] != QLatin1Char('\r'))
                ++next;
        } else if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
            next = skipBlockComment(sql, i);
        } else if (c == QLatin1Char('$')) {
            const qsizetype end = skipDollarQuoted(sql, i);
            if (end > 0)
                next = end;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':')) {
                next = i + 2;  // a cast
            } else if (i + 1 < sql.size() && isNameStart(sql[i + 1])) {
                qsizetype end = i + 1;
                while (end < sql.size() && isNamePart(sql[end]))
                    ++end;
                const QString name = sql.mid(i + 1, end - i - 1);
                qsizetype number = folded.indexOf(name.toLower());
                if (number < 0) {
                    folded.append(name.toLower());
                    out.names.append(name);
                    number = folded.size() - 1;
                }
                out.text += QLatin1Char('$') + QString::number(number + 1);
                i = end;
                continue;
            }
        }
        out.text += sql.mid(i, next - i);
        i = next;
    }
    return out;
}
