#include "products/formula_preco.h"

#include <QList>

using namespace Qt::Literals::StringLiterals;

namespace products {

namespace {

constexpr int kMaxDigitos = 38; // the server's largest decimal precision
constexpr int kMaxEscala = 20; // decimals kept by a product or quotient before they are cut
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
    [[noreturn]] static void falhar(const QString& motivo) { throw Falha { motivo }; }

    static ValorFormula valor(Inteiro128 mantissa, int escala, bool inteiro)
    {
        // Compared on both sides rather than through its magnitude: a product may be exactly
        // -2^127, which has none in 128 bits.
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

    // Cut (toward zero) to `escala` decimals. A product's mantissa may hold 39 digits and its
    // decimals up to 76: cutting more than 38 digits leaves nothing, and no power of ten past
    // 10^38 is ever formed.
    static Inteiro128 cortar(Inteiro128 mantissa, int de, int para)
    {
        if (de <= para)
            return mantissa;
        return de - para > kMaxDigitos ? 0 : mantissa / potencia10(de - para);
    }

    static ValorFormula somar(const ValorFormula& a, const ValorFormula& b, int sinal)
    {
        const int escala = std::max(a.m_escala, b.m_escala);
        const Inteiro128 x = escalar(a.m_mantissa, escala - a.m_escala);
        const Inteiro128 y = escalar(b.m_mantissa, escala - b.m_escala);
        // Two magnitudes below 10^38 may add up past 128 bits.
        Inteiro128 r = 0;
        if (sinal > 0 ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r))
            falhar(u"estouro no cálculo"_s);
        return valor(r, escala, a.m_inteiro && b.m_inteiro);
    }

    static ValorFormula multiplicar(const ValorFormula& a, const ValorFormula& b)
    {
        Inteiro128 r = 0;
        if (__builtin_mul_overflow(a.m_mantissa, b.m_mantissa, &r))
            falhar(u"estouro no cálculo"_s);
        int escala = a.m_escala + b.m_escala;
        if (escala > kMaxEscala) {
            r = cortar(r, escala, kMaxEscala);
            escala = kMaxEscala;
        }
        return valor(r, escala, a.m_inteiro && b.m_inteiro);
    }

    static ValorFormula dividir(const ValorFormula& a, const ValorFormula& b)
    {
        if (b.m_mantissa == 0)
            falhar(u"divisão por zero"_s);
        if (a.m_inteiro && b.m_inteiro)
            return valor(a.m_mantissa / b.m_mantissa, 0, true);
        int escala = std::clamp(a.m_escala + digitos(b.m_mantissa) + 1, kMinEscalaDivisao, kMaxEscala);
        // a / b at `escala` decimals: a × 10^(escala − sa + sb) / b, with fewer decimals where
        // the dividend would not fit.
        for (;; --escala) {
            const int casas = escala - a.m_escala + b.m_escala;
            try {
                const Inteiro128 x = casas >= 0 ? escalar(a.m_mantissa, casas) : cortar(a.m_mantissa, -casas, 0);
                return valor(x / b.m_mantissa, escala, false);
            } catch (const Falha&) {
                if (escala <= 0)
                    throw;
            }
        }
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
            for (int i = 1; i < args.size(); ++i)
                if (!args[i].m_inteiro)
                    falhar(u"ROUND pede casas inteiras"_s);
            const bool truncar = args.size() == 3 && args[2].m_mantissa != 0;
            return arredondar(args[0], qint64(args[1].m_mantissa), truncar);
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
