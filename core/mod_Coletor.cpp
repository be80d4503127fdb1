/*
 * Holds the terminal's shared globals and the procedures that reach the database, either through a
 * connection passed in or through gobjConexao. Each database call resolves its connection through
 * conexao_ou_compartilhada, which raises error 3704 when no connection is passed and no shared one
 * is open. Inicializar_Globais sets the fixed values. Carregar_Status_Cheque reads settings, so it
 * needs an open connection. Transaction calls act on the connection's nested transaction and copy
 * its depth into giTransacao_Nivel and gbTransacao_Aberta after every action. Reiniciar_Estado
 * resets the working state.
 */
#include "core/mod_Coletor.h"

#include "core/Cls_Record.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/db/Command.h"
#include "platform/db/ConnectionText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStringBuilder>

namespace mod_Coletor {

// Owns the shared connection; while empty, every procedure called without a connection of its own
// raises 3704.
std::unique_ptr<Connection> gobjConexao;
QString gsDatabase_Name;
QString gsSQL_Server;
QString gsSQL_User;
QString gsComp_Name;

QString gsEnte;
QString gsSite;
Tipo_Direitos gDireitos;
double gdCor_Amarelo_Forte = 0;
double gdCor_Amarelo_Medio = 0;
double gdCor_Amarelo_Claro = 0;
double gdCor_Vermelho_Forte = 0;
double gdCor_Vermelho_Medio = 0;
double gdCor_Vermelho_Claro = 0;
double gdCor_Vermelho_Escuro = 0;
double gdCor_Amarelo_Pastel = 0;
double gdCor_Verde_Forte = 0;
double gdCor_Verde_Medio = 0;
double gdCor_Verde_Claro = 0;
double gdCor_Verde_Escuro = 0;
double gdCor_Cinza_Forte = 0;
double gdCor_Cinza_Medio = 0;
double gdCor_Cinza_Claro = 0;
double gdCor_Azul_Escuro = 0;

qint16 giTransacao_Nivel = 0;
bool gbTransacao_Aberta = false;
QString gsUltimo_SQL;
bool gbAtualizando_Grid = false;
Recordset grsConsulta;

QString gsFilial;
QString gsUF_Empresa;
QString gsBuild;
QString gsModulo;
// Filled from the settings at start-up (Carregar_Status_Cheque); until then it holds the NUL
// characters of an unfilled record.
std::array<QString, 5> gtStatus_Cheque
    = { QString(2, QChar(0)), QString(2, QChar(0)), QString(2, QChar(0)), QString(2, QChar(0)), QString(2, QChar(0)) };

// origem only names the source in the raised error.
Connection& conexao_compartilhada(const QString& origem)
{
    if (!gobjConexao)
        throw platform::Error(3704, origem, QStringLiteral("A conexão com o banco de dados não está aberta."));
    return *gobjConexao;
}

namespace {

// A connection passed in always wins; null falls back to the shared one, which raises when none is
// open.
Connection& conexao_ou_compartilhada(Connection* conexao)
{
    return conexao ? *conexao : conexao_compartilhada();
}

// The key of a lookup as it is bound. Quoted, it stands for the text the statement used to
// carry between apostrophes; unquoted, for a number written in the statement's text.
QVariant valor_chave(const QVariant& valor, bool aspas)
{
    // A null key becomes an empty text; in Buscar_Campo, together with a blank column, that drops
    // the where clause.
    if (valor.isNull())
        return QString();
    switch (valor.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Quoted, 0.1 becomes "0.1": 'g' with 15 significant digits avoids the long binary
        // expansion. Unquoted, it binds as a double.
        return aspas ? QVariant(QString::number(valor.toDouble(), 'g', 15)) : QVariant(valor.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integers of any width bind as decimal text when quoted, as a 64-bit integer otherwise.
        return aspas ? QVariant(valor.toString()) : QVariant(valor.toLongLong());
    default:
        break;
    }
    // Other types go through value_text; unquoted, a text that parses in the C locale after
    // trimming (" 12.5 " gives 12.5) binds as a double, and anything else, like "abc", stays text.
    const QString texto = value_text(valor);
    if (!aspas) {
        bool ok = false;
        const double numero = QLocale::c().toDouble(texto.trimmed(), &ok);
        if (ok)
            return numero;
    }
    return texto;
}

} // namespace

void Inicializar_Globais()
{
    // With TZ unset the C library reads the zone file's status again on every conversion of a
    // local time, which each date read, cut to the minute or compared pays: a system call that
    // cost more than the rest of the conversion. Naming the very file it would read (its
    // daylight-saving rules included) lets it read the file once; a zone changed on the machine
    // while the terminal runs is seen at its next start.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");

    gsEnte = QStringLiteral("01");
    gsSite = QStringLiteral("001");

    gdCor_Amarelo_Forte = 0x5EDFFB;
    gdCor_Amarelo_Medio = 0x92EAFC;
    gdCor_Amarelo_Claro = 0xE0F9FE;
    gdCor_Vermelho_Forte = 0xC0C0FF;
    gdCor_Vermelho_Medio = 0xD9DDFF;
    gdCor_Vermelho_Claro = 0xE3E7FF;
    gdCor_Vermelho_Escuro = 0xC0;
    gdCor_Amarelo_Pastel = 0xC0FFFF;
    gdCor_Verde_Forte = 0xC0FFC0;
    gdCor_Verde_Medio = 0xDFFFE1;
    gdCor_Verde_Claro = 0xE8FFE9;
    gdCor_Verde_Escuro = 0x8000;
    gdCor_Cinza_Forte = 0xE0E0E0;
    gdCor_Cinza_Medio = 0xEBEBEB;
    gdCor_Cinza_Claro = 0xF3F3F3;
    gdCor_Azul_Escuro = 0xC00000;

    gDireitos
        = { QStringLiteral("H"), QStringLiteral("I"), QStringLiteral("E"), QStringLiteral("D"), QStringLiteral("P") };
}

void Carregar_Status_Cheque()
{
    // Keys are FIN_STATUS_CHEQUE_1 to _5 (i + 1). An empty setting takes the two-digit default, so
    // i = 2 gives "03".
    for (int i = 0; i < int(gtStatus_Cheque.size()); ++i) {
        const QString valor = Ler_Setting(QStringLiteral("FIN_STATUS_CHEQUE_%1").arg(i + 1));
        gtStatus_Cheque[size_t(i)] = valor.isEmpty() ? QStringLiteral("%1").arg(i + 1, 2, 10, QChar(u'0')) : valor;
    }
}

bool Status_Cheque_Carregado()
{
    // Only the first entry is tested, because Carregar_Status_Cheque fills all five in one pass
    // and Reiniciar_Estado empties all five again.
    return !gtStatus_Cheque[0].contains(QChar(0));
}

Recordset Executar_SQL(const QString& sql, qint64* rows_affected, int options, const QVariantList& params)
{
    Q_UNUSED(options); // rows or none: the layer returns a closed recordset for the latter
    // gsUltimo_SQL is set only after execute returns, so a statement that raises leaves the
    // previous text in place.
    Recordset result = conexao_ou_compartilhada(nullptr).execute(sql, rows_affected, params);
    gsUltimo_SQL = sql;
    return result;
}

Recordset Executar_SQL(const Cls_Record& registro, qint64* rows_affected, int options)
{
    // A record whose statement was never finished would write nothing and report success.
    if (registro.SQL().isEmpty())
        throw platform::Error(800, QStringLiteral("mod_Coletor.Executar_SQL()"),
                              QStringLiteral("O registro não tem comando montado: falta CreateSQL."));
    // The record's statement text and its bound values go through the same path as a plain
    // statement.
    return Executar_SQL(registro.SQL(), rows_affected, options, registro.parameters());
}

bool Executar_Comando(const QString& sql)
{
    platform::db::Command command(conexao_ou_compartilhada(nullptr));
    command.CommandText = sql;
    qint64 affected = 0;
    // Returns true only for a positive count, so a statement that matched no rows reports false.
    command.execute(&affected);
    return affected > 0;
}

bool Abrir_Recordset(Recordset& rs, const QString& campos, const QString& tabela, const QString& condicao,
                     const QString& complemento, int cursor_type, int lock_type, Connection* conexao)
{
    // Every recordset here is a client-side copy: cursor and lock types change nothing.
    Q_UNUSED(cursor_type);
    Q_UNUSED(lock_type);
    // With campos "*", tabela "T" and nothing else, the text is "select * from T " (the blank
    // before the complement is always added).
    QString sql = QStringLiteral("select ") + campos + QStringLiteral(" from ") + tabela;
    if (!condicao.isEmpty())
        sql += QStringLiteral(" where ") + condicao;
    sql += u' ' + complemento;
    // rs is replaced even when the function returns false; false covers a closed recordset and an
    // empty result alike.
    rs = conexao_ou_compartilhada(conexao).execute(sql);
    return rs.is_open() && rs.record_count() > 0;
}

QVariant Buscar_Campo(const QString& expressao, const QString& tabela, const QString& coluna, const QVariant& valor,
                      const QString& complemento, Connection* conexao, bool aspas)
{
    // The text built in one piece (QStringBuilder): a lookup is run often.
    QString sql;
    QVariantList params;
    const QVariant chave = valor_chave(valor, aspas);
    // The where clause is dropped only when both the column and the key's text are blank; a column
    // with an empty key still compares against that empty key.
    if (!(coluna.trimmed().isEmpty() && value_text(chave).trimmed().isEmpty())) {
        sql = u"select " % expressao % u" from " % tabela % u" where " % coluna % u"=? " % complemento;
        params << chave;
    } else {
        sql = u"select " % expressao % u" from " % tabela % u' ' % complemento;
    }
    const Recordset rs = conexao_ou_compartilhada(conexao).execute(sql, nullptr, params);
    // No row and a NULL first field both return an invalid QVariant, so a caller cannot tell them
    // apart.
    if (!rs.is_open() || rs.eof())
        return {};
    const QVariant value = rs.fields(0);
    if (value.isNull())
        return {};
    return value;
}

QString Ler_Setting(const QString& chave, Connection* conexao, const QString& site)
{
    QString sql = QStringLiteral("SELECT sett_valu, sett_type ") + QStringLiteral("FROM KYX_Setting ")
        + QStringLiteral("WHERE sett_pkey = ?");
    // The key is matched upper-cased. With no site, only rows whose sett_site is NULL or blank
    // count, so a site-specific row is never read by mistake.
    QVariantList params { chave.toUpper() };
    if (site.isEmpty()) {
        sql += QStringLiteral("    AND RTRIM(LTRIM(ISNULL(sett_site, ''))) = ''");
    } else {
        sql += QStringLiteral("    AND sett_site = ?");
        params << site;
    }
    Recordset rs = conexao_ou_compartilhada(conexao).execute(sql, nullptr, params);
    if (!rs.is_open() || rs.eof())
        return {};
    const QVariant value = rs.fields(0);
    // A missing row or a NULL value gives an empty text, which Carregar_Status_Cheque treats as
    // "use the default".
    return value.isNull() ? QString() : value.toString().trimmed();
}

void Transacao(int acao, const QString& contexto, const QString& detalhe)
{
    Q_UNUSED(contexto);
    Q_UNUSED(detalhe);
    // Any other action is ignored without error.
    if (acao == TRANSACAO_INICIAR || acao == TRANSACAO_CONFIRMAR || acao == TRANSACAO_DESFAZER)
        Controlar_Transacao(acao, {}, {});
}

void Controlar_Transacao(int acao, const QString& contexto, const QString& detalhe)
{
    Q_UNUSED(contexto);
    Q_UNUSED(detalhe);
    platform::db::NestedTransaction& nivel = conexao_ou_compartilhada(nullptr).nested();
    // The shared flags follow the connection's levels even when the call raises.
    struct Espelho
    {
        platform::db::NestedTransaction& nivel;
        // The destructor runs on a normal exit and also when begin, commit or rollback raises, so
        // the flags always match the connection's depth.
        ~Espelho()
        {
            giTransacao_Nivel = qint16(nivel.depth());
            gbTransacao_Aberta = giTransacao_Nivel > 0;
        }
    } espelho { nivel };
    switch (acao) {
    case TRANSACAO_INICIAR:
        nivel.begin();
        break;
    case TRANSACAO_CONFIRMAR:
        nivel.commit(QStringLiteral("mod_Coletor.Controlar_Transacao()"));
        break;
    case TRANSACAO_DESFAZER:
        nivel.rollback();
        break;
    default:
        break;
    }
}

NivelTransacao::NivelTransacao(const QString& contexto)
    : m_contexto(contexto)
{
    // If begin raises, the constructor does not finish and no destructor runs, so there is no
    // level to roll back.
    Transacao(TRANSACAO_INICIAR, m_contexto);
}

NivelTransacao::~NivelTransacao()
{
    // After commit() or release(), leaving the block does nothing.
    if (!m_aberto)
        return;
    try {
        Transacao(TRANSACAO_DESFAZER, m_contexto);
    } catch (...) {
        // Already unwinding or ending the block: the roll-back's own failure has nowhere to go.
    }
}

void NivelTransacao::commit()
{
    Transacao(TRANSACAO_CONFIRMAR, m_contexto);
    // m_aberto is cleared only after Transacao returns, so a commit that raises leaves the flag
    // set for the destructor's roll-back.
    m_aberto = false;
}

void encerrar_transacoes() noexcept
{
    // end_all runs only when a connection exists, but the flags are reset in either case.
    if (gobjConexao)
        gobjConexao->nested().end_all();
    giTransacao_Nivel = 0;
    gbTransacao_Aberta = false;
}

QString novo_guid()
{
    return core::texto(conexao_compartilhada().execute(QStringLiteral("SELECT NEWID() AS Id")).fields(0));
}

QDateTime Data_Hora_Servidor(QDate* data, QTime* hora)
{
    Recordset rs = conexao_ou_compartilhada(nullptr).execute(QStringLiteral("SELECT GETDATE() AS Agora"));
    // data gets the date part; hora drops the milliseconds, so 10:15:30.750 becomes 10:15:30.
    const QDateTime agora = rs.fields(QStringLiteral("Agora")).toDateTime();
    if (data)
        *data = agora.date();
    if (hora)
        *hora = QTime(agora.time().hour(), agora.time().minute(), agora.time().second());
    return agora;
}

bool Reservar_Codigo(const QString& tabela, const QString& codigo, const QString& site)
{
    Q_UNUSED(tabela);
    Q_UNUSED(codigo);
    Q_UNUSED(site);
    return false;
}

QString Montar_String_Conexao(const QString& servidor, const QString& usuario, const QString& senha,
                              const QString& banco)
{
    platform::db::ConnectionText text;
    text.set(QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1"));
    text.set(QStringLiteral("Password"), senha);
    text.set(QStringLiteral("Persist Security Info"), QStringLiteral("True"));
    text.set(QStringLiteral("User ID"), usuario);
    text.set(QStringLiteral("Initial Catalog"), banco);
    text.set(QStringLiteral("Data Source"), servidor);
    return text.to_string();
}

namespace {
QString& pasta_programa_definida()
{
    static QString pasta;
    return pasta;
}
} // namespace

QString Pasta_Programa()
{
    // An empty override means none has been set, so Definir_Pasta_Programa("") restores the
    // application's folder.
    if (!pasta_programa_definida().isEmpty())
        return pasta_programa_definida();
    return QCoreApplication::applicationDirPath();
}

void Definir_Pasta_Programa(const QString& pasta)
{
    pasta_programa_definida() = pasta;
}

QString Pasta_Superior(const QString& pasta)
{
    if (pasta.isEmpty() || !QFileInfo::exists(pasta))
        return {};
    QString path = pasta;
    const auto is_separator = [](QChar c) { return c == u'/' || c == u'\\'; };
    // "/a/b/" loses its trailing separator, then the loop chops back to "/a/". "C:\x\y" gives
    // "C:\x\". A relative "dir" is chopped to empty, meaning it has no parent.
    if (is_separator(path.back()))
        path.chop(1);
    while (!path.isEmpty() && !is_separator(path.back()))
        path.chop(1);
    return path;
}

void Reiniciar_Estado()
{
    // The NUL pairs make Status_Cheque_Carregado report false again. The shared connection and the
    // fixed values are left as they are.
    gtStatus_Cheque.fill(QString(2, QChar(0)));
    giTransacao_Nivel = 0;
    gbTransacao_Aberta = false;
    gsUltimo_SQL.clear();
    gbAtualizando_Grid = false;
    grsConsulta = Recordset();
    gsDatabase_Name.clear();
    gsSQL_Server.clear();
    gsSQL_User.clear();
    gsComp_Name.clear();
}

} // namespace mod_Coletor
