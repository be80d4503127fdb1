// The price-formula evaluator against random and mutated formulas and every integer boundary in
// every argument. Its code is built here with the undefined-behaviour sanitizer set to stop the
// program, so an overflow that would pass silently ends the test. Every answer must be a value
// in the number form or a refusal with its reason, and ROUND(x, n) must stay within one step
// of x. FORMULA_FUZZ_CASOS sets the number of random cases (20000 by default) and
// FORMULA_FUZZ_SEMENTE the seed, for a longer run by hand.
#include "products/formula_preco.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

__extension__ typedef unsigned __int128 Natural128;

// The integers where a type of 8 to 128 bits, the server's int or its widest decimal ends.
const QStringList kFronteiras {
    u"0"_s,
    u"1"_s,
    u"2"_s,
    u"9"_s,
    u"10"_s,
    u"19"_s,
    u"20"_s,
    u"21"_s,
    u"37"_s,
    u"38"_s,
    u"39"_s,
    u"40"_s,
    u"127"_s,
    u"128"_s,
    u"255"_s,
    u"256"_s,
    u"32767"_s,
    u"32768"_s,
    u"65535"_s,
    u"65536"_s,
    u"2147483646"_s,
    u"2147483647"_s,
    u"2147483648"_s,
    u"4294967295"_s,
    u"4294967296"_s,
    u"9223372036854775807"_s,
    u"9223372036854775808"_s,
    u"18446744073709551615"_s,
    u"18446744073709551616"_s,
    u"10000000000000000000000000000000000000"_s, // 10^37
    QString(38, u'9'),
    u"1"_s + QString(38, u'0'), // 10^38: one digit too many
    u"170141183460469231731687303715884105727"_s, // 2^127 - 1
    u"340282366920938463463374607431768211455"_s, // 2^128 - 1
};

// The boundaries with their signs, the server's smallest int written as it can be.
QStringList fronteiras_com_sinal()
{
    QStringList todas;
    for (const QString& f : kFronteiras) {
        todas << f << u"-"_s + f;
    }
    todas << u"(-2147483647 - 1)"_s << u"(-2147483647 - 2)"_s;
    return todas;
}

const QStringList kPadroes { u""_s,
                             u"0"_s,
                             u"0.00"_s,
                             u"#,##0.000"_s,
                             u"Standard"_s,
                             u"Fixed"_s,
                             u"Currency"_s,
                             u"General Number"_s,
                             u"0."_s + QString(60, u'0'),
                             u"#."_s + QString(39, u'#') };

const QRegularExpression kNumero(u"^-?[0-9]+(\\.[0-9]+)?$"_s);

// A value's text as a signed magnitude and its decimals.
struct Decimal
{
    bool negativo = false;
    Natural128 magnitude = 0;
    int escala = 0;
};

Decimal ler(const QString& texto)
{
    Decimal d;
    QString t = texto;
    if (t.startsWith(u'-')) {
        d.negativo = true;
        t.remove(0, 1);
    }
    const qsizetype ponto = t.indexOf(u'.');
    if (ponto >= 0) {
        d.escala = int(t.size() - ponto - 1);
        t.remove(ponto, 1);
    }
    for (const QChar c : t)
        d.magnitude = d.magnitude * 10 + Natural128(c.unicode() - u'0');
    return d;
}

int digitos_significativos(const QString& texto)
{
    QString t = texto;
    t.remove(u'-').remove(u'.');
    while (t.size() > 1 && t.startsWith(u'0'))
        t.remove(0, 1);
    return int(t.size());
}

class Gerador
{
public:
    explicit Gerador(quint32 semente)
        : m_rng(semente)
    {
    }

    int ate(int n) { return int(m_rng.bounded(n)); }
    bool moeda(int chances_em_cem) { return ate(100) < chances_em_cem; }

    QString algarismos(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + ate(10));
        return s;
    }

    QString fronteira() { return m_fronteiras.at(ate(int(m_fronteiras.size()))); }

    QString numero()
    {
        switch (ate(6)) {
        case 0:
        case 1:
            return fronteira();
        case 2:
            return algarismos(1 + ate(3));
        case 3:
            return algarismos(1 + ate(40)) + u"."_s + algarismos(ate(41));
        case 4:
            return u"."_s + algarismos(1 + ate(40));
        default:
            return algarismos(1 + ate(20)) + u"."_s + algarismos(1 + ate(20));
        }
    }

    QString espaco() { return moeda(20) ? u" "_s : QString(); }

    QString expressao(int profundidade)
    {
        if (profundidade <= 0 || moeda(30))
            return numero();
        const QString a = expressao(profundidade - 1);
        switch (ate(9)) {
        case 0:
            return u"-"_s + espaco() + a;
        case 1:
            return u"("_s + a + u")"_s;
        case 2:
        case 3: {
            static const QStringList operadores { u"+"_s, u"-"_s, u"*"_s, u"/"_s };
            return a + espaco() + operadores.at(ate(4)) + espaco() + expressao(profundidade - 1);
        }
        case 4:
            return u"ROUND("_s + a + u", "_s + casas() + u")"_s;
        case 5:
            return u"ROUND("_s + a + u", "_s + casas() + u", "_s + (moeda(50) ? fronteira() : u"0"_s) + u")"_s;
        case 6:
            return u"ABS("_s + a + u")"_s;
        case 7:
            return u"CEILING("_s + a + u")"_s;
        default:
            return u"FLOOR("_s + a + u")"_s;
        }
    }

    // Places of a ROUND: a boundary, a small integer or any expression.
    QString casas()
    {
        switch (ate(4)) {
        case 0:
        case 1:
            return fronteira();
        case 2:
            return QString::number(ate(90) - 45);
        default:
            return expressao(2);
        }
    }

    QString mutar(QString f)
    {
        static const QString kSinais = u"0123456789.+-*/(), \tROUNDABSCEILFLR@_X;'\"e"_s;
        const int vezes = 1 + ate(4);
        for (int i = 0; i < vezes; ++i) {
            const int pos = f.isEmpty() ? 0 : ate(int(f.size()) + 1);
            switch (ate(5)) {
            case 0:
                f.insert(pos, kSinais.at(ate(int(kSinais.size()))));
                break;
            case 1:
                f.remove(pos, 1 + ate(4));
                break;
            case 2:
                f.insert(pos, f.mid(ate(int(f.size()) + 1), 1 + ate(12)));
                break;
            case 3:
                f.insert(pos, fronteira());
                break;
            default:
                if (f.size() > 1) {
                    const int outra = ate(int(f.size()));
                    const qsizetype p = std::min<qsizetype>(pos, f.size() - 1);
                    const QChar c = f.at(p);
                    f[p] = f.at(outra);
                    f[outra] = c;
                }
            }
        }
        return f;
    }

private:
    QRandomGenerator m_rng;
    QStringList m_fronteiras = fronteiras_com_sinal();
};

} // namespace

class TestFormulaPrecoFuzz : public QObject
{
    Q_OBJECT

    QString m_falha;

    // The formula's answer is a value in the number form or a refusal with its reason; false
    // with m_falha set otherwise. The value, when there is one, goes to `texto`.
    bool conferir(const QString& formula, QString* texto = nullptr)
    {
        QString erro;
        const auto valor = products::avaliar_formula(formula, &erro);
        if (!valor) {
            if (erro.isEmpty())
                return falhar(formula, u"recusada sem motivo"_s);
            return true;
        }
        const QString t = valor->texto();
        if (!kNumero.match(t).hasMatch() || digitos_significativos(t) > 38)
            return falhar(formula, u"valor fora da forma de número: "_s + t);
        if (!std::isfinite(valor->numero()))
            return falhar(formula, u"número que não é finito: "_s + t);
        if (const auto dinheiro = valor->moeda(); dinheiro && dinheiro->to_text().isEmpty())
            return falhar(formula, u"moeda sem texto"_s);
        for (const QString& padrao : kPadroes) {
            const QString formatado = products::formatar_numero(*valor, padrao);
            if (!kNumero.match(formatado).hasMatch())
                return falhar(formula, u"formato \""_s + padrao + u"\" deu "_s + formatado);
        }
        if (texto)
            *texto = t;
        return true;
    }

    // ROUND(x, n) is refused only when x is or when the result overflows; otherwise it keeps
    // x's decimals and lies within one step (10^-n) of x, and with n at or above x's decimals
    // it is x itself.
    bool conferir_round(const QString& x, const QString& casas, qint64 n, bool truncar)
    {
        const QString formula = u"ROUND("_s + x + u", "_s + casas + (truncar ? u", 1)"_s : u")"_s);
        QString texto_x;
        QString texto_r;
        if (!conferir(x, &texto_x) || !conferir(formula, &texto_r))
            return false;
        if (texto_x.isEmpty()) {
            if (!texto_r.isEmpty())
                return falhar(formula, u"aceita com o primeiro argumento recusado"_s);
            return true;
        }
        if (texto_r.isEmpty()) {
            QString erro;
            products::avaliar_formula(formula, &erro);
            if (!erro.contains(u"estouro"_s))
                return falhar(formula, u"recusada sem estouro: "_s + erro);
            return true;
        }
        const Decimal a = ler(texto_x);
        const Decimal r = ler(texto_r);
        if (a.escala != r.escala)
            return falhar(formula, u"casas decimais mudaram: "_s + texto_r);
        const qint64 expoente = qint64(a.escala) - n;
        if (expoente <= 0) {
            if (texto_r != texto_x)
                return falhar(formula, u"mudou sem casas a cortar: "_s + texto_r);
            return true;
        }
        if (a.magnitude != 0 && r.magnitude != 0 && a.negativo != r.negativo)
            return falhar(formula, u"o sinal mudou: "_s + texto_r);
        const Natural128 diferenca = a.negativo == r.negativo || r.magnitude == 0 || a.magnitude == 0
            ? (a.magnitude > r.magnitude ? a.magnitude - r.magnitude : r.magnitude - a.magnitude)
            : a.magnitude + r.magnitude;
        if (expoente <= 38) {
            Natural128 passo = 1;
            for (qint64 i = 0; i < expoente; ++i)
                passo *= 10;
            if (diferenca >= passo || (!truncar && diferenca * 2 > passo))
                return falhar(formula, u"mais de um passo de x: "_s + texto_r);
        }
        return true;
    }

    bool falhar(const QString& formula, const QString& motivo)
    {
        m_falha = u"\""_s + formula + u"\": "_s + motivo;
        return false;
    }

    static qint64 variavel(const char* nome, qint64 padrao)
    {
        bool ok = false;
        const qint64 v = qEnvironmentVariable(nome).toLongLong(&ok);
        return ok ? v : padrao;
    }

private slots:
    void fronteiras_em_cada_argumento()
    {
        const QStringList todas = fronteiras_com_sinal();
        const QStringList operadores { u" + "_s, u" - "_s, u" * "_s, u" / "_s };
        for (const QString& a : todas) {
            for (const QString& funcao : { u"ABS"_s, u"CEILING"_s, u"FLOOR"_s })
                QVERIFY2(conferir(funcao + u"("_s + a + u")"_s), qPrintable(m_falha));
            for (const QString& b : todas) {
                for (const QString& op : operadores) {
                    QVERIFY2(conferir(a + op + b), qPrintable(m_falha));
                    QVERIFY2(conferir(a + u".5"_s + op + b), qPrintable(m_falha));
                }
                QVERIFY2(conferir(u"ROUND("_s + a + u", "_s + b + u", "_s + b + u")"_s), qPrintable(m_falha));
                // The places as an integer the evaluator takes: within the server's int.
                // The places as an integer the evaluator takes: a literal up to the server's
                // largest int, with or without its minus sign, or the smallest int computed.
                bool ok = false;
                qint64 n = b.toLongLong(&ok);
                if (b == u"(-2147483647 - 1)"_s) {
                    n = -2147483648LL;
                    ok = true;
                }
                if (!ok || n < -2147483647LL || n > 2147483647LL) {
                    QVERIFY2(conferir(u"ROUND("_s + a + u", "_s + b + u")"_s), qPrintable(m_falha));
                    continue;
                }
                for (const QString& x : { a, a + u".5"_s, a + u".49999"_s, u"0."_s + QString(37, u'9') + u"5"_s })
                    for (const bool truncar : { false, true })
                        QVERIFY2(conferir_round(x, b, n, truncar), qPrintable(m_falha));
            }
        }
    }

    void formulas_aleatorias_e_mutadas()
    {
        const qint64 casos = variavel("FORMULA_FUZZ_CASOS", 20000);
        const auto semente = quint32(variavel("FORMULA_FUZZ_SEMENTE", 20261215));
        qInfo("%lld casos, semente %u", casos, semente);
        Gerador g(semente);
        QStringList corpus { u"@CUSTO_REPOSICAO * 1.5"_s,
                             u"ROUND(10.00 * 1.5, -2147483646)"_s,
                             u"ROUND(99999999999999999999999999999999999999, -38)"_s,
                             u"(10.00 + 2.50) * 2.00"_s,
                             u"10.00-(-2.00)"_s,
                             u"CEILING(13.001) / 7 * ABS(-3.25)"_s,
                             QString(199, u'(') + u"1"_s + QString(199, u')'),
                             QStringList(150, u"-"_s).join(u' ') + u"1"_s };
        for (qint64 caso = 0; caso < casos; ++caso) {
            switch (g.ate(3)) {
            case 0: {
                const QString f = g.expressao(1 + g.ate(6));
                QVERIFY2(conferir(f), qPrintable(u"caso %1: "_s.arg(caso) + m_falha));
                if (corpus.size() < 500)
                    corpus << f;
                else
                    corpus[g.ate(500)] = f;
                break;
            }
            case 1:
                QVERIFY2(conferir(g.mutar(corpus.at(g.ate(int(corpus.size()))))),
                         qPrintable(u"caso %1: "_s.arg(caso) + m_falha));
                break;
            default: {
                const qint64 n = g.moeda(50) ? qint64(g.ate(90)) - 45
                                             : (g.moeda(50) ? 2147483647LL - g.ate(3) : -2147483647LL + g.ate(3));
                QVERIFY2(conferir_round(g.expressao(g.ate(4)), QString::number(n), n, g.moeda(30)),
                         qPrintable(u"caso %1: "_s.arg(caso) + m_falha));
            }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestFormulaPrecoFuzz)
#include "tst_formula_preco_fuzz.moc"
