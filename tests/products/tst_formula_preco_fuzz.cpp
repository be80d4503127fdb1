// The price-formula evaluator against random and mutated formulas, every integer boundary in
// every argument and pricing-shaped formulas. Its code is built here with the undefined-behaviour
// sanitizer set to stop the program, so an overflow that would pass silently ends the test.
// Every answer must be a value in the number form or a refusal with its reason, and ROUND(x, n)
// must stay within one step of x. The random formulas and the pricing ones are also evaluated by
// a reference in exact rationals (GMP) that applies the rule of each operation: the same value
// with the same decimals, or a refusal where the reference refuses; no pricing formula is
// refused. FORMULA_FUZZ_CASOS sets the number of random and of pricing cases (20000 each by
// default) and FORMULA_FUZZ_SEMENTE the seed, for a longer run by hand.
#include "products/formula_preco.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>
#include <gmpxx.h>
#include <optional>
#include <string>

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

// The evaluator's rule in exact rationals: each product, quotient, sum and difference exact,
// then cut toward zero to the decimals it keeps (a product the sum of its operands', at most 20;
// a quotient the dividend's plus the divisor's digits plus one, 6 to 20; a sum or difference the
// larger of its operands'), fewer only where its integer part needs the room within 38 digits,
// refused only when that part needs more. Its parser follows the same grammar; nullopt is a
// refusal, whatever its reason.
class Referencia
{
public:
    static std::optional<QString> avaliar(const QString& formula)
    {
        const std::string texto = formula.toStdString();
        if (texto.find("--") != std::string::npos || texto.find("/*") != std::string::npos)
            return std::nullopt;
        Referencia r(texto);
        try {
            const Valor v = r.expressao();
            r.espacos();
            if (r.m_pos < r.m_texto.size())
                return std::nullopt;
            return v.texto();
        } catch (const Recusa&) {
            return std::nullopt;
        }
    }

private:
    struct Recusa
    {
    };

    struct Valor
    {
        mpz_class mantissa;
        int escala = 0;
        bool inteiro = false;

        mpq_class exato() const
        {
            mpq_class q(mantissa, potencia(escala));
            q.canonicalize();
            return q;
        }

        QString texto() const
        {
            QString d = QString::fromStdString(mpz_class(abs(mantissa)).get_str());
            if (escala > 0) {
                d = d.rightJustified(escala + 1, u'0');
                d.insert(d.size() - escala, u'.');
            }
            return mantissa < 0 ? u'-' + d : d;
        }
    };

    explicit Referencia(std::string texto)
        : m_texto(std::move(texto))
    {
    }

    static mpz_class potencia(int n)
    {
        mpz_class p;
        mpz_ui_pow_ui(p.get_mpz_t(), 10, unsigned(n));
        return p;
    }

    static mpz_class cortar(const mpq_class& q)
    {
        mpz_class r;
        mpz_tdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
        return r;
    }

    static int algarismos(const mpz_class& v) { return v == 0 ? 0 : int(mpz_class(abs(v)).get_str().size()); }

    static bool no_int(const mpz_class& v) { return v >= long(-2147483648LL) && v <= long(2147483647LL); }

    static Valor valor(const mpz_class& mantissa, int escala, bool inteiro)
    {
        if (abs(mantissa) >= potencia(38) || (inteiro && !no_int(mantissa)))
            throw Recusa {};
        return Valor { mantissa, escala, inteiro };
    }

    static Valor cortado(const mpq_class& exato, int casas, bool inteiro)
    {
        const int inteiros = algarismos(cortar(exato));
        if (inteiros > 38)
            throw Recusa {};
        casas = std::min(casas, 38 - inteiros);
        return valor(cortar(exato * potencia(casas)), casas, inteiro);
    }

    static Valor operar(const Valor& a, char op, const Valor& b)
    {
        const bool inteiro = a.inteiro && b.inteiro;
        switch (op) {
        case '+':
            return cortado(a.exato() + b.exato(), std::max(a.escala, b.escala), inteiro);
        case '-':
            return cortado(a.exato() - b.exato(), std::max(a.escala, b.escala), inteiro);
        case '*':
            return cortado(a.exato() * b.exato(), std::min(a.escala + b.escala, 20), inteiro);
        default:
            if (b.mantissa == 0)
                throw Recusa {};
            if (inteiro)
                return valor(cortar(mpq_class(a.mantissa, b.mantissa)), 0, true);
            return cortado(a.exato() / b.exato(), std::clamp(a.escala + algarismos(b.mantissa) + 1, 6, 20), false);
        }
    }

    static qint64 para_int(const Valor& v)
    {
        const mpz_class n = cortar(v.exato());
        if (!no_int(n))
            throw Recusa {};
        return n.get_si();
    }

    static Valor arredondar(const Valor& x, qint64 casas, bool truncar)
    {
        if (casas >= x.escala)
            return x;
        const qint64 cortadas = x.escala - casas;
        if (cortadas > 38)
            return valor(0, x.escala, x.inteiro);
        const mpz_class passo = potencia(int(cortadas));
        mpz_class q = cortar(mpq_class(x.mantissa, passo));
        const mpz_class resto = abs(x.mantissa - q * passo);
        if (!truncar && 2 * resto >= passo)
            q += x.mantissa < 0 ? -1 : 1;
        return valor(q * passo, x.escala, x.inteiro);
    }

    void espacos()
    {
        while (m_pos < m_texto.size() && std::isspace(static_cast<unsigned char>(m_texto[m_pos])))
            ++m_pos;
    }

    bool aceitar(char c)
    {
        espacos();
        if (m_pos < m_texto.size() && m_texto[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void exigir(char c)
    {
        if (!aceitar(c))
            throw Recusa {};
    }

    struct Profundidade
    {
        explicit Profundidade(int& n)
            : nivel(n)
        {
            if (++nivel > 200)
                throw Recusa {};
        }
        ~Profundidade() { --nivel; }
        int& nivel;
    };

    Valor expressao()
    {
        Profundidade p(m_profundidade);
        Valor v = termo();
        for (;;) {
            if (aceitar('+'))
                v = operar(v, '+', termo());
            else if (aceitar('-'))
                v = operar(v, '-', termo());
            else
                return v;
        }
    }

    Valor termo()
    {
        Valor v = fator();
        for (;;) {
            if (aceitar('*'))
                v = operar(v, '*', fator());
            else if (aceitar('/'))
                v = operar(v, '/', fator());
            else
                return v;
        }
    }

    Valor fator()
    {
        Profundidade p(m_profundidade);
        if (aceitar('-')) {
            const Valor v = fator();
            return valor(-v.mantissa, v.escala, v.inteiro);
        }
        if (aceitar('+'))
            return fator();
        if (aceitar('(')) {
            Valor v = expressao();
            exigir(')');
            return v;
        }
        espacos();
        if (m_pos >= m_texto.size())
            throw Recusa {};
        const char c = m_texto[m_pos];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
            return numero();
        return funcao();
    }

    Valor numero()
    {
        std::string inteiros;
        std::string decimais;
        bool ponto = false;
        for (; m_pos < m_texto.size(); ++m_pos) {
            const char c = m_texto[m_pos];
            if (std::isdigit(static_cast<unsigned char>(c)))
                (ponto ? decimais : inteiros) += c;
            else if (c == '.' && !ponto)
                ponto = true;
            else
                break;
        }
        if ((inteiros.empty() && decimais.empty())
            || (m_pos < m_texto.size()
                && (std::isalpha(static_cast<unsigned char>(m_texto[m_pos])) || m_texto[m_pos] == '_')))
            throw Recusa {};
        const mpz_class mantissa(inteiros + decimais, 10);
        if (algarismos(mantissa) > 38 || decimais.size() > 38)
            throw Recusa {};
        return valor(mantissa, int(decimais.size()), !ponto && mantissa <= long(2147483647LL));
    }

    Valor funcao()
    {
        const std::size_t inicio = m_pos;
        while (m_pos < m_texto.size()
               && (std::isalnum(static_cast<unsigned char>(m_texto[m_pos])) || m_texto[m_pos] == '_'
                   || m_texto[m_pos] == '@'))
            ++m_pos;
        std::string nome = m_texto.substr(inicio, m_pos - inicio);
        for (char& c : nome)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if ((nome != "ROUND" && nome != "ABS" && nome != "CEILING" && nome != "FLOOR") || !aceitar('('))
            throw Recusa {};
        std::vector<Valor> args { expressao() };
        while (aceitar(','))
            args.push_back(expressao());
        exigir(')');
        if (nome == "ROUND") {
            if (args.size() < 2 || args.size() > 3)
                throw Recusa {};
            const qint64 casas = para_int(args[1]);
            const bool truncar = args.size() == 3 && para_int(args[2]) != 0;
            return arredondar(args[0], casas, truncar);
        }
        if (args.size() != 1)
            throw Recusa {};
        const Valor& x = args[0];
        if (nome == "ABS")
            return valor(abs(x.mantissa), x.escala, x.inteiro);
        mpz_class q;
        const mpz_class passo = potencia(x.escala);
        if (nome == "CEILING")
            mpz_cdiv_q(q.get_mpz_t(), x.mantissa.get_mpz_t(), passo.get_mpz_t());
        else
            mpz_fdiv_q(q.get_mpz_t(), x.mantissa.get_mpz_t(), passo.get_mpz_t());
        return valor(q, 0, x.inteiro);
    }

    std::string m_texto;
    std::size_t m_pos = 0;
    int m_profundidade = 0;
};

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

    // A power of two up to 2^126 with its point anywhere: a mantissa whose lower words, raised
    // by powers of ten, can be all zeros or all ones.
    QString potencia_de_dois()
    {
        Natural128 p = Natural128(1) << ate(127);
        QString d;
        do {
            d.prepend(QChar(u'0' + int(p % 10)));
            p /= 10;
        } while (p != 0);
        const int ponto = ate(int(d.size()) + 1);
        return ponto == 0 ? d : d.insert(ponto, u'.');
    }

    QString numero()
    {
        if (moeda(10))
            return potencia_de_dois();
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

    // A number of two decimals from 0.00 up to (not including) `teto`.
    QString dois_decimais(int teto)
    {
        const int centavos = ate(teto * 100);
        return QString::number(centavos / 100) + u'.' + QString::number(centavos % 100).rightJustified(2, u'0');
    }

    // A pricing factor: (1 − p/100), (1 + p/100), (100 − p)/100 or a number of two decimals, p a
    // percentage below 100 with two decimals as a parameter goes in.
    QString fator_de_preco(bool divide)
    {
        const QString p = dois_decimais(100);
        switch (ate(4)) {
        case 0:
            return u"(1"_s + espaco() + u"-"_s + espaco() + p + u"/100)"_s;
        case 1:
            return u"(1"_s + espaco() + u"+"_s + espaco() + p + u"/100)"_s;
        case 2: {
            const QString f = u"(100"_s + espaco() + u"-"_s + espaco() + p + u")/100"_s;
            return divide || moeda(50) ? u"("_s + f + u")"_s : f;
        }
        default: {
            QString n = dois_decimais(10000);
            while (n == u"0.00"_s)
                n = dois_decimais(10000);
            return n;
        }
        }
    }

    // A cost (or 1) times or divided by one to four factors.
    QString cadeia_de_preco(bool segunda)
    {
        QString f = segunda && moeda(50) ? u"1"_s : dois_decimais(100000);
        for (int n = 1 + ate(4); n > 0; --n) {
            const bool divide = moeda(50);
            f += espaco() + (divide ? u"/"_s : u"*"_s) + espaco() + fator_de_preco(divide);
        }
        return f;
    }

    // A chain, or the product of two, without its ROUND(…, 2).
    QString formula_de_preco()
    {
        const QString a = cadeia_de_preco(false);
        if (moeda(50))
            return a;
        return u"("_s + a + u")"_s + espaco() + u"*"_s + espaco() + u"("_s + cadeia_de_preco(true) + u")"_s;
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

    // The evaluator's answer equals the reference's: the same text, or a refusal where it
    // refuses; with `recusavel` false, a refusal by either fails.
    bool conferir_referencia(const QString& formula, bool recusavel = true)
    {
        QString erro;
        const auto valor = products::avaliar_formula(formula, &erro);
        const auto referencia = Referencia::avaliar(formula);
        if (!recusavel && !valor)
            return falhar(formula, u"recusada: "_s + erro);
        if (!referencia) {
            if (valor)
                return falhar(formula, u"a referência recusa; deu "_s + valor->texto());
            return recusavel || falhar(formula, u"a referência recusa"_s);
        }
        if (!valor)
            return falhar(formula, u"recusada (\""_s + erro + u"\"), a referência dá "_s + *referencia);
        if (valor->texto() != *referencia)
            return falhar(formula, u"deu "_s + valor->texto() + u", a referência "_s + *referencia);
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
                QVERIFY2(conferir_referencia(f), qPrintable(u"caso %1: "_s.arg(caso) + m_falha));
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

    // A cost times or divided by one to four factors of the forms (1 ± p/100), (100 − p)/100
    // or a number of two decimals, possibly times a second such chain, in ROUND(…, 2): none
    // refused, each equal to the reference, with and without its ROUND.
    void formulas_de_preco_contra_a_referencia()
    {
        const qint64 casos = variavel("FORMULA_FUZZ_CASOS", 20000);
        const auto semente = quint32(variavel("FORMULA_FUZZ_SEMENTE", 20261215));
        qInfo("%lld casos, semente %u", casos, semente);
        Gerador g(semente);
        for (qint64 caso = 0; caso < casos; ++caso) {
            const QString f = g.formula_de_preco();
            QVERIFY2(conferir_referencia(f, false), qPrintable(u"caso %1: "_s.arg(caso) + m_falha));
            QVERIFY2(conferir_referencia(u"ROUND("_s + f + u", 2)"_s, false),
                     qPrintable(u"caso %1: "_s.arg(caso) + m_falha));
        }
    }
};

QTEST_GUILESS_MAIN(TestFormulaPrecoFuzz)
#include "tst_formula_preco_fuzz.moc"
