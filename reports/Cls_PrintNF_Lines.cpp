/*
 * Keeps a band as a list of fixed-width lines and writes fields into them in place. NewLine adds a
 * line of Cols blanks, and write overlays text without ever changing a line's length, so every
 * line stays exactly Cols characters. AddField filters, aligns and places a field, using
 * GetSentences (built on GetWords) when it wraps. m_current is the first line of the current row
 * and m_row_height counts the lines that row's wrapped fields have claimed; a bNewLine call resets
 * both. Every failure is a platform::Error numbered -1, raised through raise.
 */
#include "reports/Cls_PrintNF_Lines.h"

#include "core/valores.h"
#include "platform/Error.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;
// GetWords swaps each CR LF for this one character, so a line break is met as a single character
// while scanning.
constexpr QChar kBreak = QChar(8);

[[noreturn]] void raise(const QString& description, const QString& source = {})
{
    throw platform::Error(-1, source, description);
}

} // namespace

void Cls_PrintNF_Lines::NewLine()
{
    if (m_cols <= 0)
        raise(u"O número de colunas não foi definido corretamente"_s);
    m_lines << QString(m_cols, u' ');
}

QString Cls_PrintNF_Lines::GetLine(qint16 iLine) const
{
    if (iLine < 1 || iLine > LineCount())
        raise(u"A linha especificada não é válida"_s);
    return m_lines.at(iLine - 1);
}

void Cls_PrintNF_Lines::write(int line, int position, const QString& text)
{
    QString& target = m_lines[line - 1];
    // room counts the characters from the start column to the line's end, and the text is cut to
    // it: with 10 columns, position 8 and text "ABCDE", room is 3 and "ABC" fills columns 8 to 10;
    // a start past the end writes nothing.
    const qsizetype room = target.size() - (position - 1);
    if (room <= 0)
        return;
    target.replace(position - 1, std::min(room, text.size()), text.left(room));
}

QString Cls_PrintNF_Lines::Align_Text(const QString& text, int first, int last, qint32 position) const
{
    // The width counts both end columns; an unknown position code gives an empty text, which then
    // writes nothing.
    const int width = last - first + 1;
    if (width <= 0)
        return {};
    const int length = int(text.size());
    switch (position) {
    case 1:
        return text.leftJustified(width, u' ', true);
    case 2: {
        if (length >= width)
            return text.left(width);
        // Halves go to the even number, as the suite rounds.
        const int before = int(std::nearbyint((width - length) / 2.0));
        // The padded text is then cut or filled to the width: width 10 and a text of 3 give 3.5,
        // rounded to 4 blanks before; a text of 5 gives 2.5, rounded to 2.
        return (QString(before, u' ') + text).leftJustified(width, u' ', true);
    }
    case 3:
        return length >= width ? text.right(width) : text.rightJustified(width, u' ');
    default:
        return {};
    }
}

void Cls_PrintNF_Lines::AddField(bool bNewLine, qint16 iPosition, const QString& sText, qint16 iColEndPosition,
                                 qint32 Position, qint16 iLineSpecific, bool bWordWrap, bool bVerifyChar)
{
    QString text = sText;
    if (bVerifyChar) {
        QString kept;
        kept.reserve(text.size());
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // Codes 1 to 31 and 255 are dropped; CR and LF stay only when wrapping, where GetWords
            // reads them as line breaks.
            const bool control = u >= 1 && u <= 31 && !(bWordWrap && (u == 10 || u == 13));
            if (!control && u != 255)
                kept += c;
        }
        text = kept;
    }
    // A new line starts a new row: it becomes the current line, and no wrapped field has claimed
    // any height yet.
    if (bNewLine) {
        NewLine();
        m_current = LineCount();
        m_row_height = 0;
    }
    if (iLineSpecific < 0 || iLineSpecific > LineCount())
        raise(u"A linha especificada não é válida"_s);
    if (LineCount() == 0)
        raise(u"Nenhuma linha foi criada"_s);
    if (m_current == 0)
        m_current = LineCount();
    if (iPosition < 1 || iPosition > m_cols)
        raise(u"A posição especificada excede o número de colunas"_s);

    if (!bWordWrap) {
        if (iColEndPosition > 0)
            text = Align_Text(text, iPosition, iColEndPosition, Position);
        write(iLineSpecific != 0 ? iLineSpecific : m_current, iPosition, text);
        return;
    }

    // Without a last column a field wraps in the room the line has left from its column.
    const int width = iColEndPosition - iPosition > 0 ? iColEndPosition - iPosition : m_cols - iPosition + 1;
    // E.g. with 40 columns, a field at column 31 and no last column wraps at 10 characters.
    const QStringList sentences = GetSentences(text, qint16(width));
    if (iLineSpecific != 0 && iLineSpecific + sentences.size() - 1 > LineCount())
        raise(u"A linha especificada não é válida"_s);
    for (int k = 1; k <= int(sentences.size()); ++k) {
        QString sentence = sentences.at(k - 1);
        if (iColEndPosition > 0)
            sentence = Align_Text(sentence, iPosition, iColEndPosition, Position);
        if (iLineSpecific != 0) {
            write(iLineSpecific + k - 1, iPosition, sentence);
            continue;
        }
        // An empty sentence (two line breaks in a row) keeps its line too.
        if (k > m_row_height) {
            // A field needing more lines than the row has adds them, the row's first line already
            // existing: a field wrapping into 3 lines adds 2 and makes the height 3, and a later
            // 2-line field in the same row adds none.
            if (m_row_height != 0)
                NewLine();
            ++m_row_height;
        }
        write(m_current + k - 1, iPosition, sentence);
    }
}

QStringList Cls_PrintNF_Lines::GetWords(const QString& sText, qint16 iWord_MaxLen) const
{
    QStringList words;
    QString text = core::aparar(sText);
    if (text.isEmpty())
        return words;
    text.replace(kCrLf, QString(kBreak));
    QString word;
    for (const QChar c : text) {
        if (c == kBreak) {
            // The word before a break is pushed even when empty, so "a CR LF CR LF b" gives a, CR
            // LF, an empty word, CR LF and b, which GetSentences turns into the lines a, an empty
            // one and b.
            words << word << kCrLf;
            word.clear();
        } else if (c == u' ') {
            if (!word.isEmpty()) {
                words << word;
                word.clear();
            }
        } else {
            word += c;
            // With iWord_MaxLen 3, "ab cdef" gives ab, cde and f.
            if (iWord_MaxLen > 0 && word.size() >= iWord_MaxLen) {
                words << word;
                word.clear();
            }
        }
    }
    word = core::aparar(word);
    if (!word.isEmpty())
        words << word;
    if (!words.isEmpty() && core::aparar(words.last()).isEmpty())
        words.removeLast();
    return words;
}

QStringList Cls_PrintNF_Lines::GetSentences(const QString& sText, qint16 iMaxLen_Sentence) const
{
    if (iMaxLen_Sentence < 1)
        raise(u"Tamanho máximo especificado para a frase é inválido."_s, u"Cls_PrintNF_Lines.GetSentences()"_s);
    const QStringList words = GetWords(sText, iMaxLen_Sentence);
    QStringList sentences;
    QString sentence;
    for (const QString& word : words) {
        if (word == kCrLf) {
            sentences << core::aparar(sentence);
            sentence.clear();
            continue;
        }
        // Words are added until the sentence passes the limit, then it is cut at its last blank:
        // with 10, alpha, beta and gamma give "alpha beta" and then "gamma".
        sentence = core::aparar(sentence + u' ' + word);
        while (sentence.size() > iMaxLen_Sentence) {
            const qsizetype blank = sentence.lastIndexOf(u' ');
            if (blank >= 0) {
                sentences << core::aparar(sentence.left(blank));
                sentence = core::aparar(sentence.mid(blank + 1));
            } else {
                sentences << sentence.left(iMaxLen_Sentence);
                sentence = core::aparar(sentence.mid(iMaxLen_Sentence));
            }
        }
    }
    sentence = core::aparar(sentence);
    if (!sentence.isEmpty())
        sentences << sentence;
    return sentences;
}
