#pragma once

#include <QString>
#include <QVariant>

// How Cls_Record::Fd writes a value. The codes are the variant type numbers the callers
// already pass; any code not listed here writes the value as a raw SQL expression.
enum Tipo_Campo_Fd : int {
    Fd_Raw = -2,      // NULL, NEWID(), GETDATE(), column arithmetic: written unchanged
    Fd_Own_Type = -1, // the kind of the value's own type
    Fd_Integer = 2,
    Fd_Long = 3,
    Fd_Single = 4,
    Fd_Double = 5,
    Fd_Currency = 6,
    Fd_Date = 7,
    Fd_Text = 8,
    Fd_Boolean = 11,
};

// Builds the text of one INSERT or UPDATE, column by column, with every value written as the
// database expects it. It does not run the statement: the caller reads SQL() and executes it.
//
//   Cls_Record rec;
//   rec.setDatabaseType(2);
//   rec.AddNew(u"T"_s);
//   rec.Fd(u"a"_s, name, Fd_Text);
//   rec.CreateSQL();
//   mod_Coletor::Executar_SQL(rec.SQL());
//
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

    // The statement of the last CreateSQL; empty once a new one is started.
    QString SQL() const { return m_sql; }
    // The statement is read-only: always throws error 801.
    [[noreturn]] void setSQL(const QString& vData);

    void AddNew(const QString& sTabela);
    void Fd(const QString& sCampo, const QVariant& vValor, int ForcarTipo = Fd_Own_Type, int iSize = 0);
    void CreateSQL();

private:
    enum class Mode { None = -1, Update = 1, Insert = 2 };

    QString value_sql(const QVariant& value, int kind, int size) const;
    void start(Mode mode, QString head);

    Mode m_mode = Mode::None;
    QString m_head;
    QString m_values;
    QString m_sql;
    QString m_clausula;
    int m_databaseType = -1;
    int m_fieldCount = 0;
};
