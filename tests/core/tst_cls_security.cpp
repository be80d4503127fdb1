// Function rights, right tags of forms, grants and menu rights of Cls_Security.
#include "core/Cls_Security.h"
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/ConnectionText.h"
#include "tests/support/TestDatabase.h"

#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

namespace {

// The two CadastroA and CadastroB rows share one function name and differ by form. User keys are
// ten-digit texts, and 0000000000 is the one HasFunctionAcess fills in for an empty user.
const QString kRetrabalho = QStringLiteral("{1C000000-0000-4000-8000-000000000001}");
const QString kCadastroA = QStringLiteral("{1C000000-0000-4000-8000-000000000002}");
const QString kCadastroB = QStringLiteral("{1C000000-0000-4000-8000-000000000003}");
const QString kGrupo = QStringLiteral("{1E000000-0000-4000-8000-000000000001}");
const QString kSchema = QStringLiteral("{1F000000-0000-4000-8000-000000000001}");

// Lays the five flags out in the fixed order H, I, E, D, P, with '-' for false: true, false, true,
// false, false gives "H-E--".
QString rights(bool h, bool i, bool e, bool d, bool p)
{
    QString out;
    out += h ? u'H' : u'-';
    out += i ? u'I' : u'-';
    out += e ? u'E' : u'-';
    out += d ? u'D' : u'-';
    out += p ? u'P' : u'-';
    return out;
}

QString by_tag(const QString& tag)
{
    // All flags start true, so a result of "-----" proves that GetAccess_ByTAG cleared each one
    // rather than leaving it alone.
    bool h = true, i = true, e = true, d = true, p = true;
    Cls_Security().GetAccess_ByTAG(tag, h, i, e, d, p);
    return rights(h, i, e, d, p);
}

QString by_form(const QString& form, const QString& user)
{
    // Same starting point as by_tag, so any letter left in the result was set by the rights rows
    // for that form and user.
    bool h = true, i = true, e = true, d = true, p = true;
    Cls_Security().GetAccess_ByFORM(form, user, h, i, e, d, p);
    return rights(h, i, e, d, p);
}

} // namespace

// init makes a new SharedDatabase before each test and cleanup resets it afterwards, so each test
// starts from the rows init inserts.
class TestClsSecurity : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    void function(const QString& key, const QString& name, const QString& form, const QString& menu)
    {
        // An empty form or menu is stored as SQL NULL and anything else is quoted. The values are
        // pasted into the text as they are, so they must hold no apostrophe.
        const auto text = [](const QString& s) { return s.isEmpty() ? QStringLiteral("NULL") : u'\'' + s + u'\''; };
        db->exec(QStringLiteral(
                     "INSERT INTO KYX_Function_Security (fuse_pkey, fuse_function_name, fuse_form_name, fuse_menu) "
                     "VALUES ('%1', '%2', %3, %4)")
                     .arg(key, name, text(form), text(menu)));
    }
    void grant(const QString& function_key, const QString& user)
    {
        db->exec(QStringLiteral(
                     "INSERT INTO KYX_Function_Security_User (fscu_fuse_fkey, fscu_cuse_fkey) VALUES ('%1', '%2')")
                     .arg(function_key, user));
    }
    // Counts rows rather than testing that one exists, so duplicate grants show up as a count
    // above 1.
    int grants(const QString& function_key, const QString& user)
    {
        return db
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM KYX_Function_Security_User "
                                    "WHERE fscu_fuse_fkey = '%1' AND fscu_cuse_fkey = '%2'")
                         .arg(function_key, user))
            .toInt();
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        // Fixture: the RETRABALHO function is granted to user 1 and the default user 0. The price
        // function is granted only through its frmPedido row, to user 2. User 3 belongs to kGrupo
        // and holds no grant of its own.
        function(kRetrabalho, QStringLiteral("PODE DISPOR RETRABALHO"), {}, {});
        // One name registered for two forms: without a form, the first registration decides.
        function(kCadastroA, QStringLiteral("PODE ALTERAR PRECO"), QStringLiteral("frmProduto"),
                 QStringLiteral("mnuPreco"));
        function(kCadastroB, QStringLiteral("PODE ALTERAR PRECO"), QStringLiteral("frmPedido"),
                 QStringLiteral("mnuPreco"));
        grant(kRetrabalho, QStringLiteral("0000000001"));
        grant(kRetrabalho, QStringLiteral("0000000000"));
        grant(kCadastroB, QStringLiteral("0000000002"));
        db->exec(
            QStringLiteral("INSERT INTO KYX_Users_Groups (cusg_cuse_fkey, cusg_cgrp_fkey) VALUES ('0000000003', '%1')")
                .arg(kGrupo));
    }
    void cleanup() { db.reset(); }

    void function_right_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("expected");
        QTest::newRow("granted") << "PODE DISPOR RETRABALHO"
                                 << ""
                                 << ""
                                 << "0000000001" << true;
        QTest::newRow("not granted") << "PODE DISPOR RETRABALHO"
                                     << ""
                                     << ""
                                     << "0000000002" << false;
        QTest::newRow("not registered") << "PODE DISPOR SUCATA"
                                        << ""
                                        << ""
                                        << "0000000001" << false;
        // Without a form, the frmProduto row decides. User 2 holds only the frmPedido grant, so
        // the answer is false; naming frmPedido finds the granted row.
        QTest::newRow("first registration decides") << "PODE ALTERAR PRECO"
                                                    << ""
                                                    << ""
                                                    << "0000000002" << false;
        QTest::newRow("narrowed by form") << "PODE ALTERAR PRECO"
                                          << "frmPedido"
                                          << ""
                                          << "0000000002" << true;
        QTest::newRow("narrowed by form and menu") << "PODE ALTERAR PRECO"
                                                   << "frmPedido"
                                                   << "mnuPreco"
                                                   << "0000000002" << true;
        // A menu other than the registered one gives false, even with the right form.
        QTest::newRow("other menu") << "PODE ALTERAR PRECO"
                                    << "frmPedido"
                                    << "mnuOutro"
                                    << "0000000002" << false;
        // Function grants are per user: being in kGrupo gives user 3 nothing here.
        QTest::newRow("group member holds nothing") << "PODE DISPOR RETRABALHO"
                                                    << ""
                                                    << ""
                                                    << "0000000003" << false;
        // An apostrophe in the name or in the user matches no row and raises nothing; the call
        // just returns false.
        QTest::newRow("name with an apostrophe") << "PODE' OR 'a'='a"
                                                 << ""
                                                 << ""
                                                 << "0000000001" << false;
        QTest::newRow("user with an apostrophe") << "PODE DISPOR RETRABALHO"
                                                 << ""
                                                 << ""
                                                 << "x' OR 'a'='a" << false;
    }

    void function_right()
    {
        QFETCH(QString, name);
        QFETCH(QString, form);
        QFETCH(QString, menu);
        QFETCH(QString, user);
        QFETCH(bool, expected);
        QCOMPARE(Cls_Security().HasFunctionAcess(name, form, menu, user), expected);
    }

    void empty_user_is_the_default_user_data()
    {
        QTest::addColumn<bool>("default_granted");
        QTest::newRow("default user granted") << true;
        QTest::newRow("default user not granted") << false;
    }

    void empty_user_is_the_default_user()
    {
        QFETCH(bool, default_granted);
        if (!default_granted)
            db->exec(QStringLiteral("DELETE FROM KYX_Function_Security_User WHERE fscu_cuse_fkey = '0000000000'"));
        QString user;
        // HasFunctionAcess takes the user by reference and fills an empty one with the default
        // key; the answer then follows that user's grants.
        QCOMPARE(Cls_Security().HasFunctionAcess(QStringLiteral("PODE DISPOR RETRABALHO"), {}, {}, user),
                 default_granted);
        QCOMPARE(user, QStringLiteral("0000000000"));
    }

    void tag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected");
        // Only the upper-case letters H, I, E, D and P count, in any order. Lower case and other
        // letters set nothing, and rights() always lays the result out in HIEDP order.
        QTest::newRow("enabled and print") << "HP"
                                           << "H---P";
        QTest::newRow("all") << "PDEIH"
                             << "HIEDP";
        QTest::newRow("empty") << ""
                               << "-----";
        QTest::newRow("lower case grants nothing") << "hiedp"
                                                   << "-----";
        QTest::newRow("other letters") << "VXZ"
                                       << "-----";
    }

    void tag()
    {
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        QCOMPARE(by_tag(tag), expected);
    }

    void form_rights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        // User 1's HE row counts and its NULL-tag row adds nothing; user 1 is in no group, so the
        // group's HI row does not apply. User 3 gets only the group's HI, because its own HIEDP
        // rows are for another form or an absent schema.
        QTest::newRow("personal row") << "0000000001"
                                      << "H-E--";
        QTest::newRow("group row only") << "0000000003"
                                        << "HI---";
        QTest::newRow("no row") << "0000000009"
                                << "-----";
        // An apostrophe in the user matches no row, so every flag is cleared.
        QTest::newRow("user with an apostrophe") << "x' OR 'a'='a"
                                                 << "-----";
    }

    void form_rights()
    {
        QFETCH(QString, user);
        QFETCH(QString, expected);
        // The schema row must exist: rights rows whose kyxr_msch_fkey names a schema that is not
        // in KYX_Menu_Schema do not count.
        db->exec(QStringLiteral("INSERT INTO KYX_Menu_Schema (msch_pkey) VALUES ('%1')").arg(kSchema));
        const QString row = QStringLiteral("INSERT INTO KYX_Rights (kyxr_tag, kyxr_cuse_fkey, kyxr_cgrp_fkey, "
                                           "kyxr_form_name_cadastro, kyxr_msch_fkey) VALUES (%1, %2, %3, '%4', %5)");
        const QString schema = u'\'' + kSchema + u'\'';
        db->exec(row.arg(QStringLiteral("'HE'"), QStringLiteral("'0000000001'"), QStringLiteral("NULL"),
                         QStringLiteral("frmProduto"), schema));
        db->exec(row.arg(QStringLiteral("NULL"), QStringLiteral("'0000000001'"), QStringLiteral("NULL"),
                         QStringLiteral("frmProduto"), schema));
        db->exec(row.arg(QStringLiteral("'HI'"), QStringLiteral("NULL"), u'\'' + kGrupo + u'\'',
                         QStringLiteral("frmProduto"), schema));
        // Rows that must not count: another form, and a tag without a menu schema.
        db->exec(row.arg(QStringLiteral("'HIEDP'"), QStringLiteral("'0000000003'"), QStringLiteral("NULL"),
                         QStringLiteral("frmPedido"), schema));
        db->exec(row.arg(QStringLiteral("'HIEDP'"), QStringLiteral("'0000000003'"), QStringLiteral("NULL"),
                         QStringLiteral("frmProduto"), QStringLiteral("'{1F000000-0000-4000-8000-0000000000FF}'")));
        QCOMPARE(by_form(QStringLiteral("frmProduto"), user), expected);
    }

    void personal_and_group_tags_add_up()
    {
        db->exec(QStringLiteral("INSERT INTO KYX_Menu_Schema (msch_pkey) VALUES ('%1')").arg(kSchema));
        db->exec(
            QStringLiteral("INSERT INTO KYX_Rights (kyxr_tag, kyxr_cuse_fkey, kyxr_form_name_cadastro, kyxr_msch_fkey) "
                           "VALUES ('H', '0000000003', 'frmProduto', '%1')")
                .arg(kSchema));
        db->exec(
            QStringLiteral("INSERT INTO KYX_Rights (kyxr_tag, kyxr_cgrp_fkey, kyxr_form_name_cadastro, kyxr_msch_fkey) "
                           "VALUES ('DP', '%1', 'frmProduto', '%2')")
                .arg(kGrupo, kSchema));
        // Letters from the user's own row and from the group's row are joined: H plus DP gives
        // "H--DP".
        QCOMPARE(by_form(QStringLiteral("frmProduto"), QStringLiteral("0000000003")), QStringLiteral("H--DP"));
    }

    void grant_twice_revoke_once()
    {
        const QString user = QStringLiteral("0000000007");
        Cls_Security security;
        // Each SaveFunctionRight with true inserts a row, so two calls leave two rows for the same
        // user and function.
        security.SaveFunctionRight(user, kRetrabalho, true);
        security.SaveFunctionRight(user, kRetrabalho, true);
        QCOMPARE(grants(kRetrabalho, user), 2);
        QString key = user;
        QVERIFY(security.HasFunctionAcess(QStringLiteral("PODE DISPOR RETRABALHO"), {}, {}, key));
        // A single call with false removes all of that user's rows for the function, so the count
        // falls from 2 to 0 and the right is gone.
        security.SaveFunctionRight(user, kRetrabalho, false);
        QCOMPARE(grants(kRetrabalho, user), 0);
        QVERIFY(!security.HasFunctionAcess(QStringLiteral("PODE DISPOR RETRABALHO"), {}, {}, key));
        // Other users' grants stay.
        QCOMPARE(grants(kRetrabalho, QStringLiteral("0000000001")), 1);
    }

    void connection_texts_data()
    {
        QTest::addColumn<bool>("crystal");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // With crystal false the text is a semicolon list with Provider, Password, User ID,
        // Initial Catalog and Data Source; with crystal true it uses dsn, uid, pwd and dsq.
        QTest::newRow("suite") << false << "s3nha"
                               << "Provider=SQLOLEDB.1;Password=s3nha;Persist Security Info=True;User ID=sa;"
                                  "Initial Catalog=FABRICA;Data Source=SRV01";
        QTest::newRow("report engine") << true << "s3nha"
                                       << "dsn=SRV01;uid=sa;pwd=s3nha;dsq=FABRICA";
        // A password holding separators is wrapped in double quotes with its inner quotes doubled
        // in the first layout, and in braces with '}' doubled in the second.
        QTest::newRow("suite, password with separators")
            << false << "a;b\"c"
            << "Provider=SQLOLEDB.1;Password=\"a;b\"\"c\";Persist Security Info=True;User ID=sa;"
               "Initial Catalog=FABRICA;Data Source=SRV01";
        QTest::newRow("report engine, password with separators") << true << "a;b}c"
                                                                 << "dsn=SRV01;uid=sa;pwd={a;b}}c};dsq=FABRICA";
    }

    void connection_texts()
    {
        QFETCH(bool, crystal);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        const QString text = Cls_Security().GetConnString_DB(QStringLiteral("FABRICA"), crystal,
                                                             QStringLiteral("SRV01"), QStringLiteral("sa"), password);
        QCOMPARE(text, expected);
        // GetConnString_DB also sets mod_Coletor::gsSQL_Server: to the server name for the suite
        // text, and to an empty string for the report text.
        QCOMPARE(mod_Coletor::gsSQL_Server, crystal ? QString() : QStringLiteral("SRV01"));
        if (!crystal)
            QCOMPARE(platform::db::ConnectionText::parse(text).value(QStringLiteral("Password")), password);
    }

    void suite_screens_are_not_here()
    {
        Cls_Security security;
        // Login and ValidateUser raise platform::Error here. On a fresh object the user keys and
        // alias stay empty and both Allow flags stay false.
        QVERIFY_THROWS_EXCEPTION(
            platform::Error,
            security.Login(false, QStringLiteral("SUPERVISOR"), QStringLiteral("x"), QStringLiteral("FABRICA")));
        QVERIFY_THROWS_EXCEPTION(platform::Error, security.ValidateUser(false, QString()));
        QVERIFY(security.UserPkey().isEmpty());
        QVERIFY(security.UserAlia().isEmpty());
        QVERIFY(security.ValidateUserPkey().isEmpty());
        QVERIFY(!security.Allow_DirectSell());
        QVERIFY(!security.Allow_ReopenCard());
    }

    void menu_rights()
    {
        QWidget form;
        auto* bar = new QMenuBar(&form);
        QMenu* cadastro = bar->addMenu(QStringLiteral("Cadastro"));
        cadastro->menuAction()->setObjectName(QStringLiteral("mnuCadastro"));
        QAction* incluir = cadastro->addAction(QStringLiteral("Incluir"));
        incluir->setObjectName(QStringLiteral("mnuIncluir"));
        QAction* separador = cadastro->addSeparator();
        QAction* excluir = cadastro->addAction(QStringLiteral("Excluir"));
        excluir->setObjectName(QStringLiteral("mnuExcluir"));
        QAction* imprimir = cadastro->addAction(QStringLiteral("Imprimir"));
        imprimir->setObjectName(QStringLiteral("mnuImprimir"));
        auto* toolbar = new QToolBar(&form);
        toolbar->setObjectName(QStringLiteral("tbrShortcut"));
        QAction* novo = toolbar->addAction(QIcon(), QString());
        auto* cmdGravar = new QPushButton(QStringLiteral("Gravar"), &form);
        cmdGravar->setObjectName(QStringLiteral("cmdGravar"));

        // Only rows of user 0000000000 with an empty module count. A V shows the named item and an
        // E enables it; lower case "ve" gives neither. Names are trimmed, and rows for names not
        // on the form are ignored.
        const QString row
            = QStringLiteral("INSERT INTO KYX_DetailedRight (deri_fkey, deri_modu, deri_menu_name, deri_righ_tag) "
                             "VALUES ('%1', %2, '%3', '%4')");
        db->exec(row.arg(QStringLiteral("0000000000"), QStringLiteral("''"), QStringLiteral("mnuCadastro"),
                         QStringLiteral("VE")));
        db->exec(row.arg(QStringLiteral("0000000000"), QStringLiteral("''"), QStringLiteral("  mnuIncluir "),
                         QStringLiteral("V")));
        db->exec(row.arg(QStringLiteral("0000000000"), QStringLiteral("''"), QStringLiteral("mnuNaoExiste"),
                         QStringLiteral("VE")));
        db->exec(row.arg(QStringLiteral("0000000000"), QStringLiteral("''"), QStringLiteral("mnuExcluir"),
                         QStringLiteral("ve")));
        db->exec(row.arg(QStringLiteral("0000000000"), QStringLiteral("''"), QStringLiteral("cmdGravar"),
                         QStringLiteral("E")));
        // Other users' and other modules' rows do not count.
        db->exec(row.arg(QStringLiteral("0000000001"), QStringLiteral("''"), QStringLiteral("mnuImprimir"),
                         QStringLiteral("VE")));
        db->exec(row.arg(QStringLiteral("0000000000"), QStringLiteral("'VENDAS'"), QStringLiteral("mnuImprimir"),
                         QStringLiteral("VE")));
        db->exec(row.arg(QStringLiteral("0000000000"), QStringLiteral("NULL"), QStringLiteral("mnuImprimir"),
                         QStringLiteral("VE")));

        // Items with no matching row, such as mnuImprimir, whose rows are for another user or
        // module, and the unnamed toolbar action, end up hidden and disabled.
        Cls_Security().MenuValidate(&form);

        QVERIFY(cadastro->menuAction()->isVisible() && cadastro->menuAction()->isEnabled());
        QVERIFY(incluir->isVisible() && !incluir->isEnabled());
        QVERIFY(!excluir->isVisible() && !excluir->isEnabled());
        QVERIFY(!imprimir->isVisible() && !imprimir->isEnabled());
        QVERIFY(!novo->isVisible() && !novo->isEnabled());
        // The separator has no name and no row, yet stays visible.
        QVERIFY(separador->isVisible());
        // The push button with only E is hidden; it reads as enabled.
        QVERIFY(cmdGravar->isHidden() && cmdGravar->isEnabled());
    }

    void menu_rights_unreadable_leave_menus_hidden()
    {
        QWidget form;
        auto* bar = new QMenuBar(&form);
        QAction* incluir = bar->addAction(QStringLiteral("Incluir"));
        // Dropping the table makes the rights unreadable. MenuValidate must then raise nothing and
        // leave the item hidden and disabled.
        db->exec(QStringLiteral("DROP TABLE KYX_DetailedRight"));
        Cls_Security().MenuValidate(&form);
        QVERIFY(!incluir->isVisible() && !incluir->isEnabled());
    }
};

// A full application main is used because the menu tests build widgets.
QTEST_MAIN(TestClsSecurity)
#include "tst_cls_security.moc"
