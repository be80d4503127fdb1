#pragma once

// The made-to-order screen's parts: the lists it offers from a supplier's product guide (or,
// for a supplier without one, from the whole register) and the texts it builds from the parts.
// The screen keeps the guide mode and the selections; these functions read and build.

#include <QString>
#include <QStringList>

namespace encomenda {

// How a list entry of a type, or of a line, carries its key (the description, 200 blanks,
// the key) and the widths they are read back with.
inline constexpr qsizetype kLarguraChaveTipoGuia = 30; // in the guide queries
inline constexpr qsizetype kLarguraChaveTipo = 10; // matching a stored product, saving
inline constexpr qsizetype kLarguraChaveLinha = 10;

// The type's description as it enters the texts: the entry's first 100 characters, trimmed.
QString Descricao_Tipo(const QString& sItem_Tipo);

// The supplier's key as the guide names it: the company code and the code the field shows.
QString Chave_Fornecedor(const QString& sCodigo);

// True when the field's code is zeros only, as long as the field's longest code: a supplier
// of zeros stands for none.
bool Codigo_So_Zeros(const QString& sCodigo, int iTamanho_Maximo);

// Rows of the guide that name the supplier.
int Contar_Guia(const QString& sDist_Pkey);

// The type list: with a supplier key, the guide's types of that supplier; with none, every
// type; by description.
QStringList Tipos_Produto(const QString& sDist_Pkey);

// Every product line, by name.
QStringList Linhas_Produto();

// The guide's names for the supplier and the type, one entry per guide row, by name.
QStringList Nomes_Guia(const QString& sDist_Pkey, const QString& sItem_Tipo);

// The distinct lines the guide links to the supplier, the type and the (trimmed) name.
QStringList Linhas_Guia(const QString& sDist_Pkey, const QString& sItem_Tipo, const QString& sNome);

// The distinct designers of the guide for the supplier and the type, neither NULL nor empty.
QStringList Designers_Guia(const QString& sDist_Pkey, const QString& sItem_Tipo);

// The designers of earlier products, each trimmed, NULL left out.
QStringList Designers_Anteriores();

// The description (cut to 120 characters) and the technical description (whole) built from the
// parts: each trimmed, the non-empty ones joined by one blank.
struct Textos
{
    QString descricao;
    QString descricao_tecnica;
};
Textos Montar_Descricao(const QString& sItem_Tipo, const QString& sNome, const QString& sDimensoes,
                        const QString& sAcabamento, const QString& sInfo_Adicional);

// The dimensions text from the three cubage fields as they read (width L, length P, height H):
// "10 x 20 x 30 H", "Ø 20 x 30 H" without a width, empty when all are 0. Each number is written
// as the system shows it, without trailing zeros.
QString Montar_Dimensoes(const QString& sLargura, const QString& sComprimento, const QString& sAltura);

} // namespace encomenda
