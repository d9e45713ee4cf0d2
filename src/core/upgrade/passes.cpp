/*
 * Reads upgrade SQL as text with regular expressions and small scanners, and merges consecutive
 * UPDATEs of one table into fewer statements. One group of functions classifies a statement:
 * whether it makes columns, an index, a routine or a trigger, and what it reads and writes.
 * takeApart turns a plain UPDATE into a Pass, touchOf condenses another statement into a Touch,
 * and independent and mustPrecede compare these to decide what may change places. foldPasses then
 * rewrites a run of passes as one UPDATE, using the column types castType spells. Names are
 * compared in upper case, and parameters travel beside their '?' in text order.
 */
#include "core/upgrade/passes.h"

#include <QRegularExpression>

namespace vimbo::upgrade::detail {

namespace {

constexpr auto kCi = QRegularExpression::CaseInsensitiveOption;

// A dollar sign may continue a name but not start one, so RDB$DATABASE is read as one name.
bool nameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool namePart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The first character after i that is not a blank; a null character at the end.
QChar nextAfter(const QString& s, qsizetype i) {
    while (i < s.size() && s.at(i).isSpace()) ++i;
    // The null character equals neither '(' nor '.', so callers can compare the result without
    // testing for the end first.
    return i < s.size() ? s.at(i) : QChar();
}

// Parameters a piece of a statement takes.
int parametersIn(const QString& sql) {
    int n = 0;
    bool quoted = false;
    for (const QChar c : sql) {
        // A doubled quote inside a literal toggles twice and leaves the state as it was: in 'it''s
        // ?' the question mark stays quoted and is not counted.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('?')) ++n;
    }
    return n;
}

// The pieces of a list, split at its commas outside brackets and quotes.
QStringList topLevelItems(const QString& list) {
    // The result has at least one item: an empty list gives one empty string, and a trailing comma
    // adds an empty last item. "A = F(B, C), D = 1" gives "A = F(B, C)" and "D = 1", since the
    // inner comma is at depth 1.
    QStringList out;
    int depth = 0;
    bool quoted = false;
    qsizetype from = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted) continue;
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            out << list.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    out << list.mid(from).trimmed();
    return out;
}

// Where the statement's own condition starts: its WHERE outside brackets and
// quotes; -1 when it has none.
qsizetype topLevelWhere(const QString& sql) {
    // The WHERE of a subquery lies at depth 1 or deeper and is passed over. Callers take the
    // condition from the returned position plus 5, the length of the word.
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted) continue;
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        if (depth != 0 || sql.mid(i, 5).compare(QLatin1String("WHERE"), Qt::CaseInsensitive) != 0)
            continue;
        // "100Where" ends a number and begins the condition.
        if ((i > 0 && (nameStart(sql.at(i - 1)) || sql.at(i - 1) == QLatin1Char('$'))) ||
            (i + 5 < sql.size() && namePart(sql.at(i + 5))))
            continue;
        return i;
    }
    return -1;
}

// A piece of a statement with the parameters of its '?', in their order.
struct Piece {
    // The number of '?' in text has to equal the number of params. Whoever joins two pieces joins
    // their params in the same order, or values bind to the wrong marks.
    QString text;
    db::Params params;
};

// text (whose '?' take params in order) with each name values holds replaced
// by its piece in brackets; a name before '(' (a function) stays.
Piece substitute(const QString& text, const db::Params& params,
                 const std::map<QString, Piece>& values) {
    // The text is walked once and inserted pieces are not scanned again. So a replacement that
    // mentions the column it replaces, as in A standing for "A + 1", is put in once and still
    // means the old A.
    Piece out;
    int next = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted || c == QLatin1Char('\'')) {
            out.text += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('?')) {
            out.text += c;
            out.params << params.value(next++);
            ++i;
            continue;
        }
        if (c.isDigit()) {
            // A number, "1.5E3" included, is no name.
            while (i < text.size() && (namePart(text.at(i)) || text.at(i) == QLatin1Char('.'))) {
                out.text += text.at(i);
                ++i;
            }
            continue;
        }
        if (!nameStart(c)) {
            out.text += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && namePart(text.at(end))) ++end;
        const QString name = text.mid(i, end - i);
        const auto it = values.find(name.toUpper());
        if (it != values.end() && nextAfter(text, end) != QLatin1Char('(')) {
            // The brackets keep precedence: with A standing for "B + 1", "A * 2" becomes "(B + 1)
            // * 2".
            out.text += QLatin1Char('(') + it->second.text + QLatin1Char(')');
            // The piece's parameters go in where its text goes in, so a name used twice brings
            // them twice, once for each copy of its '?'.
            out.params << it->second.params;
        } else {
            out.text += name;
        }
        i = end;
    }
    return out;
}

// The inner brackets make the cast cover the whole expression, and the parameters are unchanged
// because the text keeps its marks.
Piece castAs(const Piece& p, const QString& type) {
    return {QStringLiteral("CAST((%1) AS %2)").arg(p.text, type), p.params};
}

}  // namespace

// Capture 1 is the table and capture 2 the clauses after it. The dot also matches line breaks, so
// clauses spread over several lines are captured whole.
const QRegularExpression& alterTablePattern() {
    static const QRegularExpression re(QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(\\w+)\\s+(.*)$"),
                                       kCi | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

// A comma splits only when ADD or ALTER COLUMN follows it, so the one inside a type stays: "ADD A
// NUMERIC(9, 2), ADD B INTEGER" gives two clauses, not three.
QStringList clausesOf(const QString& body) {
    static const QRegularExpression sep(QStringLiteral(",\\s*(?=(?:ADD|ALTER\\s+COLUMN)\\s)"), kCi);
    QStringList out;
    for (const QString& c : body.split(sep)) out << c.trimmed();
    return out;
}

// Keywords and function names land in the set as well. independent and mustPrecede test it for
// overlap and membership, where an extra word can add a dependency but not hide one.
QSet<QString> namesIn(const QString& sql) {
    QSet<QString> out;
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted || !nameStart(c) || (i > 0 && sql.at(i - 1).isDigit())) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < sql.size() && namePart(sql.at(end))) ++end;
        // A name before a dot is a qualifier and is left out: "T.A = B" gives A and B, not T.
        if (nextAfter(sql, end) != QLatin1Char('.')) out.insert(sql.mid(i, end - i).toUpper());
        i = end;
    }
    return out;
}

QStringList tablesNamed(const QString& sql) {
    // The words in the lookbehind keep TRIM(TRAILING FROM X) and EXTRACT(YEAR FROM X) from naming
    // X as a table. The second alternative takes the verb that opens the statement, which has no
    // blank before it; its table is in capture 2.
    static const QRegularExpression source(
        QStringLiteral(
            "(?<!TRAILING|LEADING|BOTH|YEAR|MONTH|DAY|HOUR|MINUTE|SECOND|WEEKDAY|"
            "YEARDAY)\\s+(?:FROM|JOIN|UPDATE|INTO)\\s+([A-Z_][A-Z0-9_$]*)|^\\s*(?:UPDATE|"
            "INSERT\\s+INTO|DELETE\\s+FROM|MERGE\\s+INTO)\\s+([A-Z_][A-Z0-9_$]*)"),
        kCi);
    QStringList out;
    auto it = source.globalMatch(sql);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out << (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toUpper();
    }
    return out;
}

bool readsOnlySystemTables(const QString& sql) {
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s"), kCi);
    if (!select.match(sql).hasMatch()) return false;
    const QStringList tables = tablesNamed(sql);
    // A SELECT in which no table was found proves nothing about what it reads, so it is not
    // counted as a system read.
    if (tables.isEmpty()) return false;
    // RDB$DATABASE serves statements that do something (context variables,
    // generators).
    for (const QString& t : tables)
        if (t == QLatin1String("RDB$DATABASE") ||
            !(t.startsWith(QLatin1String("RDB$")) || t.startsWith(QLatin1String("MON$"))))
            return false;
    return true;
}

// One clause of another kind is enough for false: in "ALTER TABLE T ADD A INTEGER, ADD CONSTRAINT
// C UNIQUE (A)" the second clause fails the pattern.
bool makesColumns(const QString& sql) {
    static const QRegularExpression createTable(
        QStringLiteral("^\\s*CREATE\\s+(?:GLOBAL\\s+TEMPORARY\\s+)?TABLE\\s"), kCi);
    static const QRegularExpression columnClause(
        QStringLiteral("^(?:ADD\\s+(?!CONSTRAINT\\s)\\w|ALTER\\s+COLUMN\\s)"), kCi);
    if (createTable.match(sql).hasMatch()) return true;
    const QRegularExpressionMatch m = alterTablePattern().match(sql);
    if (!m.hasMatch()) return false;
    for (const QString& c : clausesOf(m.captured(2)))
        if (!columnClause.match(c).hasMatch()) return false;
    return true;
}

// Dropping or altering an index counts too, and so does adding a named constraint, whatever its
// kind.
bool buildsIndex(const QString& sql) {
    static const QRegularExpression index(
        QStringLiteral(
            "^\\s*(?:CREATE\\s+(?:UNIQUE\\s+)?(?:ASC\\w*\\s+|DESC\\w*\\s+)?INDEX|DROP\\s+"
            "INDEX|ALTER\\s+INDEX|ALTER\\s+TABLE\\s+\\w+\\s+ADD\\s+CONSTRAINT)\\s"),
        kCi);
    return index.match(sql).hasMatch();
}

// Understands two forms, CREATE INDEX and ALTER TABLE ADD CONSTRAINT, and gives nullopt for other
// statements. In both, columns is the raw rest of the statement, not a parsed list; for a
// constraint it begins with its kind, such as PRIMARY KEY.
std::optional<NewIndex> newIndex(const QString& sql) {
    static const QRegularExpression index(
        QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?(?:ASC\\w*\\s+|DESC\\w*\\s+)?INDEX\\s+"
                       "([A-Z_][A-Z0-9_$]*)\\s+ON\\s+([A-Z_][A-Z0-9_$]*)\\s*(.*)$"),
        kCi | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression key(
        QStringLiteral("^\\s*ALTER\\s+TABLE\\s+([A-Z_][A-Z0-9_$]*)\\s+ADD\\s+CONSTRAINT\\s+"
                       "([A-Z_][A-Z0-9_$]*)\\s"),
        kCi);
    static const QRegularExpression ownIndex(
        QStringLiteral("USING\\s+(?:ASC\\w*\\s+|DESC\\w*\\s+)?INDEX\\s+([A-Z_][A-Z0-9_$]*)"), kCi);
    NewIndex i;
    if (const QRegularExpressionMatch m = index.match(sql); m.hasMatch()) {
        i.name = m.captured(2).toUpper();
        i.table = m.captured(3).toUpper();
        i.columns = m.captured(4);
        i.plain = m.captured(1).isEmpty();
        return i;
    }
    const QRegularExpressionMatch m = key.match(sql);
    if (!m.hasMatch()) return std::nullopt;
    i.table = m.captured(1).toUpper();
    const QRegularExpressionMatch own = ownIndex.match(sql);
    // The index bears the constraint's name unless USING INDEX gives another: PK_T alone gives
    // PK_T, while PK_T with USING INDEX IX_T gives IX_T.
    i.name = (own.hasMatch() ? own.captured(1) : m.captured(2)).toUpper();
    i.columns = sql.mid(m.capturedEnd());
    return i;
}

// Recognizes the form that names its table with FOR right after the trigger's name; otherwise the
// result is empty.
QString triggerTable(const QString& sql) {
    static const QRegularExpression trigger(
        QStringLiteral("^\\s*(?:CREATE(?:\\s+OR\\s+ALTER)?|RECREATE)\\s+TRIGGER\\s+\\w+\\s+FOR\\s+"
                       "([A-Z_][A-Z0-9_$]*)\\s"),
        kCi);
    const QRegularExpressionMatch m = trigger.match(sql);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

bool makesRoutine(const QString& sql) {
    static const QRegularExpression routine(
        QStringLiteral(
            "^\\s*(?:CREATE(?:\\s+OR\\s+ALTER)?|RECREATE|ALTER)\\s+(?:PROCEDURE|FUNCTION|"
            "EXCEPTION)\\s"),
        kCi);
    return routine.match(sql).hasMatch();
}

// Passes on different tables cannot disturb each other, because takeApart refuses an UPDATE in
// which it finds a second table. On one table neither may set a column the other sets or reads;
// two passes that merely read the same column stay independent.
bool independent(const Pass& a, const Pass& b) {
    return a.table != b.table || (!a.targets.intersects(b.targets) &&
                                  !a.targets.intersects(b.reads) && !a.reads.intersects(b.targets));
}

// The answer errs towards more: a statement that is neither a SELECT nor a recognized write sets
// anyTable, and a write of whole rows sets allColumns.
Touch touchOf(const QString& sql) {
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s"), kCi);
    static const QRegularExpression update(
        QStringLiteral("^\\s*UPDATE\\s+([A-Z_][A-Z0-9_$]*)(?:\\s+(?!SET\\s)[A-Z_][A-Z0-9_$]*)?\\s+"
                       "SET\\s"),
        kCi);
    static const QRegularExpression rows(
        QStringLiteral(
            "^\\s*(?:INSERT\\s+INTO|DELETE\\s+FROM|MERGE\\s+INTO|UPDATE\\s+OR\\s+INSERT\\s+"
            "INTO)\\s+([A-Z_][A-Z0-9_$]*)"),
        kCi);
    // Matches the star of a column list, as in "SELECT *" or ", T.*". COUNT(*) and a product such
    // as "A * B" do not match, as their star does not directly follow SELECT, a comma or a
    // qualifier.
    static const QRegularExpression star(QStringLiteral("(?:SELECT|,)\\s*(?:\\w+\\s*\\.\\s*)?\\*"),
                                         kCi);
    Touch t;
    t.tables = tablesNamed(sql);
    t.names = namesIn(sql);
    t.everyColumn = star.match(sql).hasMatch();
    if (select.match(sql).hasMatch()) {
        t.readsOnly = true;
        return t;
    }
    if (const QRegularExpressionMatch m = rows.match(sql); m.hasMatch()) {
        t.written = m.captured(1).toUpper();
        t.allColumns = true;
        return t;
    }
    const QRegularExpressionMatch m = update.match(sql);
    if (!m.hasMatch()) {
        t.anyTable = true;
        return t;
    }
    t.written = m.captured(1).toUpper();
    const qsizetype where = topLevelWhere(sql);
    // The assignments run from behind SET to the statement's own WHERE, or to the end when it has
    // none.
    const QString set =
        sql.mid(m.capturedEnd(), (where < 0 ? sql.size() : where) - m.capturedEnd());
    for (const QString& item : topLevelItems(set)) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // An item with no column before an equals sign cannot be tied to a column, so the
        // statement counts as writing all of them.
        if (equals <= 0) {
            t.allColumns = true;
            continue;
        }
        const QString target = item.left(equals).trimmed();
        // Without a dot lastIndexOf gives -1, so mid starts at 0 and takes the whole name; "T.A"
        // gives A.
        t.updates.insert(target.mid(target.lastIndexOf(QLatin1Char('.')) + 1).toUpper());
    }
    return t;
}

bool mustPrecede(const Pass& p, const Touch& t) {
    // A table a statement names anywhere (after USING, in a list after FROM).
    if (!t.tables.contains(p.table) && !t.names.contains(p.table)) return false;
    // The names include the columns a statement assigns, so this also covers t overwriting a
    // column that p sets.
    if (t.everyColumn || p.targets.intersects(t.names)) return true;
    // From here on t uses no column that p sets, so a mere reader sees the same values before and
    // after p.
    if (t.readsOnly) return false;
    if (t.anyTable) return true;
    // Another table written, p's read only for columns p leaves alone.
    if (t.written != p.table) return false;
    // If t ran first, p would read columns t had already changed. When p computes A from B and t
    // sets B, p has to come first.
    return t.allColumns || t.updates.intersects(p.reads);
}

// The range takes in the lower key and leaves out the upper, so neighbouring ranges share no row
// and leave no gap. The new marks stand last: bind the lower key, then the upper, after the
// statement's own parameters. The statement has to end with its condition, since the limit is
// appended there.
QString withinKeys(const QString& sql, const QString& key, bool lower, bool upper) {
    QStringList range;
    if (lower) range << key + QStringLiteral(" >= ?");
    if (upper) range << key + QStringLiteral(" < ?");
    if (range.isEmpty()) return sql;
    const QString limit = range.join(QStringLiteral(" AND "));
    const qsizetype where = topLevelWhere(sql);
    if (where < 0) return sql + QStringLiteral(" WHERE ") + limit;
    // Without the brackets AND would bind tighter than an OR in the old condition: "B = 2 OR C =
    // 3" would let rows with B = 2 through outside the range.
    return sql.left(where) + QStringLiteral("WHERE (") + sql.mid(where + 5) +
           QStringLiteral(") AND ") + limit;
}

std::optional<Pass> takeApart(const Data& d) {
    static const QRegularExpression update(
        QStringLiteral("^\\s*UPDATE\\s+([A-Z_][A-Z0-9_$]*)(?:\\s+(?!SET\\s)([A-Z_][A-Z0-9_$]*))?"
                       "\\s+SET\\s"),
        kCi);
    // A statement with a skip condition of its own is not taken apart, since a Pass carries its
    // condition for rows only.
    if (!d.skipWhen.isEmpty()) return std::nullopt;
    const QRegularExpressionMatch m = update.match(d.sql);
    if (!m.hasMatch()) return std::nullopt;
    Pass p;
    p.table = m.captured(1).toUpper();
    for (const QString& t : tablesNamed(d.sql))
        if (t != p.table) return std::nullopt;
    p.alias = m.captured(2);
    const qsizetype where = topLevelWhere(d.sql);
    const QString set =
        d.sql.mid(m.capturedEnd(), (where < 0 ? d.sql.size() : where) - m.capturedEnd());
    if (where >= 0) p.where = d.sql.mid(where + 5).trimmed();
    // foldPasses deals the parameters out by counting marks, first those of the assignments and
    // then those of the condition, so the totals have to agree here.
    if (parametersIn(set) + parametersIn(p.where) != d.params.size()) return std::nullopt;
    p.params = d.params;
    for (const QString& item : topLevelItems(set)) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals <= 0) return std::nullopt;
        const QString target = item.left(equals).trimmed();
        if (target.contains(QLatin1Char('.'))) p.plainNames = false;
        p.targets.insert(target.mid(target.lastIndexOf(QLatin1Char('.')) + 1).toUpper());
        p.reads.unite(namesIn(item.mid(equals + 1)));
        p.items << item;
    }
    // The condition's columns count as read: a change to one of them can alter which rows the pass
    // hits.
    p.reads.unite(namesIn(p.where));
    // A qualified name: "X.COLUMN" outside quotes.
    static const QRegularExpression qualified(QStringLiteral("[A-Z_][A-Z0-9_$]*\\s*\\.\\s*[A-Z_]"),
                                              kCi);
    // Literals are removed first, so that a text such as 'a.b' does not pass for a qualified name.
    QString unquoted = d.sql;
    unquoted.remove(QRegularExpression(QStringLiteral("'[^']*'")));
    // substitute would turn "T.A" into "T." followed by a bracketed expression, which is no SQL.
    // Clearing plainNames makes foldPasses leave such a pass on its own.
    if (qualified.match(unquoted).hasMatch()) p.plainNames = false;
    p.source = d;
    return p;
}

// An empty result means the type cannot be spelled here. foldPasses checks only that a column is
// present in its types map, so such a column must be left out of the map rather than entered with
// an empty type.
QString castType(const ColumnShape& c) {
    // The scale is held as a negative power of ten: an integer column with scale -2 gives
    // NUMERIC(9, 2), and one with scale 0 gives INTEGER.
    const auto numeric = [&](int digits, const char* plain) {
        return c.scale == 0 ? QString::fromLatin1(plain)
                            : QStringLiteral("NUMERIC(%1, %2)").arg(digits).arg(-c.scale);
    };
    const auto text = [&](const char* kind) -> QString {
        if (c.charset > 1) return {};  // NONE (0) and OCTETS (1) count bytes as characters
        return QStringLiteral("%1(%2) CHARACTER SET %3")
            .arg(QLatin1String(kind))
            .arg(c.length)
            .arg(c.charset == 1 ? QStringLiteral("OCTETS") : QStringLiteral("NONE"));
    };
    switch (c.type) {
        case kSmallint:
            return numeric(4, "SMALLINT");
        case kInteger:
            return numeric(9, "INTEGER");
        case kInt64:
            return numeric(18, "BIGINT");
        case kFloat:
            return QStringLiteral("FLOAT");
        case kDouble:
            return QStringLiteral("DOUBLE PRECISION");
        case kTimestamp:
            return QStringLiteral("TIMESTAMP");
        case kChar:
            return text("CHAR");
        case kVarchar:
            return text("VARCHAR");
        case kBlob:
            if (c.subType == 0) return QStringLiteral("BLOB SUB_TYPE BINARY");
            // A text blob is subject to the same limit on character sets as CHAR and VARCHAR.
            if (c.subType == 1 && c.charset <= 1)
                return QStringLiteral("BLOB SUB_TYPE TEXT CHARACTER SET %1")
                    .arg(c.charset == 1 ? QStringLiteral("OCTETS") : QStringLiteral("NONE"));
            return {};
        default:
            return {};
    }
}

namespace {

// A pass that cuts the trailing blanks of its text columns on the rows where
// one of them ends in a blank: on any other row the cut leaves a column as it
// is, so each value is the cut whatever the condition.
bool cutsTrailingBlanks(const Pass& p) {
    static const QRegularExpression cut(
        QStringLiteral("^\\s*TRIM\\s*\\(\\s*TRAILING\\s+FROM\\s+([A-Z_][A-Z0-9_$]*)\\s*\\)\\s*$"), kCi);
    static const QRegularExpression term(
        QStringLiteral("^\\s*([A-Z_][A-Z0-9_$]*)\\s+LIKE\\s+'% '\\s*$"), kCi);
    static const QRegularExpression orWord(QStringLiteral("\\sOR\\s"), kCi);
    // Brackets or parameters mean a condition other than the simple chain of LIKE tests joined by
    // OR that is recognized below.
    if (p.where.isEmpty() || p.where.contains(QLatin1Char('(')) || !p.params.isEmpty())
        return false;
    QSet<QString> tested;
    for (const QString& t : p.where.split(orWord)) {
        const QRegularExpressionMatch m = term.match(t);
        if (!m.hasMatch()) return false;
        tested.insert(m.captured(1).toUpper());
    }
    for (const QString& item : p.items) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString target = item.left(equals).trimmed().toUpper();
        const QRegularExpressionMatch m = cut.match(item.mid(equals + 1));
        // Each column cut has to be tested too. With "SET A = TRIM(TRAILING FROM A) WHERE B LIKE
        // '% '", a row whose A alone ends in a blank must keep it, so the cut may not be applied
        // to every row.
        if (!m.hasMatch() || m.captured(1).toUpper() != target || !tested.contains(target))
            return false;
    }
    return true;
}

}  // namespace

// Passes are taken in their given order, and between two closes all must be on one table, as a
// change of table does not close the fold. After "A=B+1" on an INTEGER column, a pass "C=A*2"
// reads A as (CAST((B+1) AS INTEGER)), so one UPDATE, whose expressions all see the old row, gives
// C the value that two would.
std::vector<PassStatement> foldPasses(const std::vector<Pass>& passes,
                                      const std::map<QString, QString>& types) {
    std::vector<PassStatement> out;
    // What the passes taken in so far have set: each column's value as an
    // expression of the row before them, and the rows they set.
    struct Fold {
        QString table;
        std::map<QString, Piece> values;
        // A value a pass set on every row, as it wrote it: stored, it is cast
        // as the column stores it; the passes after read it cast.
        std::map<QString, Piece> plain;
        QStringList order;
        std::vector<Piece> conditions;
        // Once one pass sets all rows the merged statement may have no WHERE; passes with a
        // condition are still held to their rows by their CASE.
        bool everyRow = false;
        std::vector<Data> sources;
    } fold;
    const auto close = [&] {
        if (fold.sources.empty()) return;
        PassStatement s;
        QStringList sets;
        for (const QString& column : fold.order) {
            const auto as = fold.plain.find(column);
            // The uncast form is enough for the final assignment, because storing it converts it
            // to the column's type anyway.
            const Piece& v = as != fold.plain.end() ? as->second : fold.values.at(column);
            sets << column + QStringLiteral(" = ") + v.text;
            s.params << v.params;
        }
        s.sql = QStringLiteral("UPDATE %1 SET %2").arg(fold.table, sets.join(QStringLiteral(", ")));
        if (!fold.everyRow) {
            QStringList any;
            // A row is updated when at least one pass would have hit it. These parameters follow
            // those of the assignments, as WHERE stands behind SET in the text.
            for (const Piece& c : fold.conditions) {
                any << QLatin1Char('(') + c.text + QLatin1Char(')');
                s.params << c.params;
            }
            s.sql += QStringLiteral(" WHERE ") + any.join(QStringLiteral(" OR "));
        }
        s.sources = std::move(fold.sources);
        out.push_back(std::move(s));
        fold = Fold{};
    };
    for (const Pass& p : passes) {
        bool takes = p.plainNames;
        for (const QString& t : p.targets) takes = takes && types.count(t);
        // A pass that cannot be merged ends the fold first, so that it still runs after the passes
        // before it and ahead of those after it. It goes out with its original text and
        // parameters.
        if (!takes) {
            close();
            out.push_back({p.source.sql, p.source.params, {p.source}});
            continue;
        }
        fold.table = p.table;
        // Every expression of the pass reads the row as the passes before it
        // left it; its assignments take effect together.
        std::vector<std::pair<QString, Piece>> assigned, plain;
        // Counts the parameters handed out so far; what is left after the last assignment belongs
        // to the condition.
        int used = 0;
        for (const QString& item : p.items) {
            const qsizetype equals = item.indexOf(QLatin1Char('='));
            const QString target = item.left(equals).trimmed().toUpper();
            const QString expression = item.mid(equals + 1);
            const int n = parametersIn(expression);
            const Piece value = substitute(expression, p.params.mid(used, n), fold.values);
            plain.push_back({target, value});
            // The cast gives later passes the value as the column would have stored it, rounded or
            // converted, not the raw result of the expression.
            assigned.push_back({target, castAs(value, types.at(target))});
            used += n;
        }
        if (!p.where.isEmpty()) {
            const Piece when = substitute(p.where, p.params.mid(used), fold.values);
            // Each value only where the condition holds, unless it gives
            // the same on the other rows.
            const bool everywhere = cutsTrailingBlanks(p);
            for (auto& [target, value] : assigned) {
                if (everywhere) break;
                const auto now = fold.values.find(target);
                // On rows the condition misses, the column keeps what earlier passes gave it, or
                // its own old value if none set it.
                const Piece before = now != fold.values.end() ? now->second : Piece{target, {}};
                // The order follows the marks in the CASE: condition, new value, old value. "SET
                // A=? WHERE B = ?" with 5 and 7 gives CASE WHEN (B = ?) THEN CAST((?) AS INTEGER)
                // ELSE A END with 7, 5; the WHERE then adds 7 again.
                db::Params params = when.params;
                params << value.params << before.params;
                value = {QStringLiteral("CASE WHEN (%1) THEN %2 ELSE %3 END")
                             .arg(when.text, value.text, before.text),
                         params};
            }
            // The condition is already written in terms of the row before the first pass, so it
            // can stand in the merged WHERE although earlier passes change its columns.
            fold.conditions.push_back(when);
        } else {
            fold.everyRow = true;
        }
        // The values are replaced only after all expressions and the condition were built, so "SET
        // A = B, B = A" swaps the two as a single UPDATE does.
        for (auto& [target, value] : assigned) {
            // A column enters the order once, however many passes set it, so it appears a single
            // time in the SET list.
            if (!fold.values.count(target)) fold.order << target;
            fold.values[target] = std::move(value);
        }
        for (auto& [target, value] : plain) {
            // The uncast form holds only while the last pass to set the column had no condition;
            // after a conditional one it would be out of date, and close falls back on the value
            // in fold.values.
            if (p.where.isEmpty())
                fold.plain[target] = std::move(value);
            else
                fold.plain.erase(target);
        }
        fold.sources.push_back(p.source);
    }
    // Emits the run still open when the passes end; without it the last merged passes would be
    // lost.
    close();
    return out;
}

}  // namespace vimbo::upgrade::detail
