/*
 * Shared helpers for payable (nature 1) and receivable (nature 2) titles. They parse and format
 * dates, build null-or-value columns, map a nature to its tables, draw the next code or movement
 * sequence, and insert or update a title row. adicionar_titulo ties these together. It resolves
 * the tables, the default employee and the year, opens a transaction level, and draws the next
 * code under lock hints. It then writes the row, lets the caller add its columns and a follow-up
 * step, and posts the issue movement. Errors are raised as platform::Error with the caller's
 * origin.
 */
#include "finance/financeiro_comum.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "finance/Cls_FinanceMoviment.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace finance {

std::optional<QDateTime> ler_data(const QString& texto)
{
    // Whitespace-only text gives no date. Otherwise the formats are tried in order and the first
    // that parses wins, so a day written without its leading zero fails the dd/MM forms and is
    // caught by the d/M ones.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    static const QStringList formatos
        = { u"dd/MM/yyyy HH:mm:ss"_s, u"dd/MM/yyyy HH:mm"_s,   u"dd/MM/yyyy"_s,          u"d/M/yyyy H:mm:ss"_s,
            u"d/M/yyyy H:mm"_s,       u"d/M/yyyy"_s,           u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s,
            u"yyyy-MM-dd"_s,          u"yyyy-MM-ddTHH:mm:ss"_s };
    for (const QString& formato : formatos) {
        const QDateTime d = QDateTime::fromString(t, formato);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

QDateTime data_obrigatoria(const QString& texto, const QString& origem)
{
    if (const auto d = ler_data(texto))
        return *d;
    // Error 13 quotes at most 40 characters of the text.
    throw platform::Error(13, origem, u"Tipos incompatíveis: '%1' não é uma data."_s.arg(texto.left(40)));
}

QDateTime data_ou_1900(const QString& texto, const QString& origem)
{
    // A blank text gives the fixed 1900 day at midnight, the value used for a date that was never
    // set.
    if (core::aparar(texto).isEmpty())
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    return data_obrigatoria(texto, origem);
}

QString data_em_texto(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return {};
    const QDateTime d = valor.toDateTime();
    if (!d.isValid())
        return {};
    // A midnight time is written without its time part, so a date-only value comes back as
    // dd/MM/yyyy.
    return d.time() == QTime(0, 0) ? d.toString(u"dd/MM/yyyy"_s) : d.toString(u"dd/MM/yyyy HH:mm:ss"_s);
}

QString dinheiro(Currency valor, int casas)
{
    // Cuts to the given places first, so the text never rounds up.
    return valor.cut(casas).to_text(casas);
}

QVariant nulo_texto()
{
    // A null QString-typed value, so the parameter keeps a string type.
    return QVariant(QMetaType::fromType<QString>());
}

QVariant texto_ou_nulo(const QString& texto)
{
    // Blank text gives a typed null; any other text is passed on untrimmed.
    return core::aparar(texto).isEmpty() ? nulo_texto() : QVariant(texto);
}

std::optional<Familia> familia_de(qint32 natureza)
{
    // Only natures 1 and 2 have tables; any other gives nullopt.
    if (natureza == 1)
        return Familia { u"Account_ToPay"_s, u"topa"_s, u"Account_ToPay_Moviment"_s, u"pamo"_s };
    if (natureza == 2)
        return Familia { u"Account_ToReceive"_s, u"tore"_s, u"Account_ToReceive_Moviment"_s, u"remo"_s };
    return std::nullopt;
}

Familia familia_obrigatoria(qint32 natureza, const QString& origem)
{
    if (const auto f = familia_de(natureza))
        return *f;
    throw platform::Error(-1, origem, u"Natureza de título inválida: %1 (1 a pagar, 2 a receber)."_s.arg(natureza));
}

qint64 maior_numero(const QString& tabela, const QString& coluna, const QString& condicao, const QVariantList& valores)
{
    // Only values of 1 to 18 digits, all numeric, count toward the maximum, so codes with letters
    // or longer runs are ignored and the cast to BIGINT cannot overflow. UPDLOCK and HOLDLOCK keep
    // the scanned range locked to the end of the transaction.
    const QString sql = u"SELECT MAX(CASE WHEN LEN("_s + coluna + u") BETWEEN 1 AND 18 AND "_s + coluna
        + u" NOT LIKE '%[^0-9]%' THEN CAST("_s + coluna + u" AS BIGINT) END) FROM "_s + tabela
        + u" WITH (UPDLOCK, HOLDLOCK) WHERE "_s + condicao;
    const QVariant maior = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores).fields(0);
    // No counted row gives NULL, and so 0.
    return maior.isNull() || !maior.isValid() ? 0 : core::texto(maior).toLongLong();
}

// A movement's sequence: at least three digits, on past "999" with more while its column has room.
constexpr int kDigitos_Sequencia = 4;

QString proxima_sequencia(const QString& tabela, const QString& coluna, const QString& condicao,
                          const QVariantList& valores, const QString& origem, const QString& de_que)
{
    // Pads to three digits: a maximum of 41 gives "042", and 999 gives "1000". A maximum of 9999
    // gives "10000", five characters, which raises.
    const QString texto = QString::number(maior_numero(tabela, coluna, condicao, valores) + 1).rightJustified(3, u'0');
    if (texto.size() > kDigitos_Sequencia)
        throw platform::Error(-1, origem,
                              u"A sequência de movimentos %1 chegou a %2, o maior número que ela comporta: o "
                              u"movimento não foi gravado."_s.arg(de_que, QString(kDigitos_Sequencia, u'9')));
    return texto;
}

QString proximo_codigo_titulo(const Familia& f, const QString& ano)
{
    const qint64 maior = maior_numero(f.titulo, f.t + u"_code"_s, f.t + u"_ente = ? AND "_s + f.t + u"_year = ?"_s,
                                      { mod_Coletor::gsEnte, ano });
    // Six digits: a maximum of 17 gives "000018". Past 999999 the text simply grows longer.
    return QString::number(maior + 1).rightJustified(6, u'0');
}

QString chave_titulo(const QString& ano, const QString& codigo)
{
    // The key joins a 5-character tag made from the database name, the year and the code.
    return mod_Coletor::Gerar_Tag_Nome(mod_Coletor::gsDatabase_Name.toUpper(), 5) + ano + codigo;
}

QString empregado_padrao(const QString& origem)
{
    // The employee of the default user; a blank one raises before anything is written.
    const QString empregado = core::texto(
        mod_Coletor::Buscar_Campo(u"cuse_empl_fkey"_s, u"KYX_User"_s, u"cuse_pkey"_s, mod_Coletor::USUARIO_PADRAO));
    if (core::aparar(empregado).isEmpty())
        throw platform::Error(-1, origem,
                              u"O usuário padrão (%1) não tem funcionário cadastrado: o título não foi gravado."_s.arg(
                                  mod_Coletor::USUARIO_PADRAO));
    return empregado;
}

QString ano_da_estacao()
{
    // The year comes from the workstation clock, padded to four digits.
    return QString::number(platform::db::WorkstationClock::now().date().year()).rightJustified(4, u'0');
}

QVariant data_ou_nula(const QString& texto, const QString& origem)
{
    // A blank text gives a null of datetime type; any other text must parse or raise.
    if (core::aparar(texto).isEmpty())
        return QVariant(QMetaType::fromType<QDateTime>());
    return data_obrigatoria(texto, origem);
}

void numero_ou_nulo(Cls_Record& registro, const QString& coluna, const QString& texto, const QString& origem)
{
    const QString t = core::aparar(texto);
    if (t.isEmpty()) {
        // A blank text writes the raw NULL; anything else must parse as a whole number or raise
        // error 13.
        registro.Fd(coluna, u"NULL"_s, Fd_Raw);
        return;
    }
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok)
        throw platform::Error(13, origem, u"Tipos incompatíveis: %1 '%2' não é um número."_s.arg(coluna, t.left(40)));
    registro.Fd(coluna, n, Fd_Long);
}

bool adicionar_titulo(const NovoTitulo& titulo, bool bUseTransaction, QString& chave, const QString& origem)
{
    // Nature, employee and year are resolved before the transaction opens, so their errors leave
    // nothing written.
    const Familia f = familia_obrigatoria(titulo.natureza, origem);
    const QString empregado = empregado_padrao(origem);
    const QString ano = ano_da_estacao();

    // The code is drawn under the lock hints in the transaction that writes the title, so a
    // second terminal waits for this one's commit instead of drawing the same number.
    mod_Coletor::NivelTransacao nivel(origem);
    const QString codigo = proximo_codigo_titulo(f, ano);
    const QString nova = chave_titulo(ano, codigo);
    const QString& t = f.t;

    Cls_Record registro;
    registro.setDatabaseType(2);
    registro.AddNew(f.titulo);
    registro.Fd(t + u"_pkey"_s, nova, Fd_Text);
    registro.Fd(t + u"_ente"_s, mod_Coletor::gsEnte, Fd_Text);
    registro.Fd(t + u"_year"_s, ano, Fd_Text);
    registro.Fd(t + u"_code"_s, codigo, Fd_Text);
    registro.Fd(t + u"_mofi_fkey"_s, titulo.mofi, Fd_Text);
    // A blank issue or due date is stored as the fixed 1900 day.
    registro.Fd(t + u"_regi_date"_s, data_ou_1900(titulo.emissao, origem), Fd_Date);
    registro.Fd(t + u"_orig_due__date"_s, data_ou_1900(titulo.vencimento, origem), Fd_Date);
    // The caller's columns follow the fixed ones and receive the default employee.
    titulo.colunas(registro, empregado);
    registro.CreateSQL();
    mod_Coletor::Executar_SQL(registro, nullptr, mod_Coletor::adExecuteNoRecords);
    // The key is returned even when the posting below fails.
    chave = nova;
    if (titulo.depois)
        titulo.depois(nova);

    Cls_FinanceMoviment movimento;
    // The issue movement gets the fixed 1900 date, the title's nature and operation type, and its
    // value.
    QDateTime data(QDate(1900, 1, 1), QTime(0, 0));
    const bool postado
        = movimento.Add_Account_Moviment(false, titulo.natureza, titulo.mofi, nova, QString(), titulo.valor, QString(),
                                         data, 0, false, QString(), QString(), QString(), QString(), QString());
    // Without a transaction of the caller's asking, the title row stays whatever the posting
    // answered, and the caller decides; with one, a failed posting undoes it all.
    if (postado || !bUseTransaction)
        nivel.commit();
    return postado;
}

bool atualizar_titulo(const Familia& f, const QString& chave, const std::function<void(Cls_Record&)>& colunas)
{
    Cls_Record registro;
    registro.setDatabaseType(2);
    // The key's placeholder comes last in the SQL, so the key is appended after the column
    // parameters.
    registro.Edit(f.titulo, u"WHERE "_s + f.t + u"_pkey = ?"_s);
    colunas(registro);
    registro.CreateSQL();
    QVariantList valores = registro.parameters();
    valores << chave;
    qint64 linhas = 0;
    mod_Coletor::Executar_SQL(registro.SQL(), &linhas, mod_Coletor::adExecuteNoRecords, valores);
    // False when no row matched the key.
    return linhas > 0;
}

QMap<QString, double> somas_por_marca(qint32 natureza, const QString& chave, const QStringList& marcas)
{
    const Familia f = familia_obrigatoria(natureza, u"Cls_FinanceMoviment"_s);
    QStringList somas;
    QStringList condicoes;
    for (const QString& marca : marcas) {
        // Each mark is one SQL column: it adds a SUM of movement values where that mark is 1,
        // aliased by the mark's name, and the WHERE keeps only rows with at least one mark set.
        // The marks go into the SQL text as given.
        somas << u"SUM(CASE WHEN %1 = 1 THEN %2_valu ELSE 0 END) AS %1"_s.arg(marca, f.m);
        condicoes << marca + u" = 1"_s;
    }
    const mod_Coletor::Recordset rs = mod_Coletor::Executar_SQL(
        u"SELECT %1 FROM %2 INNER JOIN %3 ON %4_%5_fkey = %5_pkey INNER JOIN Moviment_Finance_Type ON %4_mofi_fkey = "
        "mofi_pkey WHERE %5_pkey = ? AND (%6)"_s.arg(somas.join(u", "_s), f.movimento, f.titulo, f.m, f.t,
                                                     condicoes.join(u" OR "_s)),
        nullptr, mod_Coletor::adOptionUnspecified, { chave });
    QMap<QString, double> resultado;
    // A closed or empty recordset gives 0.0 for every mark.
    for (const QString& marca : marcas)
        resultado[marca]
            = rs.is_open() && !rs.eof() ? mod_Coletor::Numero_Texto_SQL(rs.fields(marca), 2).toDouble() : 0.0;
    return resultado;
}

void recibo_indisponivel(const QString& origem)
{
    // Always raises.
    throw platform::Error(-1, origem, u"O recibo não está disponível nesta plataforma."_s);
}

void travar_movimentos_bancarios()
{
    // A read of at most one row by the key: the hint takes the whole table whatever it finds.
    mod_Coletor::Executar_SQL(
        u"SELECT bamo_pkey FROM Bank_Account_Moviment WITH (TABLOCKX, HOLDLOCK) WHERE bamo_pkey = ?"_s, nullptr,
        mod_Coletor::adOptionUnspecified, { QString(u""_s) });
}

} // namespace finance
