#include "core/Cls_Record.h"

#include "core/mod_Coletor_Conversoes.h"
#include "platform/Error.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSource = u"Cls_Record - Marvik"_s;

[[noreturn]] void raise(int number, const QString& description)
{
    throw platform::Error(number, kSource, description);
}

[[noreturn]] void raise_not_started()
{
    raise(800, u"AddNew ou Edit não especificados."_s);
}

[[noreturn]] void raise_null()
{
    raise(94, u"Uso inválido de Nulo"_s);
}

QString doubled_apostrophes(QString text)
{
    return text.replace(u'\'', u"''"_s);
}

// The kind a value of its own type is written as; values of other types (64-bit integers
// among them) are written as their text, like a raw expression.
int kind_of(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return Fd_Text;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return Fd_Date;
    case QMetaType::Bool:
        return Fd_Boolean;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        return Fd_Integer;
    case QMetaType::Int:
    case QMetaType::UInt:
        return Fd_Long;
    case QMetaType::Float:
        return Fd_Single;
    case QMetaType::Double:
        return Fd_Double;
    default:
        return Fd_Raw;
    }
}

// Date and time kept apart so that a wall-clock time in a daylight-saving gap is written as
// given; dates typed or kept as text come in the server's and the operator's forms.
QString date_text(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
        return moment.date().toString(u"yyyy-MM-dd"_s) + u' ' + moment.time().toString(u"HH:mm:ss"_s);
    }
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s;

    const QString text = mod_Coletor::value_text(value).trimmed();
    const qsizetype blank = text.indexOf(u' ');
    const QString date_part = blank < 0 ? text : text.left(blank);
    const QString time_part = blank < 0 ? QString() : text.mid(blank + 1).trimmed();

    QDate date = QDate::fromString(date_part, u"yyyy-MM-dd"_s);
    if (!date.isValid())
        date = QDate::fromString(date_part, u"dd/MM/yyyy"_s);
    QTime time(0, 0);
    if (!time_part.isEmpty()) {
        time = QTime::fromString(time_part, u"H:mm:ss"_s);
        if (!time.isValid())
            time = QTime::fromString(time_part, u"H:mm"_s);
    }
    // Not a date: written as it stands, and the statement fails at the database.
    if (!date.isValid() || !time.isValid())
        return doubled_apostrophes(text);
    return date.toString(u"yyyy-MM-dd"_s) + u' ' + time.toString(u"HH:mm:ss"_s);
}

} // namespace

QString Cls_Record::Arruma_Aspas(const QVariant& vTexto) const
{
    if (vTexto.isValid() && vTexto.isNull())
        raise_null();
    return doubled_apostrophes(mod_Coletor::value_text(vTexto));
}

void Cls_Record::Edit(const QString& sTabela, const QString& sWhereClausula)
{
    start(Mode::Update, u"UPDATE "_s + sTabela + u" SET "_s);
    m_clausula = sWhereClausula;
}

void Cls_Record::setSQL(const QString& /*vData*/)
{
    raise(801, u"Esta propriedade é somente leitura"_s);
}

void Cls_Record::AddNew(const QString& sTabela)
{
    start(Mode::Insert, u"INSERT INTO "_s + sTabela + u" ("_s);
}

void Cls_Record::start(Mode mode, QString head)
{
    m_head = std::move(head);
    m_values.clear();
    m_sql.clear();
    m_fieldCount = 0;
    m_mode = mode;
}

QString Cls_Record::value_sql(const QVariant& value, int kind, int size) const
{
    const bool is_null = value.isValid() && value.isNull();
    if (kind == Fd_Own_Type)
        kind = is_null ? Fd_Raw : kind_of(value);

    switch (kind) {
    case Fd_Integer:
    case Fd_Long:
    case Fd_Single:
    case Fd_Double:
    case Fd_Currency:
        if (is_null)
            return u"0"_s;
        return mod_Coletor::Numero_Texto_SQL(value.typeId() == QMetaType::QString ? QVariant(value.toString().trimmed())
                                                                                  : value,
                                             3);
    case Fd_Date: {
        QString open_close;
        if (m_databaseType == 1)
            open_close = u"#"_s;
        else if (m_databaseType == 2)
            open_close = u"'"_s;
        else
            raise(802, u"Nenhum tipo de objConn de Dados foi definido < Propriedade DatabaseType >"_s);
        // Empty and an unset date are "no date" here as much as NULL is.
        if (is_null || !value.isValid() || (value.typeId() == QMetaType::QDateTime && !value.toDateTime().isValid())
            || (value.typeId() == QMetaType::QDate && !value.toDate().isValid()))
            return u"Null"_s;
        return open_close + date_text(value) + open_close;
    }
    case Fd_Text: {
        if (is_null)
            return u"Null"_s;
        QString text = mod_Coletor::value_text(value);
        // Cut before doubling, so that the stored text never exceeds the column's length.
        if (size > 0)
            text.truncate(size);
        return u'\'' + doubled_apostrophes(text) + u'\'';
    }
    case Fd_Boolean:
        return !is_null && value.toBool() ? u"1"_s : u"0"_s;
    default:
        // Callers write NULL with the raw kind and the text NULL; a NULL value has no text.
        if (is_null)
            raise_null();
        return mod_Coletor::value_text(value);
    }
}

void Cls_Record::Fd(const QString& sCampo, const QVariant& vValor, int ForcarTipo, int iSize)
{
    if (m_mode == Mode::None)
        raise_not_started();

    const QString value = value_sql(vValor, ForcarTipo, iSize);
    if (m_mode == Mode::Insert) {
        m_head += sCampo.trimmed() + u", "_s;
        m_values += value + u", "_s;
    } else {
        m_head += sCampo.trimmed() + u'=' + value + u", "_s;
    }
    ++m_fieldCount;
}

void Cls_Record::CreateSQL()
{
    switch (m_mode) {
    case Mode::Insert:
        m_head.chop(2);
        m_head += u')';
        m_values.chop(2);
        m_sql = m_head + u" VALUES "_s + u'(' + m_values + u')';
        break;
    case Mode::Update:
        m_head.chop(2);
        m_sql = m_head + u' ' + m_clausula;
        break;
    case Mode::None:
        raise_not_started();
    }
    m_mode = Mode::None;
}
