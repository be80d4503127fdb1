// Stand-in for the suite's connector executable. Answers "/msgid:GET_DBS_<token>" with the
// databases of its configuration file, one "Nome|Servidor|BancoDados|Usuario|Senha" line each,
// every line ended by CR LF. The configuration file sits beside the executable:
//
//   nuvralink.conf  (must be readable by its owner only: it holds database passwords)
//     token=<the 35-character token the terminal sends>
//     database=Demonstração|embedded:/home/me/.local/share/coletor/demo.db|DEMO||
//
// A wrong token, a missing, too open or unreadable file prints nothing and exits with 1 (the
// cause, with the system's reason where there is one, goes to the standard error).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

int refuse(const QString& why)
{
    QTextStream(stderr) << "NUVRALINK: " << why << '\n';
    return 1;
}

bool same_token(const QByteArray& a, const QByteArray& b)
{
    // Compared in full whatever the first difference, so timing tells nothing.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString prefix = QStringLiteral("/msgid:GET_DBS_");
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1 || !args.first().startsWith(prefix))
        return refuse(QStringLiteral("mensagem desconhecida"));

    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("nuvralink.conf"));
    QFile file(path);
    // Only a file that is not there is missing: one the system cannot look at (in a folder the
    // user may not enter) says why.
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        const int reason = errno;
        if (reason == ENOENT || reason == ENOTDIR)
            return refuse(QStringLiteral("configuração ausente: %1").arg(path));
        return refuse(
            QStringLiteral("não foi possível ler %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(reason))));
    }
    const QFileDevice::Permissions open_to_others
        = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (file.permissions() & open_to_others)
        return refuse(QStringLiteral("a configuração deve ser legível só pelo dono: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return refuse(QStringLiteral("não foi possível ler %1: %2").arg(path, file.errorString()));

    // Read whole first: a read that fails part way must not pass for a shorter list.
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("não foi possível ler %1: %2").arg(path, file.errorString()));

    QByteArray token;
    QList<QByteArray> databases;
    for (const QByteArray& raw : content.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('#') || line.isEmpty())
            continue;
        if (line.startsWith("token="))
            token = line.mid(6).trimmed();
        else if (line.startsWith("database="))
            databases << line.mid(9);
    }
    if (token.isEmpty() || !same_token(token, args.first().mid(prefix.size()).toUtf8()))
        return refuse(QStringLiteral("token inválido"));

    for (const QByteArray& db : databases) {
        std::fwrite(db.constData(), 1, size_t(db.size()), stdout);
        std::fwrite("\r\n", 1, 2, stdout);
    }
    std::fflush(stdout);
    return 0;
}
