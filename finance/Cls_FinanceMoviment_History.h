#pragma once

#include <QDateTime>
#include <QString>

// Standard history texts expanded for one title: its number, description, key and party, and
// the month and year of a reference date. The title key and nature persist between calls.
class Cls_FinanceMoviment_History
{
public:
    void setTitulo_Pkey(const QString& sTitulo_Pkey) { m_Titulo_Pkey = sTitulo_Pkey; }
    void setNatureza(qint32 eNatureza) { m_Natureza = eNatureza; }
    QString Historico() const { return m_Historico; }
    QString Complemento() const { return m_Complemento; }

    // Expands the standard text sHifn_Pkey (or sCustomHistorico when it is not blank) for the
    // title; an empty key or nature 0 keeps the instance's. A reference date on 1900-01-01
    // takes the server's clock. Errors leave both texts as they were.
    void GetHistorico(const QString& sHifn_Pkey, const QString& sTitulo_Pkey, qint32 Natureza,
                      const QString& sCustomHistorico, const QDateTime& dData_Referencia);

private:
    QString m_Titulo_Pkey;
    qint32 m_Natureza = 0;
    QString m_Historico;
    QString m_Complemento;
};
