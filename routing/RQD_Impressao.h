#pragma once

#include <QString>
#include <QtGlobal>

// The prints the RQD screen offers: the routing sheet of a batch (whole, or one sequence) and
// the RQD report, each previewed through the report run.
namespace rqd_impressao {

// The selection of the sheet: the batch's key without braces, and " AND ... = n" for a
// sequence n of 0 or more (-1: the whole sheet).
QString Formula_Ficha_Circulante(const QString& sProm_Pkey, qint16 iSequencia);
QString Formula_RQD(const QString& sRQD_Pkey);

// The preview window's title.
inline const QString kTitulo_Preview = QStringLiteral("Form1 - PREVIEW");

void Imprimir_Ficha_Circulante(const QString& sProm_Pkey, qint16 iSequencia);
void Imprimir_RQD(const QString& sRQD_Pkey);

} // namespace rqd_impressao
