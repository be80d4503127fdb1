#pragma once

// What an outside reader (pdftotext, zbarimg) prints of a file, as the prints' tests read them.

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace testsupport {

inline QString saida_da_ferramenta(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000))
        return QStringLiteral("<%1 não terminou>").arg(programa);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A word as pdftotext -bbox reads it: its page (0 the first) and its box in millimetres from
// the page's top left corner.
struct PalavraLida
{
    int pagina = -1;
    QRectF caixa;
    QString texto;
};

inline QList<PalavraLida> palavras_lidas(const QString& pdf)
{
    static const QRegularExpression palavra(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const double mm = 25.4 / 72;
    QList<PalavraLida> lidas;
    int pagina = -1;
    auto it = palavra.globalMatch(
        saida_da_ferramenta(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") }));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).isEmpty()) {
            ++pagina;
            continue;
        }
        lidas << PalavraLida { pagina,
                               QRectF(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                                      QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm)),
                               m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")) };
    }
    return lidas;
}

// A text as the layout placed it: its frame (grown as the text needed) and what it shows.
struct TextoImpresso
{
    QRectF quadro;
    QString texto;
};

// The words that a reader does not see whole: outside every frame of their page (pdftotext's
// boxes run half a millimetre past the glyphs) or below the limit (the page footer's top).
// Each named with its page and box.
inline QStringList palavras_fora(const QList<PalavraLida>& palavras, const QList<QList<TextoImpresso>>& textos,
                                 double limite)
{
    QStringList fora;
    for (const PalavraLida& p : palavras) {
        bool dentro = false;
        for (const TextoImpresso& t : textos.value(p.pagina))
            dentro = dentro || t.quadro.adjusted(-0.5, -0.5, 0.5, 0.5).contains(p.caixa);
        if (!dentro || p.caixa.bottom() > limite + 0.5)
            fora << QStringLiteral("página %1: \"%2\" em %3,%4 a %5,%6 mm")
                        .arg(p.pagina + 1)
                        .arg(p.texto)
                        .arg(p.caixa.left())
                        .arg(p.caixa.top())
                        .arg(p.caixa.right())
                        .arg(p.caixa.bottom());
    }
    return fora;
}

// A text with its blanks and line breaks left out, and ligatures (which the painting may use
// for "fi") as their letters.
inline QString sem_brancos(const QString& texto)
{
    QString s = texto.normalized(QString::NormalizationForm_KC);
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// What pdftotext reads inside a frame of a page, line by line, blanks left out.
inline QString lido_no_quadro(const QList<PalavraLida>& palavras, int pagina, const QRectF& quadro)
{
    QList<PalavraLida> dentro;
    for (const PalavraLida& p : palavras)
        if (p.pagina == pagina && quadro.contains(p.caixa.center()))
            dentro << p;
    std::stable_sort(dentro.begin(), dentro.end(), [](const PalavraLida& a, const PalavraLida& b) {
        if (qAbs(a.caixa.top() - b.caixa.top()) > 1)
            return a.caixa.top() < b.caixa.top();
        return a.caixa.left() < b.caixa.left();
    });
    QString lido;
    for (const PalavraLida& p : std::as_const(dentro))
        lido += p.texto;
    return sem_brancos(lido);
}

// The texts that are not read whole inside their frames: each must be the text of a frame
// (blanks aside), and what pdftotext reads inside that frame must be the text. Each named with
// what was read.
inline QStringList nao_lidos_inteiros(const QList<PalavraLida>& palavras, const QList<QList<TextoImpresso>>& textos,
                                      const QStringList& inteiros)
{
    QStringList falhas;
    for (const QString& inteiro : inteiros) {
        const QString esperado = sem_brancos(inteiro);
        bool visto = false;
        for (int pagina = 0; pagina < textos.size(); ++pagina) {
            for (const TextoImpresso& t : textos[pagina]) {
                if (sem_brancos(t.texto) != esperado)
                    continue;
                visto = true;
                const QString lido = lido_no_quadro(palavras, pagina, t.quadro);
                if (lido != esperado)
                    falhas << QStringLiteral("página %1: lido \"%2\" em lugar de \"%3\"")
                                  .arg(pagina + 1)
                                  .arg(lido, inteiro);
            }
        }
        if (!visto)
            falhas << QStringLiteral("nenhum quadro mostra \"%1\"").arg(inteiro);
    }
    return falhas;
}

} // namespace testsupport
