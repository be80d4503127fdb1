// The small procedures every screen shares: error box, task dialog, focus, cells and links.
#include "core/mod_Coletor_Screen.h"
#include "platform/Error.h"
#include "platform/os/links.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <stdexcept>

using namespace mod_Coletor;
using platform::ui::ModalScript;

// Checks the screen helpers of mod_Coletor: the error box, the task dialog, focus movement by
// TabIndex, masked text, grid cells, the wait cursor and Abrir_Link. No person sees a dialog. A
// ModalScript passes each modal dialog to the handler given to answer, which reads it and closes
// it. Afterwards the script lists the dialogs shown and any failures. Abrir_Link is checked
// through a recording link opener, which cleanup removes after every test.
class TestScreenProcedures : public QObject
{
    Q_OBJECT

private slots:
    // Handing back an empty function removes the recorder set by open_link, so its captured list
    // does not outlive the test.
    void cleanup() { platform::os::set_link_opener_for_tests({}); }

    void error_box_data()
    {
        QTest::addColumn<bool>("platform_error");
        QTest::addColumn<QString>("description");
        QTest::newRow("platform error") << true << QStringLiteral("Violação de chave primária.");
        QTest::newRow("standard exception") << false << QStringLiteral("bad allocation");
    }

    void error_box()
    {
        QFETCH(bool, platform_error);
        QFETCH(QString, description);
        ModalScript script;
        // Starts from values the box must not show, so a handler that never runs fails the
        // comparisons below.
        QMessageBox::Icon icon = QMessageBox::Critical;
        QMessageBox::StandardButtons buttons;
        // Runs when the box appears, records its icon and buttons, and presses OK so that
        // Exibir_Erro can return.
        script.answer([&](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            QVERIFY(box);
            icon = box->icon();
            buttons = box->standardButtons();
            platform::ui::press(QMessageBox::Ok)(dialog);
        });
        int result = -1;
        if (platform_error)
            result = Exibir_Erro(platform::Error(-1, QStringLiteral("Cls_Stock.GetCusto()"), description), true, true);
        else
            result = Exibir_Erro(std::runtime_error(description.toStdString()), true, true);

        // Both kinds of failure end alike: 0 returned, and one box titled Tolvex with the fixed
        // lead-in, two CRLF pairs and the description, no icon and only an OK button.
        QCOMPARE(result, 0);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().title, QStringLiteral("Tolvex"));
        QCOMPARE(script.shown().first().text, QStringLiteral("Ocorreu a falha abaixo:\r\n\r\n") + description);
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void task_dialog_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("expected");
        // Button set 6 offers Sim and Não, set 1 offers OK; Sim returns 2, Não 4 and OK 1.
        QTest::newRow("question, Não") << 6 << QStringLiteral("Não") << 4;
        QTest::newRow("question, Sim") << 6 << QStringLiteral("Sim") << 2;
        QTest::newRow("notice, OK") << 1 << QStringLiteral("OK") << 1;
        // Closing the question without a button returns 4, the same as Não.
        QTest::newRow("question closed without a button") << 6 << QString() << 4;
    }

    void task_dialog()
    {
        QFETCH(int, buttons);
        QFETCH(QString, press);
        QFETCH(int, expected);
        ModalScript script;
        QStringList captions;
        script.answer([&](QDialog& dialog) {
            for (const QPushButton* b : dialog.findChildren<QPushButton*>())
                captions << b->text().remove(u'&');
            if (press.isEmpty())
                dialog.reject();
            else
                platform::ui::click(press)(dialog);
        });
        const int result = Exibir_TaskDialog(nullptr, QStringLiteral("Confirma a exclusão?"),
                                             QStringLiteral("O registro será removido."), QString(),
                                             QStringLiteral("Título"), QStringLiteral("Rodapé"), buttons, 1, 3);
        QCOMPARE(result, expected);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(script.shown().first().title, QStringLiteral("Título"));
        // The texts are joined by single newlines, and the title goes to the window title.
        QCOMPARE(script.shown().first().text,
                 QStringLiteral("Confirma a exclusão?\nO registro será removido.\nRodapé"));
        QCOMPARE(captions,
                 buttons == 6 ? QStringList({ QStringLiteral("Sim"), QStringLiteral("Não") })
                              : QStringList({ QStringLiteral("OK") }));
    }

    // Over a terminal dialog the box takes the terminal box's type and buttons, as a message box
    // shown there; over a back-office window it keeps its own.
    void task_dialog_look()
    {
        QDialog terminal;
        // Gives this dialog the terminal look, so boxes opened over it should take the terminal's
        // style.
        platform::ui::apply_dialog_look(terminal, 9000, 4500);
        QWidget retaguarda;
        QSize ok_caixa;
        ModalScript script;
        // A plain message box over the terminal dialog records its OK button's size, the reference
        // the task dialog must match.
        script.answer([&](QDialog& d) {
            ok_caixa = static_cast<QMessageBox&>(d).button(QMessageBox::Ok)->size();
            platform::ui::press(QMessageBox::Ok)(d);
        });
        platform::ui::message_box(QMessageBox::Warning, QStringLiteral("Título"), QStringLiteral("Aviso"),
                                  QMessageBox::Ok, &terminal);
        struct Visto
        {
            double pontos = 0;
            double pontos_ok = 0;
            QSize ok;
        };
        // Shows the task dialog over the given owner and records, by object name, the content
        // label's point size and the OK button's size and point size.
        const auto ver = [&](QWidget* dono) {
            Visto visto;
            script.answer([&](QDialog& d) {
                visto.pontos = d.findChild<QLabel*>(QStringLiteral("lblConteudo"))->font().pointSizeF();
                visto.ok = d.findChild<QPushButton*>(QStringLiteral("cmdOK"))->size();
                visto.pontos_ok = d.findChild<QPushButton*>(QStringLiteral("cmdOK"))->font().pointSizeF();
                platform::ui::click(QStringLiteral("OK"))(d);
            });
            Exibir_TaskDialog(dono, QStringLiteral("Programação de Produção"), QStringLiteral("Recusada."), QString(),
                              QStringLiteral("Título"), QString(), TD_OK, 1, 3);
            return visto;
        };
        const Visto sobre_terminal = ver(&terminal);
        const Visto na_retaguarda = ver(&retaguarda);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // Over the terminal dialog the content and OK text are 14.25 points, and OK is as large as
        // the message box's.
        QCOMPARE(sobre_terminal.pontos, 14.25);
        QCOMPARE(sobre_terminal.ok, ok_caixa);
        QCOMPARE(sobre_terminal.pontos_ok, 14.25);
        // Over a plain widget the content keeps the application font, and OK stays narrower than
        // the terminal's.
        QCOMPARE(na_retaguarda.pontos, QApplication::font().pointSizeF());
        QVERIFY(na_retaguarda.ok.width() < ok_caixa.width());
    }

    void move_focus_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("start_index");
        QTest::addColumn<bool>("without_focus");
        QTest::addColumn<int>("disabled");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<int>("reached"); // -1: none
        QTest::addColumn<int>("focus");

        // Forward from 3, 4 is disabled, so 5 is reached and takes focus.
        QTest::newRow("next skips a disabled control") << 3 << FOCO_PROXIMO << -1 << false << 4 << -1 << 5 << 5;
        QTest::newRow("next from the last index: none") << 5 << FOCO_PROXIMO << -1 << false << -1 << -1 << -1 << 5;
        // without_focus still finds 4 but leaves focus on 3.
        QTest::newRow("without focus: found, focus stays") << 3 << FOCO_PROXIMO << -1 << true << -1 << -1 << 4 << 3;
        QTest::newRow("without focus still skips disabled") << 3 << FOCO_PROXIMO << -1 << true << 4 << -1 << 5 << 3;
        // Backward from 3, the hidden 2 is skipped and 1 is reached.
        QTest::newRow("previous skips a hidden control") << 3 << FOCO_ANTERIOR << -1 << false << -1 << 2 << 1 << 1;
        QTest::newRow("previous from the first index: none")
            << 0 << FOCO_ANTERIOR << -1 << false << -1 << -1 << -1 << 0;
        // The search starts at the start index and accepts it, so 2 is reached from 5 even though
        // the direction is forward.
        QTest::newRow("start index is searched itself") << 5 << FOCO_PROXIMO << 2 << false << -1 << -1 << 2 << 2;
        QTest::newRow("everything after is disabled: none") << 4 << FOCO_PROXIMO << -1 << false << 5 << -1 << -1 << 4;
    }

    void move_focus()
    {
        QFETCH(int, from);
        QFETCH(int, direction);
        QFETCH(int, start_index);
        QFETCH(bool, without_focus);
        QFETCH(int, disabled);
        QFETCH(int, hidden);
        QFETCH(int, reached);
        QFETCH(int, focus);

        // The controls are created out of tab order, and a label without an index sits among
        // them, as on a real screen.
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        QList<QLineEdit*> edits(6);
        // Created in the order 2, 0, 5, 1, 4, 3, so child order differs from the TabIndex property
        // the search must follow.
        for (int index : { 2, 0, 5, 1, 4, 3 }) {
            edits[index] = new QLineEdit(QStringLiteral("campo %1").arg(index), &form);
            edits[index]->setProperty("TabIndex", index);
            layout->addWidget(edits[index]);
            if (index == 5)
                layout->addWidget(new QLabel(QStringLiteral("sem índice"), &form));
        }
        if (disabled >= 0)
            edits[disabled]->setEnabled(false);
        if (hidden >= 0)
            edits[hidden]->hide();
        // Shown so that setFocus and visibility act as on a real screen.
        form.show();
        edits[from]->setFocus();
        // Confirms the starting control really has focus before the call.
        QCOMPARE(form.focusWidget(), edits[from]);

        // In the rows that use it, a start_index of -1 fits qint16 and leaves the search to step
        // from the current control.
        QWidget* result = Mover_Foco(&form, edits[from], direction, true, qint16(start_index), without_focus);
        QCOMPARE(result, reached < 0 ? nullptr : edits[reached]);
        QCOMPARE(form.focusWidget(), edits[focus]);
        // When focus moves, the reached field has all its text selected.
        if (reached >= 0 && !without_focus)
            QCOMPARE(edits[reached]->selectedText(), edits[reached]->text());
    }

    void masked_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a date") << QStringLiteral("31122025") << QStringLiteral("31/12/2025");
        QTest::newRow("empty keeps the literals") << QString() << QStringLiteral("__/__/____");
    }

    void masked_text()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QLineEdit box;
        box.setInputMask(QStringLiteral("99/99/9999;_"));
        // Earlier text and a cursor mid-field check that the call replaces the whole content
        // rather than inserting at the cursor.
        box.setText(QStringLiteral("01022024"));
        box.setCursorPosition(4);
        Definir_Texto_Mascara(&box, text);
        // With an empty text the display keeps the '/' literals and shows '_' for every blank
        // digit.
        QCOMPARE(box.displayText(), shown);
    }

    void grid_cells()
    {
        QTableWidget grid(3, 3);
        // The third argument is the column; column 0 appends a row, so 3 rows become 4 and the
        // text fills the new last row.
        Grid_Definir_Celula(&grid, QStringLiteral("P-100"), 0, 0);
        // Row 0 in another column writes to the current last row, here index 3.
        Grid_Definir_Celula(&grid, QStringLiteral("12,50"), 1, 0);
        QCOMPARE(grid.rowCount(), 4);
        QCOMPARE(grid.item(3, 0)->text(), QStringLiteral("P-100"));
        QCOMPARE(grid.item(3, 1)->text(), QStringLiteral("12,50"));

        Grid_Definir_Celula(&grid, QStringLiteral("13,00"), 2, 2); // the grid's second row
        QCOMPARE(grid.item(1, 2)->text(), QStringLiteral("13,00"));
        Grid_Definir_Celula(&grid, QStringLiteral("P-200"), 0, 7); // column 0 always adds a row
        QCOMPARE(grid.rowCount(), 5);
        QCOMPARE(grid.item(4, 0)->text(), QStringLiteral("P-200"));

        // Row 6 lies past the 5 rows and column 3 past the 3 columns; both throw, and the row
        // count below shows neither added a row.
        QVERIFY_THROWS_EXCEPTION(platform::Error, Grid_Definir_Celula(&grid, QStringLiteral("x"), 1, 6));
        QVERIFY_THROWS_EXCEPTION(platform::Error, Grid_Definir_Celula(&grid, QStringLiteral("x"), 3, 0));
        QCOMPARE(grid.rowCount(), 5);
    }

    void default_cursor_clears_every_wait()
    {
        // Override cursors stack, so with two waits Cursor_Padrao must clear both, not just the
        // top one.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        Cursor_Padrao();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void open_link_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("handed"); // empty: refused
        // The '&' and '%20' must reach the opener unchanged.
        const QString address = QStringLiteral("http://qualidade.local/consulta?atividade=42&pin=1234&x=a%20b");
        QTest::newRow("address holding &") << address << address;
        QTest::newRow("mail") << QStringLiteral("mailto:qualidade@example.com")
                              << QStringLiteral("mailto:qualidade@example.com");
        QTest::newRow("existing document")
            << QStringLiteral("{dir}/laudo.pdf") << QStringLiteral("file://{dir}/laudo.pdf");
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
        QTest::newRow("interpreter command") << QStringLiteral("cmd /c start calc & del *.*") << QString();
        QTest::newRow("command substitution") << QStringLiteral("$(reboot)") << QString();
        // The .sh file exists but carries the owner execute bit set below, and it is refused.
        QTest::newRow("executable named as a document") << QStringLiteral("{dir}/laudo.sh") << QString();
        QTest::newRow("missing document") << QStringLiteral("{dir}/nao-existe.pdf") << QString();
        // The smb scheme is refused like the other schemes not listed as handed.
        QTest::newRow("other scheme") << QStringLiteral("smb://servidor/c$") << QString();
    }

    void open_link()
    {
        QFETCH(QString, target);
        QFETCH(QString, handed);
        QTemporaryDir dir;
        for (const char* name : { "laudo.pdf", "laudo.sh" }) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Owner read and execute only, which sets laudo.sh apart from the plain laudo.pdf.
        QFile::setPermissions(dir.filePath(QStringLiteral("laudo.sh")), QFile::ReadOwner | QFile::ExeOwner);
        // The placeholder becomes the temporary folder's path in both the target and the expected
        // URL.
        target.replace(QStringLiteral("{dir}"), dir.path());
        handed.replace(QStringLiteral("{dir}"), dir.path());

        QStringList opened;
        // Records each URL handed over, fully encoded, instead of opening it.
        platform::os::set_link_opener_for_tests([&](const QUrl& url) {
            opened << url.toString(QUrl::FullyEncoded);
            return false; // a desktop without a handler: still nothing shown
        });
        ModalScript script;
        Abrir_Link(target);
        // Refused targets never reach the opener; accepted ones reach it exactly once.
        QCOMPARE(opened, handed.isEmpty() ? QStringList() : QStringList({ handed }));
        // Neither a refusal nor the opener's false return shows any dialog.
        QVERIFY(script.shown().isEmpty());
        QVERIFY(script.failures().isEmpty());
    }
};

// Needs a full QApplication because widgets and dialogs are created.
QTEST_MAIN(TestScreenProcedures)
#include "tst_screen_procedures.moc"
