// Stand-in for the suite's connector executable. Answers "/msgid:GET_DBS_<token>" with the
// databases of its configuration file, one "Nome|Servidor|BancoDados|Usuario|Senha" line each,
// every line ended by CR LF. The configuration file sits beside the executable:
//
//   nuvralink.conf  (must be readable by its owner only: it holds database passwords)
//     token=<the 35-character token the terminal sends>
//     database=Demonstração|embedded:/home/me/.local/share/coletor/demo.db|DEMO||
//
// A wrong token, a missing or too open file prints nothing and exits with 1.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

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
    if (!file.exists())
        return refuse(QStringLiteral("configuração ausente: %1").arg(path));
    const QFileDevice::Permissions open_to_others
        = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (file.permissions() & open_to_others)
        return refuse(QStringLiteral("a configuração deve ser legível só pelo dono: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return refuse(QStringLiteral("não foi possível ler %1").arg(path));

    QByteArray token;
    QList<QByteArray> databases;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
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
