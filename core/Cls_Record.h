#pragma once

#include <QString>
#include <QVariant>

// How Cls_Record::Fd takes a value. The codes are the variant type numbers the callers
// already pass; any code not listed here writes the value as a raw SQL expression. Every
// other value is bound to a "?" of the statement, never written into its text.
enum Tipo_Campo_Fd : int {
    Fd_Raw = -2, // NULL, NEWID(), GETDATE(), column arithmetic: written unchanged
    Fd_Own_Type = -1, // the kind of the value's own type (other types bound as they are)
    Fd_Integer = 2,
    Fd_Long = 3,
    Fd_Single = 4,
    Fd_Double = 5,
    Fd_Currency = 6,
    Fd_Date = 7,
    Fd_Text = 8,
    Fd_Boolean = 11,
};

// Builds one INSERT or UPDATE, column by column: the text with a "?" for each value, and the
// values in their order, as the database expects them. It does not run the statement: the
// caller hands the record to Executar_SQL, which binds the values.
//
//   Cls_Record rec;
//   rec.setDatabaseType(2);
//   rec.AddNew(u"T"_s);
//   rec.Fd(u"a"_s, name, Fd_Text);
//   rec.CreateSQL();
//   mod_Coletor::Executar_SQL(rec);
//
// Number kinds take only numbers and the date kind only dates: anything else raises error 13.
// Errors are platform::Error with source "Cls_Record - Marvik"; a failing call leaves the
// statement being built as it was.
class Cls_Record
{
public:
    Cls_Record() = default;

    QString Arruma_Aspas(const QVariant& vTexto) const;

    // The where clause of an update, with its own WHERE word.
    QString Clausula() const { return m_clausula; }
    void setClausula(const QString& vData) { m_clausula = vData; }

    // 1: dates between "#"; 2: dates between apostrophes (SQL Server). Set before any date.
    int DatabaseType() const { return m_databaseType; }
    void setDatabaseType(int vData) { m_databaseType = vData; }

    void Edit(const QString& sTabela, const QString& sWhereClausula);

    // Columns added since the last AddNew or Edit.
    int FieldCount() const { return m_fieldCount; }

    // The statement of the last CreateSQL, with "?" for the values; empty once a new one is
    // started. The values to bind, in order, are parameters().
    QString SQL() const { return m_sql; }
    const QVariantList& parameters() const { return m_params; }
    // The statement is read-only: always throws error 801.
    [[noreturn]] void setSQL(const QString& vData);

    void AddNew(const QString& sTabela);
    void Fd(const QString& sCampo, const QVariant& vValor, int ForcarTipo = Fd_Own_Type, int iSize = 0);
    void CreateSQL();

private:
    enum class Mode { None = -1, Update = 1, Insert = 2 };

    // The text a column's value takes in the statement ("?" or a raw expression); the value
    // to bind, if any, is appended to bound.
    QString value_sql(const QVariant& value, int kind, int size, QVariantList& bound) const;
    void start(Mode mode, QString head);

    Mode m_mode = Mode::None;
    QString m_head;
    QString m_values;
    QVariantList m_head_params;
    QVariantList m_value_params;
    QString m_sql;
    QVariantList m_params;
    QString m_clausula;
    int m_databaseType = -1;
    int m_fieldCount = 0;
};
