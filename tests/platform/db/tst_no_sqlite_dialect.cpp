// The business code sends T-SQL only: the embedded layer translates it, the server runs it as
// written. A text of SQLite's own dialect in the program's sources would run on one backend
// and fail (or mean something else) on the other.
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestNoSqliteDialect : public QObject
{
    Q_OBJECT

private slots:
    void finds_the_dialect_data();
    void finds_the_dialect();
    void program_sources_hold_none();
};

namespace {

QString source_root()
{
    // __FILE__ may be relative to the build directory; the test target's own source folder
    // (tests/, from Qt's test module) is not.
    return QDir(QString::fromUtf8(QT_TESTCASE_SOURCEDIR) + u"/.."_s).canonicalPath();
}

// The C++ string literals of a source file, raw strings included.
QStringList string_literals(const QString& source)
{
    static const QRegularExpression literal(uR"re(R"([^(\s]*)\((.*?)\)\1"|"((?:[^"\\\n]|\\.)*)")re"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    QStringList out;
    for (auto it = literal.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        out << (m.capturedLength(2) > 0 ? m.captured(2) : m.captured(3));
    }
    return out;
}

// What of SQLite's dialect a text holds, or an empty string.
QString sqlite_dialect(const QString& text)
{
    static const QRegularExpression dialect(
        uR"(\|\||\b(IFNULL|strftime|julianday|substr|instr|printf|group_concat|typeof|last_insert_rowid|)"
        uR"(randomblob|total_changes)\s*\(|\bLIMIT\s+(\d|\?|@)|\bINSERT\s+OR\b|\bREPLACE\s+INTO\b|\bAUTOINCREMENT\b|)"
        uR"(\bPRAGMA\b|\bON\s+CONFLICT\b|\bRETURNING\b|\bGLOB\b|\bsqlite_(master|schema|sequence)\b|)"
        uR"(datetime\s*\(\s*'now')"_s,
        QRegularExpression::CaseInsensitiveOption);
    const auto m = dialect.match(text);
    return m.hasMatch() ? m.captured(0) : QString();
}

} // namespace

void TestNoSqliteDialect::finds_the_dialect_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dialect");
    QTest::newRow("concatenation") << u"SELECT a || b FROM T"_s << true;
    QTest::newRow("IFNULL") << u"SELECT IFNULL(a, 0) FROM T"_s << true;
    QTest::newRow("LIMIT") << u" ORDER BY a LIMIT 1"_s << true;
    QTest::newRow("strftime") << u"strftime('%Y', d)"_s << true;
    QTest::newRow("INSERT OR") << u"INSERT OR IGNORE INTO T VALUES (1)"_s << true;
    QTest::newRow("AUTOINCREMENT") << u"k INTEGER PRIMARY KEY AUTOINCREMENT"_s << true;
    QTest::newRow("T-SQL") << u"SELECT TOP 1 ISNULL(a, 0) + 'x' FROM T WITH (NOLOCK) WHERE k = ?"_s << false;
    QTest::newRow("a word with limit in it") << u"SELECT limite_credito FROM Cliente"_s << false;
    QTest::newRow("a message") << u"Limite de tentativas: 3"_s << false;
}

void TestNoSqliteDialect::finds_the_dialect()
{
    QFETCH(QString, text);
    QFETCH(bool, dialect);
    QCOMPARE(!sqlite_dialect(text).isEmpty(), dialect);
}

void TestNoSqliteDialect::program_sources_hold_none()
{
    const QString root = source_root();
    QVERIFY2(QFileInfo::exists(root + u"/platform/db/tsql_translate.cpp"_s), qPrintable(root));
    // The layer itself writes SQLite's dialect; the tools and the schema loader use the raw
    // handle; tests and benchmarks compare with it.
    const QStringList skipped { u"platform/db/"_s,        u"tests/"_s, u"bench/"_s,    u"database/tools/"_s,
                                u"database/Schema.cpp"_s, u"build"_s,  u"connector/"_s };
    QStringList found;
    int files = 0;
    QDirIterator it(root, { u"*.cpp"_s, u"*.h"_s }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (std::any_of(skipped.begin(), skipped.end(), [&](const QString& s) { return relative.startsWith(s); }))
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        ++files;
        for (const QString& literal : string_literals(QString::fromUtf8(file.readAll()))) {
            const QString hit = sqlite_dialect(literal);
            if (!hit.isEmpty())
                found << relative + u": "_s + hit + u" in \""_s + literal.left(80) + u'"';
        }
    }
    QVERIFY(files > 0);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestNoSqliteDialect)
#include "tst_no_sqlite_dialect.moc"
