#pragma once

#include <QString>
#include <QStringList>

// One band of a character-printer document: lines of exactly Cols characters, numbered from 1,
// into which fields are written at given columns, aligned, cut or word-wrapped. Errors are
// platform::Error with the number -1.
class Cls_PrintNF_Lines
{
public:
    // Places a text from column iPosition (from 1) of the current line, or of line
    // iLineSpecific when not 0. With a last column (iColEndPosition above 0) it is aligned into
    // the columns iPosition..iColEndPosition: Position 1 left, 2 centred, 3 right. bNewLine
    // starts a new line (a new row) first. bWordWrap cuts the text into lines (a row of wrapped
    // fields grows as its longest field needs); bVerifyChar drops control characters (CR and
    // LF stay when wrapping). A wrapped field on a line of its own that would run past the
    // band's last line is refused before anything is written.
    void AddField(bool bNewLine, qint16 iPosition, const QString& sText, qint16 iColEndPosition = 0,
                  qint32 Position = 1, qint16 iLineSpecific = 0, bool bWordWrap = false, bool bVerifyChar = false);
    // The text cut into lines of at most iMaxLen_Sentence characters, at blanks where it can;
    // each CR LF ends a line (two in a row give an empty one).
    QStringList GetSentences(const QString& sText, qint16 iMaxLen_Sentence) const;
    void Cols(qint16 value) { m_cols = value; }
    qint16 Cols() const { return m_cols; }
    QString GetLine(qint16 iLine) const;
    qint16 LineCount() const { return qint16(m_lines.size()); }
    void NewLine();
    // The words of a text; CR LF is a word of its own; with iWord_MaxLen above 0 no word is
    // longer (a longer one is cut into pieces).
    QStringList GetWords(const QString& sText, qint16 iWord_MaxLen) const;

private:
    QString Align_Text(const QString& text, int first, int last, qint32 position) const;
    void write(int line, int position, const QString& text);

    QStringList m_lines;
    qint16 m_cols = 0;
    qint16 m_current = 0;
    qint16 m_row_height = 0;
};
