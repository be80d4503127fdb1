#include "core/mod_API.h"

#include "platform/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringDecoder>
#include <csignal>
#include <unistd.h>

namespace mod_API {

namespace {

const QString kFalhaCriar = QStringLiteral("Failed to create process, check the path of the command line.");
const QString kUtf8 = QStringLiteral("UTF-8");

QString& pagina_oem()
{
    static QString name = kUtf8;
    return name;
}

LimitesCaptura& limites()
{
    static LimitesCaptura value;
    return value;
}

constexpr qint64 kMaxSaidaErro = 4096;

QStringDecoder decoder_for(const QString& name)
{
    if (name.compare(QStringLiteral("System"), Qt::CaseInsensitive) == 0)
        return QStringDecoder(QStringDecoder::System);
    return QStringDecoder(name.toLatin1().constData());
}

// The program and its arguments, split as a shell splits words but never given to one.
bool preparar(QProcess& process, const QString& command_line)
{
    QStringList words = QProcess::splitCommand(command_line);
    if (words.isEmpty() || words.first().isEmpty())
        return false;
    process.setProgram(words.takeFirst());
    process.setArguments(words);
    // A program that reads its input must see its end at once rather than wait for a keyboard.
    process.setStandardInputFile(QProcess::nullDevice());
    return true;
}

// Stops a program and everything it started: it leads a process group of its own (see
// Executar_Capturar_Saida), so a child it left running goes with it.
void parar_grupo(QProcess& process)
{
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    process.kill();
    process.waitForFinished(2000);
}

} // namespace

bool Definir_Pagina_Codigo_OEM(const QString& name)
{
    const QString wanted = name.trimmed().isEmpty() ? kUtf8 : name.trimmed();
    if (!decoder_for(wanted).isValid())
        return false;
    pagina_oem() = wanted;
    return true;
}

QString Pagina_Codigo_OEM()
{
    return pagina_oem();
}

LimitesCaptura Limites_Captura_Atuais()
{
    return limites();
}

void Definir_Limites_Captura(const LimitesCaptura& novos)
{
    limites() = novos;
}

QString Executar_Capturar_Saida(QString& command_line, bool capture_stdout, bool capture_stderr, bool convert_oem,
                                ResultadoCaptura* resultado)
{
    if (!capture_stdout && !capture_stderr)
        throw platform::Error(5, QStringLiteral("mod_API.Executar_Capturar_Saida"),
                              QStringLiteral("Chamada de procedimento ou argumento inválido."));

    ResultadoCaptura local;
    ResultadoCaptura& r = resultado ? *resultado : local;
    r = {};
    QProcess process;
    if (!preparar(process, command_line)) {
        r.erro_inicio = QStringLiteral("linha de comando vazia");
        return kFalhaCriar;
    }
    // The output not asked for is kept apart only when someone wants to explain a failure.
    const bool keep_other = resultado != nullptr;
    if (capture_stdout && capture_stderr)
        process.setProcessChannelMode(QProcess::MergedChannels);
    else if (capture_stdout && !keep_other)
        process.setStandardErrorFile(QProcess::nullDevice());
    else if (capture_stderr && !keep_other)
        process.setStandardOutputFile(QProcess::nullDevice());
    const QProcess::ProcessChannel wanted = capture_stdout ? QProcess::StandardOutput : QProcess::StandardError;
    process.setReadChannel(wanted);
    // Its own process group, so that stopping it at a limit stops the children it started too.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        r.erro_inicio = process.errorString();
        return kFalhaCriar;
    }
    r.iniciado = true;

    // Read as it comes so neither a program that never ends nor one that writes without end
    // can hold the caller or fill its memory. The output is decoded once, at the end, so a
    // character split across two reads still decodes whole.
    const LimitesCaptura limite = limites();
    QByteArray bytes;
    QByteArray other;
    auto drain = [&] {
        bytes += wanted == QProcess::StandardOutput ? process.readAllStandardOutput() : process.readAllStandardError();
        if (keep_other && !(capture_stdout && capture_stderr)) {
            const QByteArray more
                = wanted == QProcess::StandardOutput ? process.readAllStandardError() : process.readAllStandardOutput();
            other += more.left(qMax<qint64>(0, kMaxSaidaErro - other.size()));
        }
    };
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        const qint64 left = limite.tempo_ms - clock.elapsed();
        if (left <= 0) {
            r.tempo_esgotado = true;
            break;
        }
        process.waitForReadyRead(int(qMin<qint64>(left, 100)));
        drain();
        if (bytes.size() > limite.bytes) {
            r.saida_excedida = true;
            break;
        }
    }
    if (process.state() != QProcess::NotRunning) {
        parar_grupo(process);
    } else {
        drain();
        if (bytes.size() > limite.bytes)
            r.saida_excedida = true;
    }
    if (bytes.size() > limite.bytes)
        bytes.truncate(limite.bytes);
    r.falhou = !r.tempo_esgotado && !r.saida_excedida && process.exitStatus() == QProcess::CrashExit;
    r.codigo_saida = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.saida_erro = QString::fromUtf8(other).trimmed();

    QStringDecoder decoder = convert_oem ? decoder_for(pagina_oem()) : QStringDecoder(QStringDecoder::System);
    return decoder.decode(bytes);
}

QString Pasta_Temporaria()
{
    QString path = QDir::tempPath();
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

int Executar_Aguardar(const QString& command_line, bool block, int window_style)
{
    Q_UNUSED(window_style);
    const QString source = QStringLiteral("mod_API.Executar_Aguardar");

    QProcess process;
    if (!preparar(process, command_line))
        throw platform::Error(53, source, QStringLiteral("Arquivo não encontrado: \"%1\".").arg(command_line));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::NotOpen);
    if (!process.waitForStarted(-1))
        throw platform::Error(53, source,
                              QStringLiteral("O programa \"%1\" não pôde ser iniciado: %2")
                                  .arg(process.program(), process.errorString()));

    if (!block && QCoreApplication::instance()) {
        // The process reports its end through the event loop, so the finish cannot slip by
        // between this test and exec().
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        if (process.state() != QProcess::NotRunning)
            loop.exec();
    } else if (!process.waitForFinished(-1) && process.state() != QProcess::NotRunning) {
        throw platform::Error(-1, source,
                              QStringLiteral("Falha ao aguardar o término do programa \"%1\": %2")
                                  .arg(process.program(), process.errorString()));
    }

    if (process.exitStatus() == QProcess::CrashExit)
        return -1;
    return process.exitCode();
}

} // namespace mod_API
