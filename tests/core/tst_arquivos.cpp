// Picture columns copied to files and stored back through the second connection.
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Arquivos.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "tests/support/LimiteDeGravacao.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace mod_Coletor;

namespace {

// Example: i = 1 gives 7, i = 255 gives 1785 & 255 = 249, i = 256 gives 1793 & 255 = 1, so the
// pattern shifts at each 256-byte boundary.
QByteArray picture(int size)
{
    // Every byte value, NULs included, in an order that shows a shifted or dropped block.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Comparing the count written with the size catches a short write while the test sets up its
    // files.
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// init gives each test a fresh database file in a new temporary folder, holding table Produto_Foto
// with rows A, B and C, each storing its own key as the picture. cleanup drops the global
// connection before it removes the folder.
class TestArquivos : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    QString file(const QString& name) const { return dir->filePath(name); }

    // With no matching row, picture_of returns an invalid QVariant, whose toByteArray is empty.
    QVariant picture_of(const QString& key)
    {
        const Recordset rs = gobjConexao->execute(
            QStringLiteral("SELECT foto_imagem FROM Produto_Foto WHERE foto_pkey = ?"), nullptr, { key });
        return rs.eof() ? QVariant() : rs.fields(0);
    }

    void set_picture(const QString& key, const QByteArray& bytes)
    {
        gobjConexao->execute(QStringLiteral("UPDATE Produto_Foto SET foto_imagem = ? WHERE foto_pkey = ?"), nullptr,
                             { bytes, key });
    }

    // The key goes into the text as a literal, because the functions under test take the row's
    // condition from the query text itself.
    static QString query_for(const QString& key)
    {
        return QStringLiteral("SELECT foto_pkey, foto_imagem FROM Produto_Foto WHERE foto_pkey = '%1'").arg(key);
    }

private slots:
    void init()
    {
        // The second connection opens the shared database again, so it must live in a file.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        const QString path = file(QStringLiteral("coletor.db"));
        Reiniciar_Estado();
        // The handle create_database returns is released at once; from here on, the tests reach
        // the file through gobjConexao.
        database::create_database(path).reset();
        gsSQL_Server = QStringLiteral("embedded:") + path;
        gsSQL_User = QStringLiteral("coletor");
        gsDatabase_Name = QStringLiteral("DEMO");
        // As start-up opens it: the second connection logs on from what this one keeps.
        gobjConexao = platform::db::Connection::open(
            Montar_String_Conexao(gsSQL_Server, gsSQL_User, QStringLiteral("s;e\"nha=1"), gsDatabase_Name));
        gobjConexao->execute(database::with_collations(QStringLiteral(
            "CREATE TABLE Produto_Foto (\n  foto_pkey VARCHAR(10) PRIMARY KEY,\n  foto_imagem VARBINARY(MAX)\n)")));
        // Each picture equals its key, so a write that reaches the wrong row shows up as a changed
        // value.
        for (const char* key : { "A", "B", "C" })
            gobjConexao->execute(QStringLiteral("INSERT INTO Produto_Foto VALUES (?, ?)"), nullptr,
                                 { QString::fromLatin1(key), QByteArray(key) });
    }

    void cleanup()
    {
        // The connection is closed before the folder holding its database file is deleted.
        gobjConexao.reset();
        Reiniciar_Estado();
        dir.reset();
    }

    void round_trip_byte_for_byte_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("3000-byte picture") << 3000;
        // 3000 ends partway through a 1024-byte block, while 2048 ends exactly on a block
        // boundary.
        QTest::newRow("exactly two blocks of 1024") << 2048;
    }

    void round_trip_byte_for_byte()
    {
        QFETCH(int, size);
        const QByteArray bytes = picture(size);
        set_picture(QStringLiteral("A"), bytes);
        const QString path = file(QStringLiteral("foto.jpg"));
        // At 5000 bytes, the old file is longer than either picture, so a write that does not
        // truncate would leave a tail and fail the comparison.
        write_file(path, QByteArray(5000, 'x')); // an older, longer file is replaced whole

        QVERIFY(Salvar_Campo_Em_Arquivo(query_for(QStringLiteral("A")), QStringLiteral("foto_imagem"), path));
        QCOMPARE(read_file(path), bytes);

        // Reads the file just written back into row B; row C is checked afterwards to show that
        // only the named row changed.
        QVERIFY(Gravar_Arquivo_Em_Campo(query_for(QStringLiteral("B")), QStringLiteral("foto_imagem"), path));
        const QByteArray stored = picture_of(QStringLiteral("B")).toByteArray();
        // The size is compared first, so a dropped or extra block shows as a length mismatch
        // before the byte comparison.
        QCOMPARE(stored.size(), size);
        QCOMPARE(stored, bytes);
        QCOMPARE(picture_of(QStringLiteral("C")).toByteArray(), QByteArray("C"));
    }

    void no_row_changes_nothing()
    {
        const QString path = file(QStringLiteral("foto.jpg"));
        write_file(path, "antes");
        // With no row for Z, Salvar_Campo_Em_Arquivo returns false and leaves the existing file
        // alone.
        QVERIFY(!Salvar_Campo_Em_Arquivo(query_for(QStringLiteral("Z")), QStringLiteral("foto_imagem"), path));
        QCOMPARE(read_file(path), QByteArray("antes"));

        QVERIFY(!Gravar_Arquivo_Em_Campo(query_for(QStringLiteral("Z")), QStringLiteral("foto_imagem"), path));
        for (const char* key : { "A", "B", "C" })
            QCOMPARE(picture_of(QString::fromLatin1(key)).toByteArray(), QByteArray(key));
        // The count shows that a missing key never leads to an inserted row.
        QCOMPARE(gobjConexao->execute(QStringLiteral("SELECT COUNT(*) FROM Produto_Foto")).fields(0).toInt(), 3);
    }

    void missing_file_changes_nothing()
    {
        const QString missing = file(QStringLiteral("nao-existe.jpg"));
        QByteArray out("intacto");
        // On failure, the output buffer keeps its earlier contents.
        QVERIFY(!Ler_Arquivo_Para_Campo(missing, out));
        QCOMPARE(out, QByteArray("intacto"));

        QVERIFY(!Gravar_Arquivo_Em_Campo(query_for(QStringLiteral("A")), QStringLiteral("foto_imagem"), missing));
        QCOMPARE(picture_of(QStringLiteral("A")).toByteArray(), QByteArray("A"));
    }

    void column_to_file_failures_keep_the_old_file_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("name");
        // A null QVariant typed as QByteArray and an invalid QVariant are two separate inputs, and
        // both must be refused.
        QTest::newRow("NULL column") << QVariant(QMetaType::fromType<QByteArray>()) << QStringLiteral("foto.jpg");
        QTest::newRow("empty value") << QVariant() << QStringLiteral("foto.jpg");
        // The write aims at a folder that does not exist, while the check reads foto.jpg, which
        // must stay as it was.
        QTest::newRow("folder that does not exist")
            << QVariant(QByteArray("novo")) << QStringLiteral("nao-existe/foto.jpg");
    }

    void column_to_file_failures_keep_the_old_file()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, name);
        const QString path = file(QStringLiteral("foto.jpg"));
        write_file(path, "antes");
        QVERIFY(!Gravar_Campo_Arquivo(value, file(name)));
        QCOMPARE(read_file(path), QByteArray("antes"));
    }

    // A file system that takes a write only in part (a full disk; here a limit on the size of
    // this process's files): false, and the earlier file byte for byte as it was, nothing beside
    // it. Up to 16 KB a buffered file takes a write whole and cuts only its final flush.
    void column_to_a_file_cut_short_keeps_the_old_file_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("limit");
        QTest::newRow("picture and limit under 16 KB") << 10000 << 8192;
        QTest::newRow("picture and limit over 16 KB") << 60000 << 24000;
    }

    void column_to_a_file_cut_short_keeps_the_old_file()
    {
        QFETCH(int, size);
        QFETCH(int, limit);
        QTemporaryDir pictures;
        const QString path = pictures.filePath(QStringLiteral("foto.jpg"));
        write_file(path, "antes");
        bool written = true;
        {
            // The limit lasts only for this block, so reading the file and listing the folder
            // below run without it.
            testsupport::LimiteDeGravacao limite { rlim_t(limit) };
            QVERIFY(limite.valido());
            written = Gravar_Campo_Arquivo(QVariant(picture(size)), path);
        }
        QVERIFY(!written);
        QCOMPARE(read_file(path), QByteArray("antes"));
        // The listing shows that no temporary or partial file is left beside foto.jpg.
        QCOMPARE(QDir(pictures.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList { QStringLiteral("foto.jpg") });
    }

    void condition_is_taken_from_the_query_data()
    {
        QTest::addColumn<QString>("query");
        // FROM and ORDER BY appear inside a quoted literal, so the condition parser must skip
        // literals rather than cut the query there.
        QTest::newRow("keywords inside a literal") << QStringLiteral(
            "SELECT foto_imagem FROM Produto_Foto WHERE foto_pkey = 'B' OR foto_pkey = 'x FROM y ORDER BY'");
        QTest::newRow("bracketed table and nested condition")
            << QStringLiteral("select TOP 1 [foto_imagem] from [Produto_Foto]\n where (foto_pkey IN (SELECT 'B'))");
    }

    void condition_is_taken_from_the_query()
    {
        QFETCH(QString, query);
        const QString path = file(QStringLiteral("foto.jpg"));
        write_file(path, "novo");
        QVERIFY(Gravar_Arquivo_Em_Campo(query, QStringLiteral("foto_imagem"), path));
        QCOMPARE(picture_of(QStringLiteral("B")).toByteArray(), QByteArray("novo"));
        // Row A staying unchanged shows that the OR and the subquery were kept in the condition
        // and not dropped.
        QCOMPARE(picture_of(QStringLiteral("A")).toByteArray(), QByteArray("A"));
    }

    void queries_that_cannot_name_one_row_are_refused_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("column");
        const QString col = QStringLiteral("foto_imagem");
        // Every row here either does not map back to a single column of a single table or has a
        // condition that can reach more than one row.
        QTest::newRow("no WHERE") << QStringLiteral("SELECT foto_imagem FROM Produto_Foto") << col;
        QTest::newRow("alias") << QStringLiteral("SELECT p.foto_imagem FROM Produto_Foto p WHERE p.foto_pkey = 'A'")
                               << col;
        QTest::newRow("join") << QStringLiteral("SELECT a.foto_imagem FROM Produto_Foto a JOIN Produto_Foto b "
                                                "ON a.foto_pkey = b.foto_pkey WHERE a.foto_pkey = 'A'")
                              << col;
        QTest::newRow("two tables") << QStringLiteral(
            "SELECT foto_imagem FROM Produto_Foto, Item WHERE foto_pkey = 'A'")
                                    << col;
        QTest::newRow("second statement")
            << QStringLiteral("SELECT foto_imagem FROM Produto_Foto WHERE foto_pkey = 'A'; DELETE FROM Produto_Foto")
            << col;
        QTest::newRow("ORDER BY") << QStringLiteral(
            "SELECT foto_imagem FROM Produto_Foto WHERE foto_pkey = 'A' ORDER BY 1")
                                  << col;
        QTest::newRow("not a SELECT") << QStringLiteral("DELETE FROM Produto_Foto WHERE foto_pkey = 'A'") << col;
        QTest::newRow("column that is not a name")
            << query_for(QStringLiteral("A")) << QStringLiteral("foto_imagem = NULL --");
        QTest::newRow("column not selected")
            << QStringLiteral("SELECT foto_pkey FROM Produto_Foto WHERE foto_pkey = 'A'") << col;
        QTest::newRow("condition reaching two rows")
            << QStringLiteral("SELECT TOP 1 foto_imagem FROM Produto_Foto WHERE foto_pkey IN ('A', 'B')") << col;
    }

    void queries_that_cannot_name_one_row_are_refused()
    {
        QFETCH(QString, query);
        QFETCH(QString, column);
        const QString path = file(QStringLiteral("foto.jpg"));
        write_file(path, "novo");
        // These queries raise platform::Error instead of returning false, unlike a missing row or
        // a missing file.
        QVERIFY_THROWS_EXCEPTION(platform::Error, Gravar_Arquivo_Em_Campo(query, column, path));
        for (const char* key : { "A", "B", "C" })
            QCOMPARE(picture_of(QString::fromLatin1(key)).toByteArray(), QByteArray(key));
        QCOMPARE(gobjConexao->execute(QStringLiteral("SELECT COUNT(*) FROM Produto_Foto")).fields(0).toInt(), 3);
    }

    // On a given connection the bytes join the transaction it holds, the key bound: the
    // caller's roll-back takes them back.
    void on_a_connection_inside_its_transaction()
    {
        const QString path = file(QStringLiteral("foto.jpg"));
        write_file(path, picture(3000));
        // The key is bound through the placeholder from the last argument instead of being written
        // into the text.
        const QString query = QStringLiteral("SELECT foto_imagem FROM Produto_Foto WHERE foto_pkey = ?");
        gobjConexao->begin();
        QVERIFY(
            Gravar_Arquivo_Em_Campo(*gobjConexao, query, QStringLiteral("foto_imagem"), path, { QStringLiteral("B") }));
        // picture_of runs on the same connection, so it sees the write before the transaction
        // ends.
        QCOMPARE(picture_of(QStringLiteral("B")).toByteArray(), picture(3000));
        // Inside the transaction, a missing row and a missing file each return false without
        // throwing.
        QVERIFY(!Gravar_Arquivo_Em_Campo(*gobjConexao, query, QStringLiteral("foto_imagem"), path,
                                         { QStringLiteral("Z") }));
        QVERIFY(!Gravar_Arquivo_Em_Campo(*gobjConexao, query, QStringLiteral("foto_imagem"),
                                         file(QStringLiteral("nao-existe.jpg")), { QStringLiteral("C") }));
        // Two bound keys let the condition reach two rows, so this call throws just as the unbound
        // form does.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 Gravar_Arquivo_Em_Campo(*gobjConexao,
                                                         QStringLiteral("SELECT foto_imagem FROM Produto_Foto "
                                                                        "WHERE foto_pkey IN (?, ?)"),
                                                         QStringLiteral("foto_imagem"), path,
                                                         { QStringLiteral("A"), QStringLiteral("C") }));
        // The rollback takes back B's new picture, so all three rows hold their own keys again.
        gobjConexao->rollback();
        for (const char* key : { "A", "B", "C" })
            QCOMPARE(picture_of(QString::fromLatin1(key)).toByteArray(), QByteArray(key));
    }
};

QTEST_GUILESS_MAIN(TestArquivos)
#include "tst_arquivos.moc"
