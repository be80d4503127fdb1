#include "core/mod_Coletor_Arquivos.h"

#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/ConnectionText.h"
#include "platform/whole_file.h"

#include <QFile>
#include <QRegularExpression>

namespace mod_Coletor {

namespace {

const QString kSourceGravar = QStringLiteral("mod_Coletor.Gravar_Arquivo_Em_Campo");

// ---- the query's table and condition ----------------------------------------------------------

struct Token
{
    enum Kind { Word, Name, Text, Symbol } kind;
    qsizetype start;
    qsizetype end; // one past the last character
    int depth; // parentheses around the token
};

[[noreturn]] void forma_invalida(const QString& why)
{
    throw platform::Error(
        5, kSourceGravar,
        QStringLiteral("A consulta deve ter a forma \"SELECT ... FROM tabela WHERE condição\": %1").arg(why));
}

bool word_char(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

// The statement as words, bracketed or double-quoted names, text literals and single symbols,
// with comments skipped, so that keywords inside literals or names are never taken for clauses.
QList<Token> tokens_of(const QString& sql)
{
    QList<Token> out;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    auto closing = [&](QChar close, qsizetype from) {
        // Returns one past the closing character; a doubled closing character stands for itself.
        for (qsizetype j = from; j < n; ++j)
            if (sql[j] == close) {
                if (j + 1 < n && sql[j + 1] == close) {
                    ++j;
                    continue;
                }
                return j + 1;
            }
        forma_invalida(QStringLiteral("texto ou nome sem fechamento"));
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                forma_invalida(QStringLiteral("comentário sem fechamento"));
            i = end + 2;
        } else if (c == u'\'') {
            const qsizetype end = closing(u'\'', i + 1);
            out.append({ Token::Text, i, end, depth });
            i = end;
        } else if (c == u'[' || c == u'"') {
            const qsizetype end = closing(c == u'[' ? u']' : u'"', i + 1);
            out.append({ Token::Name, i, end, depth });
            i = end;
        } else if (word_char(c)) {
            qsizetype end = i;
            while (end < n && word_char(sql[end]))
                ++end;
            out.append({ Token::Word, i, end, depth });
            i = end;
        } else {
            if (c == u')' && --depth < 0)
                forma_invalida(QStringLiteral("parênteses desequilibrados"));
            out.append({ Token::Symbol, i, i + 1, depth });
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    if (depth != 0)
        forma_invalida(QStringLiteral("parênteses desequilibrados"));
    return out;
}

struct TabelaCondicao
{
    QString tabela;
    QString condicao;
};

// "SELECT <anything> FROM <table> WHERE <condition>": the table (schema-qualified names
// allowed) and the condition as written. Whatever would make the UPDATE built from them touch
// another table or other rows than the SELECT reads (a join, an alias, a second statement, a
// missing WHERE) is refused.
TabelaCondicao tabela_e_condicao(const QString& sql)
{
    const QList<Token> t = tokens_of(sql);
    auto text = [&](const Token& tk) { return sql.mid(tk.start, tk.end - tk.start); };
    auto is_word = [&](qsizetype k, const char* word) {
        return k < t.size() && t[k].kind == Token::Word && t[k].depth == 0
            && text(t[k]).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    auto is_name_part
        = [&](qsizetype k) { return k < t.size() && (t[k].kind == Token::Word || t[k].kind == Token::Name); };

    for (const Token& tk : t)
        if (tk.kind == Token::Symbol && sql[tk.start] == u';')
            forma_invalida(QStringLiteral("mais de um comando"));
    if (!is_word(0, "SELECT"))
        forma_invalida(QStringLiteral("não começa por SELECT"));

    qsizetype k = 1;
    while (k < t.size() && !is_word(k, "FROM"))
        ++k;
    if (k == t.size())
        forma_invalida(QStringLiteral("sem FROM"));
    ++k;
    if (!is_name_part(k))
        forma_invalida(QStringLiteral("sem tabela"));
    const qsizetype table_start = t[k].start;
    qsizetype table_end = t[k].end;
    ++k;
    while (k + 1 < t.size() && t[k].kind == Token::Symbol && sql[t[k].start] == u'.' && is_name_part(k + 1)) {
        table_end = t[k + 1].end;
        k += 2;
    }
    if (!is_word(k, "WHERE"))
        forma_invalida(QStringLiteral("uma só tabela, sem apelido, seguida de WHERE"));
    const qsizetype condition_start = t[k].end;
    if (k + 1 == t.size())
        forma_invalida(QStringLiteral("condição vazia"));
    for (qsizetype j = k + 1; j < t.size(); ++j)
        for (const char* clause : { "ORDER", "GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT" })
            if (is_word(j, clause))
                forma_invalida(QStringLiteral("cláusula %1 depois da condição").arg(QLatin1String(clause)));

    return { sql.mid(table_start, table_end - table_start), sql.mid(condition_start).trimmed() };
}

// The column is written into the statement, so it must be a plain or bracketed name.
QString nome_da_coluna(const QString& column)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression bracketed(QStringLiteral("^\\[([^\\]]+)\\]$"));
    if (plain.match(column).hasMatch())
        return column;
    const QRegularExpressionMatch m = bracketed.match(column);
    if (m.hasMatch())
        return m.captured(1);
    throw platform::Error(5, kSourceGravar, QStringLiteral("Nome de coluna inválido: \"%1\".").arg(column));
}

// The second connection logs on as the shared one did, with the chosen entry's own
// credentials, which only the database layer keeps.
std::unique_ptr<platform::db::Connection> abrir_segunda_conexao()
{
    return conexao_compartilhada(kSourceGravar).open_again();
}

} // namespace

bool Salvar_Campo_Em_Arquivo(const QString& query, const QString& column, const QString& path)
{
    const Recordset rs = Executar_SQL(query);
    if (!rs.is_open() || rs.eof())
        return false;
    return Gravar_Campo_Arquivo(rs.fields(column), path);
}

bool Gravar_Campo_Arquivo(const QVariant& column_value, const QString& path)
{
    QByteArray bytes;
    if (!column_value.isValid() || column_value.isNull())
        return false;
    if (column_value.metaType() == QMetaType::fromType<QByteArray>())
        bytes = column_value.toByteArray();
    else if (column_value.metaType() == QMetaType::fromType<QString>())
        bytes = column_value.toString().toUtf8();
    else
        return false;

    // Written beside the target and renamed over it once every byte is in, so a reader never
    // finds half a picture and a failure leaves the earlier file as it was.
    return bool(platform::write_whole_file(path, bytes));
}

bool Gravar_Arquivo_Em_Campo(const QString& query, const QString& column, const QString& path)
{
    const TabelaCondicao alvo = tabela_e_condicao(query);
    const QString coluna = nome_da_coluna(column);

    const std::unique_ptr<platform::db::Connection> conexao = abrir_segunda_conexao();
    const Recordset rs = conexao->execute(query);
    if (!rs.is_open() || rs.eof())
        return false;
    if (rs.field_index(coluna) < 0)
        throw platform::Error(5, kSourceGravar, QStringLiteral("A consulta não traz a coluna \"%1\".").arg(coluna));

    QByteArray bytes;
    if (!Ler_Arquivo_Para_Campo(path, bytes))
        return false;

    const QString sql = QStringLiteral("UPDATE %1 SET [%2] = ? WHERE %3").arg(alvo.tabela, coluna, alvo.condicao);
    conexao->begin();
    try {
        qint64 affected = 0;
        conexao->execute(sql, &affected, { QVariant(bytes) });
        if (affected == 0) { // the row went away since it was read
            conexao->rollback();
            return false;
        }
        if (affected > 1)
            throw platform::Error(
                5, kSourceGravar,
                QStringLiteral("A condição da consulta alcança %1 linhas; nada foi gravado.").arg(affected));
        conexao->commit();
    } catch (...) {
        if (conexao->in_transaction())
            conexao->rollback();
        throw;
    }
    return true;
}

bool Gravar_Arquivo_Em_Campo(platform::db::Connection& conexao, const QString& query, const QString& column,
                             const QString& path, const QVariantList& valores)
{
    const TabelaCondicao alvo = tabela_e_condicao(query);
    const QString coluna = nome_da_coluna(column);
    QByteArray bytes;
    if (!Ler_Arquivo_Para_Campo(path, bytes))
        return false;
    qint64 affected = 0;
    conexao.execute(QStringLiteral("UPDATE %1 SET [%2] = ? WHERE %3").arg(alvo.tabela, coluna, alvo.condicao),
                    &affected, QVariantList { QVariant(bytes) } + valores);
    if (affected > 1)
        throw platform::Error(
            5, kSourceGravar,
            QStringLiteral("A condição da consulta alcança %1 linhas; nada foi gravado.").arg(affected));
    return affected == 1;
}

bool Ler_Arquivo_Para_Campo(const QString& path, QByteArray& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    out = std::move(bytes);
    return true;
}

} // namespace mod_Coletor
