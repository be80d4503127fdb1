/*
 * Builds the start-up dialog that chooses a database from the list the connector prints.
 * Carregar_Conexoes first checks that the connector's configuration file and folder belong to the
 * user alone, then runs the connector with the stored token and parses its output. The constructor
 * lists the entries in m_entries order, so a list row is also an entry index. When there is a
 * cause instead, it is shown under a shortened list and Dar_Lugar_Causa fits it in. cmdOk_Click
 * takes the entry at the selected row, sets the global server, user and database name, and builds
 * the connection string.
 */
#include "core/frmLogin.h"

#include "core/mod_API.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/file_access.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcConector, "coletor.conector")

// A sentence ended by one full stop: a text that ends its own (the connector's line, the system's
// message) is not given a second.
QString frase(const QString& texto)
{
    const QString limpo = texto.trimmed();
    if (limpo.endsWith(u'.') || limpo.endsWith(u'!') || limpo.endsWith(u'?'))
        return limpo;
    return limpo + u'.';
}

// Failures are tested in a fixed order and the first match gives the message: not started, timed
// out, output too large, failed, nonzero exit. The last two cases mean the connector exited with 0
// but the parser gave nothing. Non-blank output then means a malformed line; blank output means no
// databases were offered.
QString causa_da_falha(const mod_API::ResultadoCaptura& r, const QString& programa, const QString& saida,
                       bool sem_token, const QString& configuracao)
{
    if (!r.iniciado)
        return frase(QStringLiteral("O conector %1 não pôde ser executado: %2").arg(programa, r.erro_inicio));
    if (r.tempo_esgotado)
        return QStringLiteral("O conector não respondeu em %1 s e foi encerrado.")
            .arg(mod_API::Limites_Captura_Atuais().tempo_ms / 1000);
    if (r.saida_excedida)
        return QStringLiteral("O conector escreveu mais de %1 KB e foi encerrado.")
            .arg(mod_API::Limites_Captura_Atuais().bytes / 1024);
    if (r.falhou)
        return QStringLiteral("O conector terminou com falha.");
    if (r.codigo_saida != 0) {
        QString causa = QStringLiteral("O conector recusou o pedido (código %1)").arg(r.codigo_saida);
        // Only the first line of the error stream is appended, cut to 200 characters and trimmed;
        // an empty line adds nothing.
        if (const QString linha = r.saida_erro.section(u'\n', 0, 0).left(200).trimmed(); !linha.isEmpty())
            causa += QStringLiteral(": ") + linha;
        causa = frase(causa);
        // A missing token is added only as a hint to a refusal, because an empty token still lets
        // the connector run.
        if (sem_token)
            causa += QStringLiteral(" O token do conector não está configurado em %1.").arg(configuracao);
        return causa;
    }
    if (!saida.trimmed().isEmpty())
        return QStringLiteral("A lista do conector tem uma linha mal formada; nenhum banco de dados foi listado.");
    return QStringLiteral("O conector não ofereceu nenhum banco de dados.");
}

} // namespace

using namespace platform::ui;

QString Arquivo_Configuracao_Usuario()
{
    // Only the file path is taken from this temporary QSettings. It uses the same format, scope
    // and names as Ler_Token_Conector, so both refer to the same file.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvenar"), QStringLiteral("Coletor"))
        .fileName();
}

QString Verificar_Arquivos_Conector(const QString& pasta_conector, const QString& arquivo_configuracao)
{
    const platform::FileAccess config = platform::file_access(arquivo_configuracao);
    // An existing configuration file must be owned by the user and closed to others' reading and
    // writing. If any one of the three conditions fails, the function returns before the connector
    // runs.
    if (config.exists && (!config.owned_by_user || config.others_may_read || config.others_may_write))
        return QStringLiteral(
                   "O arquivo de configuração %1 guarda o token do conector: deve pertencer a este usuário e "
                   "não pode ser lido nem alterado por outros (chmod 600). O conector não foi chamado.")
            .arg(arquivo_configuracao);
    // A configuration that is there but cannot be read would pass for one without a token.
    const auto ilegivel = [&](const QString& motivo) {
        return frase(QStringLiteral("Não foi possível ler o arquivo de configuração %1: %2")
                         .arg(arquivo_configuracao, motivo))
            + QStringLiteral(" O conector não foi chamado.");
    };
    // A missing file, or a path that runs through a non-directory, counts as absent and passes.
    // Any other stat error is reported with the system's own text.
    if (!config.exists && config.error != ENOENT && config.error != ENOTDIR)
        return ilegivel(QString::fromLocal8Bit(std::strerror(config.error)));
    // The file is opened only to prove it can be read; QFile closes it when the if statement's
    // scope ends.
    if (QFile arquivo(arquivo_configuracao); config.exists && !arquivo.open(QIODevice::ReadOnly))
        return ilegivel(arquivo.errorString());
    const platform::FileAccess pasta = platform::file_access(pasta_conector);
    // The folder gets the same ownership and permission test. A missing folder passes here, and
    // the failure surfaces when the connector cannot start.
    if (pasta.exists && (!pasta.owned_by_user || pasta.others_may_read || pasta.others_may_write))
        return QStringLiteral("A pasta do conector %1 deve pertencer a este usuário e não pode ser lida nem alterada "
                              "por outros (chmod 700). O conector não foi chamado.")
            .arg(pasta_conector);
    // An empty string tells the caller to go ahead and run the connector.
    return {};
}

QString Ler_Token_Conector()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvenar"),
                       QStringLiteral("Coletor"));
    // The value is trimmed, so a value of only blanks counts as no token.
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
    // An item holds 200 blanks and the database name after the entry's name: only the name is
    // meant to be seen, so the list scrolls sideways only for a name wider than itself.
    lstBD->setTextElideMode(Qt::ElideNone);
    // The list is filtered so that Enter inside it confirms the choice (see eventFilter) instead
    // of reaching the dialog's buttons.
    lstBD->installEventFilter(this);
    arrow_selects(*lstBD);
    frame_selected_only(*lstBD);
    lblCausa = add_label(*this, QStringLiteral("lblCausa"), QRect(480, 2160, 7095, 630), QString(), 9.75);
    lblCausa->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCausa->hide();
    cmdOk = add_button(*this, QStringLiteral("cmdOk"), QRect(900, 2820, 3075, 915), QStringLiteral("&Ok"), 12);
    cmdFechar
        = add_button(*this, QStringLiteral("cmdFechar"), QRect(4080, 2820, 3075, 915), QStringLiteral("&Sair"), 12);
    add_frame_strip(*this, 0, 60, 60, 135, 4095);
    add_frame_strip(*this, 1, 7860, 120, 135, 4035);
    add_frame_strip(*this, 2, 120, 4020, 7875, 135);
    add_frame_strip(*this, 3, 120, 60, 7875, 135);

    connect(cmdOk, &QPushButton::clicked, this, &frmLogin::cmdOk_Click);
    connect(cmdFechar, &QPushButton::clicked, this, &frmLogin::cmdFechar_Click);
    connect(lstBD, &QListWidget::itemDoubleClicked, this, &frmLogin::cmdOk_Click);
    // Enter on a button presses that button; the list's own Enter is handled below.
    cmdOk->setAutoDefault(true);
    cmdFechar->setAutoDefault(true);
    mark_focus(*this);

    mod_Coletor::Centralizar_Form(this);
    Carregar_Conexoes();
    const QFontMetrics metrics(lstBD->font());
    for (const clsDatabase& entry : m_entries) {
        auto* item = new QListWidgetItem(entry.Nome + QString(200, u' ') + entry.BancoDados, lstBD);
        // The size hint covers only the name plus two average characters. The 200 blanks and the
        // database name therefore fall outside the visible width.
        item->setSizeHint(
            QSize(metrics.horizontalAdvance(entry.Nome) + 2 * metrics.averageCharWidth(), metrics.height() + 2));
    }
    // No row starts out current or selected, so pressing Ok without a choice warns instead of
    // taking the first entry.
    lstBD->setCurrentRow(-1);
    lstBD->clearSelection();
    if (!m_causa.isEmpty()) {
        // The list makes room for the cause: it is empty anyway.
        lstBD->setGeometry(px_rect(480, 1140, 7095, 975));
        lblCausa->setText(m_causa);
        lblCausa->setWordWrap(true);
        Dar_Lugar_Causa();
        lblCausa->show();
    }
    lstBD->setFocus();
}

void frmLogin::Dar_Lugar_Causa()
{
    // A cause carries a path or the connector's own line, and either may be long: the label
    // takes the height its text needs, first from the empty list, down to one row, then by
    // making the window taller, its buttons and the frame's lower strip moving down with it.
    const int needed = lblCausa->heightForWidth(lblCausa->width());
    // Worked example: a label 40 tall that needs 70 gives extra 30. With a list 60 tall and one
    // row of 30, from_list is min(30, 30) = 30, so grow is 0 and the window keeps its size.
    const int extra = needed - lblCausa->height();
    if (extra <= 0)
        return;
    // One row is the font height plus both frame edges plus px(60); the list is never shrunk below
    // that.
    const int one_row = QFontMetrics(lstBD->font()).height() + 2 * lstBD->frameWidth() + px(60);
    const int from_list = std::min(extra, std::max(0, lstBD->height() - one_row));
    lstBD->resize(lstBD->width(), lstBD->height() - from_list);
    // The label moves up by what the list gave and takes its full needed height. Its bottom edge
    // therefore moves down by extra minus from_list, and the window supplies exactly that amount.
    lblCausa->setGeometry(lblCausa->x(), lblCausa->y() - from_list, lblCausa->width(), needed);
    const int grow = extra - from_list;
    if (grow <= 0)
        return;
    // The buttons and the lower frame strip, looked up by the name picLabel_2, move down by the
    // growth.
    for (QWidget* below : { static_cast<QWidget*>(cmdOk), static_cast<QWidget*>(cmdFechar),
                            findChild<QWidget*>(QStringLiteral("picLabel_2")) })
        below->move(below->x(), below->y() + grow);
    // The two side strips lengthen by the same amount, so the frame stays closed around the taller
    // window.
    for (const char* side : { "picLabel_0", "picLabel_1" }) {
        QWidget* strip = findChild<QWidget*>(QString::fromLatin1(side));
        strip->resize(strip->width(), strip->height() + grow);
    }
    // setFixedSize keeps the dialog at a fixed size at the new height; it is then centred again.
    setFixedSize(width(), height() + grow);
    mod_Coletor::Centralizar_Form(this);
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstBD && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in the list confirms like Ok and is consumed, so it does not also reach the
        // dialog's default-button handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOk_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmLogin::Carregar_Conexoes()
{
    m_entries.clear();
    // Both fields are reset, so a repeated call starts clean.
    m_causa.clear();
    const QString pasta
        = QDir(mod_Coletor::Pasta_Superior(mod_Coletor::Pasta_Programa())).filePath(QStringLiteral("ORBEK"));
    const QString program = QDir(pasta).filePath(QStringLiteral("NUVRALINK.EXE"));
    const QString configuracao = Arquivo_Configuracao_Usuario();
    // The file checks run first. When they give a cause, the connector is not run and m_causa
    // keeps the check's message.
    m_causa = Verificar_Arquivos_Conector(pasta, configuracao);
    if (m_causa.isEmpty()) {
        const QString token = Ler_Token_Conector();
        // The program path is quoted so that a folder with blanks still names one program.
        QString command = QStringLiteral("\"%1\" /msgid:GET_DBS_%2").arg(program, token);
        mod_API::ResultadoCaptura resultado;
        QString saida;
        try {
            saida = mod_API::Executar_Capturar_Saida(command, true, false, true, &resultado);
            // A cut output is not the list the connector meant to give.
            if (!resultado.tempo_esgotado && !resultado.saida_excedida)
                m_entries = Ler_Lista_Conector(saida);
        } catch (...) {
            // Any exception leaves no entries, and the cause is then built from resultado as it
            // stands.
            m_entries.clear();
        }
        // The cause is built only when nothing was listed, so a run that yields entries leaves
        // m_causa empty.
        if (m_entries.isEmpty())
            m_causa = causa_da_falha(resultado, program, saida, token.isEmpty(), configuracao);
    }
    // Every cause, whether from the file checks or from the run, is also logged under the
    // coletor.conector category.
    if (!m_causa.isEmpty())
        qCWarning(lcConector).noquote() << m_causa;
}

void frmLogin::cmdOk_Click()
{
    const int row = lstBD->currentRow();
    // Three guards: a current row exists, it lies within m_entries, and it is actually selected.
    // currentRow alone can point at a row that was left unselected.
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
    // Only the database name is trimmed. The trimmed name is used both in the connection string
    // and in the global name, while server and user go in as listed.
    const QString banco = entry.BancoDados.trimmed();
    // This string holds the password; it stays in this dialog and is handed out only through
    // StringConexao.
    m_string_conexao = mod_Coletor::Montar_String_Conexao(entry.Servidor, entry.Usuario, entry.Senha, banco);
    mod_Coletor::gsDatabase_Name = banco;
    m_success = true;
    done(QDialog::Accepted);
}

void frmLogin::cmdFechar_Click()
{
    // "&Sair" clears the string as well, so a rejected dialog never hands out a connection.
    m_success = false;
    m_string_conexao.clear();
    done(QDialog::Rejected);
}
