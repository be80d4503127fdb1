#include "core/Cls_Record.h"

#include "core/Numero_Registro.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/valores.h"
#include "platform/Error.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringBuilder>
#include <QTime>
#include <cmath>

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

[[noreturn]] void raise_mismatch(const QVariant& value)
{
    raise(13, u"Tipos incompatíveis: '%1' não é um valor válido para o campo."_s.arg(mod_Coletor::value_text(value)));
}

// The kind a value of its own type is bound as; values of other types (64-bit integers among
// them) are bound as they are.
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
        return Fd_Own_Type;
    }
}

// A number kind's value: the number the SQL text of the kind used to carry (three decimals,
// surplus cut), or the record's error for anything that is not a number.
QVariant number_value(const QVariant& value)
{
    if (const std::optional<double> number = numero_do_registro(value))
        return QVariant(*number);
    raise_mismatch(value);
}

// Date and time kept apart (and bound without a time zone) so that a wall-clock time in a
// daylight-saving gap is stored as given; dates typed or kept as text come in the server's and
// the operator's forms. Anything else is the record's error: bound as text, it would be stored
// as a text where a date belongs.
QVariant date_value(const QVariant& value)
{
    QDate date;
    QTime time(0, 0);
    if (value.typeId() == QMetaType::QDateTime) {
        date = value.toDateTime().date();
        time = value.toDateTime().time();
    } else if (value.typeId() == QMetaType::QDate) {
        date = value.toDate();
    } else {
        const QString text = mod_Coletor::value_text(value).trimmed();
        const qsizetype blank = text.indexOf(u' ');
        const QString date_part = blank < 0 ? text : text.left(blank);
        const QString time_part = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
        date = QDate::fromString(date_part, u"yyyy-MM-dd"_s);
        if (!date.isValid())
            date = QDate::fromString(date_part, u"dd/MM/yyyy"_s);
        if (!time_part.isEmpty()) {
            time = QTime::fromString(time_part, u"H:mm:ss"_s);
            if (!time.isValid())
                time = QTime::fromString(time_part, u"H:mm"_s);
        }
    }
    if (!date.isValid() || !time.isValid())
        raise_mismatch(value);
    return QVariant(QDateTime(date, QTime(time.hour(), time.minute(), time.second()), Qt::UTC));
}

} // namespace

QString Cls_Record::Arruma_Aspas(const QVariant& vTexto) const
{
    if (vTexto.isValid() && vTexto.isNull())
        raise_null();
    return mod_Coletor::Tratar_Aspas(vTexto);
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
    // Room for a record of some dozens of columns from the start (kept from one record to the
    // next), rather than the texts grown step by step as the columns come.
    m_head.resize(0);
    m_head.reserve(512);
    m_head += head;
    m_values.resize(0);
    m_values.reserve(256);
    m_head_params.clear();
    m_value_params.clear();
    m_sql.clear();
    m_params.clear();
    m_fieldCount = 0;
    m_mode = mode;
}

QString Cls_Record::value_sql(const QVariant& value, int kind, int size, QVariantList& bound) const
{
    const bool is_null = value.isValid() && value.isNull();
    if (kind == Fd_Own_Type) {
        if (is_null)
            raise_null();
        kind = kind_of(value);
    }

    switch (kind) {
    case Fd_Own_Type:
        // A value of a type of its own (a 64-bit integer, bytes): bound as it is.
        bound << value;
        return u"?"_s;
    case Fd_Integer:
    case Fd_Long:
    case Fd_Single:
    case Fd_Double:
    case Fd_Currency:
        bound << (is_null ? QVariant(0.0) : number_value(value));
        return u"?"_s;
    case Fd_Date:
        if (m_databaseType != 1 && m_databaseType != 2)
            raise(802, u"Nenhum tipo de objConn de Dados foi definido < Propriedade DatabaseType >"_s);
        // Empty and an unset date are "no date" here as much as NULL is.
        if (is_null || !value.isValid() || (value.typeId() == QMetaType::QDateTime && !value.toDateTime().isValid())
            || (value.typeId() == QMetaType::QDate && !value.toDate().isValid()))
            bound << QVariant(QMetaType::fromType<QDateTime>());
        else
            bound << date_value(value);
        return u"?"_s;
    case Fd_Text: {
        if (is_null) {
            bound << QVariant(QMetaType::fromType<QString>());
            return u"?"_s;
        }
        QString text = mod_Coletor::value_text(value);
        // Never more than the column holds.
        if (size > 0)
            text = core::cortar(text, size);
        bound << text;
        return u"?"_s;
    }
    case Fd_Boolean:
        bound << QVariant(!is_null && value.toBool());
        return u"?"_s;
    default: {
        // A server expression the caller writes itself (NEWID(), GETDATE(), NULL, "c + 1").
        // A NULL value has no text; and no expression needs a second statement or a comment.
        if (is_null)
            raise_null();
        const QString expression = mod_Coletor::value_text(value);
        if (expression.contains(u';') || expression.contains(u"--"_s) || expression.contains(u"/*"_s)
            || expression.contains(QChar(0)))
            raise(5,
                  u"Chamada de procedimento ou argumento inválido: '%1' não é uma expressão de um só valor."_s.arg(
                      expression.left(40)));
        return expression;
    }
    }
}

void Cls_Record::Fd(const QString& sCampo, const QVariant& vValor, int ForcarTipo, int iSize)
{
    if (m_mode == Mode::None)
        raise_not_started();

    // The value's parameter goes straight into its list (value_sql raises before adding one).
    const QString value = value_sql(vValor, ForcarTipo, iSize, m_mode == Mode::Insert ? m_value_params : m_head_params);
    // Each piece appended in one go (QStringBuilder), not through a temporary text.
    if (m_mode == Mode::Insert) {
        m_head += sCampo.trimmed() % u", ";
        m_values += value % u", ";
    } else {
        m_head += sCampo.trimmed() % u'=' % value % u", ";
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
        m_params = m_head_params + m_value_params;
        break;
    case Mode::Update:
        m_head.chop(2);
        m_sql = m_head + u' ' + m_clausula;
        m_params = m_head_params + m_value_params;
        break;
    case Mode::None:
        raise_not_started();
    }
    m_mode = Mode::None;
}
