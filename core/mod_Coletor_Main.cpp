#include "core/mod_Coletor_Main.h"

#include "core/Traducao_Qt.h"
#include "core/frmLogin.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "database/EmbeddedFile.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/os/single_instance.h"
#include "platform/os/whole_screen.h"
#include "platform/os/x_display.h"
#include "platform/os/x_keyboard.h"
#include "platform/ui/enter_presses.h"
#include "platform/ui/modal.h"

#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <memory>

namespace mod_Coletor {

namespace {

Q_LOGGING_CATEGORY(lcInicio, "coletor.inicio")

const QString kMensagemData = QStringLiteral(
    "As configurações de formato de data do seu sistema não estão no padrão brasileiro Dia + Mês + Ano. O sistema "
    "não pode operar se este formato não estiver corretamente parametrizado. Contacte o administrador do sistema "
    "para que o necessário seja configurado na área de configurações regionais do seu sistema operacional.");
const QString kMensagemInstancia = QStringLiteral(
    "Esse Programa já está sendo Executado. Não é possível abrir mais de uma instância no mesmo computador.");

// The separator the locale writes between day, month and year.
QChar separador_data(const QLocale& locale)
{
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat))
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
    return u'/';
}

QWidget* tela_provisoria()
{
    auto* window = new QLabel(QStringLiteral("Coletor de Apontamentos\n\nBanco de dados: %1").arg(gsDatabase_Name));
    window->setAlignment(Qt::AlignCenter);
    window->setWindowTitle(TITULO_SISTEMA);
    window->resize(640, 240);
    return window;
}

// The window of this program that is to have the keyboard when a refused copy has ended: the one
// that had it last while it still stands; else, when that one has closed meanwhile (a notice that
// closes by itself while the copy's box holds the keyboard), the modal dialog that awaits an
// answer; else the main window. The main window is looked up here: it is made after the hook.
QWindow* janela_para_o_teclado(QWindow* ultima)
{
    if (ultima && ultima->isVisible())
        return ultima;
    if (const QWidget* modal = QApplication::activeModalWidget())
        if (QWindow* janela = modal->windowHandle(); janela && janela->isVisible())
            return janela;
    for (const QWidget* janela : QApplication::topLevelWidgets())
        if (janela->windowType() == Qt::Window && janela->isVisible() && janela->windowHandle())
            return janela->windowHandle();
    return nullptr;
}

// Without a window manager the box of a refused second copy takes the keyboard, and when it goes
// the X server gives the keyboard to no window (or to whatever lies under the pointer): this one
// would go on taking keys typed over it, but shows no control with the focus and answers no
// mnemonic. So a window of this program that stands takes it back, from the X server itself:
// Qt's own request carries the time of the last event it saw, older than the box's focus
// change, and the server ignores it; and Qt may still count the window as focused when the
// hook runs. It takes them only from the ended copy's box, or where nobody has them (the box that
// went leaves them so), at once: another program that took the keys while the box stood (a person
// typing in it, on this screen or another) keeps them, whether the box was answered or ended by a
// signal. While another refused copy's box still stands (a double launch), the keys are the
// box's: the operator's next Enter answers it, and must not press what has the focus here; that
// hand-over happens whichever of this program's windows closed meanwhile. The same holds while
// a box stands at all: a window of this program that maps or takes the keyboard (a notice the
// scan opens, the database choice of a double launch) gives it straight back to the box, raised
// above it, and this program's own requests are not made. With a window manager it is the
// manager's to give: the window only asks, and only once no refused copy is left.
void devolver_teclado_apos_copia_recusada(platform::os::SingleInstance& instancia)
{
    static QPointer<QWindow> ultima;
    static QMetaObject::Connection acompanhando;
    if (!acompanhando)
        acompanhando = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* janela) {
            if (janela)
                ultima = janela;
        });
    // The refused copies are asked for on X events, those that knocked while this program was
    // busy (the connector's answer awaited) included. The instance's hooks hold the token: once
    // the instance has gone (a start-up tried again in the same process), nobody waits.
    static platform::os::SingleInstance* atual = nullptr;
    static std::weak_ptr<const int> viva;
    const auto token = std::make_shared<const int>(0);
    atual = &instancia;
    viva = token;
    platform::os::name_the_x_terminal([] { return viva.expired() ? QString() : atual->lock_path(); });
    platform::os::keep_x_keyboard_for_waiting(
        [] { return viva.expired() ? QList<qint64> {} : atual->refused_copies_now(); });
    instancia.when_a_refused_copy_connects(
        [token](const QList<qint64>&) { platform::os::give_x_keyboard_to_waiting(); });
    // A copy refused while this one cannot listen (a socket path too long for the system, a
    // socket lost) is never heard: its box takes the keyboard all the same, and nobody gives it
    // back when the last such box goes. Nor does anybody give back keys that another program left
    // to nobody while a heard copy's box shows on another display (a support person's session
    // with the same user's folders) or has not shown yet. So this program takes the keyboard back
    // whenever no window has it and no other copy's box shows on a screen of its display, as the
    // X server tells it of such a change.
    platform::os::take_x_keyboard_nobody_has([]() -> QWindow* {
        if (viva.expired())
            return nullptr;
        return janela_para_o_teclado(ultima);
    });
    instancia.when_a_refused_copy_ends([token](qint64 encerrada, const QList<qint64>& copias_abertas) {
        QWindow* janela = janela_para_o_teclado(ultima);
        if (!janela)
            return;
        switch (platform::os::take_back_x_keyboard(*janela, encerrada, copias_abertas)) {
        case platform::os::XKeyboard::TakenBack:
            // Qt activates the window when the server's focus event arrives; asked here as well,
            // so that its focused control wears the frame and its mnemonics answer at once.
            janela->requestActivate();
            return;
        // Another program's window that has the keys keeps them (what is typed there is its own);
        // a box on another screen takes the keys nobody has by its own rule; keys that moved
        // between the last look and the take are judged again by the rule above, which activates
        // the window it gives them to.
        case platform::os::XKeyboard::LeftWithAnother:
        case platform::os::XKeyboard::LeftForWaiting:
        case platform::os::XKeyboard::LeftToNobodyRule:
        case platform::os::XKeyboard::AlreadyOurs:
        case platform::os::XKeyboard::Refused:
        case platform::os::XKeyboard::LeftWithWaiting:
        case platform::os::XKeyboard::GivenToWaiting:
            return;
        case platform::os::XKeyboard::NotOnX:
        case platform::os::XKeyboard::WindowManager:
            if (copias_abertas.isEmpty() && !QGuiApplication::focusWindow())
                janela->requestActivate();
            return;
        }
    });
}

} // namespace

bool Formato_Data_Valido(const QLocale& locale, const QDate& hoje)
{
    static const QStringList padroes
        = { QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd/MM/yy"),  QStringLiteral("dd/M/yyyy"),
            QStringLiteral("dd/M/yy"),    QStringLiteral("d/MM/yyyy"), QStringLiteral("d/MM/yy"),
            QStringLiteral("d/M/yyyy"),   QStringLiteral("d/M/yy"),    QStringLiteral("dd-MM-yyyy"),
            QStringLiteral("dd-MM-yy"),   QStringLiteral("dd-M-yyyy"), QStringLiteral("dd-M-yy"),
            QStringLiteral("d-MM-yyyy"),  QStringLiteral("d-MM-yy"),   QStringLiteral("d-M-yyyy"),
            QStringLiteral("d-M-yy") };
    const QString sistema = locale.toString(hoje, QLocale::ShortFormat);
    const QString separador(separador_data(locale));
    for (QString padrao : padroes) {
        padrao.replace(u'/', separador);
        // Patterns written with the C locale: digits only, no names.
        if (QLocale::c().toString(hoje, padrao) == sistema)
            return true;
    }
    return false;
}

QWidget* Iniciar(const QLocale& locale, platform::os::SingleInstance& instancia, const Tela_Principal& tela_principal)
{
    // Every box from here on, the start-up's own refusals included, has Qt's standard buttons
    // in Brazilian Portuguese, whatever language the machine is set to.
    Carregar_Traducao_Qt();
    platform::ui::enter_presses_focused_button();
    Inicializar_Globais();

    if (!Formato_Data_Valido(locale, QDate::currentDate())) {
        qCWarning(lcInicio).noquote() << kMensagemData;
        platform::ui::message_box(QMessageBox::Critical, TITULO_SISTEMA, kMensagemData);
        return nullptr;
    }
    switch (instancia.acquire()) {
    case platform::os::SingleInstance::Lock::Taken:
        break;
    case platform::os::SingleInstance::Lock::HeldByAnother:
        // The box shows once the running copy has heard of it: that copy keeps it above its own
        // windows and takes the keyboard back when it goes. Unheard after a while (a copy that
        // cannot listen, another computer's lock), the box shows all the same and the copy goes
        // on knocking; heard or not, the box takes the keys whenever nobody has them, and hands
        // them to another copy's box when it is answered.
        instancia.wait_to_be_heard();
        platform::os::name_the_x_terminal([caminho = instancia.lock_path()] { return caminho; });
        platform::os::take_x_keyboard_when_shown();
        qCWarning(lcInicio).noquote() << kMensagemInstancia;
        platform::ui::message_box(QMessageBox::Information, TITULO_SISTEMA, kMensagemInstancia);
        return nullptr;
    case platform::os::SingleInstance::Lock::NotTaken: {
        // The lock file could not be made at all (a full or read-only folder, a size limit, no
        // folder of the user's own, something other than a file at its path, named in the reason):
        // a terminal that went on could not refuse a second copy.
        const QString texto = QStringLiteral("Não foi possível criar o arquivo de controle de execução em %1: %2")
                                  .arg(instancia.folder(), instancia.reason());
        qCWarning(lcInicio).noquote() << texto;
        platform::ui::message_box(QMessageBox::Critical, TITULO_SISTEMA, texto);
        return nullptr;
    }
    }
    devolver_teclado_apos_copia_recusada(instancia);
    gsComp_Name = platform::os::computer_name();

    instalar_ampulheta_na_espera_do_banco();

    QString texto_conexao;
    {
        frmLogin login;
        platform::ui::run_modal(login);
        if (!login.Success()) {
            qCInfo(lcInicio) << "nenhum banco de dados escolhido";
            return nullptr;
        }
        texto_conexao = login.StringConexao();
    }

    try {
        // An embedded file is looked at before it is opened for writing: a file of another
        // program, an empty or read-only one, or one locked elsewhere is refused untouched and
        // within a few seconds, with its cause.
        if (const QString arquivo = database::embedded_path(texto_conexao); !arquivo.isEmpty())
            database::check_embedded_file(arquivo);
        gobjConexao = Connection::open(texto_conexao, 60);
        gobjConexao->set_command_timeout(120);
        database::prepare_embedded(*gobjConexao);
        Carregar_Status_Cheque();
    } catch (const platform::Error& e) {
        gobjConexao.reset();
        qCWarning(lcInicio).noquote() << e.description();
        platform::ui::message_box(QMessageBox::Critical, TITULO_SISTEMA, e.description());
        return nullptr;
    }

    QWidget* tela = tela_principal ? tela_principal() : tela_provisoria();
    tela->setAttribute(Qt::WA_DeleteOnClose);
    // Beside a machine there is often no window manager to maximise the window: it is given
    // the whole screen it is on here, and again whenever that screen changes; a window manager
    // may still maximise it as it likes.
    if (QScreen* screen = tela->screen())
        tela->setGeometry(screen->availableGeometry());
    tela->show();
    platform::os::follow_its_screen(*tela->windowHandle());
    // Nor is there anyone to give it the keyboard: a window that is not active takes the keys
    // typed over it, but shows no control as having the focus. Opening, it takes them from nobody
    // or from the terminal's own windows (the database choice that just closed); a box of this
    // terminal's that stands on its screen keeps them, and the window gets them when the box goes;
    // another program's window that took them meanwhile keeps them.
    if (platform::os::may_take_back_x_keyboard())
        tela->activateWindow();
    return tela;
}

int Main(int argc, char* argv[], const Tela_Principal& tela_principal)
{
    // Without its display the terminal says which one it could not reach and ends with a status
    // of its own (2), instead of Qt's abort.
    platform::os::XDisplayProbe tela(argc, argv);
    if (tela.applies() && !tela.reachable()) {
        const QString qual = tela.name().isEmpty() ? QStringLiteral("(DISPLAY não definido)")
                                                   : QStringLiteral("\"%1\"").arg(tela.name());
        std::fprintf(stderr, "%s\n",
                     qUtf8Printable(
                         QStringLiteral("Coletor: não foi possível conectar à tela X %1; o terminal não foi iniciado.")
                             .arg(qual)));
        return 2;
    }
    // Qt takes "-display" out of the arguments: the keyboard rule's own connection goes to the
    // display named here, wherever Qt ends up.
    platform::os::name_the_x_display(tela.display());
    QApplication app(argc, argv);
    // Qt has its own connection now; nobody would read the probe's.
    tela.close();
    QApplication::setApplicationName(QStringLiteral("Coletor"));
    QApplication::setOrganizationName(QStringLiteral("Orvenar"));
    platform::os::SingleInstance instancia(QStringLiteral("Orvenar-Coletor"));
    // A refusal at start-up ends with a non-zero status, so a kiosk script can tell it from
    // an operator's normal exit.
    if (!Iniciar(QLocale::system(), instancia, tela_principal))
        return 1;
    const int code = QApplication::exec();
    gobjConexao.reset();
    return code;
}

} // namespace mod_Coletor
