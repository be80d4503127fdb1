/*
 * Runs the preview window around a report viewer: a toolbar whose actions, named by key, lead to
 * printer setup, printing, export to disk, mail sending and closing, plus a small button that
 * resizes the page. Each export and mail first resolves m_FilePath to an existing folder through
 * export_folder. SendMail asks frmCrystal_Email for a client and recipients, exports the report to
 * a file, then hands the file to xdg-email or Thunderbird through hand_to_mail_client and explains
 * any failure. The setters shape file names and paths into the forms these steps append to.
 */
#include "reports/frmPreview_Crystal.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/db/Clock.h"
#include "platform/os/mail_client.h"
#include "platform/report_engine/Render.h"
#include "platform/report_engine/ReportViewer.h"
#include "platform/ui/modal.h"
#include "reports/ReportScreens.h"
#include "reports/frmCrystal_Email.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

using platform::report_engine::ExportOptions;
using platform::ui::message_box;
namespace engine = platform::report_engine;

namespace {

// A Thunderbird compose field's value sits between apostrophes, and the compose line has no
// way to escape one: an apostrophe in a value would end the field and let the rest add fields
// of its own. So values carry the typographic apostrophe instead, which ends nothing.
QString compose_value(const QString& value)
{
    QString out = value;
    out.replace(u'\'', QChar(0x2019));
    return out;
}

// A text as a message can show it: control characters become "?".
QString visible_text(const QString& text)
{
    QString out = text;
    // Each control or format character is replaced one for one, so line breaks or direction marks
    // in a refused address or a program's reason show as "?".
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u'?';
    return out;
}

// The text follows the hand-off outcome: not started gives the reason, a signal gives the signal
// number kept in exit_code, and otherwise the exit code is shown.
QString hand_off_failure(const QString& program, const platform::os::MailHandOff& handed, const QString& file)
{
    QString text;
    if (handed.outcome == platform::os::MailHandOff::Outcome::NotStarted)
        text = QStringLiteral("Não foi possível iniciar o cliente de e-mail %1: %2.").arg(program, handed.reason);
    else if (handed.signal)
        text = QStringLiteral("O cliente de e-mail %1 foi interrompido pelo sinal %2 e a mensagem pode não ter sido "
                              "criada.")
                   .arg(program)
                   .arg(handed.exit_code);
    else
        text = QStringLiteral("O cliente de e-mail %1 terminou com erro (código %2) e a mensagem não foi criada.")
                   .arg(program)
                   .arg(handed.exit_code);
    // The program's reason is appended only when it ran and failed, and the generated file's path
    // always closes the message, so the user can still attach it by hand.
    if (handed.outcome == platform::os::MailHandOff::Outcome::Failed && !handed.reason.isEmpty())
        text += QStringLiteral("\n\n") + visible_text(handed.reason);
    return text + QStringLiteral("\n\nO arquivo foi gerado em: ") + file;
}

void wait_cursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Events are processed once, so the wait cursor appears before the long export begins.
    QApplication::processEvents();
}

} // namespace

frmPreview_Crystal::frmPreview_Crystal(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreview_Crystal"));
    // Qt::Window gives the dialog an ordinary top-level window frame.
    setWindowFlags(Qt::Window);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    setFont(font);

    tbrCrystal_C = new QToolBar(this);
    tbrCrystal_C->setObjectName(QStringLiteral("tbrCrystal_C"));
    tbrCrystal_C->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Each action carries its key as object name and sends that key to tbrCrystal_C_ButtonClick,
    // which dispatches on it.
    const auto add = [this](const QString& caption, const QString& key) {
        QAction* action = tbrCrystal_C->addAction(caption);
        action->setObjectName(key);
        connect(action, &QAction::triggered, this, [this, key] { tbrCrystal_C_ButtonClick(key); });
        return action;
    };
    add(QStringLiteral("Setup"), QStringLiteral("Printer_Setup"));
    add(QStringLiteral("Imprimir"), QStringLiteral("Printer"));
    tbrCrystal_C->addSeparator();
    add(QStringLiteral("Exportar"), QStringLiteral("Exportar"));
    QAction* email = add(QStringLiteral("E-Mail"), QStringLiteral("Email"));
    auto* menu = new QMenu(this);
    for (const auto& [caption, key] :
         { std::pair { QStringLiteral("Enviar como PDF (Portable Document Format)"), QStringLiteral("PDF") },
           std::pair { QStringLiteral("Enviar como RTF (Rich Text Format)"), QStringLiteral("RTF") },
           std::pair { QStringLiteral("Enviar como DOC (Word Document)"), QStringLiteral("DOC") },
           std::pair { QStringLiteral("Enviar como XLS (Excel Document)"), QStringLiteral("XLS") } }) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(key);
        // key is copied into the lambda, since the structured binding refers to an initializer
        // list that ends with the loop while the connection lives on.
        connect(item, &QAction::triggered, this, [this, key = key] { tbrCrystal_C_ButtonMenuClick(key); });
    }
    email->setMenu(menu);
    // A click on the button's face sends PDF through the Email key, and its arrow opens the format
    // menu.
    if (auto* button = qobject_cast<QToolButton*>(tbrCrystal_C->widgetForAction(email)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    tbrCrystal_C->addSeparator();
    add(QStringLiteral("Fechar"), QStringLiteral("Sair"));
    // Hidden until a preview shows the report and turns it on.
    tbrCrystal_C->setVisible(false);

    cmdSize = new QPushButton(this);
    cmdSize->setObjectName(QStringLiteral("cmdSize"));
    cmdSize->setFixedSize(13, 13);
    connect(cmdSize, &QPushButton::clicked, this, [this] { cmdSize_Click(); });

    crxViewer = new engine::ReportViewer(this);
    stdStatus = new QStatusBar(this);
    stdStatus->setObjectName(QStringLiteral("stdStatus"));
    stdStatus->setSizeGripEnabled(false);

    // The viewer follows the window through the layout, between the toolbar and the status bar.
    auto* top = new QHBoxLayout;
    top->addWidget(tbrCrystal_C, 1);
    top->addWidget(cmdSize, 0, Qt::AlignVCenter | Qt::AlignRight);
    top->setContentsMargins(0, 0, 8, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(crxViewer, 1);
    layout->addWidget(stdStatus);
    resize(900, 700);
}

frmPreview_Crystal::~frmPreview_Crystal() = default;

void frmPreview_Crystal::Export_FileName(const QString& value)
{
    // Characters refused in Windows file names become blanks: "Vendas 01/02" becomes "Vendas 01
    // 02".
    QString out = value;
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        out.replace(c, u' ');
    m_Export_FileName = out;
}

void frmPreview_Crystal::FilePath(const QString& value)
{
    QString out = value;
    // Backslashes become slashes and a final slash is added, so a name can be appended directly:
    // C:\Rel becomes C:/Rel/; an empty path stays empty.
    out.replace(u'\\', u'/');
    if (!out.isEmpty() && !out.endsWith(u'/'))
        out += u'/';
    m_FilePath = out;
}

QString frmPreview_Crystal::export_folder() const
{
    // An empty path, or one that is not an existing folder, falls back to the program's folder
    // with a trailing slash.
    if (m_FilePath.isEmpty() || !QFileInfo(m_FilePath).isDir())
        return mod_Coletor::Pasta_Programa() + u'/';
    return m_FilePath;
}

void frmPreview_Crystal::tbrCrystal_C_ButtonClick(const QString& key)
{
    // The folder is resolved before any action, and m_FilePath keeps the result for later ones.
    m_FilePath = export_folder();
    engine::Report* report = crxViewer->report().get();
    try {
        if (key == u"Exportar") {
            // Without a name set, the file is named KYX_Export_ followed by a timestamp in day,
            // month, year, hour and minute.
            const QString name = !m_Export_FileName.trimmed().isEmpty()
                ? m_Export_FileName
                : QStringLiteral("KYX_Export_") + platform::db::Clock::now().toString(QStringLiteral("ddMMyyyy_HHmm"));
            export_with_dialog(m_FilePath + name);
        } else if (key == u"Email") {
            SendMail(engine::FORMAT_PDF, m_Report_Filename);
        } else if (key == u"Printer_Setup" && report) {
            report_printer_setup(*report, this);
            // The view is redrawn after setup, whether it was accepted or cancelled, so a changed
            // page shows at once.
            crxViewer->view_report();
        } else if (key == u"Printer" && report) {
            // Only 1 and 2 are kept; any other collation becomes 0, and report_print collates only
            // for 1.
            if (report->print_collation != 1 && report->print_collation != 2)
                report->print_collation = 0;
            report_print(*report, true, this);
        } else if (key == u"Sair") {
            close();
        }
    } catch (const std::exception& e) {
        // Errors from any action, export included, end in the suite's error box instead of leaving
        // the slot.
        mod_Coletor::Exibir_Erro(e);
    }
}

void frmPreview_Crystal::tbrCrystal_C_ButtonMenuClick(const QString& key)
{
    static const QHash<QString, int> formats { { QStringLiteral("PDF"), engine::FORMAT_PDF },
                                               { QStringLiteral("RTF"), engine::FORMAT_RTF },
                                               { QStringLiteral("DOC"), engine::FORMAT_DOC },
                                               { QStringLiteral("XLS"), engine::FORMAT_XLS } };
    // Unknown keys do nothing; the four menu formats map to the engine's codes.
    if (formats.contains(key))
        SendMail(formats.value(key), m_Report_Filename);
}

void frmPreview_Crystal::cmdSize_Click()
{
    // Returns 0 when cancelled or not a number, else the value rounded and held in the 16-bit
    // range: "12.5" gives 13 and "99999" gives 32767.
    const auto ask = [this](const QString& label) {
        QInputDialog box(this);
        box.setWindowTitle(mod_Coletor::TITULO_SISTEMA);
        box.setLabelText(label);
        box.setInputMode(QInputDialog::TextInput);
        if (platform::ui::run_modal(box) != QDialog::Accepted)
            return 0;
        const double v = platform::parse_number(box.textValue().trimmed()).value_or(0);
        return int(qBound(-32768.0, std::round(v), 32767.0));
    };
    // Both sizes are asked even when the first is cancelled, height before width.
    const int height = ask(QStringLiteral("Informe a Altura (Pixels):"));
    const int width = ask(QStringLiteral("Informe a Largura (Pixels):"));
    if (!crxViewer->report())
        return;
    try {
        // Sizes of 0 or less leave the page as it was.
        crxViewer->report()->set_user_page_size(height, width);
        crxViewer->view_report();
    } catch (const std::exception& e) {
        mod_Coletor::Exibir_Erro(e);
    }
}

void frmPreview_Crystal::export_with_dialog(const QString& proposed)
{
    engine::Report* report = crxViewer->report().get();
    if (!report)
        return;
    QFileDialog dialog(this, QStringLiteral("Exportar"));
    // Qt's own dialog, with PDF as the first filter and so the one selected by default.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString pdf = QStringLiteral("PDF (*.pdf)");
    const QString rtf = QStringLiteral("RTF - Rich Text Format (*.rtf)");
    dialog.setNameFilters({ pdf, rtf });
    dialog.setDirectory(QFileInfo(proposed).absolutePath());
    dialog.selectFile(QFileInfo(proposed).fileName());
    if (platform::ui::run_modal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The format follows the chosen filter, not the typed extension, and a missing extension is
    // added: "rel" under RTF becomes rel.rtf, while rel.PDF under PDF is kept.
    const bool as_rtf = dialog.selectedNameFilter() == rtf;
    QString file = dialog.selectedFiles().first();
    const QString extension = as_rtf ? QStringLiteral(".rtf") : QStringLiteral(".pdf");
    if (!file.endsWith(extension, Qt::CaseInsensitive))
        file += extension;
    // The export options are replaced each time, so the report writes to this file in this format.
    report->export_options()
        = ExportOptions { as_rtf ? engine::FORMAT_RTF : engine::FORMAT_PDF, engine::DESTINATION_DISK_FILE, file };
    try {
        engine::export_report(*report);
    } catch (const platform::Error& e) {
        // A file still open elsewhere gets its own advice; other engine errors show their
        // description, and other exceptions reach the caller.
        if (e.number() == engine::ERROR_FILE_IN_USE)
            message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                        QStringLiteral("Não foi possível substituir o arquivo porque ele está sendo usado por outro "
                                       "programa. Feche este programa e repita a operação."),
                        QMessageBox::Ok, this);
        else
            message_box(QMessageBox::NoIcon, QApplication::applicationName(),
                        QStringLiteral("Não foi possível exportar o arquivo devido ao erro abaixo:")
                            + QStringLiteral("\n\n") + e.description(),
                        QMessageBox::Ok, this);
    }
}

void frmPreview_Crystal::SendMail(qint32 eFormat, const QString& sReport_Name)
{
    frmCrystal_Email dialog(this);
    dialog.Report_Name(sReport_Name);
    if (!m_EMail.trimmed().endsWith(u';'))
        m_EMail += QStringLiteral("; ");
    dialog.txtDestinatario->setText(m_EMail.toLower());
    dialog.Cust_Pkey(m_Cust_Pkey);
    // The dialog's result value is not used; Success alone decides.
    platform::ui::run_modal(dialog);
    if (!dialog.Success())
        return;

    // The edited field replaces the stored list, so a second send starts from it.
    m_EMail = dialog.txtDestinatario->text().trimmed();
    // Only what looks like an address reaches a mail client, where a value beginning with "-"
    // would be read as one of its options; the rest is named, and the message goes on without it.
    const platform::os::MailRecipients recipients = platform::os::mail_recipients(m_EMail);
    // Each refused entry is shown in quotes, one per line, so blanks at its ends can be seen.
    if (!recipients.refused.isEmpty()) {
        QStringList shown;
        for (const QString& refused : recipients.refused)
            shown << u'"' + visible_text(refused) + u'"';
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                    QStringLiteral("Os destinatários abaixo não são endereços de e-mail válidos e não serão passados "
                                   "ao cliente de e-mail:")
                        + QStringLiteral("\n\n") + shown.join(u'\n'),
                    QMessageBox::Ok, this);
    }
    // From here every return, error or not, passes through Cursor_Padrao.
    wait_cursor();

    static const QHash<int, QString> extensions { { engine::FORMAT_DOC, QStringLiteral(".doc") },
                                                  { engine::FORMAT_PDF, QStringLiteral(".pdf") },
                                                  { engine::FORMAT_RTF, QStringLiteral(".rtf") },
                                                  { engine::FORMAT_XLS, QStringLiteral(".xls") } };
    // A format with no extension falls back to PDF, so the file name and the export always agree.
    if (!extensions.contains(eFormat))
        eFormat = engine::FORMAT_PDF;
    const QString extension = extensions.value(eFormat);

    QString name;
    // This timestamp carries seconds, where the export button's stops at minutes, so two mails in
    // one minute get different files.
    if (m_Filename.isEmpty()) {
        name = QStringLiteral("KYX_Export_") + platform::db::Clock::now().toString(QStringLiteral("ddMMyyyy_HHmmss"))
            + extension;
    } else {
        name = m_Filename + extension;
        // Slashes, backslashes and wildcard characters in the given name become "_", so the file
        // stays in the export folder.
        for (const QChar c : QStringLiteral("/\\*?<>|"))
            name.replace(c, u'_');
    }
    // Resolved again here, since export_folder checks that the folder still exists.
    m_FilePath = export_folder();
    const QString file = m_FilePath + name;

    try {
        engine::Report* report = crxViewer->report().get();
        if (!report)
            throw platform::Error(-1, QStringLiteral("frmPreview_Crystal.SendMail()"),
                                  QStringLiteral("Não há relatório na visualização."));
        // The report is exported before any client is started, so a failure here starts none.
        report->export_options() = ExportOptions { eFormat, engine::DESTINATION_DISK_FILE, file };
        engine::export_report(*report);
    } catch (const std::exception& e) {
        mod_Coletor::Cursor_Padrao();
        const auto* error = dynamic_cast<const platform::Error*>(&e);
        // Exceptions other than platform::Error show their what() text, read in the local 8-bit
        // encoding.
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                    QStringLiteral("Não foi possível gerar arquivo no formato solicitado. Provavelme os drivers "
                                   "necessários ao formato estão ausentes nesta instalação. Processo de exportação "
                                   "cancelado.")
                        + QStringLiteral("\n\n") + (error ? error->description() : QString::fromLocal8Bit(e.what())),
                    QMessageBox::Ok, this);
        return;
    }

    const QStringList& addresses = recipients.accepted;
    QString program;
    QStringList arguments;
    // Client 2 goes to the desktop's default client through xdg-email and client 3 to Thunderbird;
    // any other code starts no program and only leaves the exported file.
    if (dialog.ClienteEmail() == 2) {
        // The default client opens its compose window with the file already attached: every
        // value travels as one argument, and nothing is typed into whatever window is active.
        const QString xdg_email = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
        if (xdg_email.isEmpty()) {
            mod_Coletor::Cursor_Padrao();
            message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                        QStringLiteral("O programa xdg-email não foi encontrado, e sem ele o cliente de e-mail padrão "
                                       "não pode ser aberto. Instale o pacote xdg-utils ou escolha outro cliente de "
                                       "e-mail. O arquivo foi gerado em: ")
                            + file,
                        QMessageBox::Ok, this);
            return;
        }
        // xdg-email takes no "--": its options come first, each with its value, and then the
        // addresses, which cannot be read as options since none begins with "-". An empty
        // subject is left out, as xdg-email refuses an option without its value.
        program = xdg_email;
        if (!m_Subject.isEmpty())
            arguments << QStringLiteral("--subject") << m_Subject;
        arguments << QStringLiteral("--attach") << file;
        arguments << addresses;
    } else if (dialog.ClienteEmail() == 3) {
        // A configured folder is used as is, with thunderbird appended; otherwise PATH is
        // searched, and a bare name that was not found is checked against the working directory.
        const QString folder = mod_Coletor::Ler_Setting(QStringLiteral("MOZILLA_THUNDERBIRD"));
        if (!folder.isEmpty()) {
            QString f = folder;
            f.replace(u'\\', u'/');
            if (!f.endsWith(u'/'))
                f += u'/';
            program = f + QStringLiteral("thunderbird");
        } else {
            program = QStandardPaths::findExecutable(QStringLiteral("thunderbird"));
            if (program.isEmpty())
                program = QStringLiteral("thunderbird");
        }
        const QFileInfo info(program);
        // The program must be an executable file before anything is started.
        if (!info.isFile() || !info.isExecutable()) {
            mod_Coletor::Cursor_Padrao();
            message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                        QStringLiteral("O arquivo THUNDERBIRD.EXE não foi localizado no caminho: ") + program
                            + QStringLiteral("\n\n")
                            + QStringLiteral("Verifique se o Mozilla Thunderbird está corretamente instalado e "
                                             "configurado para uso com o sistema."),
                        QMessageBox::Ok, this);
            return;
        }
        // Every value sits inside the one argument that follows "-compose".
        QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
        // Apostrophes left in the URL are percent-encoded, since compose_value's substitute would
        // change the file's name.
        url.replace(u'\'', QStringLiteral("%27"));
        const QString compose = QStringLiteral("to='") + compose_value(addresses.join(u','))
            + QStringLiteral("',subject='") + compose_value(m_Subject) + QStringLiteral("',attachment='") + url + u'\'';
        arguments << QStringLiteral("-compose") << compose;
    }
    if (!program.isEmpty()) {
        const platform::os::MailHandOff handed = platform::os::hand_to_mail_client(program, arguments);
        // Any outcome but HandedOver is explained along with the file's path; a handed-over
        // message is left to the client.
        if (handed.outcome != platform::os::MailHandOff::Outcome::HandedOver) {
            mod_Coletor::Cursor_Padrao();
            message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, hand_off_failure(program, handed, file),
                        QMessageBox::Ok, this);
            return;
        }
    }
    mod_Coletor::Cursor_Padrao();
}
