#include "products/formula_preco.h"

#include <QList>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace products {

namespace {

constexpr int kMaxDigitos = 38; // the server's largest decimal precision
constexpr int kMaxEscala = 20; // most decimals a product or quotient keeps
constexpr int kMinEscalaDivisao = 6;
constexpr int kMaxProfundidade = 200;
constexpr Inteiro128 kIntMin = -2147483648LL;
constexpr Inteiro128 kIntMax = 2147483647LL;

// 10^n for n from 0 to 38; every caller bounds n, as 10^39 is past 128 bits.
Inteiro128 potencia10(int n)
{
    Inteiro128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

const Inteiro128 kLimite = potencia10(kMaxDigitos); // magnitudes stay below 10^38

Inteiro128 absoluto(Inteiro128 v)
{
    return v < 0 ? -v : v;
}

int digitos(Inteiro128 v)
{
    v = absoluto(v);
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// The mantissa divided by 10^casas (0 to 38), half away from zero or cut toward zero. The
// remainder is compared with what the step leaves above it, since twice a remainder of 38
// digits does not fit in 128 bits.
Inteiro128 quociente_arredondado(Inteiro128 mantissa, int casas, bool truncar)
{
    const Inteiro128 passo = potencia10(casas);
    Inteiro128 q = mantissa / passo;
    const Inteiro128 resto = absoluto(mantissa % passo);
    if (!truncar && resto != 0 && resto >= passo - resto)
        q += mantissa < 0 ? -1 : 1;
    return q;
}

struct Falha
{
    QString motivo;
};

[[noreturn]] void falhar(const QString& motivo)
{
    throw Falha { motivo };
}

__extension__ typedef unsigned __int128 Natural128;

// A magnitude of up to 256 bits, in four words from the lowest: room for the exact product of two
// 38-digit mantissas and for a mantissa raised by 38 digits, both below 10^76 (2^253 is above).
// Every operation is on unsigned words, where nothing can overflow silently: a carry out of the
// top word, which the bounds above rule out, is an overflow all the same.
struct Natural256
{
    std::array<quint64, 4> w {};

    explicit Natural256(Natural128 v = 0)
    {
        w[0] = quint64(v);
        w[1] = quint64(v >> 64);
    }
    bool zero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
    bool cabe64() const { return (w[1] | w[2] | w[3]) == 0; }
    bool cabe128() const { return (w[2] | w[3]) == 0; }
    Natural128 baixo128() const { return (Natural128(w[1]) << 64) | w[0]; }
};

int comparar(const Natural256& a, const Natural256& b)
{
    for (int i = 3; i >= 0; --i)
        if (a.w[i] != b.w[i])
            return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
}

Natural256 mais(const Natural256& a, const Natural256& b)
{
    Natural256 r;
    Natural128 vai = 0;
    for (int i = 0; i < 4; ++i) {
        vai += Natural128(a.w[i]) + b.w[i];
        r.w[i] = quint64(vai);
        vai >>= 64;
    }
    if (vai != 0)
        falhar(u"estouro no cálculo"_s);
    return r;
}

// a − b, with a at least b.
Natural256 menos(const Natural256& a, const Natural256& b)
{
    Natural256 r;
    Natural128 emprestado = 0;
    for (int i = 0; i < 4; ++i) {
        // Below zero, the difference wraps to a value with its upper word all ones.
        const Natural128 diferenca = Natural128(a.w[i]) - b.w[i] - emprestado;
        r.w[i] = quint64(diferenca);
        emprestado = (diferenca >> 64) != 0 ? 1 : 0;
    }
    return r;
}

// a × f, shifted up `palavras` words.
Natural256 vezes(const Natural256& a, quint64 f, int palavras = 0)
{
    Natural256 r;
    Natural128 vai = 0;
    for (int i = 0; i < 4; ++i) {
        if (i + palavras < 4) {
            vai += Natural128(a.w[i]) * f;
            r.w[i + palavras] = quint64(vai);
            vai >>= 64;
        } else if (a.w[i] != 0) {
            falhar(u"estouro no cálculo"_s);
        }
    }
    if (vai != 0)
        falhar(u"estouro no cálculo"_s);
    return r;
}

Natural256 vezes(Natural128 a, Natural128 b)
{
    const Natural256 x(a);
    return mais(vezes(x, quint64(b)), vezes(x, quint64(b >> 64), 1));
}

// a ÷ d in place, cut; the remainder returned.
quint64 dividir_por(Natural256& a, quint64 d)
{
    Natural128 resto = 0;
    for (int i = 3; i >= 0; --i) {
        const Natural128 atual = (resto << 64) | a.w[i];
        a.w[i] = quint64(atual / d);
        resto = atual % d;
    }
    return quint64(resto);
}

constexpr quint64 k10a19 = 10000000000000000000ULL;

// 10^n for n from 0 to 19, the powers a word holds.
quint64 potencia10_64(int n)
{
    return quint64(potencia10(n));
}

void multiplicar_potencia10(Natural256& a, int n)
{
    for (; n > 0; n -= 19)
        a = vezes(a, potencia10_64(std::min(n, 19)));
}

void dividir_potencia10(Natural256& a, int n)
{
    for (; n > 0 && !a.zero(); n -= 19)
        dividir_por(a, potencia10_64(std::min(n, 19)));
}

// n ÷ d, cut: in words where both fit in 128 bits or the divisor in 64, else bit by bit (d below
// 2^255, so that the remainder doubled stays within 256 bits).
Natural256 quociente(const Natural256& n, const Natural256& d)
{
    if (d.cabe64()) {
        Natural256 q = n;
        dividir_por(q, d.w[0]);
        return q;
    }
    if (n.cabe128() && d.cabe128())
        return Natural256(n.baixo128() / d.baixo128());
    Natural256 q;
    Natural256 resto;
    for (int bit = 255; bit >= 0; --bit) {
        resto = mais(resto, resto);
        resto.w[0] |= (n.w[bit / 64] >> (bit % 64)) & 1;
        if (comparar(resto, d) >= 0) {
            resto = menos(resto, d);
            q.w[bit / 64] |= quint64(1) << (bit % 64);
        }
    }
    return q;
}

// Digits of the magnitude; none for 0.
int algarismos(Natural256 a)
{
    int n = 0;
    while (!a.cabe64() || a.w[0] >= k10a19) {
        dividir_por(a, k10a19);
        n += 19;
    }
    for (quint64 v = a.w[0]; v != 0; v /= 10)
        ++n;
    return n;
}

} // namespace

// Recursive descent over the formula's characters; every failure is thrown as Falha and turned
// into nullopt at the entry.
class AvaliadorFormula
{
public:
    explicit AvaliadorFormula(const QString& texto)
        : m_texto(texto)
    {
    }

    ValorFormula avaliar()
    {
        // The server would read the rest of the text as a comment: refused rather than guessed.
        if (m_texto.contains(u"--"_s) || m_texto.contains(u"/*"_s))
            falhar(u"comentário na fórmula"_s);
        ValorFormula v = expressao();
        espacos();
        if (m_pos < m_texto.size())
            falhar(u"sobra na fórmula a partir de \"%1\""_s.arg(m_texto.mid(m_pos, 20)));
        return v;
    }

private:
    static ValorFormula valor(Inteiro128 mantissa, int escala, bool inteiro)
    {
        if (mantissa >= kLimite || mantissa <= -kLimite)
            falhar(u"estouro no cálculo"_s);
        if (inteiro && (mantissa < kIntMin || mantissa > kIntMax))
            falhar(u"estouro no cálculo de inteiros"_s);
        ValorFormula v;
        v.m_mantissa = mantissa;
        v.m_escala = escala;
        v.m_inteiro = inteiro;
        return v;
    }

    // The mantissa raised by `casas` digits, as ROUND's result at its operand's decimals.
    static Inteiro128 escalar(Inteiro128 mantissa, int casas)
    {
        Inteiro128 r = mantissa;
        for (int i = 0; i < casas; ++i) {
            if (absoluto(r) >= kLimite / 10)
                falhar(u"estouro no cálculo"_s);
            r *= 10;
        }
        return r;
    }

    static Natural256 magnitude(const ValorFormula& v) { return Natural256(Natural128(absoluto(v.m_mantissa))); }

    // An exact result, its magnitude at `escala` decimals, cut toward zero to the `casas` it
    // keeps (at most `escala`), and to fewer only where its integer part needs the room within
    // 38 digits; an overflow only when the integer part alone needs more.
    static ValorFormula cortado(bool negativo, Natural256 m, int escala, int casas, bool inteiro)
    {
        dividir_potencia10(m, escala - casas);
        const int sobra = algarismos(m) - kMaxDigitos;
        if (sobra > casas)
            falhar(u"estouro no cálculo"_s);
        if (sobra > 0) {
            dividir_potencia10(m, sobra);
            casas -= sobra;
        }
        const auto v = Inteiro128(m.baixo128());
        return valor(negativo ? -v : v, casas, inteiro);
    }

    // A sum or difference keeps the larger of its operands' decimals.
    static ValorFormula somar(const ValorFormula& a, const ValorFormula& b, int sinal)
    {
        const int escala = std::max(a.m_escala, b.m_escala);
        Natural256 x = magnitude(a);
        Natural256 y = magnitude(b);
        multiplicar_potencia10(x, escala - a.m_escala);
        multiplicar_potencia10(y, escala - b.m_escala);
        const bool negativo_x = a.m_mantissa < 0;
        const bool negativo_y = (b.m_mantissa < 0) != (sinal < 0);
        bool negativo = negativo_x;
        Natural256 r;
        if (negativo_x == negativo_y) {
            r = mais(x, y);
        } else if (comparar(x, y) >= 0) {
            r = menos(x, y);
        } else {
            r = menos(y, x);
            negativo = negativo_y;
        }
        return cortado(negativo, r, escala, escala, a.m_inteiro && b.m_inteiro);
    }

    // A product keeps the sum of its operands' decimals, at most 20.
    static ValorFormula multiplicar(const ValorFormula& a, const ValorFormula& b)
    {
        const Natural256 p = vezes(Natural128(absoluto(a.m_mantissa)), Natural128(absoluto(b.m_mantissa)));
        const int escala = a.m_escala + b.m_escala;
        const bool negativo = (a.m_mantissa < 0) != (b.m_mantissa < 0);
        return cortado(negativo, p, escala, std::min(escala, kMaxEscala), a.m_inteiro && b.m_inteiro);
    }

    // An integer quotient of integers drops the remainder; any other keeps the dividend's
    // decimals plus the divisor's digits plus one, 6 to 20.
    static ValorFormula dividir(const ValorFormula& a, const ValorFormula& b)
    {
        if (b.m_mantissa == 0)
            falhar(u"divisão por zero"_s);
        if (a.m_inteiro && b.m_inteiro)
            return valor(a.m_mantissa / b.m_mantissa, 0, true);
        int casas = std::clamp(a.m_escala + digitos(b.m_mantissa) + 1, kMinEscalaDivisao, kMaxEscala);
        // The integer part first, a × 10^sb ÷ (b × 10^sa), each side below 10^76: it decides the
        // decimals kept.
        Natural256 n = magnitude(a);
        Natural256 d = magnitude(b);
        multiplicar_potencia10(n, b.m_escala);
        multiplicar_potencia10(d, a.m_escala);
        const int inteiros = algarismos(quociente(n, d));
        if (inteiros > kMaxDigitos)
            falhar(u"estouro no cálculo"_s);
        casas = std::min(casas, kMaxDigitos - inteiros);
        // Then a × 10^(casas − sa + sb) ÷ b, the power of ten on the divisor's side where it is
        // negative. A quotient below 10^38 over a divisor below 10^38 keeps the dividend below
        // 10^76, and a power of at most 38 the divisor.
        n = magnitude(a);
        d = magnitude(b);
        const int expoente = casas - a.m_escala + b.m_escala;
        if (expoente >= 0)
            multiplicar_potencia10(n, expoente);
        else
            multiplicar_potencia10(d, -expoente);
        const Natural256 q = quociente(n, d);
        const bool negativo = (a.m_mantissa < 0) != (b.m_mantissa < 0);
        return cortado(negativo, q, casas, casas, false);
    }

    // An argument of ROUND as the server converts a decimal to int: cut toward zero, and outside
    // int's range an overflow.
    static qint64 para_int(const ValorFormula& v)
    {
        const Inteiro128 q = v.m_mantissa / potencia10(v.m_escala);
        if (q < kIntMin || q > kIntMax)
            falhar(u"estouro na conversão para int"_s);
        return qint64(q);
    }

    // The places come from the formula and may be any integer: the digits cut are counted in
    // 64 bits. Past 38 digits the step is larger than any value, which rounds to 0 as on the
    // server; a rounding up to 10^38 overflows as it does there.
    static ValorFormula arredondar(const ValorFormula& x, qint64 casas, bool truncar)
    {
        if (casas >= x.m_escala)
            return x;
        const qint64 cortadas = x.m_escala - casas;
        if (cortadas > kMaxDigitos)
            return valor(0, x.m_escala, x.m_inteiro);
        const Inteiro128 q = quociente_arredondado(x.m_mantissa, int(cortadas), truncar);
        return valor(escalar(q, int(cortadas)), x.m_escala, x.m_inteiro);
    }

    static ValorFormula teto_ou_piso(const ValorFormula& x, bool teto)
    {
        const Inteiro128 passo = potencia10(x.m_escala);
        Inteiro128 q = x.m_mantissa / passo;
        const Inteiro128 resto = x.m_mantissa % passo;
        if (resto != 0 && (teto ? x.m_mantissa > 0 : x.m_mantissa < 0))
            q += teto ? 1 : -1;
        return valor(q, 0, x.m_inteiro);
    }

    void espacos()
    {
        while (m_pos < m_texto.size() && m_texto.at(m_pos).isSpace())
            ++m_pos;
    }

    bool aceitar(QChar c)
    {
        espacos();
        if (m_pos < m_texto.size() && m_texto.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void exigir(QChar c)
    {
        if (!aceitar(c))
            falhar(u"esperado \"%1\""_s.arg(c));
    }

    struct Profundidade
    {
        explicit Profundidade(int& n)
            : nivel(n)
        {
            if (++nivel > kMaxProfundidade)
                falhar(u"fórmula aninhada demais"_s);
        }
        ~Profundidade() { --nivel; }
        int& nivel;
    };

    ValorFormula expressao()
    {
        Profundidade p(m_profundidade);
        ValorFormula v = termo();
        for (;;) {
            if (aceitar(u'+'))
                v = somar(v, termo(), 1);
            else if (aceitar(u'-'))
                v = somar(v, termo(), -1);
            else
                return v;
        }
    }

    ValorFormula termo()
    {
        ValorFormula v = fator();
        for (;;) {
            if (aceitar(u'*'))
                v = multiplicar(v, fator());
            else if (aceitar(u'/'))
                v = dividir(v, fator());
            else
                return v;
        }
    }

    ValorFormula fator()
    {
        Profundidade p(m_profundidade);
        if (aceitar(u'-')) {
            const ValorFormula v = fator();
            return valor(-v.m_mantissa, v.m_escala, v.m_inteiro);
        }
        if (aceitar(u'+'))
            return fator();
        if (aceitar(u'(')) {
            ValorFormula v = expressao();
            exigir(u')');
            return v;
        }
        espacos();
        if (m_pos >= m_texto.size())
            falhar(u"fórmula incompleta"_s);
        const QChar c = m_texto.at(m_pos);
        if (c.isDigit() || c == u'.')
            return numero();
        if (c.isLetter() || c == u'_' || c == u'@')
            return funcao();
        falhar(u"sinal não aceito \"%1\""_s.arg(c));
    }

    ValorFormula numero()
    {
        QString inteiros;
        QString decimais;
        bool ponto = false;
        while (m_pos < m_texto.size()) {
            const QChar c = m_texto.at(m_pos);
            if (c >= u'0' && c <= u'9') {
                (ponto ? decimais : inteiros) += c;
            } else if (c == u'.' && !ponto) {
                ponto = true;
            } else {
                break;
            }
            ++m_pos;
        }
        if (inteiros.isEmpty() && decimais.isEmpty())
            falhar(u"número malformado"_s);
        if (m_pos < m_texto.size() && (m_texto.at(m_pos).isLetter() || m_texto.at(m_pos) == u'_'))
            falhar(u"número malformado"_s);
        const QString digitos_todos = inteiros + decimais;
        QString significativos = digitos_todos;
        while (significativos.size() > 1 && significativos.startsWith(u'0'))
            significativos.remove(0, 1);
        if (significativos.size() > kMaxDigitos || decimais.size() > kMaxDigitos)
            falhar(u"número longo demais"_s);
        Inteiro128 m = 0;
        for (const QChar d : digitos_todos)
            m = m * 10 + (d.unicode() - u'0');
        const bool inteiro = !ponto && m <= kIntMax;
        return valor(m, int(decimais.size()), inteiro);
    }

    ValorFormula funcao()
    {
        const qsizetype inicio = m_pos;
        while (m_pos < m_texto.size()
               && (m_texto.at(m_pos).isLetterOrNumber() || m_texto.at(m_pos) == u'_' || m_texto.at(m_pos) == u'@'))
            ++m_pos;
        const QString nome = m_texto.mid(inicio, m_pos - inicio).toUpper();
        const bool conhecida = nome == u"ROUND"_s || nome == u"ABS"_s || nome == u"CEILING"_s || nome == u"FLOOR"_s;
        if (!conhecida || !aceitar(u'('))
            falhar(u"nome desconhecido \"%1\""_s.arg(m_texto.mid(inicio, m_pos - inicio)));
        QList<ValorFormula> args { expressao() };
        while (aceitar(u','))
            args << expressao();
        exigir(u')');
        if (nome == u"ROUND"_s) {
            if (args.size() < 2 || args.size() > 3)
                falhar(u"ROUND pede dois ou três argumentos"_s);
            const qint64 casas = para_int(args[1]);
            const bool truncar = args.size() == 3 && para_int(args[2]) != 0;
            return arredondar(args[0], casas, truncar);
        }
        if (args.size() != 1)
            falhar(u"%1 pede um argumento"_s.arg(nome));
        if (nome == u"ABS"_s)
            return valor(absoluto(args[0].m_mantissa), args[0].m_escala, args[0].m_inteiro);
        return teto_ou_piso(args[0], nome == u"CEILING"_s);
    }

    QString m_texto;
    qsizetype m_pos = 0;
    int m_profundidade = 0;
};

QString ValorFormula::texto() const
{
    QString digitos_texto;
    Inteiro128 v = absoluto(m_mantissa);
    do {
        digitos_texto.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    } while (v != 0);
    if (m_escala > 0) {
        while (digitos_texto.size() <= m_escala)
            digitos_texto.prepend(u'0');
        digitos_texto.insert(digitos_texto.size() - m_escala, u'.');
    }
    return m_mantissa < 0 ? u'-' + digitos_texto : digitos_texto;
}

QString ValorFormula::texto_arredondado(int casas) const
{
    casas = std::max(casas, 0);
    if (m_escala <= casas) {
        // More places than the value has: zeros written, not multiplied in, so that a pattern
        // of any length cannot overflow.
        QString t = texto();
        if (casas > m_escala)
            t += (m_escala == 0 ? u"."_s : QString()) + QString(casas - m_escala, u'0');
        return t;
    }
    ValorFormula v = *this;
    v.m_mantissa = quociente_arredondado(m_mantissa, m_escala - casas, false);
    v.m_escala = casas;
    return v.texto();
}

QString formatar_numero(const ValorFormula& valor, const QString& formato)
{
    const QString f = formato.trimmed();
    if (f.isEmpty() || f.compare(u"General Number"_s, Qt::CaseInsensitive) == 0)
        return valor.texto();
    for (const QString& nome : { u"Standard"_s, u"Fixed"_s, u"Currency"_s })
        if (f.compare(nome, Qt::CaseInsensitive) == 0)
            return valor.texto_arredondado(2);
    const qsizetype ponto = f.indexOf(u'.');
    int casas = 0;
    if (ponto >= 0)
        for (qsizetype i = ponto + 1; i < f.size() && (f.at(i) == u'0' || f.at(i) == u'#'); ++i)
            ++casas;
    return valor.texto_arredondado(casas);
}

std::optional<Currency> ValorFormula::moeda() const
{
    return Currency::parse(texto());
}

QString operando_formula(const QString& numero)
{
    return numero.trimmed().startsWith(u'-') ? u'(' + numero + u')' : numero;
}

std::optional<ValorFormula> avaliar_formula(const QString& formula, QString* erro)
{
    try {
        return AvaliadorFormula(formula).avaliar();
    } catch (const Falha& f) {
        if (erro)
            *erro = f.motivo;
        return std::nullopt;
    }
}

} // namespace products
