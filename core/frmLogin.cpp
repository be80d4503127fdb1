#include "core/frmLogin.h"

#include "core/mod_API.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

using namespace platform::ui;

QString Ler_Token_Conector()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvenar"),
                       QStringLiteral("Coletor"));
    return settings.value(QStringLiteral("conector/token")).toString().trimmed();
}

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    apply_dialog_look(*this, 8070, 4215);

    lblQuestion = add_label(*this, QStringLiteral("lblQuestion"), QRect(300, 300, 7500, 855),
                            QStringLiteral("Selecione o Banco de Dados que será monitorado e receberá as "
                                           "informações de coleta:"),
                            14.25);
    lstBD = new QListWidget(this);
    lstBD->setObjectName(QStringLiteral("lstBD"));
    lstBD->setGeometry(px_rect(480, 1140, 7095, 1515));
    lstBD->setFont(terminal_font(14.25, false));
    lstBD->setSortingEnabled(false);
    cmdOk = add_button(*this, QStringLiteral("cmdOk"), QRect(900, 2820, 3075, 915), QStringLiteral("&Ok"), 12);
    cmdFechar
        = add_button(*this, QStringLiteral("cmdFechar"), QRect(4080, 2820, 3075, 915), QStringLiteral("&Sair"), 12);
    add_frame_strip(*this, 0, 60, 60, 135, 4095);
    add_frame_strip(*this, 1, 7860, 120, 135, 4035);
    add_frame_strip(*this, 2, 120, 4020, 7875, 135);
    add_frame_strip(*this, 3, 120, 60, 7875, 135);

    connect(cmdOk, &QPushButton::clicked, this, &frmLogin::cmdOk_Click);
    connect(cmdFechar, &QPushButton::clicked, this, &frmLogin::cmdFechar_Click);

    mod_Coletor::Centralizar_Form(this);
    Carregar_Conexoes();
    for (const clsDatabase& entry : m_entries)
        lstBD->addItem(entry.Nome + QString(200, u' ') + entry.BancoDados);
    lstBD->setCurrentRow(-1);
    lstBD->clearSelection();
}

void frmLogin::Carregar_Conexoes()
{
    m_entries.clear();
    const QString program = QDir(mod_Coletor::Pasta_Superior(mod_Coletor::Pasta_Programa()))
                                .filePath(QStringLiteral("ORBEK/NUVRALINK.EXE"));
    // The program path is quoted so that a folder with blanks still names one program.
    QString command = QStringLiteral("\"%1\" /msgid:GET_DBS_%2").arg(program, Ler_Token_Conector());
    try {
        m_entries = Ler_Lista_Conector(mod_API::Executar_Capturar_Saida(command, true, false, true));
    } catch (...) {
        m_entries.clear();
    }
}

void frmLogin::cmdOk_Click()
{
    const int row = lstBD->currentRow();
    if (row < 0 || row >= m_entries.size() || lstBD->selectedItems().isEmpty()) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                    QStringLiteral("Selecione um banco de dados primeiro."), QMessageBox::Ok, this);
        return;
    }
    // The entry at the selected position gives every value, the database name included, so a
    // long name is never cut.
    const clsDatabase& entry = m_entries[row];
    mod_Coletor::gsSQL_Server = entry.Servidor;
    mod_Coletor::gsSQL_User = entry.Usuario;
    const QString banco = entry.BancoDados.trimmed();
    m_string_conexao = mod_Coletor::Montar_String_Conexao(entry.Servidor, entry.Usuario, entry.Senha, banco);
    mod_Coletor::gsDatabase_Name = banco;
    m_success = true;
    done(QDialog::Accepted);
}

void frmLogin::cmdFechar_Click()
{
    m_success = false;
    m_string_conexao.clear();
    done(QDialog::Rejected);
}
