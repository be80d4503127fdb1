#include "core/mod_API.h"

#include "platform/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QStringDecoder>

namespace mod_API {

namespace {

const QString kFalhaCriar = QStringLiteral("Failed to create process, check the path of the command line.");
const QString kUtf8 = QStringLiteral("UTF-8");

QString& pagina_oem()
{
    static QString name = kUtf8;
    return name;
}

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

QString Executar_Capturar_Saida(QString& command_line, bool capture_stdout, bool capture_stderr, bool convert_oem)
{
    if (!capture_stdout && !capture_stderr)
        throw platform::Error(5, QStringLiteral("mod_API.Executar_Capturar_Saida"),
                              QStringLiteral("Chamada de procedimento ou argumento inválido."));

    QProcess process;
    if (!preparar(process, command_line))
        return kFalhaCriar;
    if (capture_stdout && capture_stderr)
        process.setProcessChannelMode(QProcess::MergedChannels);
    else if (capture_stdout)
        process.setStandardErrorFile(QProcess::nullDevice());
    else
        process.setStandardOutputFile(QProcess::nullDevice());

    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return kFalhaCriar;
    // Everything the program writes is kept until it ends; the output is then decoded as one
    // piece, so a character split across two reads still decodes whole.
    process.waitForFinished(-1);
    const QByteArray bytes = capture_stdout ? process.readAllStandardOutput() : process.readAllStandardError();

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
