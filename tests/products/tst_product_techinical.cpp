// Technical sheets: saving with their files as bytes on the shared connection, deletion, and
// the sheet screen filled through the installed factory.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "products/Cls_Product_Techinical.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Product key that every sheet in these tests belongs to; the existing-sheet test shows that
// updating a sheet never replaces it.
const QString PROD = u"##00000000000007"_s;
// Braced key of the sheet that folha_existente inserts. The deletion test passes its lower-case
// form and the row still goes, so key matching there ignores letter case.
const QString SHEET = u"{7E000000-0000-4000-8000-000000000001}"_s;

// A sheet screen that writes down what it is given.
class TelaGravada : public TelaFichaTecnica
{
public:
    // Keeps a reference to the caller's list rather than a copy, so the list must outlive the
    // screen. In showFillsTheScreen it is a local declared before the factory is installed.
    explicit TelaGravada(QStringList& log)
        : m_log(log)
    {
    }
    // Each override appends one "member=value" entry, so a test can compare the whole sequence of
    // calls the show path makes, order included, with a single QCOMPARE.
    void set_Prod_Pkey(const QString& v) override { m_log << u"Prod_Pkey="_s + v; }
    void set_Prte_Pkey(const QString& v) override { m_log << u"Prte_Pkey="_s + v; }
    void set_PermitSave(bool v) override { m_log << u"PermitSave="_s + (v ? u"1"_s : u"0"_s); }
    void set_Anexo(const QString& v) override { m_log << u"Anexo="_s + v; }
    void set_AnexoFileTitle(const QString& v) override { m_log << u"AnexoFileTitle="_s + v; }
    void set_Imagem(const QString& v) override { m_log << u"Imagem="_s + v; }
    void set_ImagemFileTitle(const QString& v) override { m_log << u"ImagemFileTitle="_s + v; }
    void set_txtTitulo(const QString& v) override { m_log << u"txtTitulo="_s + v; }
    void set_txtDescricaoTecnica(const QString& v) override { m_log << u"txtDescricaoTecnica="_s + v; }
    void perCustomer_Clear() override { m_log << u"perCustomer.Clear"_s; }
    void set_perCustomer_Code(const QString& v) override { m_log << u"perCustomer.Code="_s + v; }
    // The mode is logged so a test can check which search was forced; the found-with-customer row
    // expects mode 1.
    void perCustomer_ForceSearch(int mode) override { m_log << u"perCustomer.ForceSearch(%1)"_s.arg(mode); }
    void set_chkShow_Selo(int v) override { m_log << u"chkShow_Selo=%1"_s.arg(v); }
    // Every expected log in showFillsTheScreen_data ends with this entry, so the screen is shown
    // only after all its fields are set.
    void Exibir() override { m_log << u"Exibir"_s; }

private:
    QStringList& m_log;
};

} // namespace

class TestProductTechinical : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // Holds the two readable input files for the whole run; they are written once in initTestCase
    // and only read afterwards.
    QTemporaryDir dir;
    // Path of manual.pdf, whose content is "A-NEW"; folha prints these bytes as text when they are
    // stored.
    QString anexo_ok;
    QString imagem_ok;
    // Path inside the temporary folder that is never created, used to make reading a file fail.
    QString ausente;

    // Writes the bytes into a file of that name in the temporary folder and returns its full path.
    // The result of open is not checked.
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        QFile f(dir.filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    // Turns a data-table token into a path: "ok" gives the readable picture or attachment as
    // asked, "ausente" the path that does not exist, and anything else, such as "", an empty path
    // meaning no file.
    QString caminho(const QString& tipo, bool imagem) const
    {
        if (tipo == u"ok"_s)
            return imagem ? imagem_ok : anexo_ok;
        return tipo == u"ausente"_s ? ausente : QString();
    }
    // The sheet's row folded into one text: title, names, bytes, customer, flag.
    QString folha(const QString& key = SHEET)
    {
        // Uses aggregates so that a missing row still yields one text: count 0 plus NULL maxima
        // give "0:-|NULL|NULL|NULL|NULL|NULL|NULL". The blobs are cast to text so stored bytes
        // compare as readable strings, e.g. "1:Velha|a.pdf|A-OLD|f.jpg|I-OLD|01000123|1" for the
        // row from folha_existente.
        return db->raw_text(
            u"SELECT count(*) || ':' || IFNULL(max(prte_title), '-') || '|' || "
            u"IFNULL(max(prte_anexo_name), 'NULL') || '|' || IFNULL(CAST(max(prte_anexo) AS TEXT), 'NULL') "
            u"|| '|' || IFNULL(max(prte_image_name), 'NULL') || '|' || "
            u"IFNULL(CAST(max(prte_image) AS TEXT), 'NULL') || '|' || IFNULL(max(prte_cust_fkey), 'NULL') "
            u"|| '|' || IFNULL(max(prte_show_in_selo), 'NULL') FROM Product_Techinical "
            u"WHERE prte_pkey = '%1'"_s.arg(key));
    }
    // Inserts SHEET for PROD with old title and text, file names a.pdf and f.jpg, bytes A-OLD and
    // I-OLD bound as byte-array parameters, customer 01000123 and the seal flag 1.
    void folha_existente()
    {
        db->connection().execute(
            u"INSERT INTO Product_Techinical (prte_pkey, prte_prod_fkey, prte_title, prte_description, "
            u"prte_anexo_name, prte_anexo, prte_image_name, prte_image, prte_cust_fkey, prte_show_in_selo) "
            u"VALUES (?, ?, 'Velha', 'Texto velho', 'a.pdf', ?, 'f.jpg', ?, '01000123', 1)"_s,
            nullptr, { SHEET, PROD, QByteArray("A-OLD"), QByteArray("I-OLD") });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        anexo_ok = arquivo(u"manual.pdf"_s, "A-NEW");
        imagem_ok = arquivo(u"foto.jpg"_s, "I-NEW");
        ausente = dir.filePath(u"nao_existe.pdf"_s);
    }
    // A fresh shared database for each test function and each data row, so no row leaks from one
    // case into the next.
    void init() { db = std::make_unique<testsupport::SharedDatabase>(); }
    void cleanup()
    {
        // Removes the installed screen factory. The factory from showFillsTheScreen captures that
        // test's locals by reference, and showWithoutScreen needs no factory at all.
        Cls_Product_Techinical::Definir_Tela_Ficha({});
        db.reset();
    }

    void newSheet_data();
    void newSheet();
    void existingSheet_data();
    void existingSheet();
    void sheetBytesFollowTheCallersTransaction();
    void deletion();
    void showFillsTheScreen_data();
    void showFillsTheScreen();
    void showWithoutScreen();
};

// Columns: tokens for caminho, the customer code, what Save_Techinical must return, and the
// expected folha text.
void TestProductTechinical::newSheet_data()
{
    QTest::addColumn<QString>("anexo");
    QTest::addColumn<QString>("imagem");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<bool>("resultado");
    QTest::addColumn<QString>("linha");

    // A customer of blanks only is stored as NULL. The trailing 1 is the seal flag, from the last
    // argument true.
    QTest::newRow("no files, no customer")
        << u""_s << u""_s << u"  "_s << true << u"1:Título|NULL|NULL|NULL|NULL|NULL|1"_s;
    QTest::newRow("both files") << u"ok"_s << u"ok"_s << u"01000042"_s << true
                                << u"1:Título|manual.pdf|A-NEW|foto.jpg|I-NEW|01000042|1"_s;
    // The attachment cannot be read: the call returns false and no row is left behind, count 0.
    QTest::newRow("missing attachment removes the sheet")
        << u"ausente"_s << u"ok"_s << u""_s << false << u"0:-|NULL|NULL|NULL|NULL|NULL|NULL"_s;
    // Same outcome when the attachment is readable and only the picture is missing.
    QTest::newRow("missing picture removes the sheet")
        << u"ok"_s << u"ausente"_s << u""_s << false << u"0:-|NULL|NULL|NULL|NULL|NULL|NULL"_s;
}

void TestProductTechinical::newSheet()
{
    QFETCH(QString, anexo);
    QFETCH(QString, imagem);
    QFETCH(QString, cliente);
    QFETCH(bool, resultado);
    QFETCH(QString, linha);

    Cls_Product_Techinical ficha;
    // The empty sheet key asks for a new sheet, so the stored key is unknown to the test and is
    // read back on the next line.
    QCOMPARE(ficha.Save_Techinical(PROD, u"Título"_s, u"Texto"_s, caminho(anexo, false), caminho(imagem, true),
                                   u"manual.pdf"_s, u"foto.jpg"_s, {}, cliente, true),
             resultado);
    const QString key = db->scalar(u"SELECT max(prte_pkey) FROM Product_Techinical"_s).toString();
    // When no row was stored the key is empty, and folha falls back to SHEET, which also has no
    // row here, giving the count-0 text.
    QCOMPARE(folha(key.isEmpty() ? SHEET : key), linha);
    if (resultado) {
        QCOMPARE(db->scalar(u"SELECT prte_prod_fkey FROM Product_Techinical"_s).toString(), PROD);
        // The registration time is the one the test support reports as now, not the wall clock at
        // the moment of saving.
        QCOMPARE(db->scalar(u"SELECT prte_regi_date FROM Product_Techinical"_s).toDateTime(),
                 testsupport::default_now());
        QCOMPARE(db->scalar(u"SELECT prte_cuse_fkey FROM Product_Techinical"_s).toString(), u"0000000000"_s);
    }
    // No transaction may stay open after saving, whether the save succeeded or failed.
    QVERIFY(!mod_Coletor::gbTransacao_Aberta);
}

// Here the file titles vary too, since an existing sheet decides from path and title whether its
// stored files are kept, replaced or removed.
void TestProductTechinical::existingSheet_data()
{
    QTest::addColumn<QString>("anexo");
    QTest::addColumn<QString>("imagem");
    QTest::addColumn<QString>("titulo_anexo");
    QTest::addColumn<QString>("titulo_imagem");
    QTest::addColumn<bool>("resultado");
    QTest::addColumn<QString>("linha");

    // No path and no title clear both file names and both blobs. The empty customer becomes NULL,
    // the seal flag false becomes 0, and the title changes to Nova.
    QTest::newRow("no paths, no titles: files removed")
        << u""_s << u""_s << u""_s << u""_s << true << u"1:Nova|NULL|NULL|NULL|NULL|NULL|0"_s;
    // With no path the old names and bytes stay; the titles x.pdf and y.jpg given here are not
    // written.
    QTest::newRow("no paths, titles: files kept")
        << u""_s << u""_s << u"x.pdf"_s << u"y.jpg"_s << true << u"1:Nova|a.pdf|A-OLD|f.jpg|I-OLD|NULL|0"_s;
    // Only the attachment has a path: its bytes become A-NEW and its name the given n.pdf, while
    // the picture keeps f.jpg and I-OLD although y.jpg was passed.
    QTest::newRow("new attachment only") << u"ok"_s << u""_s << u"n.pdf"_s << u"y.jpg"_s << true
                                         << u"1:Nova|n.pdf|A-NEW|f.jpg|I-OLD|NULL|0"_s;
    // The texts are written; the unreadable file and the one after it keep their bytes.
    QTest::newRow("missing attachment") << u"ausente"_s << u"ok"_s << u"n.pdf"_s << u"m.jpg"_s << false
                                        << u"1:Nova|n.pdf|A-OLD|m.jpg|I-OLD|NULL|0"_s;
    // The good attachment is stored before the picture fails, so A-NEW remains even though the
    // call returns false.
    QTest::newRow("missing picture after a good attachment")
        << u"ok"_s << u"ausente"_s << u"n.pdf"_s << u"m.jpg"_s << false << u"1:Nova|n.pdf|A-NEW|m.jpg|I-OLD|NULL|0"_s;
}

void TestProductTechinical::existingSheet()
{
    QFETCH(QString, anexo);
    QFETCH(QString, imagem);
    QFETCH(QString, titulo_anexo);
    QFETCH(QString, titulo_imagem);
    QFETCH(bool, resultado);
    QFETCH(QString, linha);

    folha_existente();
    Cls_Product_Techinical ficha;
    // A different product key and SHEET as the key, so this updates the existing row instead of
    // inserting.
    QCOMPARE(ficha.Save_Techinical(u"##OUTRO"_s, u"Nova"_s, u"Texto"_s, caminho(anexo, false), caminho(imagem, true),
                                   titulo_anexo, titulo_imagem, SHEET, {}, false),
             resultado);
    QCOMPARE(folha(), linha);
    // The product of a sheet is written only when it is created.
    QCOMPARE(db->scalar(u"SELECT prte_prod_fkey FROM Product_Techinical"_s).toString(), PROD);

    // A key that no sheet has stores nothing and is not reported as stored.
    QVERIFY(!ficha.Save_Techinical(PROD, u"X"_s, u"Y"_s, anexo_ok, {}, u"z.pdf"_s, {},
                                   u"{7E000000-0000-4000-8000-0000000000FF}"_s, {}, false));
    QCOMPARE(db->scalar(u"SELECT count(*) FROM Product_Techinical"_s).toInt(), 1);
    QVERIFY(!mod_Coletor::gbTransacao_Aberta);
}

// Both saves below, an update of SHEET and a new sheet, run inside a transaction level the test
// opened. Save_Techinical does not commit on its own there, so ending the scope without commit
// undoes both, blobs included.
void TestProductTechinical::sheetBytesFollowTheCallersTransaction()
{
    folha_existente();
    {
        mod_Coletor::NivelTransacao chamador;
        Cls_Product_Techinical ficha;
        QVERIFY(ficha.Save_Techinical(PROD, u"Nova"_s, u"T"_s, anexo_ok, imagem_ok, u"n.pdf"_s, u"m.jpg"_s, SHEET, {},
                                      false));
        QVERIFY(ficha.Save_Techinical(PROD, u"Outra"_s, u"T"_s, anexo_ok, {}, u"n.pdf"_s, {}, {}, {}, false));
        // Left without commit: the caller's roll-back.
    }
    // The old row is back exactly as inserted, bytes and customer too.
    QCOMPARE(folha(), u"1:Velha|a.pdf|A-OLD|f.jpg|I-OLD|01000123|1"_s);
    // The second save's new sheet was undone as well.
    QCOMPARE(db->scalar(u"SELECT count(*) FROM Product_Techinical"_s).toInt(), 1);
}

void TestProductTechinical::deletion()
{
    folha_existente();
    Cls_Product_Techinical ficha;
    // Deleting a key no sheet has still reports success and removes nothing.
    QVERIFY(ficha.Delete_Techinical(u"{7E000000-0000-4000-8000-0000000000FF}"_s));
    QCOMPARE(db->scalar(u"SELECT count(*) FROM Product_Techinical"_s).toInt(), 1);
    QVERIFY(ficha.Delete_Techinical(SHEET.toLower()));
    QCOMPARE(db->scalar(u"SELECT count(*) FROM Product_Techinical"_s).toInt(), 0);
}

// Columns: the sheet key passed in, "NULL" to clear the stored customer, the permission flag
// passed in, and the exact log the screen must receive.
void TestProductTechinical::showFillsTheScreen_data()
{
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<bool>("permite");
    QTest::addColumn<QStringList>("esperado");

    // Tail shared by the rows where no sheet is loaded: saving is allowed even though those rows
    // pass false, attachment and picture are blanked, then the screen is shown.
    const QStringList vazia { u"PermitSave=1"_s, u"Anexo="_s, u"Imagem="_s, u"Exibir"_s };
    QTest::newRow("no key: saving allowed")
        << u""_s << u""_s << false << QStringList { u"Prod_Pkey="_s + PROD, u"Prte_Pkey="_s } + vazia;
    QTest::newRow("key not found") << u"{7E000000-0000-4000-8000-0000000000FF}"_s << u""_s << false
                                   << QStringList { u"Prod_Pkey="_s + PROD,
                                                    u"Prte_Pkey={7E000000-0000-4000-8000-0000000000FF}"_s }
            + vazia;
    // Stored values arrive trimmed: the title "  Velha " shows as "Velha" and "a.pdf   " as
    // "a.pdf". Each file title repeats the stored name, and PermitSave=0 follows the false flag of
    // that row.
    const QStringList encontrada_inicio {
        u"Prod_Pkey="_s + PROD,     u"Prte_Pkey="_s + SHEET,   u"PermitSave=0"_s,
        u"Anexo=a.pdf"_s,           u"AnexoFileTitle=a.pdf"_s, u"Imagem=f.jpg"_s,
        u"ImagemFileTitle=f.jpg"_s, u"txtTitulo=Velha"_s,      u"txtDescricaoTecnica=Texto velho"_s
    };
    // The stored customer 01000123 reaches the screen as 000123, with its first two characters
    // dropped, and a search is then forced with mode 1.
    QTest::newRow("found, with customer") << SHEET << u"01000123"_s << false
                                          << encontrada_inicio
            + QStringList { u"perCustomer.Code=000123"_s, u"perCustomer.ForceSearch(1)"_s, u"chkShow_Selo=1"_s,
                            u"Exibir"_s };
    QStringList sem_cliente = encontrada_inicio;
    // Entry 2 is the PermitSave entry; this row passes true, so it reads 1.
    sem_cliente[2] = u"PermitSave=1"_s;
    // With no stored customer the field is cleared and no search is forced.
    QTest::newRow("found, no customer") << SHEET << u"NULL"_s << true
                                        << sem_cliente
            + QStringList { u"perCustomer.Clear"_s, u"chkShow_Selo=1"_s, u"Exibir"_s };
}

void TestProductTechinical::showFillsTheScreen()
{
    QFETCH(QString, chave);
    QFETCH(QString, cliente);
    QFETCH(bool, permite);
    QFETCH(QStringList, esperado);

    folha_existente();
    // Pads the title and attachment name with blanks so the rows can check that the screen
    // receives them trimmed.
    db->exec(u"UPDATE Product_Techinical SET prte_title = '  Velha ', prte_anexo_name = 'a.pdf   '"_s);
    if (cliente == u"NULL"_s)
        db->exec(u"UPDATE Product_Techinical SET prte_cust_fkey = NULL"_s);
    QStringList log;
    // Counts factory calls; one show must build exactly one screen.
    int telas = 0;
    // The factory captures log and telas by reference; cleanup uninstalls it before these locals
    // go away.
    Cls_Product_Techinical::Definir_Tela_Ficha([&] {
        ++telas;
        return std::make_unique<TelaGravada>(log);
    });
    Cls_Product_Techinical().Show_Techinical(PROD, chave, permite);
    QCOMPARE(telas, 1);
    QCOMPARE(log, esperado);
}

// cleanup has removed any factory, so showing must fail with error number -1 and this message
// instead of building a screen.
void TestProductTechinical::showWithoutScreen()
{
    try {
        Cls_Product_Techinical().Show_Techinical(PROD, SHEET, true);
        QFAIL("no error");
    } catch (const platform::Error& e) {
        QCOMPARE(e.number(), -1);
        QCOMPARE(e.description(), u"A ficha técnica não está disponível nesta plataforma."_s);
    }
}

QTEST_GUILESS_MAIN(TestProductTechinical)
#include "tst_product_techinical.moc"
