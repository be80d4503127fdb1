#include "finance/financeiro_comum.h"

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace finance {

std::optional<QDateTime> ler_data(const QString& texto)
{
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
    throw platform::Error(13, origem, u"Tipos incompatíveis: '%1' não é uma data."_s.arg(texto.left(40)));
}

QDateTime data_ou_1900(const QString& texto, const QString& origem)
{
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
    return d.time() == QTime(0, 0) ? d.toString(u"dd/MM/yyyy"_s) : d.toString(u"dd/MM/yyyy HH:mm:ss"_s);
}

QString dinheiro(Currency valor, int casas)
{
    return valor.cut(casas).to_text(casas);
}

QVariant nulo_texto()
{
    return QVariant(QMetaType::fromType<QString>());
}

QVariant texto_ou_nulo(const QString& texto)
{
    return core::aparar(texto).isEmpty() ? nulo_texto() : QVariant(texto);
}

std::optional<Familia> familia_de(qint32 natureza)
{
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
    const QString sql = u"SELECT MAX(CASE WHEN LEN("_s + coluna + u") BETWEEN 1 AND 18 AND "_s + coluna
        + u" NOT LIKE '%[^0-9]%' THEN CAST("_s + coluna + u" AS BIGINT) END) FROM "_s + tabela
        + u" WITH (UPDLOCK, HOLDLOCK) WHERE "_s + condicao;
    const QVariant maior = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores).fields(0);
    return maior.isNull() || !maior.isValid() ? 0 : core::texto(maior).toLongLong();
}

// A movement's sequence: at least three digits, on past "999" with more while its column has room.
constexpr int kDigitos_Sequencia = 4;

QString proxima_sequencia(const QString& tabela, const QString& coluna, const QString& condicao,
                          const QVariantList& valores, const QString& origem, const QString& de_que)
{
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
    return QString::number(maior + 1).rightJustified(6, u'0');
}

QString chave_titulo(const QString& ano, const QString& codigo)
{
    return mod_Coletor::Gerar_Tag_Nome(mod_Coletor::gsDatabase_Name.toUpper(), 5) + ano + codigo;
}

QString empregado_padrao(const QString& origem)
{
    const QString empregado = core::texto(
        mod_Coletor::Buscar_Campo(u"cuse_empl_fkey"_s, u"KYX_User"_s, u"cuse_pkey"_s, mod_Coletor::USUARIO_PADRAO));
    if (core::aparar(empregado).isEmpty())
        throw platform::Error(-1, origem,
                              u"O usuário padrão (%1) não tem funcionário cadastrado: o título não foi gravado."_s.arg(
                                  mod_Coletor::USUARIO_PADRAO));
    return empregado;
}

void travar_movimentos_bancarios()
{
    // A read of at most one row by the key: the hint takes the whole table whatever it finds.
    mod_Coletor::Executar_SQL(
        u"SELECT bamo_pkey FROM Bank_Account_Moviment WITH (TABLOCKX, HOLDLOCK) WHERE bamo_pkey = ?"_s, nullptr,
        mod_Coletor::adOptionUnspecified, { QString(u""_s) });
}

} // namespace finance
